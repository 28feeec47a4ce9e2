// What governs the other users, as a clerk with an SQL client meets it: the
// month locks, the record of the year's carry, the number series, the users
// and the counters change only through the windows that hold their right,
// whatever statement he runs; the administrator then logs on and saves with
// his locks, his series and the carry's record as he left them.
#include <gtest/gtest.h>

#include "core/settings/month_lock.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "posting/books_check.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice/sale_fixture.h"
#include "support/second_user.h"

namespace pelm::sale::test {
namespace {

class AccessBySqlTest : public SaleFixture {
 protected:
  AccessBySqlTest() {
    exec("update super set dt1 = '2026-04-01', dt2 = '2027-03-31'");
    lot(1, 7, "L5", "2027-06-30", 1000, 0, "10.00", "5");
    // The record of the year's carry, as the year end and a carry leave it.
    exec("insert into made_from (data_file, co_name, dt2) values ('lotus2526', 'LOTUS PHARMA', '2026-03-31')");
    exec_params("insert into carried_openings (code, unact, on_account, held_back, given) values ($1, 0, 0, 0, 1)",
                kCustomer);
  }
  ~AccessBySqlTest() override { core::end_session(); }

  // A credit bill of 10 units dated 10/05/26, saved on `conn` as `user`.
  SavedBill save_bill(pqxx::connection& conn, int user = 1) {
    const KindConfig& vat = kind_config(InvoiceKind::Vat);
    const AddResult added = add_invoice_line(conn, vat, {user, 1}, line(1, 10, "10.00", "5"));
    if (!added.outcome.ok) ADD_FAILURE() << "the line was refused: " << added.outcome.notice->text.toStdString();
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    return save_sale_invoice(conn, vat, {user, 1}, b);
  }
};

// Each refused to a clerk holding no right; the administrator logs on and
// saves a bill of May with the next number of his series, June stays
// locked, the carry's record stands and the books are in step.
TEST_F(AccessBySqlTest, AClerkWithoutRightsChangesNothingThatGovernsTheOthers) {
  ASSERT_TRUE(core::settings::lock_month(conn(), 1, 6).ok);
  exec("update counter_series set next_no = 15 where name = 'credit_bill_no'");
  const std::string locks = rows_of("datalock"), made = rows_of("made_from"), carried = rows_of("carried_openings"),
                    series = rows_of("counter_series");
  pelm::test::SecondUser clerk(conn(), file);
  const std::string users = rows_of("users");
  auto as_clerk = clerk.connect();
  for (const char* sql : {
           "insert into datalock (month) select generate_series(1, 12)",  // locks the year
           "delete from datalock",                                         // lifts the administrator's locks
           "update datalock set month = 7",
           "truncate datalock",
           "update made_from set data_file = 'firmx2627', co_name = 'ANOTHER FIRM'",  // another firm's bills
           "delete from made_from",
           "insert into carried_openings (code, unact, on_account, held_back, given) values (201, 0, 5, 0, 1)",
           "update carried_openings set on_account = 0",
           "delete from carried_openings",
           "select pelm_take_series_number('credit_bill_no') from generate_series(1, 20)",  // a gap in the bills
           "select pelm_take_series_number('del_note_no')",
           "update counter_series set next_no = 1",
           "update sequences set credit_bill_no = 1",
           "select setval('vno_seq', 1)",
           "update narrations set memo = 'X'",
           "insert into service_runs (name) values ('old bill amounts')",
           "update users set logged = 1",
           "insert into protect (mnu_name, user_id, permit) values ('mnu_m_lock', 2, -1)",
           "select pelm_make_user_role('intruder', null)",
           "update ledger_acts set clos_bal = 0",
           "insert into printers default values",
       })
    EXPECT_EQ(refusal(*as_clerk, sql), "42501") << sql;

  EXPECT_EQ(rows_of("datalock"), locks);
  EXPECT_EQ(rows_of("made_from"), made);
  EXPECT_EQ(rows_of("carried_openings"), carried);
  EXPECT_EQ(rows_of("counter_series"), series);

  const auto address = sys::ServerAddress{pelm::test::TestServer::get().socket_dir(), pelm::test::TestServer::get().port()};
  auto logged = core::log_on({address, sys::Secrets{}, QString::fromStdString(file.name()),
                              QString(pelm::test::kAdminName), QString(pelm::test::kAdminPassword), false});
  ASSERT_EQ(logged.outcome, core::LogOnOutcome::Ok) << logged.notice.text.toStdString();
  const SavedBill saved = save_bill(*logged.session);
  ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
  EXPECT_EQ(saved.bill_no, 15);
  {
    pqxx::read_transaction tx(*logged.session);
    EXPECT_TRUE(core::settings::month_locked(tx, 6));
  }
  EXPECT_EQ(rows_of("users"), users);
  for (const auto& finding : posting::check_books(conn())) ADD_FAILURE() << finding.text;
}

// A window's right writes what that window writes and takes the numbers of
// the series it saves; another right's the server refuses.
TEST_F(AccessBySqlTest, AWindowsRightWritesWhatItsWindowWritesAndNoMore) {
  pelm::test::SecondUser clerk(conn(), file);
  auto as_clerk = clerk.connect();

  clerk.allow({"mfile", "mnu_m_lock"});
  EXPECT_TRUE(core::settings::lock_month(*as_clerk, clerk.id(), 7).ok);
  EXPECT_TRUE(core::settings::unlock_month(*as_clerk, clerk.id(), 7).ok);
  EXPECT_EQ(refusal(*as_clerk, "select pelm_take_series_number('credit_bill_no')"), "42501");
  EXPECT_EQ(refusal(*as_clerk, "delete from carried_openings"), "42501");

  clerk.forbid_all();
  clerk.allow({"mmpur", "stkoutmm", "mnu_sale"});
  EXPECT_EQ(refusal(*as_clerk, "insert into datalock (month) values (8)"), "42501");
  EXPECT_EQ(refusal(*as_clerk, "select pelm_take_series_number('del_note_no')"), "42501");
  EXPECT_EQ(refusal(*as_clerk, "select pelm_take_series_number('inv_no_credit_ca')"), "42501");
  const SavedBill saved = save_bill(*as_clerk, clerk.id());
  EXPECT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
  EXPECT_EQ(saved.bill_no, 1);
}

}  // namespace
}  // namespace pelm::sale::test
