// The sale voucher against the real server: its rows are the sale invoice's
// posting map for the same totals, under the cash or credit series; its
// refusals post nothing; and the pending-bills panel of the customer.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "core/settings/start_numbers.h"
#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"
#include "posting/books_check.h"
#include "support/held_lock.h"
#include "support/second_user.h"
#include "vouchers/journal/voucher_book.h"
#include "vouchers/sale_voucher/sale_voucher_ops.h"
#include "vouchers/voucher_posting.h"

namespace pelm::vouchers::sale_voucher {
namespace {

class SaleVoucherTest : public test::VoucherBook {
 protected:
  SaleVoucher sheet(bool cash) const {
    SaleVoucher v;
    v.cash = cash;
    v.customer = kCustomer;
    v.bill_date = day(5, 7);
    v.due_date = day(4, 8);
    v.narration = " it's \"urgent\" ";
    return v;
  }
  void set(SaleVoucher& v, Figure f, const QString& amount) { v.figures[index_of(f)] = amount; }
  SaveOutcome save(const SaleVoucher& v) { return save_sale_voucher(conn(), v, fy_start(), fy_end()); }
  SaleVoucher memo(bool cash) const {
    SaleVoucher v = sheet(cash);
    v.figures[index_of(Figure::SalesLow)] = "100";
    v.figures[index_of(Figure::VatLow)] = "4";
    return v;
  }
};

TEST_F(SaleVoucherTest, RowsAreTheSaleInvoicesMapForTheSameTotals) {
  SaleVoucher v = sheet(false);
  set(v, Figure::SalesLow, "1000");
  set(v, Figure::DiscountLow, "100");
  set(v, Figure::VatLow, "36");
  set(v, Figure::SalesHigh, "200");
  set(v, Figure::DiscountHigh, "10");
  set(v, Figure::VatHigh, "23.75");
  set(v, Figure::SalesExempt, "50");
  set(v, Figure::DiscountExempt, "5");
  set(v, Figure::MrpLow, "1400");
  set(v, Figure::Round, "0.25");
  set(v, Figure::OtherDebit, "15");
  set(v, Figure::OtherCredit, "7");
  v.debit_account = kIncome;
  v.credit_account = kExpense;
  const long bill_no = value("select credit_bill_no from sequences");
  const long vno = value("select vno from sequences");
  auto done = save(v);
  ASSERT_TRUE(done.outcome.ok);
  EXPECT_EQ(done.bill_no, bill_no);
  EXPECT_EQ(done.vno, vno);
  EXPECT_EQ(value("select credit_bill_no from sequences"), bill_no + 1);
  EXPECT_EQ(value("select cash_bill_no from sequences"), 1);
  EXPECT_EQ(value("select vno from sequences"), vno + 1);

  const auto expected = sale::sale_posting_map(*sale_figures(v), sale::kind_config(sale::InvoiceKind::Vat).accounts);
  auto rows = exec_params(
      "select recact, payact, amount::text, p_act, c_act, bill_no, narration, v_type, vdate, bill_dt, due_dt, "
      "mrp_tot_4::text from daybok where vno = $1 order by code",
      done.vno);
  ASSERT_EQ(rows.size(), expected.size());
  ASSERT_EQ(rows.size(), 11u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0].as<int>(), expected[i].recact) << i;
    EXPECT_EQ(rows[i][1].as<int>(), expected[i].payact) << i;
    EXPECT_EQ(rows[i][2].as<std::string>(), expected[i].amount.to_string(2)) << i;
    EXPECT_EQ(rows[i][3].as<int>(), 0);
    EXPECT_EQ(rows[i][4].as<int>(), kCustomer);
    EXPECT_EQ(rows[i][5].as<long>(), bill_no);
    EXPECT_EQ(rows[i][6].as<std::string>(), "it's \"urgent\"");  // quotes kept as typed
    EXPECT_EQ(rows[i][7].as<std::string>(), "SR");
    EXPECT_EQ(core::date_of(rows[i][8]), day(5, 7));
    EXPECT_EQ(core::date_of(rows[i][9]), day(5, 7));
    EXPECT_EQ(core::date_of(rows[i][10]), day(4, 8));
  }
  EXPECT_EQ(rows[0][0].as<int>(), kCustomer);
  EXPECT_EQ(rows[0][1].as<int>(), 2);
  EXPECT_EQ(rows[0][11].as<std::string>(), "1400.00");
  // The customer owes the invoice value plus the other debit less the other credit.
  EXPECT_EQ(money("select clos_bal from ledger_acts where code = 101"), Money::from_paise(120300));
  expect_trial_balance();
}

