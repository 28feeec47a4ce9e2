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
  for (const std::string& sql : std::vector<std::string>{
           "update bills set disc1 = 5 where vno = " + vno,
           "delete from bills where vno = " + vno,
           "delete from daybok where vno = " + vno,
           "update daybok set vdate = '2026-08-10' where vno = " + vno,
           "update bills set inv_date = '2026-08-10' where vno = " + vno,
       })
    EXPECT_EQ(refusal(*as_clerk, sql), "42501") << sql;
  EXPECT_EQ(books(), before);

  ASSERT_TRUE(core::settings::unlock_month(conn(), 1, 5).ok);
  EXPECT_EQ(refusal(*as_clerk, "update bills set inv_no_credit = " + std::to_string(first.bill_no) + " where vno = " + vno),
            "23505")
      << "the first bill's number";
  EXPECT_EQ(refusal(*as_clerk, "update bills set inv_no_credit = 2147483646 where vno = " + vno), "23505");
  EXPECT_EQ(refusal(*as_clerk, "update bills set inv_no_credit = " + std::to_string(second.bill_no + 1) +
                                   " where vno = " + vno),
            "23505")
      << "the series' next number";
  EXPECT_EQ(books(), before);
  EXPECT_TRUE(value_of<bool>("select pelm_set_start_number('credit_bill_no', $1)", second.bill_no + 5));
  administrator_saves(second.bill_no + 5);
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
