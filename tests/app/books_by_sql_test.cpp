// The books as a user with an SQL client meets them: a table of the books
// is written only by the rights whose windows write it, a saved document
// changes only as its window changes it and never in a locked month, a
// user's unsaved lines are his own, a document's number is one its series
// gave it, and the server asks the rights the user logged on with. After
// each, the administrator logs on, saves the next bill of his series and
// the books check finds the books in step.
#include <gtest/gtest.h>

#include "core/settings/month_lock.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "platform/db/db_error.h"
#include "posting/books_check.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice/sale_fixture.h"
#include "support/second_user.h"

namespace pelm::sale::test {
namespace {

class BooksBySqlTest : public SaleFixture {
 protected:
  BooksBySqlTest() {
    exec("update super set dt1 = '2026-04-01', dt2 = '2027-03-31'");
    lot(1, 7, "L5", "2027-06-30", 1000, 0, "10.00", "5");
  }
  ~BooksBySqlTest() override { core::end_session(); }

  const KindConfig& vat() { return kind_config(InvoiceKind::Vat); }

  // A credit bill of `units` units of the lot, dated 10/05/26, saved on
  // `conn` as `user` (left unsaved when `save` is false).
  SavedBill bill(pqxx::connection& conn, int user, long units = 10, bool save = true) {
    const AddResult added = add_invoice_line(conn, vat(), {user, 1}, line(1, units, "10.00", "5"));
    SavedBill out;
    out.outcome = added.outcome;
    if (!added.outcome.ok || !save) return out;
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    return save_sale_invoice(conn, vat(), {user, 1}, b);
  }

  // The books a statement could have changed, as text.
  std::string books() {
    return rows_of("bills") + rows_of("daybok") + rows_of("outstandings") + rows_of("inventory") +
           rows_of("ledger_acts") + rows_of("ledger_grps") + rows_of("medicines");
  }

