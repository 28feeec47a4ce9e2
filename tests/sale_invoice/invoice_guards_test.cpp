// What ADD and SAVE of a sale invoice refuse whatever the window let
// through, each leaving the data file as it was: an account deleted at
// another workstation after it was picked (or one never made), figures too
// large for the file, a date outside the financial year, a foot note with a
// control character in it.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "masters/accounts/ledger_rows.h"
#include "posting/ledger_identity.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_saving.h"

namespace pelm::sale::test {
namespace {

const KindConfig& vat() { return kind_config(InvoiceKind::Vat); }

constexpr int kPacking = 203;  // an income account with no postings: free to delete

class InvoiceGuardsTest : public SaleFixture {
 protected:
  InvoiceGuardsTest() {
    lot(1, 7, "L5", "2027-06-30", 1000, 100, "10.00", "5", "14");
    exec_params("insert into ledger_acts (code, name, type) values ($1, 'Packing', 30)", kPacking);
  }

  SaleBill credit_bill() {
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    return b;
  }

  void add_line() {
    const AddResult r = add_invoice_line(conn(), vat(), {1, 1}, line(1, 10, "10.00", "5"));
    ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
  }

  // What a refused operation must leave as it was. VNO comes from a
  // sequence: a save refused at its writes may use one up, but no line
  // carries it.
  std::string written() {
    return value<std::string>(
        "select (select count(*) from daybok) || '/' || (select count(*) from outstandings) || '/' || "
        "(select count(*) from bills) || '/' || (select count(*) from bills where unsaved = 0) || '/' || "
        "(select count(*) from bills where vno <> 0) || '/' || "
        "(select credit_bill_no || ',' || bills_code from sequences) || '/' || "
        "(select a_sqty from inventory where code = 1)");
  }

