// The voucher prints read the voucher's day-book rows through their report
// files: each layout opens, selects exactly the voucher asked for, and the
// continuous print takes every voucher of the kind touching the account.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pelm::vouchers::test