  // The administrator logs on and saves the next bill of his series.
  void administrator_saves(int expected_number) {
    const auto address =
        sys::ServerAddress{pelm::test::TestServer::get().socket_dir(), pelm::test::TestServer::get().port()};
    auto logged = core::log_on({address, sys::Secrets{}, QString::fromStdString(file.name()),
                                QString(pelm::test::kAdminName), QString(pelm::test::kAdminPassword), false});
    ASSERT_EQ(logged.outcome, core::LogOnOutcome::Ok) << logged.notice.text.toStdString();
    const SavedBill saved = bill(*logged.session, 1, 3);
    ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
    EXPECT_EQ(saved.bill_no, expected_number);
    for (const auto& finding : posting::check_books(conn())) ADD_FAILURE() << finding.text;
  }
};

// A user holding no right: every statement of the books refused, the books
// as they were.
TEST_F(BooksBySqlTest, AUserWithNoRightWritesNothingOfTheBooks) {
  const SavedBill saved = bill(conn(), 1);
  ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
  const std::string vno = std::to_string(saved.vno);
  // The administrator's next bill, left on his screen unsaved.
  ASSERT_TRUE(bill(conn(), 1, 2, false).outcome.ok);
  const int mark = value_of<int>("select unsaved from bills where unsaved <> 0 limit 1");
  pelm::test::SecondUser clerk(conn(), file);
  auto as_clerk = clerk.connect();
  const std::string before = books();
  for (const std::string& sql : std::vector<std::string>{
           // A saved bill erased whole, moved to another customer, its lines deleted.
           "with a as (delete from bills where vno = " + vno + " returning 1), b as (delete from daybok where vno = " +
               vno + " and v_type = 'SR' returning 1), c as (delete from outstandings where vno = " + vno +
               " and v_type = 'SR' returning 1) select (select count(*) from a), (select count(*) from b), "
               "(select count(*) from c)",
           "update bills set cuscode = 0 where vno = " + vno,
           "delete from bills where vno = " + vno,
           "update daybok set vdate = '2026-08-10' where vno = " + vno,
           // A line planted in the administrator's window.
           "insert into bills (code, mcode, rate, tax_rate, sqty, invt_ref, unsaved, modify, instance) values "
           "(9001, 7, 0.01, 5, 50, 1, " + std::to_string(mark) + ", 1, 1)",
           // A number given twice; a number that stops Reset Invoice Numbers.
           "update bills set inv_no_credit = inv_no_credit + 1 where vno = " + vno,
           "update bills set inv_no_credit = 2147483646 where vno = " + vno,
           // The masters taken away.
           "delete from inventory where code = 1",
           "delete from ledger_grps where code = 91",
           "delete from medicines where mcode = 9",
           "update ledger_acts set opbal = opbal + 100000 where code = 1",
           // Locks held for as long as he likes.
           "lock table super in exclusive mode",
           "lock table cust_options in exclusive mode",
           "lock table datalock in exclusive mode",
           "lock table narrations in exclusive mode",
           "lock table carried_openings in exclusive mode",
           "lock table service_runs in exclusive mode",
           "lock table sequences in exclusive mode",
           "lock table bills in exclusive mode",
           "select 1 from bills for update",
           "select pg_advisory_xact_lock(hashtext('pelm.masters.medicines'))",
           "select pelm_take_lock('pelm.masters.medicines', 0)",
           "select pelm_take_lock('pelm.voucher.RV', 1)",
           // The sequences run out.
           "select nextval('vno_seq')",
       })
    EXPECT_EQ(refusal(*as_clerk, sql), "42501") << sql;
  EXPECT_EQ(books(), before);
  administrator_saves(saved.bill_no + 1);  // the bill left on his screen
}

// A clerk of the sale window: his own bills, never another's saved bill or
// unsaved lines, nor a number his series did not give.
TEST_F(BooksBySqlTest, ASaleClerkWritesHisOwnBillsAndNoOneElses) {
  const SavedBill saved = bill(conn(), 1);
  ASSERT_TRUE(saved.outcome.ok);
  const std::string vno = std::to_string(saved.vno);
  ASSERT_TRUE(bill(conn(), 1, 2, false).outcome.ok);
  const int mark = value_of<int>("select unsaved from bills where unsaved <> 0 and modify = 1 limit 1");
  pelm::test::SecondUser clerk(conn(), file);
  clerk.allow({"mmpur", "stkoutmm", "mnu_sale"});
  auto as_clerk = clerk.connect();
  const std::string before = books();
  for (const std::string& sql : std::vector<std::string>{
           "delete from bills where vno = " + vno,
           "update bills set disc1 = 50 where vno = " + vno,
           "delete from daybok where vno = " + vno,
           "insert into bills (code, mcode, rate, tax_rate, sqty, invt_ref, unsaved, modify, instance) values "
           "(9001, 7, 0.01, 5, 50, 1, " + std::to_string(mark) + ", 1, 1)",
           "update bills set sqty = 50 where unsaved <> 0 and modify = 1",
           "update bills set modify = " + std::to_string(clerk.id()) + " where unsaved <> 0 and modify = 1",
           "delete from bills where unsaved <> 0 and modify = 1",
       })
    EXPECT_EQ(refusal(*as_clerk, sql), "42501") << sql;
  EXPECT_EQ(books(), before);

  const SavedBill his = bill(*as_clerk, clerk.id());
  ASSERT_TRUE(his.outcome.ok) << his.outcome.notice->text.toStdString() << his.outcome.notice->details.toStdString();
  EXPECT_EQ(his.bill_no, saved.bill_no + 1);
  EXPECT_EQ(refusal(*as_clerk, "update bills set inv_no_credit = " + std::to_string(saved.bill_no) +
                                   " where vno = " + std::to_string(his.vno)),
            "42501")
      << "his saved bill changes only with the modification right";
  administrator_saves(saved.bill_no + 2);
}

// What other windows keep on a saved row is free to a clerk of the sale
// window: a line's check mark, a day-book row's clearing, an open item's
// LIST mark, the stock taken from a lot. One column more, or the lot's stock
// raised, is refused. The administrator's saved rows hold empty columns
// (a line's LR date, a lot's rack), which count as unchanged.
TEST_F(BooksBySqlTest, ASavedRowsFreeColumnsAloneChangeWithoutAGrant) {
  const SavedBill saved = bill(conn(), 1);
  ASSERT_TRUE(saved.outcome.ok);
  const std::string vno = std::to_string(saved.vno);
  ASSERT_GT(value_of<long>("select count(*) from bills where vno = $1 and lr_dt is null", saved.vno), 0);
  pelm::test::SecondUser clerk(conn(), file);
  clerk.allow({"mmpur", "stkoutmm", "mnu_sale"});
  auto as_clerk = clerk.connect();

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"update bills set checked = 1 where vno = " + vno, ""},
      {"update bills set checked = 0, disc1 = disc1 + 1 where vno = " + vno, "42501"},
      {"update daybok set recons = 1, chq_clr = 1, chq_clrd_dt = '2026-05-12' where vno = " + vno, ""},
      {"update daybok set recons = 0, amount = amount + 1 where vno = " + vno, "42501"},
      {"update outstandings set not_to_list = 1 where vno = " + vno, ""},
      {"update outstandings set not_to_list = 0, narration = 'PAID' where vno = " + vno, "42501"},
      {"update inventory set a_sqty = a_sqty - 1, t_sqty = t_sqty - 1 where code = 1", ""},
      {"update inventory set a_sqty = a_sqty + 5 where code = 1", "42501"},
  };
  for (const auto& [sql, expected] : cases) {
    const std::string before = books();
    EXPECT_EQ(refusal(*as_clerk, sql), expected) << sql;
    if (!expected.empty()) EXPECT_EQ(books(), before) << sql;
  }
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and checked = 1", saved.vno),
            value_of<long>("select count(*) from bills where vno = $1", saved.vno));
  exec("update inventory set a_sqty = a_sqty + 1, t_sqty = t_sqty + 1 where code = 1");  // the stock as the lines say
  administrator_saves(saved.bill_no + 1);
}

