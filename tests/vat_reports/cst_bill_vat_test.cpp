// A central-sales-tax bill in the VAT registers and summary: the sales
// register listed a CST bill of 244.80 under "Others" and counted it so in
// its total. A bill saved through the invoice's own save shows its
// inter-state sales, its discount and its central sales tax in the columns
// of those accounts, in the register's rows and in every register layout,
// and the summary counts the same figures in the same heads.
#include <gtest/gtest.h>

#include <map>

#include "platform/report/report_job.h"
#include "platform/report/text_output.h"
#include "posting/credits.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice/sale_fixture.h"
#include "stock_out/sale_kind.h"
#include "vat_reports/vat_registers.h"
#include "vat_reports/vat_report_files.h"
#include "vat_reports/vat_summary.h"

namespace pelm::vat_reports::test {
namespace {

const std::filesystem::path kReports = PELM_REPORTS_DIR;
const QDate kFrom(2026, 4, 1), kTo(2026, 6, 30);

using sale::InvoiceKind;
using sale::kind_config;

class CstBillVatTest : public sale::test::SaleFixture {
 protected:
  CstBillVatTest() {
    lot(1, 7, "OWN5", "2027-06-30", 1000, 0, "10.00", "5", "14");
    lot(2, 8, "OWN14", "2027-06-30", 1000, 0, "20.00", "14");
  }

  // Saves a bill of `kind` on instance `n` with `lines`; its VNO.
  int save(InvoiceKind kind, int n, bool cash, const std::vector<sale::NewLine>& lines) {
    for (const auto& l : lines) {
      const sale::AddResult r = sale::add_invoice_line(conn(), kind_config(kind), {4, n}, l);
      EXPECT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
    }
    sale::SaleBill b;
    b.cash = cash;
    b.customer = sale::test::kCustomer;
    b.invoice_date = sale::test::kBillDate;
    b.due_date = sale::test::kBillDate.addDays(30);
    const sale::SavedBill s = sale::save_sale_invoice(conn(), kind_config(kind), {4, n}, b);
    EXPECT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString() << s.outcome.notice->details.toStdString();
    return s.vno;
  }

  // The CST bill of the issue: 24 units at 10.00, 2 % CST, on credit: 240.00 + 4.80, rounded to 245.00.
  int save_cst_bill() {
    return save(InvoiceKind::CentralSalesTax, 1, false,
                {line(1, 24, "10.00", "2", 0, "0", "0", sale::kCstTaxType)});
  }

