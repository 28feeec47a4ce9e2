// The VAT report files: every register layout, the summary and the three
// annexures read the test book and print its figures.
#include <gtest/gtest.h>

#include "platform/report/text_output.h"
#include "vat_book.h"
#include "vat_reports/vat_registers.h"
#include "vat_reports/vat_report_files.h"
#include "vat_reports/vat_summary.h"

namespace pelm::vat_reports::test {
namespace {

// Renders the register, summary and annexure layouts over the posted test book and searches the
// draft text for known figures and headings. The fixture posts the book once per test, and print()
// then opens its own transaction, fills the register work table if asked, fetches the job's data
// and returns it as plain text. Formulas and any selection have to be set on the job before
// print() is called, because the fetch happens inside it.
const std::filesystem::path kReports = PELM_REPORTS_DIR;

class VatReportLayoutsTest : public VatBookTest {
 protected:
  VatReportLayoutsTest() { post_book(); }

  // Nothing here is committed, so the work table goes with the transaction on return and the next
  // call can create it again. Pass false for layouts that do not read the registers.
  std::string print(report::ReportJob& job, bool build_registers) {
    pqxx::work tx(conn());
    if (build_registers) {
      create_register_table(tx);
      for (Register r : registers_of_choice(0)) build_register(tx, r, {kFrom, kTo});
    }
    return report::draft_text(job.fetch(tx));
  }
};

TEST_F(VatReportLayoutsTest, EveryRegisterLayoutPrintsTheRegisters) {
  // Two column formats, four register formats and two printers make 16 layouts, and SCOPED_TRACE
  // names the one that failed.
  for (bool vat_format : {false, true})
    for (int f = 0; f < 4; ++f)
      for (bool laser : {false, true}) {
        const std::string layout = register_layout(static_cast<RegisterFormat>(f), vat_format);
        SCOPED_TRACE(layout + (laser ? "_S" : ""));
        auto job = report::ReportJob::open("acc_rpts", layout, laser, kReports);
        // Regime 1 supplies the 13.5% and 5% titles that are searched for below.
        for (const auto& [name, titles] : column_title_formulas(1)) job.set_formula(name, report::Value::of_text(titles));
        job.set_formula("d1", report::Value::of_text("01/04/26"));
        const std::string text = print(job, true);
        EXPECT_NE(text.find("Purchase Return Register"), std::string::npos);
        EXPECT_NE(text.find("Sales Register ( Cash )"), std::string::npos);
        EXPECT_NE(text.find("Sale 13.5%"), std::string::npos);  // the regime's title of the sales rows
        EXPECT_NE(text.find("Pur R 5%"), std::string::npos);
        // 1891.95 is the sum of the bill's amount columns without the MRP ones, so only a layout
        // that prints a total per document can be asked for it.
        if (f == 0) {
          EXPECT_NE(text.find("1891.95"), std::string::npos);  // purchase SB-77's total
        }
      }
}

TEST_F(VatReportLayoutsTest, SummaryPrintsEveryFigureItIsGiven) {
  pqxx::work tx(conn());
  const VatSummary s = compute_vat_summary(tx, kFrom, kTo, false);
  // print() opens another transaction on the same connection, and pqxx allows one at a time, so
  // this one has to end first. The figures are already held in s.
  tx.abort();
  for (bool laser : {false, true}) {
    auto job = report::ReportJob::open("acc_rpts", "vat_summary", laser, kReports);
    for (const auto& [name, value] : s.figures) job.set_formula(name, report::Value::of_number(value.to_string(2)));
    job.set_formula("cr_end_no", report::Value::of_number(s.cr_end_no));
    job.set_formula("hd1", report::Value::of_text(summary_heading("01/04/26", "30/06/26")));
    const std::string text = print(job, false);
    for (const char* figure : {"1210.00", "1300.00", "104.00", "15.68", "0.16", "7.00"})
      EXPECT_NE(text.find(figure), std::string::npos) << figure;
    EXPECT_NE(text.find("VAT SUMMARY FROM 01/04/26 TO 30/06/26"), std::string::npos);
    // The sales' class value is what the tax was counted on (the sale value
    // of a bill taxed on the rate), which the summary called an MRP value.
    const auto at = text.find("1100.00");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the whole printed line around the figure, so that the label is checked against its
    // own amount. On the first line rfind gives npos, and adding 1 turns that into 0.
    const auto start = text.rfind('\n', at) + 1;
    const std::string line = text.substr(start, text.find('\n', at) - start);
    EXPECT_NE(line.find("Taxable value (tax col. on) sales 4%"), std::string::npos) << line;
    EXPECT_EQ(text.find("MRP value of sales"), std::string::npos);
    EXPECT_NE(text.find("MRP value of purchases"), std::string::npos);
  }
}

TEST_F(VatReportLayoutsTest, AnnexureSelectsTheAccountedBillsOfThePeriod) {
  exec("update bills set tax_rate = 4, sqty = 10, rate = 12.50, disc_4 = 5, vat4_amt = 4.80 where code = 3");
  // Both bills come to 2 x 100 = 200. If the No-accounts one were let in, a layout that adds them
  // up would show 400.00, which is why that figure must be absent.
  exec("update bills set tax_rate = 5, sqty = 2, rate = 100, vat4_amt = 10 where code in (4, 6)");
  for (bool summary : {false, true})
    for (bool monthwise : {false, true}) {
      auto job = report::ReportJob::open("acc_rpts", annexure_layout(summary, monthwise), false, kReports);
      job.set_formula("hd", report::Value::of_text(annexure_heading("01/04/26", "30/06/26")));
      job.set_selection(annexure_selection(kFrom, kTo));
      const std::string text = print(job, false);
      EXPECT_NE(text.find("120.00"), std::string::npos);  // 10 x 12.50 less 5.00 at 4 %
      EXPECT_NE(text.find("200.00"), std::string::npos);  // bill 11 at 5 %; bill 12 is of the No-accounts book
      EXPECT_EQ(text.find("400.00"), std::string::npos);
      if (summary && !monthwise) {  // one line per bill
        EXPECT_NE(text.find("CR 9"), std::string::npos);
        EXPECT_NE(text.find("CR 11"), std::string::npos);
      }
    }
}

}  // namespace
}  // namespace pelm::vat_reports::test