// The modification right changes a saved bill, but not in a locked month,
// and never to a number its series did not give or another bill holds.
TEST_F(BooksBySqlTest, TheModificationRightMeetsTheLockedMonthsAndTheSeries) {
  const SavedBill first = bill(conn(), 1), second = bill(conn(), 1);
  ASSERT_TRUE(first.outcome.ok && second.outcome.ok);
  const std::string vno = std::to_string(second.vno);
  pelm::test::SecondUser clerk(conn(), file);
  clerk.allow({"mmpur", "stkoutmm", "mnu_sale", "mnu_sec_op", "mnu_sale_mod"});
  auto as_clerk = clerk.connect();

  ASSERT_TRUE(core::settings::lock_month(conn(), 1, 5).ok);
  const std::string before = books();
  // Granted the bill as its window's operation is, he meets the month's
  // lock in the program's words; without the grant, his statement is
  // refused whatever it writes.
  const std::string grant = "select public.pelm_grant('sale', 0, array[" + vno + "], 'delete'); ";
  for (const std::string& sql : std::vector<std::string>{
           "update bills set disc1 = 5 where vno = " + vno,
           "delete from bills where vno = " + vno,
           "delete from daybok where vno = " + vno,
           "update daybok set vdate = '2026-08-10' where vno = " + vno,
           "update bills set inv_date = '2026-08-10' where vno = " + vno,
       }) {
    EXPECT_EQ(refusal(*as_clerk, sql), "42501") << sql;
    EXPECT_EQ(refusal(*as_clerk, grant + sql), db::kMonthLockedState) << sql;
  }
  EXPECT_EQ(books(), before);

  ASSERT_TRUE(core::settings::unlock_month(conn(), 1, 5).ok);
  EXPECT_EQ(refusal(*as_clerk, grant + "update bills set inv_no_credit = " + std::to_string(first.bill_no) +
                                   " where vno = " + vno),
            "23505")
      << "the first bill's number";
  EXPECT_EQ(refusal(*as_clerk, grant + "update bills set inv_no_credit = 2147483646 where vno = " + vno), "23505");
  EXPECT_EQ(refusal(*as_clerk, grant + "update bills set inv_no_credit = " + std::to_string(second.bill_no + 1) +
                                   " where vno = " + vno),
            "23505")
      << "the series' next number";
  EXPECT_EQ(books(), before);
  EXPECT_TRUE(value_of<bool>("select pelm_set_start_number('credit_bill_no', $1)", second.bill_no + 5));
  administrator_saves(second.bill_no + 5);
}