// A credit memo of 100.00 + VAT 5.00 posts the customer 105.00 and opens no
// item: what it moves onto him is on account, as a receipt's "ON ACCOUNT"
// line is, and CHECK THE BOOKS finds nothing after it (nor after a receipt
// on account); an open item that nothing posted is still found.
TEST_F(SaleVoucherTest, ACreditMemoIsOnAccountAndTheBooksAgree) {
  test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mdaybok", "mnu_sr", "mmul_rv"});
  auto clerk = clerk_user.connect();
  SaleVoucher v = sheet(false);
  set(v, Figure::SalesLow, "100");
  set(v, Figure::VatLow, "5");
  const auto done = save_sale_voucher(*clerk, v, fy_start(), fy_end());
  ASSERT_TRUE(done.outcome.ok) << done.outcome.notice->text.toStdString();
  EXPECT_EQ(money("select clos_bal from ledger_acts where code = 101"), Money::from_rupees(105));
  EXPECT_EQ(value("select count(*) from outstandings"), 0);
  auto findings = [&] { return posting::books_report(posting::check_books(*clerk)); };
  EXPECT_EQ(findings(), "");

  vouchers::VoucherLine receipt;
  receipt.kind = vouchers::VoucherKind::Receipt;
  receipt.vdate = day(6, 7);
  receipt.party = kCustomer;
  receipt.counter = 1;
  receipt.ref = vouchers::RefKind::OnAccount;
  receipt.reference = "ON ACCOUNT";
  receipt.amount = Money::from_rupees(40);
  ASSERT_TRUE(std::holds_alternative<vouchers::AddedLine>(vouchers::add_line(*clerk, receipt)));
  EXPECT_EQ(findings(), "");

  exec("insert into outstandings (vno, bill_no, bill_dt, due_dt, party_act, v_type, ori_dr_amt, dr_amt) "
       "values (900, 'X-1', '2026-07-05', '2026-07-05', 101, 'SR', 10, 10)");
  EXPECT_NE(findings().find("ItemsOffLedger: ASHA MEDICALS (101): his ledger in the accounts stands at 65.00"),
            std::string::npos)
      << findings();
}

TEST_F(SaleVoucherTest, CashMemoPostsAgainstCashAndNamesTheCustomerInPAct) {
  SaleVoucher v = sheet(true);
  set(v, Figure::SalesLow, "100");
  set(v, Figure::VatLow, "4");
  set(v, Figure::Round, "-0.40");
  const long bill_no = value("select cash_bill_no from sequences");
  auto done = save(v);
  ASSERT_TRUE(done.outcome.ok);
  EXPECT_EQ(done.bill_no, bill_no);
  auto rows = exec_params("select recact, payact, amount::text, p_act, c_act from daybok where vno = $1 order by code",
                          done.vno);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0].as<int>(), 1);
  EXPECT_EQ(rows[0][1].as<int>(), 2);
  EXPECT_EQ(rows[1][1].as<int>(), 12);
  EXPECT_EQ(rows[2][0].as<int>(), 24);  // a negative rounding: 24 debited, cash credited
  EXPECT_EQ(rows[2][1].as<int>(), 1);
  EXPECT_EQ(rows[2][2].as<std::string>(), "0.40");
  EXPECT_EQ(rows[0][3].as<int>(), kCustomer);
  EXPECT_EQ(rows[0][4].as<int>(), 0);
  expect_trial_balance();
}