  // The value of `field` in the rows the layout reads, by bill number.
  static std::string field_of(const report::ReportData& data, const std::string& field, const std::string& b_no) {
    std::size_t at = 0, bill = 0;
    for (std::size_t i = 0; i < data.definition.fields.size(); ++i) {
      if (data.definition.fields[i].name == field) at = i;
      if (data.definition.fields[i].name == "sal_reg.b_no") bill = i;
    }
    for (const report::Row& r : data.rows)
      if (r[bill] && *r[bill] == b_no) return std::string(r[at].value_or("null"));
    return "no row";
  }
};

TEST_F(CstBillVatTest, CstBillStandsInItsOwnColumnsNeverUnderOthers) {
  save_cst_bill();
  pqxx::work tx(conn());
  create_register_table(tx);
  EXPECT_EQ(build_register(tx, Register::Sales, {kFrom, kTo}), 1);
  const auto bill_no = tx.exec1("select b_no from sal_reg")[0].as<std::string>();
  const auto reg = tx.exec1(
      "select is_pur::text, cst_pur::text, dis_4::text, sal_4::text, sal_12::text, vat_4::text, vat_12::text, "
      "mrp_12::text, other_dr::text, other_cr::text, round::text from sal_reg");
  EXPECT_EQ(reg[0].as<std::string>(), "240.00");  // inter-state sales (account 6)
  EXPECT_EQ(reg[1].as<std::string>(), "4.80");    // central sales tax (account 14)
  EXPECT_EQ(reg[10].as<std::string>(), "0.20");   // rounded up to 245.00
  for (int i = 2; i < 10; ++i) EXPECT_EQ(reg[i].as<std::string>(), "0.00") << i;

  // Every layout of the registers: the columns of its accounts, nothing under Others, the bill's total.
  for (bool vat_format : {false, true})
    for (int f = 0; f < 4; ++f) {
      const std::string layout = register_layout(static_cast<RegisterFormat>(f), vat_format);
      SCOPED_TRACE(layout);
      auto job = report::ReportJob::open("acc_rpts", layout, false, kReports);
      const report::ReportData data = job.fetch(tx);
      if (!data.lines.empty()) continue;  // a summary layout: its sums are checked below
      EXPECT_EQ(field_of(data, "sal_reg.is_pur", bill_no), "240.00");
      EXPECT_EQ(field_of(data, "sal_reg.cst_pur", bill_no), "4.80");
      if (!vat_format) EXPECT_EQ(field_of(data, "sal_reg.others", bill_no), "0.00");  // the VAT format shows no Others
      EXPECT_EQ(field_of(data, "sal_reg.total", bill_no), "245.00");
    }
  // The billwise register prints the bill's figures under the headings of their columns.
  auto job = report::ReportJob::open("acc_rpts", register_layout(RegisterFormat::Billwise, false), false, kReports);
  const std::string text = report::draft_text(job.fetch(tx));
  const auto head = text.find("Inter St");
  ASSERT_NE(head, std::string::npos) << text;
  const auto head_start = text.rfind('\n', head) + 1;
  const std::string heading = text.substr(head_start, text.find('\n', head) - head_start);
  const auto line_at = text.find("245.00");
  ASSERT_NE(line_at, std::string::npos) << text;
  const auto line_start = text.rfind('\n', line_at) + 1;
  const std::string line = text.substr(line_start, text.find('\n', line_at) - line_start);
  // Figures and headings both stand right-aligned in their columns.
  const auto column_end = [&](const std::string& title) { return heading.find(title) + title.size(); };
  EXPECT_EQ(line.find("240.00") + 6, column_end("Inter St")) << heading << "\n" << line;
  EXPECT_EQ(line.find("4.80") + 4, column_end("CST")) << heading << "\n" << line;
}

// A CST cash bill of 102.00 that took the customer's credit note of 30
// counted the credit under "Others" (-30.00) and again under Cr. Note, and
// its row totalled 72.00; a credit bill with the same credit reads 102.00.
TEST_F(CstBillVatTest, ACashBillsCreditIsCountedOnceAsACreditBillsIs) {
  exec_params("insert into daybok (vno, v_type, vdate, bill_dt, due_dt, recact, payact, amount, bill_no, cn_act) values "
              "(901, 'CN', '2026-05-01', '2026-05-01', '2026-05-01', 4, $1, 30, '5', $1), "
              "(902, 'CN', '2026-05-01', '2026-05-01', '2026-05-01', 4, $1, 30, '6', $1)",
              sale::test::kCustomer);
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) values "
              "(901, 0, '5', '2026-05-01', '2026-05-01', 30, $1, 'CN'), (902, 0, '6', '2026-05-01', '2026-05-01', 30, $1, 'CN')",
              sale::test::kCustomer);
  exec("update sequences set cash_bill_no = 50");  // the two bills' numbers differ
  std::map<bool, std::string> bill_no;
  for (const bool cash : {true, false}) {
    ASSERT_TRUE(sale::add_invoice_line(conn(), kind_config(InvoiceKind::CentralSalesTax), {4, 1},
                                       line(1, 10, "10.00", "2", 0, "0", "0", sale::kCstTaxType))
                    .outcome.ok);
    sale::SaleBill b;
    b.cash = cash;
    b.customer = sale::test::kCustomer;
    b.invoice_date = sale::test::kBillDate;
    b.due_date = sale::test::kBillDate.addDays(30);
    {
      pqxx::read_transaction tx(conn());
      b.credits = posting::open_credits(tx, {b.customer, b.invoice_date});
    }
    b.credits.resize(1);
    b.credits[0].adjust = true;
    const sale::SavedBill s = sale::save_sale_invoice(conn(), kind_config(InvoiceKind::CentralSalesTax), {4, 1}, b);
    ASSERT_TRUE(s.outcome.ok) << s.outcome.notice->text.toStdString() << s.outcome.notice->details.toStdString();
    bill_no[cash] = std::to_string(s.bill_no);
  }
  pqxx::work tx(conn());
  create_register_table(tx);
  EXPECT_EQ(build_register(tx, Register::Sales, {kFrom, kTo}), 2);
  auto job = report::ReportJob::open("acc_rpts", register_layout(RegisterFormat::Billwise, false), false, kReports);
  const report::ReportData data = job.fetch(tx);
  for (const bool cash : {true, false}) {
    SCOPED_TRACE(cash ? "cash" : "credit");
    EXPECT_EQ(field_of(data, "sal_reg.others", bill_no[cash]), "0.00");
    EXPECT_EQ(tx.exec_params1("select cr_amt::text from sal_reg where b_no = $1", bill_no[cash])[0].as<std::string>(), "30.00");
    EXPECT_EQ(field_of(data, "sal_reg.total", bill_no[cash]), "102.00");
  }
}

TEST_F(CstBillVatTest, SummaryCountsTheCstBillAsTheRegisterDoes) {
  save_cst_bill();
  // A VAT bill at 14 % beside it, whose class and taxable value the CST bill must not swell.
  save(InvoiceKind::Vat, 2, false, {line(2, 10, "20.00", "14")});
  for (bool with_unaccounted : {false, true}) {
    SCOPED_TRACE(with_unaccounted);
    pqxx::work tx(conn());
    const VatSummary s = compute_vat_summary(tx, kFrom, kTo, with_unaccounted);
    EXPECT_EQ(s.figure("iss_credit").to_string(2), "240.00");
    EXPECT_EQ(s.figure("is_cr_cst").to_string(2), "4.80");
    EXPECT_EQ(s.figure("iss_cash").to_string(2), "0.00");
    EXPECT_EQ(s.figure("sal_12_credit").to_string(2), "200.00");
    EXPECT_EQ(s.figure("tco12_credit").to_string(2), "200.00");
    EXPECT_EQ(s.figure("vat_12_credit").to_string(2), "28.00");
    EXPECT_EQ(s.figure("sal_4_credit").to_string(2), "0.00");
  }
  // The register's inter-state and CST columns hold the same figures.
  pqxx::work tx(conn());
  create_register_table(tx);
  build_register(tx, Register::Sales, {kFrom, kTo});
  EXPECT_EQ(tx.exec1("select sum(is_pur)::text || ' ' || sum(cst_pur)::text || ' ' || sum(sal_12)::text || ' ' || "
                     "sum(mrp_12)::text from sal_reg")[0]
                .as<std::string>(),
            "240.00 4.80 200.00 200.00");
}

}  // namespace
}  // namespace pelm::vat_reports::test
