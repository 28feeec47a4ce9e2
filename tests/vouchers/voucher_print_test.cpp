// The voucher prints read the voucher's day-book rows through their report
// files: each layout opens, selects exactly the voucher asked for, and the
// continuous print takes every voucher of the kind touching the account.
// A ledger panel reprints only the rows its window knows how to print, and
// each print opens at its own zoom and size.
#include <gtest/gtest.h>

#include "core/settings/cust_options.h"
#include "vouchers/voucher_print.h"
#include "voucher_fixture.h"

namespace pelm::vouchers::test {
namespace {

const std::filesystem::path kReports = std::filesystem::path(PELM_SOURCE_DIR) / "reports";

class VoucherPrintTest : public VoucherBook {};

TEST_F(VoucherPrintTest, EachLayoutSelectsItsVoucher) {
  auto l = line(VoucherKind::Receipt, kCustomer, kBank, RefKind::AgainstRef, "250", bill600);
  const auto first = add(l);
  l.vno = first.vno;
  l.ref = RefKind::OnAccount;
  l.bill_code = 0;
  add(l);
  add(line(VoucherKind::Receipt, kCustomer, kCash, RefKind::OnAccount, "5"));  // another voucher
  add(line(VoucherKind::CreditNote, kCustomer, kExpense, RefKind::OnAccount, "7"));
  pqxx::work tx(conn());
  for (auto kind : {VoucherKind::Receipt, VoucherKind::Payment, VoucherKind::Contra, VoucherKind::CreditNote,
                    VoucherKind::DebitNote}) {
    auto data = voucher_print_job(kind, first.vno, false, kReports).fetch(tx);
    EXPECT_EQ(data.rows.size(), 2u) << rules_of(kind).window;
  }
  auto slip = voucher_print_job(VoucherKind::Receipt, first.vno, true, kReports).fetch(tx);
  EXPECT_EQ(slip.rows.size(), 2u);
  auto all = continuous_print_job("RV", kCustomer, kReports).fetch(tx);
  EXPECT_EQ(all.rows.size(), 3u);
  EXPECT_EQ(continuous_print_job("CE", kCustomer, kReports).fetch(tx).rows.size(), 0u);
}

// The receipt window reprints receipts and sale bills, the payment window
// payments; any other row, and any row of the other windows, prints nothing.
TEST_F(VoucherPrintTest, APanelReprintsOnlyWhatItsWindowPrints) {
  const auto receipt = add(line(VoucherKind::Receipt, kCustomer, kCash, RefKind::OnAccount, "5"));
  const auto payment = add(line(VoucherKind::Payment, kSupplier, kCash, RefKind::OnAccount, "6"));
  const auto note = add(line(VoucherKind::CreditNote, kCustomer, kExpense, RefKind::OnAccount, "7"));
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type) values (90, '2026-06-12', 501, 301, 3, 'JV')");
  const QDate vdate(2026, 6, 10);
  struct Case {
    VoucherKind window;
    const char* v_type;
    int vno;
    std::string layout;  // empty: nothing printed
    PreviewShape shape;
  };
  const Case cases[] = {
      {VoucherKind::Receipt, "RV", receipt.vno, "acc_rpts/receipts_s.report", {100, 1024, 740}},
      {VoucherKind::Payment, "PV", payment.vno, "acc_rpts/payments_s.report", {100, 1024, 768}},
      {VoucherKind::Receipt, "JV", 90, "", {}},
      {VoucherKind::Receipt, "CN", note.vno, "", {}},
      {VoucherKind::Receipt, "PV", payment.vno, "", {}},
      {VoucherKind::Receipt, "PR", 12, "", {}},
      {VoucherKind::Payment, "RV", receipt.vno, "", {}},
      {VoucherKind::Payment, "PR", 12, "", {}},
      {VoucherKind::Payment, "SR", 10, "", {}},
      {VoucherKind::Contra, "RV", receipt.vno, "", {}},
      {VoucherKind::CreditNote, "CN", note.vno, "", {}},
      {VoucherKind::Receipt, "RV", 0, "", {}},
  };
  pqxx::work tx(conn());
  for (const auto& c : cases) {
    const std::string what = std::string(rules_of(c.window).window) + " " + c.v_type + " " + std::to_string(c.vno);
    auto reprint = reprint_job(tx, c.window, c.v_type, c.vno, kCustomer, vdate, kReports);
    if (c.layout.empty()) {
      EXPECT_FALSE(reprint) << what;
      continue;
    }
    ASSERT_TRUE(reprint) << what;
    EXPECT_EQ(reprint->job.definition().name, c.layout) << what;
    const auto data = reprint->job.fetch(tx);
    EXPECT_EQ(data.rows.size(), 1u) << what << ": the row's voucher alone";
    EXPECT_EQ(std::tie(reprint->shape.zoom, reprint->shape.width, reprint->shape.height),
              std::tie(c.shape.zoom, c.shape.width, c.shape.height))
        << what;
  }
}

// A sale bill reprints from the receipt window on the invoice layout.
TEST_F(VoucherPrintTest, ASaleBillReprintsOnTheInvoiceLayout) {
  struct KeepOptions {
    core::CustOptions kept = core::cust_opt();
    ~KeepOptions() { core::cust_opt() = kept; }
  } keep;
  core::cust_opt().bill_format = 1;
  pqxx::work tx(conn());
  auto reprint = reprint_job(tx, VoucherKind::Receipt, "SR", 10, kCustomer, QDate(2026, 5, 1), kReports);
  ASSERT_TRUE(reprint);
  EXPECT_EQ(reprint->job.definition().name.rfind("invoices/", 0), 0u) << reprint->job.definition().name;
  EXPECT_EQ(reprint->shape.zoom, 100);
}

TEST_F(VoucherPrintTest, EachWindowsPrintOpensAtItsZoomAndSize) {
  struct Case {
    VoucherKind kind;
    PreviewShape shape;
  };
  const Case cases[] = {{VoucherKind::Receipt, {120, 1024, 740}},
                        {VoucherKind::CreditNote, {120, 1024, 740}},
                        {VoucherKind::Payment, {100, 800, 600}},
                        {VoucherKind::Contra, {100, 800, 600}},
                        {VoucherKind::DebitNote, {100, 800, 600}}};
  for (const auto& c : cases) {
    const PreviewShape s = print_shape(c.kind);
    EXPECT_EQ(std::tie(s.zoom, s.width, s.height), std::tie(c.shape.zoom, c.shape.width, c.shape.height))
        << rules_of(c.kind).window;
  }
}

}  // namespace
}  // namespace pelm::vouchers::test