TEST_F(SaleVoucherTest, RefusedSheetsPostNothingAndTakeNoNumber) {
  struct Case {
    const char* what;
    std::function<void(SaleVoucher&)> change;
    const char* focus;
    const char* text;
  } cases[] = {
      {"no customer", [](SaleVoucher& v) { v.customer = 0; }, "combo_accounts", "INVALID SELECTION"},
      {"no bill date", [](SaleVoucher& v) { v.bill_date = QDate(); }, "tex", "INVALID DATE"},
      {"bill date after the year", [&](SaleVoucher& v) { v.bill_date = fy_end().addDays(1); }, "tex",
       "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR."},
      {"no due date", [](SaleVoucher& v) { v.due_date = QDate(); }, "tex1", "INVALID DATE"},
      {"negative sales", [&](SaleVoucher& v) { set(v, Figure::SalesHigh, "-5"); }, "tot_vat_sales12", ""},
      {"unreadable VAT", [&](SaleVoucher& v) { set(v, Figure::VatLow, "4..0"); }, "tot_vat4", ""},
      {"other debit without account", [&](SaleVoucher& v) { set(v, Figure::OtherDebit, "5"); }, "combo_debit", ""},
      {"other credit without account", [&](SaleVoucher& v) { set(v, Figure::OtherCredit, "5"); }, "combo_credit",
       ""},
      {"nothing to post", [&](SaleVoucher& v) { set(v, Figure::SalesLow, ""); }, "tot_vat_sales4", ""},
  };
  for (const auto& c : cases) {
    SaleVoucher v = sheet(false);
    set(v, Figure::SalesLow, "100");
    c.change(v);
    auto done = save(v);
    EXPECT_FALSE(done.outcome.ok) << c.what;
    ASSERT_TRUE(done.outcome.notice) << c.what;
    EXPECT_EQ(done.outcome.notice->focus, c.focus) << c.what;
    EXPECT_EQ(done.outcome.notice->text, c.text) << c.what;
  }
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  EXPECT_EQ(value("select vno + credit_bill_no + cash_bill_no from sequences"), 3);
}

TEST_F(SaleVoucherTest, PendingBillsAreTheOpenOnesDueByTheBillDateAndListCanTakeThemOff) {
  const auto due_today = open_item(800, kCustomer, "11", "100", true, day(5, 7));
  open_item(801, kCustomer, "12", "50", true, day(6, 7));               // due the day after
  const auto paid = open_item(802, kCustomer, "13", "70", true, day(1, 7));
  exec_params("insert into outstandings (vno, party_act, v_type, cr_amt, ori_cr_amt, adj_no, adj_code) "
              "values (850, $1, 'RV', 70, 70, 802, $2)",
              kCustomer, paid);
  const auto credit = open_item(803, kCustomer, "CN5", "30", false, day(2, 7));  // a credit, open the other way
  open_item(804, kSupplier, "S1", "10", true, day(1, 7));
  {
    pqxx::work tx(conn());
    auto bills = pending_bills(tx, kCustomer, day(5, 7));
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].code, credit);
    EXPECT_EQ(bills[1].code, due_today);
    EXPECT_EQ(bills[1].amount, Money::from_rupees(100));
    EXPECT_EQ(bills[1].bill_no, "11");
  }
  ASSERT_TRUE(set_listed(conn(), due_today, false).ok);
  EXPECT_EQ(value_of("select not_to_list from outstandings where code = $1", due_today), 1);
  {
    pqxx::work tx(conn());
    EXPECT_EQ(pending_bills(tx, kCustomer, day(5, 7)).size(), 1u);
  }
  ASSERT_TRUE(set_listed(conn(), due_today, true).ok);
  pqxx::work tx(conn());
  EXPECT_EQ(pending_bills(tx, kCustomer, day(5, 7)).size(), 2u);
}

