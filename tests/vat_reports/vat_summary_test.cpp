// The VAT summary of the test book for the accounts book and with the
// No-accounts book, to the paisa; the bill-number ranges; the layouts,
// titles and selections the VAT reports print with.
#include <gtest/gtest.h>

#include "platform/money/money_sql.h"
#include "platform/report/report_job.h"
#include "vat_book.h"
#include "vat_reports/vat_report_files.h"
#include "vat_reports/vat_summary.h"

namespace pelm::vat_reports::test {
namespace {

// Computes the VAT summary over the test book and compares every figure by name, then checks the
// rule for pending purchases and the names, titles and selection text used for printing. Unlike
// the other fixtures on this book, this one does not post it: each test calls post_book() itself,
// because the pending-purchase test starts from an empty book. The summary() helper only reads, in
// a transaction that ends with the call, and expect_figures() does the comparison.
class VatSummaryTest : public VatBookTest {
 protected:
  VatSummary summary(bool with_unaccounted, const QDate& from = kFrom, const QDate& to = kTo) {
    pqxx::work tx(conn());
    return compute_vat_summary(tx, from, to, with_unaccounted);
  }
};

// Figures of the accounts book; every figure not named is 0.
const std::map<std::string, const char*> kAccountsBook = {
    {"iss_credit", "800.00"},      {"sal_4_cash", "500.00"},     {"sal_4_credit", "1000.00"},
    {"sal_12_credit", "400.00"},   {"sal_0_credit", "50.00"},    {"iss_dis_credit", "16.00"},
    {"dis_4_credit", "104.00"},    {"dis_12_credit", "20.00"},   {"dis_0_credit", "2.50"},
    {"tco4_credit", "1100.00"},    {"tco12_credit", "450.00"},   {"is_cr_cst", "15.68"},
    {"vat_4_cash", "25.00"},       {"vat_4_credit", "36.00"},    {"vat_12_credit", "52.20"},
    {"sal_R_4", "200.00"},         {"sal_R_12", "100.00"},       {"sal_R_0", "5.00"},
    {"sal_R_nonvat", "7.00"},      {"tpo_r_4", "220.00"},        {"tpo_r_12", "120.00"},
    {"vat_R_4", "10.00"},          {"vat_R_12", "13.50"},        {"pur_4", "1210.00"},
    {"pur_12", "560.00"},          {"pur_0", "30.00"},           {"pur_is", "40.00"},
    {"pur_mrp_4", "1300.00"},      {"pur_vat_4", "58.00"},       {"pur_vat_12", "67.50"},
    {"pur_cst", "1.60"},           {"pur_r_4", "100.00"},        {"pur_r_12", "200.00"},
    {"non_vat_r", "3.00"},         {"pur_r_te", "9.00"},         {"is_r", "4.00"},
    {"pur_r_4_vat", "5.00"},       {"pur_r_12_vat", "27.00"},    {"is_r_cst", "0.16"}};

// Works in both directions. A figure that is not listed must be 0, and each listed name is erased
// from this by-value copy once met, so whatever remains was never reported. The message at the end
// is evaluated only on failure, when begin() has an element to show.
void expect_figures(const VatSummary& s, std::map<std::string, const char*> expected) {
  for (const auto& [name, value] : s.figures) {
    const auto it = expected.find(name);
    EXPECT_EQ(value, it == expected.end() ? Money() : m(it->second)) << name << ": " << value.to_string();
    if (it != expected.end()) expected.erase(it);
  }
  EXPECT_TRUE(expected.empty()) << "missing figure " << expected.begin()->first;
}

TEST_F(VatSummaryTest, AccountsBookFiguresAndBillNumbers) {
  post_book();
  const VatSummary s = summary(false);
  // The list names 39 figures, so 11 are expected to be 0. The count is checked apart because
  // expect_figures() would not notice a zero figure that had vanished.
  EXPECT_EQ(s.figures.size(), 50u);
  // The high-class MRP total leaves out the inter-state bill's and the agent
  // bill's MRP values, as the high-class sales do.
  expect_figures(s, kAccountsBook);
  EXPECT_EQ(s.ca_start_no, 5);
  EXPECT_EQ(s.ca_end_no, 6);
  EXPECT_EQ(s.cr_start_no, 9);
  EXPECT_EQ(s.cr_end_no, 11);  // the agent bill 50 and the No-accounts bill 12 are left out
}

TEST_F(VatSummaryTest, WithUnaccountedSumsBothBooksAndSetsEveryFigure) {
  post_book();
  auto expected = kAccountsBook;
  // Bill 12 adds 300.00 to the 1000.00 of the accounts book, and U-1 adds 70.00 to 1210.00. All
  // other figures must stay as they were.
  expected["sal_4_credit"] = "1300.00";  // bill 12 of the No-accounts book
  expected["pur_4"] = "1280.00";         // purchase U-1
  const VatSummary s = summary(true);
  EXPECT_EQ(s.figures.size(), 50u);
  expect_figures(s, expected);
  EXPECT_EQ(s.cr_end_no, 12);
  EXPECT_EQ(s.ca_end_no, 6);  // the cash bill of July stays out
}

TEST_F(VatSummaryTest, APeriodWithoutPostingsIsAllZero) {
  post_book();
  // August lies after the postings of the book. The figures must still be present as zeros, and
  // the bill numbers fall back to 0.
  const VatSummary s = summary(false, {2026, 8, 1}, {2026, 8, 31});
  expect_figures(s, {});
  EXPECT_EQ(s.ca_start_no + s.ca_end_no + s.cr_start_no + s.cr_end_no, 0);
}

TEST_F(VatSummaryTest, UnaccountedPurchasesAreThoseLotsWithoutAVoucher) {
  // Each call opens and closes its own transaction, which leaves the connection free for the
  // inserts between the checks.
  auto unaccounted = [this] {
    pqxx::work tx(conn());
    return has_unaccounted_purchases(tx);
  };
  EXPECT_FALSE(unaccounted());
  exec_params("insert into inventory (code, mcode, op, vno, supcode, ca_sale) values (1, 1, 2, 77, $1, 0)",
              kSupplierA);
  EXPECT_TRUE(unaccounted());
  // The voucher clears the lot by carrying the same number 77, the type PR and the supplier as the
  // paying account.
  exec_params("insert into daybok (vno, v_type, vdate, recact, payact, amount) values (77, 'PR', '2026-05-01', 16,"
              " $1, 10)",
              kSupplierA);
  EXPECT_FALSE(unaccounted());
  // Agent stock and lots without a supplier are never pending.
  exec("insert into inventory (code, mcode, op, vno, supcode, ca_sale) values (2, 1, 2, 78, 501, 1),"
       " (3, 1, 2, 79, 0, 0)");
  EXPECT_FALSE(unaccounted());
}

TEST(VatReportFiles, LayoutsPapersAndTitles) {
  EXPECT_EQ(register_layout(RegisterFormat::Billwise, false), "reg_dat_det");
  EXPECT_EQ(register_layout(RegisterFormat::PartySummary, true), "VAT_reg_par_sum");
  // With the first argument true the paper is eight_by_thirteen, even where the second would
  // otherwise ask for the wide fourteen_by_twelve.
  EXPECT_STREQ(register_paper(true, true), "eight_by_thirteen");
  EXPECT_STREQ(register_paper(false, true), "fourteen_by_twelve");
  EXPECT_STREQ(register_paper(false, false), "eight_by_twelve");
  // Regime 0 has no titles, so a caller looping over the result sets no formula.
  EXPECT_TRUE(column_title_formulas(0).empty());
  const auto titles = column_title_formulas(3);
  ASSERT_EQ(titles.size(), 4u);
  EXPECT_EQ(titles[2].first, "sal_12");
  EXPECT_EQ(titles[2].second, "Pur 14%|Pur R 14%|Sale 14%|Sale R 14%");
  EXPECT_EQ(column_title_formulas(1)[3].second, "I.VAT 13.5|I.VAT 13.5R|O.VAT 13.5|O.VAT 13.5R");
  EXPECT_EQ(column_title_formulas(2)[0].second, "Pur 5%|Pur R 5%|Sale 5%|Sale R 5%");
  // Monthwise changes the name only together with the summary; alone it still gives vat45.
  EXPECT_EQ(annexure_layout(false, true), "vat45");
  EXPECT_EQ(annexure_layout(true, false), "vat45_sum");
  EXPECT_EQ(annexure_layout(true, true), "vat45_sum_mon");
  // The upper bound is the day after the last one and is exclusive: 30 June becomes "before 1
  // July", so a bill dated 30 June with a time of day is still selected. Either bill number above
  // 0 is enough, and un_acc=0 keeps out the No-accounts book.
  EXPECT_EQ(annexure_selection({2026, 4, 1}, {2026, 6, 30}),
            "({bills.inv_no_cash}>0 or {bills.inv_no_credit}>0) and {bills.un_acc}=0 and "
            "{bills.inv_date}>=date(2026,04,01) and {bills.inv_date}<date(2026,07,01)");
}

}  // namespace
}  // namespace pelm::vat_reports::test