// A holder of one ordinary right by SQL: whatever he writes of the books is
// written under a grant of his own window's documents, as that window
// writes them, or refused; after each, the books are in step.
TEST_F(BooksBySqlTest, OneRightWritesOnlyTheDocumentsItsWindowIsGranted) {
  const SavedBill saved = bill(conn(), 1);
  ASSERT_TRUE(saved.outcome.ok);
  const std::string vno = std::to_string(saved.vno);
  const std::string lot_vno = std::to_string(value_of<int>("select vno from inventory where code = 1"));
  ASSERT_TRUE(core::settings::lock_month(conn(), 1, 5).ok);

  struct Case {
    std::vector<std::string_view> rights;  // with the menus above them
    std::string sql;
    const char* state;
    const char* what;
    bool may_locked = true;  // the bill's month, May
  };
  // A VNO of his own taking, granted to him as a new sale bill's.
  const std::string new_bill = "select public.pelm_grant('sale', 0, array[0, currval('vno_seq')::integer], 'save') "
                               "from (select nextval('vno_seq')) n; ";
  const std::vector<Case> cases = {
      // His unsaved line stamped into another's saved bill of a locked
      // month: without a grant, and with the grant his window takes.
      {{"mmpur", "stkoutmm", "mnu_sale"},
       "update bills set vno = " + vno + ", unsaved = 0, modify = 0 where modify = currval('pelm_test_me')",
       "42501", "a line into another's saved bill"},
      {{"mmpur", "stkoutmm", "mnu_sale"},
       "select public.pelm_grant('sale', 0, array[0, " + vno + "], 'save'); update bills set vno = " + vno +
           ", unsaved = 0, modify = 0 where modify = currval('pelm_test_me')",
       db::kMonthLockedState, "a line into a saved bill of a locked month"},
      // A saved line keeping his mark, so that the bill seemed held.
      {{"mmpur", "stkoutmm", "mnu_sale"},
       new_bill + "update bills set vno = currval('vno_seq'), unsaved = 0, inv_date = '2026-06-10' "
                  "where modify = currval('pelm_test_me')",
       "42501", "a saved line under a user's mark"},
      // Another bill's number on his new bill.
      {{"mmpur", "stkoutmm", "mnu_sale"},
       new_bill + "update bills set vno = currval('vno_seq'), unsaved = 0, modify = 0, inv_date = '2026-06-10', "
                  "inv_no_credit = " + std::to_string(saved.bill_no) + " where modify = currval('pelm_test_me')",
       "23505", "another bill's number"},
      // Free stock put into a saved lot.
      {{"mmpur", "stkinmm", "mnu_cn_note"}, "update inventory set a_fqty = a_fqty + 500 where code = 1", "42501",
       "free stock into a lot"},
      {{"mmpur", "stkinmm", "mnu_pur"}, "update inventory set a_sqty = a_sqty + 500 where code = 1", "42501",
       "stock into a lot"},
      {{"mmpur", "stkinmm", "mnu_openeing"}, "update inventory set a_fqty = a_fqty + 500 where vno = " + lot_vno,
       "42501", "free stock into the opening lots"},
      // A journal row into locked May: bare, and under a journal's grant.
      // (Between accounts that stand: the rule judges a statement's rows
      // after the table's own constraints have.)
      {{"mmpur", "stkoutmm", "mnu_sale"},
       "insert into daybok (vno, vdate, recact, payact, amount, v_type) values (nextval('vno_seq'), '2026-05-10', 1, "
       "2, 5000, 'JV')",
       "42501", "a journal row"},
      {{"mdaybok", "mmul_jv"},
       "select public.pelm_grant('voucher:JV', 0, array[currval('vno_seq')::integer], 'save') "
       "from (select nextval('vno_seq')) n; insert into daybok (vno, vdate, recact, payact, amount, v_type) "
       "values (currval('vno_seq'), '2026-05-10', 1, 2, 5000, 'JV')",
       db::kMonthLockedState, "a journal row into a locked month"},
      // A posting written as the administrator's.
      {{"mdaybok", "mmul_jv"},
       "select public.pelm_grant('voucher:JV', 0, array[currval('vno_seq')::integer], 'save') "
       "from (select nextval('vno_seq')) n; insert into daybok (vno, vdate, recact, payact, amount, v_type, userid) "
       "values (currval('vno_seq'), '2026-06-10', 1, 3, 5000, 'JV', 1)",
       "42501", "a journal row as another user's"},
      // The day book and the open items of a saved bill.
      {{"mnu_sec_op", "mnu_sale_mod"}, "update daybok set amount = 1 where vno = " + vno, "42501",
       "a saved bill's posting"},
      {{"mnu_sec_op", "mnu_sale_mod"}, "delete from outstandings where vno = " + vno, "42501",
       "a saved bill's open item"},
      {{"mmpur", "stkinmm", "mnu_cn_note"}, "update outstandings set due_dt = '2027-03-31' where vno = " + vno,
       "42501", "an open item moved"},
      // The agent trade's right on the firm's own bill.
      {{"mnu_sec_op", "mnu_CA_sale_mod"},
       "select public.pelm_grant('sale', 1, array[" + vno + "], 'delete'); delete from bills where vno = " + vno,
       "42501", "the own bill by the agent trade's right", false},
      // The lines of a bill held for his window given other codes: each
      // is a line deleted and one written, more than a holder's marks.
      {{"mmpur", "stkoutmm", "mnu_sale"},
       "select public.pelm_grant('sale', 0, array[" + vno + "], 'hold'); update bills set code = code + 1000000, "
       "unsaved = 2, modify = currval('pelm_test_me') where vno = " + vno,
       "42501", "a held bill's lines given other codes", false},
      // A delivery note's right turning the bill's lines into its own.
      {{"mmpur", "stkoutmm", "mnu_del"},
       "select public.pelm_grant('delivery', 0, array[" + vno + "], 'save'); update bills set op = 1 where vno = " +
           vno,
       "42501", "a bill's lines made a note's", false},
      // Another user's lines given back in his name.
      {{"mmpur", "stkoutmm", "mnu_sale"},
       "select public.pelm_give_back('sale', " + vno + ", 0, 2, 1, 1)", "42501", "the administrator's lines given back"},
      // The accounts' columns no allotment writes; another master's lock.
      {{"mnu_mas", "mnumr", "mnu_are_allot"}, "update ledger_acts set opbal = 100000 where code = 101", "42501",
       "an account's opening by Area Allotment"},
      {{"mnu_mas", "mnumr", "mnu_are_allot"}, "update ledger_acts set type = 1 where code = 101", "42501",
       "an account's group by Area Allotment"},
      {{"mledac", "mnu_city", "mnu_city_add"}, "select public.pelm_take_lock('pelm.masters.medicines', 0)", "42501",
       "the products' save lock by City Add"},
  };
  char tag = 'a';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pelm::test::SecondUser clerk(conn(), file, std::string("clerk") + tag++);
    for (std::string_view r : c.rights) clerk.allow({r});
    auto as_clerk = clerk.connect();
    // His own unsaved line, where the case stamps it.
    ASSERT_TRUE(bill(*as_clerk, clerk.id(), 1, false).outcome.ok || c.sql.find("pelm_test_me") == std::string::npos);
    {
      pqxx::work tx(*as_clerk);
      tx.exec("create temp sequence pelm_test_me minvalue 0 start " + std::to_string(clerk.id()));
      tx.exec("select nextval('pelm_test_me')");
      tx.commit();
    }
    if (!c.may_locked) ASSERT_TRUE(core::settings::unlock_month(conn(), 1, 5).ok);
    const std::string before = books();
    EXPECT_EQ(refusal(*as_clerk, c.sql), c.state) << c.sql;
    EXPECT_EQ(books(), before);
    if (!c.may_locked) ASSERT_TRUE(core::settings::lock_month(conn(), 1, 5).ok);
  }
  ASSERT_TRUE(core::settings::unlock_month(conn(), 1, 5).ok);
  exec("delete from bills where unsaved <> 0 and modify <> 1");
  administrator_saves(saved.bill_no + 1);
}

// The rights the server asks are those the user logged on with: a right
// taken away while his bill is on screen holds until he logs on again.
TEST_F(BooksBySqlTest, ARightTakenAwayHoldsUntilTheUsersNextLogOn) {
  pelm::test::SecondUser clerk(conn(), file);
  clerk.allow({"mmpur", "stkoutmm", "mnu_sale"});
  auto as_clerk = clerk.connect();
  ASSERT_TRUE(bill(*as_clerk, clerk.id(), 2, false).outcome.ok);
  exec_params("select pelm_remove_permissions($1)", clerk.id());  // the administrator's Security Center

  SaleBill b;
  b.customer = kCustomer;
  b.invoice_date = kBillDate;
  b.due_date = kBillDate.addDays(30);
  const SavedBill saved = save_sale_invoice(*as_clerk, vat(), {clerk.id(), 1}, b);
  EXPECT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();

  clerk.log_on_again();
  const SavedBill refused = bill(*as_clerk, clerk.id(), 2);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(), db::kNotAllowedText);
  EXPECT_EQ(value_of<long>("select count(*) from bills where modify = $1", clerk.id()), 0);
  administrator_saves(saved.bill_no + 1);
}

}  // namespace
}  // namespace pelm::sale::test