  void expect_books_balance() {
    EXPECT_EQ(pelm::test::ledger_identity_faults(conn()), std::vector<std::string>{});
  }
};

TEST_F(InvoiceGuardsTest, AnAccountDeletedAfterItWasPickedRefusesTheSaveNamingIt) {
  // The fault: the bill posted 25.00 to an account another workstation had
  // deleted, and the trial balance was off by 25.00.
  add_line();
  SaleBill b = credit_bill();
  b.other_debit = *Money::parse("25.00");
  b.debit_account = kPacking;
  auto other = file.connect();
  ASSERT_TRUE(masters::accounts::delete_account(*other, kPacking).ok());

  const std::string before = written();
  const SavedBill saved = save_sale_invoice(conn(), vat(), {1, 1}, b);
  ASSERT_FALSE(saved.outcome.ok);
  EXPECT_NE(saved.outcome.notice->text.indexOf("ACCOUNT CODE 203 DOES NOT EXIST"), -1)
      << saved.outcome.notice->text.toStdString();
  EXPECT_EQ(written(), before);
  expect_books_balance();
}

TEST_F(InvoiceGuardsTest, ACodeThatNeverExistedIsRefusedNamingIt) {
  add_line();
  for (bool credit_side : {false, true}) {
    SaleBill b = credit_bill();
    (credit_side ? b.other_credit : b.other_debit) = *Money::parse("25.00");
    (credit_side ? b.credit_account : b.debit_account) = 99999;
    const std::string before = written();
    const SavedBill saved = save_sale_invoice(conn(), vat(), {1, 1}, b);
    ASSERT_FALSE(saved.outcome.ok);
    EXPECT_NE(saved.outcome.notice->text.indexOf("99999"), -1) << saved.outcome.notice->text.toStdString();
    EXPECT_EQ(written(), before);
  }
  expect_books_balance();
}

TEST_F(InvoiceGuardsTest, ADeleteUnderWayMakesTheSaveWaitAndRefuse) {
  add_line();
  SaleBill b = credit_bill();
  b.other_debit = *Money::parse("25.00");
  b.debit_account = kPacking;
  // Another workstation is deleting the account: its row is locked and gone
  // in a transaction not yet committed. The save waits for it.
  auto other = file.connect();
  pqxx::work deleting(*other);
  deleting.exec_params("select 1 from ledger_acts where code = $1 for update", kPacking);
  deleting.exec_params("delete from ledger_acts where code = $1", kPacking);
  SavedBill saved;
  std::thread saver([&] { saved = save_sale_invoice(conn(), vat(), {1, 1}, b); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  deleting.commit();
  saver.join();
  ASSERT_FALSE(saved.outcome.ok);
  EXPECT_NE(saved.outcome.notice->text.indexOf("203"), -1) << saved.outcome.notice->text.toStdString();
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  expect_books_balance();
}

TEST_F(InvoiceGuardsTest, ASaveUnderWayMakesTheDeleteWaitAndRefuse) {
  // The delete starts while a bill's posting to the account is written but
  // not committed (the saving workstation's transaction holds the account),
  // so it waits, then finds the posting and refuses; the account stays.
  auto saving_conn = file.connect();
  pqxx::work saving(*saving_conn);
  saving.exec_params("insert into daybok (vno, v_type, recact, payact, amount) values (1, 'SR', $1, $2, 25)",
                     kCustomer, kPacking);
  auto deleter_conn = file.connect();
  masters::Outcome deleted;
  std::thread deleter([&] { deleted = masters::accounts::delete_account(*deleter_conn, kPacking); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  saving.commit();
  deleter.join();
  ASSERT_FALSE(deleted.ok());
  EXPECT_NE(deleted.refusal->text.indexOf("TRANSACTIONS BELONGING TO THIS PARTY EXIST"), -1);
  EXPECT_EQ(value_of<long>("select count(*) from ledger_acts where code = $1", kPacking), 1);
  expect_books_balance();
}

struct OversizedLine {
  const char* what;
  long sqty;
  long fqty;
  const char* rate;
  const char* box;
};

TEST_F(InvoiceGuardsTest, FiguresTooLargeForTheFileAreRefusedAtTheirBoxWithNothingWritten) {
  // The fault: MoneyOverflow escaped ADD (and the window's event loop).
  const std::vector<OversizedLine> cases = {
      {"a quantity near the 64-bit limit", 9'223'372'036'854'775'000L, 0, "10.00", "txt_sqty"},
      {"a rate of 9e14 times 5", 5, 0, "900000000000000.00", "txt_rate"},
      {"a quantity the line's row cannot hold", 2'147'483'648L, 0, "0.01", "txt_sqty"},
      {"a free quantity the line's row cannot hold", 1, 2'147'483'648L, "1.00", "txt_fqty"},
      {"an amount beyond what the file stores", 1000, 0, "99999999999.00", "txt_rate"},
  };
  const std::string before = written();
  for (const auto& c : cases) {
    NewLine l = line(1, c.sqty, c.rate, "5", c.fqty);
    AddResult r;
    ASSERT_NO_THROW(r = add_invoice_line(conn(), vat(), {1, 1}, l)) << c.what;
    ASSERT_FALSE(r.outcome.ok) << c.what;
    EXPECT_EQ(r.outcome.notice->text, "INVALID DATA") << c.what;
    EXPECT_EQ(r.outcome.notice->focus, c.box) << c.what;
    EXPECT_EQ(written(), before) << c.what;
  }
}

TEST_F(InvoiceGuardsTest, SaveRefusesADateOutsideTheFinancialYear) {
  // The window checks the date at ADD only; the date box can be enabled
  // again before SAVE.
  add_line();
  for (const QDate& d : {QDate(2026, 3, 31), QDate(2027, 4, 1)}) {
    SaleBill b = credit_bill();
    b.invoice_date = d;
    const std::string before = written();
    const SavedBill saved = save_sale_invoice(conn(), vat(), {1, 1}, b);
    ASSERT_FALSE(saved.outcome.ok) << iso(d);
    EXPECT_EQ(saved.outcome.notice->text, "INVALID DATE");
    EXPECT_EQ(saved.outcome.notice->focus, "tex");
    EXPECT_EQ(written(), before) << iso(d);
  }
  SaleBill last_day = credit_bill();
  last_day.invoice_date = QDate(2027, 3, 31);
  last_day.due_date = last_day.invoice_date;
  EXPECT_TRUE(save_sale_invoice(conn(), vat(), {1, 1}, last_day).outcome.ok);
}

TEST_F(InvoiceGuardsTest, AnLrNumberWithoutAWholeDateIsRefused) {
  // The fault: an L.R. number with its date half typed was saved, the date as 01/01/2000.
  add_line();
  SaleBill b = credit_bill();
  b.lr_no = "LR-5";
  const std::string before = written();
  const SavedBill refused = save_sale_invoice(conn(), vat(), {1, 1}, b);
  ASSERT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.notice->text, "INVALID DATE");
  EXPECT_EQ(refused.outcome.notice->focus, "tex_lrdate");
  EXPECT_EQ(written(), before);
  b.lr_date = QDate(2026, 5, 12);
  const SavedBill saved = save_sale_invoice(conn(), vat(), {1, 1}, b);
  ASSERT_TRUE(saved.outcome.ok);
  EXPECT_EQ(value_of<std::string>("select distinct lr_dt::text from bills where vno = $1", saved.vno), "2026-05-12");
}

TEST_F(InvoiceGuardsTest, AControlCharacterInTheBillsTextsIsRefusedNotCut) {
  // The fault: a NUL cut the foot note short on its way to the server.
  add_line();
  const QString nul = QString("BY ROAD") + QChar(0) + QString("TO KOCHI");
  for (const auto& [box, set] : std::vector<std::pair<QString, std::function<void(SaleBill&)>>>{
           {"txt_tag", [&](SaleBill& b) { b.foot_note = nul; }},
           {"txt_lrno", [&](SaleBill& b) { b.lr_no = nul; }},
           {"txt_transporter", [&](SaleBill& b) { b.transporter = QString("VRL") + QChar(0x1b); }},
           {"txt_tag", [&](SaleBill& b) { b.foot_note = QString(256, 'X'); }}}) {
    SaleBill b = credit_bill();
    set(b);
    const std::string before = written();
    const SavedBill saved = save_sale_invoice(conn(), vat(), {1, 1}, b);
    ASSERT_FALSE(saved.outcome.ok) << box.toStdString();
    EXPECT_EQ(saved.outcome.notice->text, "INVALID DATA");
    EXPECT_EQ(saved.outcome.notice->focus, box);
    EXPECT_EQ(written(), before);
  }
}

}  // namespace
}  // namespace pelm::sale::test