// Cash bills 1 to 3 went to three cash sale vouchers, which keep their
// numbers in the day book alone: SET 3 (or 2) was accepted and the next cash
// bill repeated a voucher's number; the credit series alike. Every writer of
// a series counts, in SET, in RESET ALL and in the server's own function,
// which refuses a holder of the right who calls it himself.
TEST_F(SaleVoucherTest, StartNumbersCountTheBillsTheVouchersTook) {
  using core::settings::set_start_number;
  using schema::Counter;
  exec("update sequences set cash_bill_no = 1, credit_bill_no = 1");
  for (bool cash : {true, true, true, false, false}) ASSERT_TRUE(save(memo(cash)).outcome.ok);
  struct Case {
    Counter counter;
    long value;
    long given;  // 0: accepted
  } cases[] = {{Counter::CashBillNo, 3, 3}, {Counter::CashBillNo, 2, 3}, {Counter::CreditBillNo, 2, 2},
               {Counter::CreditBillNo, 1, 2}, {Counter::CashBillNo, 10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(schema::column_of(c.counter)) + " " + std::to_string(c.value));
    const auto out = set_start_number(conn(), 1, c.counter, c.value);
    if (c.given == 0) {
      EXPECT_TRUE(out.ok);
      continue;
    }
    EXPECT_FALSE(out.ok);
    ASSERT_TRUE(out.notice);
    const QString n = QString::number(c.given);
    EXPECT_EQ(out.notice->text, "NUMBERS UP TO " + n + " ARE ALREADY GIVEN. START NO. SHOULD BE ABOVE " + n + ".");
  }
  EXPECT_EQ(value("select cash_bill_no from sequences"), 10);
  EXPECT_EQ(value("select credit_bill_no from sequences"), 3);
  for (const char* sql : {"select pelm_set_start_number('cash_bill_no', 1)",
                          "select pelm_set_start_number('credit_bill_no', 2)"}) {
    try {
      exec(sql);
      ADD_FAILURE() << "the server set a number already given: " << sql;
    } catch (const pqxx::sql_error& e) {
      EXPECT_EQ(e.sqlstate(), "23514") << e.what();
    }
  }
  core::settings::StartNumbers n{};
  ASSERT_TRUE(core::settings::reset_all_start_numbers(conn(), 1, n).ok);
  EXPECT_EQ(value("select cash_bill_no from sequences"), 4);
  EXPECT_EQ(value("select credit_bill_no from sequences"), 3);
  const auto next = save(memo(true));
  ASSERT_TRUE(next.outcome.ok);
  EXPECT_EQ(next.bill_no, 4);
}

// An idle session holding the series' queue, a clerk's open `select ...
// from sequences for update`, a `lock table ledger_acts`: every numbered
// save waited with no limit. A save waits its bound, then refuses saying
// another workstation holds what it needs, and writes nothing; once the
// holder lets go, it saves.
TEST_F(SaleVoucherTest, ASaveBesideAHeldLockRefusesAfterItsBoundAndWritesNothing) {
  const test::ShortLockWait short_wait;
  test::SecondUser clerk_user(conn(), file);
  // The counters are locked by the year-end transfer's window alone: the
  // clerk holding them may run it.
  clerk_user.allow({"mnu_trapl"});
  const test::LockHolder holders[] = {
      {"the series' queue, an idle session", false, false,
       "select pg_advisory_lock(hashtext('pelm.counter_series'), hashtext('cash_bill_no'))"},
      {"the counters, a clerk's open transaction", true, true, "select * from sequences for update"},
      {"the accounts, a locked table", false, true, "lock table ledger_acts"},
  };
  for (const auto& h : holders) {
    SCOPED_TRACE(h.what);
    // The series' queue is taken only by a save, through the file's own
    // function: SYSTEM holds it here as a save that stopped would.
    auto holder = h.clerk ? clerk_user.connect() : file.connect_system();
    auto held = test::hold(*holder, h.sql, h.in_transaction);
    const long rows = value("select count(*) from daybok");
    const long next_bill = value("select cash_bill_no from sequences");
    const auto started = std::chrono::steady_clock::now();
    const auto refused = save(memo(true));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(refused.outcome.ok);
    ASSERT_TRUE(refused.outcome.notice);
    EXPECT_EQ(refused.outcome.notice->text.toStdString(), db::kLockHeldText);
    EXPECT_EQ(value("select count(*) from daybok"), rows) << "nothing written";
    EXPECT_EQ(value("select cash_bill_no from sequences"), next_bill) << "no number taken";
    held.reset();
    holder.reset();
    const auto saved = save(memo(true));
    EXPECT_TRUE(saved.outcome.ok);
    EXPECT_EQ(saved.bill_no, next_bill);
  }
  // A clerk without that right cannot hold the counters at all.
  clerk_user.forbid_all();
  auto without_right = clerk_user.connect();
  EXPECT_EQ(refusal(*without_right, "select * from sequences for update"), "42501");
}

}  // namespace
}  // namespace pelm::vouchers::sale_voucher
