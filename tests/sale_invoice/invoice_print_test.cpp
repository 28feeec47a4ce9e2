// Printing a saved invoice: every layout prints the bill whose figures are
// its day-book rows (read from the PDF as a user would), each job carries
// the paper of the bill's kind and the printer of that kind, the half-page
// answer, and a missing layout or printer refused with nothing sent.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "platform/report/pdf_output.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_print.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice/sale_bill_print.h"

namespace pelm::sale::test {
namespace {

const KindConfig& vat() { return kind_config(InvoiceKind::Vat); }

std::string pdf_text(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished(30000);
  return p.readAllStandardOutput().toStdString();
}

// The amount of a day-book row as the layouts print it.
struct Posted {
  const char* what;
  std::string amount;
};

class InvoicePrintTest : public SaleFixture {
 protected:
  InvoicePrintTest() {
    exec("update super set co_name = 'SUNRISE PHARMA', city = 'KOCHI', jurisdiction = 'KOCHI'");
    lot(1, 7, "L5", "2027-06-30", 1000, 100, "10.00", "5", "14");
    lot(2, 8, "H14", "2027-06-30", 1000, 0, "20.00", "14");
    lot(3, 9, "E0", "2027-06-30", 1000, 0, "3.33", "0");
    options_.bill_format = 1;
    options_.cash_printer = "COUNTER";
    options_.cr_printer = "BILLING";
    options_.cash_paper = "eight_by_six";
    options_.cr_paper = "ten_by_twelve";
    printers_ = {{"COUNTER", "BILLING", "OFFICE"}, "OFFICE"};
  }

  // Saves a bill of the three classes with a trade discount, freight
  // added and a lorry receipt, as the window does.
  PrintState save_bill(bool cash) {
    for (const NewLine& l : {line(1, 30, "10.00", "5", 0, "10"), line(2, 3, "20.00", "14", 0, "5"),
                             line(3, 7, "3.33", "0")}) {
      const AddResult r = add_invoice_line(conn(), vat(), {1, 1}, l);
      EXPECT_TRUE(r.outcome.ok);
    }
    SaleBill b;
    b.cash = cash;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    b.lr_no = "LR/77";
    b.lr_date = kBillDate.addDays(-1);
    b.foot_note = "BY ROAD";
    b.other_debit = *Money::parse("25.00");
    b.debit_account = kFreight;
    const SavedBill saved = save_sale_invoice(conn(), vat(), {1, 1}, b);
    EXPECT_TRUE(saved.outcome.ok) << (saved.outcome.notice ? saved.outcome.notice->text.toStdString() : "");
    return {saved.vno, saved.kind, kCustomer, kBillDate};
  }

  // The day-book rows of the voucher the totals are printed from.
  std::vector<Posted> posted(int vno) {
    auto amount = [&](const char* side, int account) {
      return value_of<std::string>(std::string("select amount::text from daybok where v_type = 'SR' and vno = $1 and ") +
                                       side + " = $2",
                                   vno, account);
    };
    return {{"sales low", amount("payact", 2)},     {"discount low", amount("recact", 7)},
            {"VAT low", amount("payact", 12)},       {"sales high", amount("payact", 3)},
            {"discount high", amount("recact", 8)},  {"VAT high", amount("payact", 13)},
            {"tax-free", amount("payact", 4)},     {"freight", amount("payact", kFreight)}};
  }

  // Runs the print with a sink that writes the PDF; returns what was sent.
  struct Sent {
    core::Outcome outcome;
    int jobs = 0;
    QString printer;
    std::string paper;
    std::string text;
  };
  Sent run(const PrintState& state, InvoiceOutput output, const std::filesystem::path& reports = PELM_REPORTS_DIR) {
    Sent sent;
    const QString pdf = dir_.filePath("invoice.pdf");
    sent.outcome = print_invoice(
        conn(), state, output, options_,
        [&](report::ReportData data, InvoiceOutput, const QString& printer) {
          ++sent.jobs;
          sent.printer = printer;
          sent.paper = data.definition.paper;
          report::write_pdf(data, pdf);
          sent.text = pdf_text(pdf);
        },
        printers_, reports);
    return sent;
  }

  core::CustOptions options_;
  PrinterList printers_;
  QTemporaryDir dir_;
};

struct FormatCase {
  int bill_format;
  InvoiceOutput output;
  bool cash;
  const char* paper;    // the job's page
  const char* printer;  // where it went ("" for a preview)
  const char* heading;
};

TEST_F(InvoicePrintTest, EveryLayoutPrintsTheFiguresOfItsDayBookRows) {
  const std::vector<FormatCase> cases = {
      {1, InvoiceOutput::Printer, false, "ten_by_twelve", "BILLING", "CREDIT INVOICE"},
      {2, InvoiceOutput::Preview, false, "ten_by_twelve", "", "CREDIT Inv.No:"},
      {3, InvoiceOutput::Printer, true, "eight_by_six", "COUNTER", "TAX INVOICE - CASH"},
      {4, InvoiceOutput::Preview, true, "eight_by_six", "", "TAX INVOICE - CASH"},
      {1, InvoiceOutput::Retail, false, "eight_by_four", "", "RETAIL CREDIT INVOICE"},
  };
  const PrintState credit = save_bill(false);
  const PrintState cash = save_bill(true);
  ASSERT_NE(credit.vno, cash.vno);
  for (const FormatCase& c : cases) {
    SCOPED_TRACE("invoice" + std::to_string(c.bill_format) + (c.cash ? " cash " : " credit ") +
                 std::to_string(static_cast<int>(c.output)));
    options_.bill_format = c.bill_format;
    const PrintState& state = c.cash ? cash : credit;
    const Sent sent = run(state, c.output);
    ASSERT_TRUE(sent.outcome.ok) << sent.outcome.notice->text.toStdString();
    EXPECT_EQ(sent.jobs, 1);
    EXPECT_EQ(sent.paper, c.paper);
    EXPECT_EQ(sent.printer, c.printer);
    EXPECT_NE(sent.text.find(c.heading), std::string::npos) << sent.text;
    // Column headings print whole, never cut short.
    if (c.output != InvoiceOutput::Retail) {
      EXPECT_NE(sent.text.find("Free"), std::string::npos) << sent.text;
    }
    for (const char* product : {"PARACETAMOL 500", "COUGH SYRUP", "BANDAGE"})
      EXPECT_NE(sent.text.find(product), std::string::npos) << product << "\n" << sent.text;
    // Every amount the bill posted, and its net amount: what the customer owes.
    for (const Posted& p : posted(state.vno))
      EXPECT_NE(sent.text.find(p.amount), std::string::npos) << p.what << " " << p.amount << "\n" << sent.text;
    const std::string net = value_of<std::string>(
        "select (sum(case when recact in (1, $2) then amount else -amount end))::text from daybok where vno = $1",
        state.vno, kCustomer);
    EXPECT_NE(sent.text.find(net), std::string::npos) << "net " << net << "\n" << sent.text;
    if (!c.cash) {
      EXPECT_EQ(value_of<std::string>("select dr_amt::text from outstandings where vno = $1", state.vno), net);
    }
    // The lorry receipt as saved on the lines, not the day book's empty columns.
    EXPECT_NE(sent.text.find("LR/77"), std::string::npos) << sent.text;
  }
}

// The central-sales-tax and agent bills print in their own layouts, on the
// printer and paper of the bill's kind, with the figures of their own
// day-book rows (the CST's inter-state accounts, the agent trade's).
TEST_F(InvoicePrintTest, CstAndAgentBillsPrintTheirOwnDayBookRows) {
  lot(4, 7, "CA5", "2027-06-30", 100, 0, "10.00", "5", "14", 13);
  struct KindPrint {
    InvoiceKind kind;
    NewLine line;
    const char* layout;
    const char* heading;
    std::vector<std::pair<const char*, int>> rows;  // side, account of each posted figure
  };
  NewLine cst = line(1, 40, "10.00", "2", 0, "5", "0", kCstTaxType);
  const std::vector<KindPrint> kinds = {
      {InvoiceKind::CentralSalesTax, cst, "invoice_cst", "INVOICE (AGAINST C-FORM)",
       {{"payact", 6}, {"recact", 11}, {"payact", 14}}},
      {InvoiceKind::Agent, line(4, 7, "10.00", "5", 0, "10"), "invoice4_CA", "TAX INVOICE (FOR C. AGENT)",
       {{"payact", 28}, {"recact", 31}, {"payact", 12}}},
  };
  for (const KindPrint& k : kinds) {
    SCOPED_TRACE(k.layout);
    EXPECT_EQ(choose_invoice_job(options_, core::kBillCredit, InvoiceOutput::Printer, k.kind).layout, k.layout);
    ASSERT_TRUE(add_invoice_line(conn(), kind_config(k.kind), {1, 2}, k.line).outcome.ok);
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    const SavedBill saved = save_sale_invoice(conn(), kind_config(k.kind), {1, 2}, b);
    ASSERT_TRUE(saved.outcome.ok);
    const Sent sent = run({saved.vno, saved.kind, kCustomer, kBillDate, k.kind}, InvoiceOutput::Printer);
    ASSERT_TRUE(sent.outcome.ok) << sent.outcome.notice->text.toStdString();
    EXPECT_EQ(sent.printer, "BILLING");
    EXPECT_EQ(sent.paper, "ten_by_twelve");
    EXPECT_NE(sent.text.find(k.heading), std::string::npos) << sent.text;
    for (const auto& [side, account] : k.rows) {
      const std::string amount = value_of<std::string>(
          std::string("select amount::text from daybok where vno = $1 and ") + side + " = $2", saved.vno, account);
      EXPECT_NE(sent.text.find(amount), std::string::npos) << account << " " << amount << "\n" << sent.text;
    }
    const std::string owed = value_of<std::string>("select dr_amt::text from outstandings where vno = $1", saved.vno);
    EXPECT_NE(sent.text.find(owed), std::string::npos) << "owed " << owed << "\n" << sent.text;
  }
}

// The line of `text` holding `label`, empty when none does.
std::string line_with(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return {};
  const size_t from = text.rfind('\n', at);
  const size_t to = text.find('\n', at);
  return text.substr(from == std::string::npos ? 0 : from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
}

TEST_F(InvoicePrintTest, LabelsNameTheRatesOfTheDataFilesRegime) {
  struct Regime {
    int package1;
    std::string low, high;
  };
  const Regime regimes[] = {{1, "4", "12.5"}, {11, "5", "13.5"}, {111, "5", "12.5"}, {1111, "5", "14"}};
  const PrintState bill = save_bill(false);
  const std::vector<Posted> amounts = posted(bill.vno);
  const std::string& sales_low = amounts[0].amount;
  const std::string& vat_low = amounts[2].amount;
  const std::string& sales_high = amounts[3].amount;
  const std::string& vat_high = amounts[5].amount;
  for (const Regime& r : regimes) {
    exec_params("update super set package1 = $1", r.package1);
    const std::string low = r.low + "%", high = r.high + "%";
    for (int format : {1, 2, 3, 4, 0}) {
      SCOPED_TRACE("regime " + std::to_string(r.package1) + ", " +
                   (format ? "invoice" + std::to_string(format) : std::string("retail")));
      options_.bill_format = format ? format : 1;
      const Sent sent = run(bill, format ? InvoiceOutput::Preview : InvoiceOutput::Retail);
      ASSERT_TRUE(sent.outcome.ok);
      // Each VAT label stands on the line of the figure posted at that rate.
      EXPECT_NE(line_with(sent.text, "VAT " + low).find(vat_low), std::string::npos) << sent.text;
      if (format == 2 || format == 0) {
        EXPECT_NE(line_with(sent.text, "VAT " + low).find(high + " " + vat_high), std::string::npos) << sent.text;
      } else {
        EXPECT_NE(line_with(sent.text, "VAT " + high).find(vat_high), std::string::npos) << sent.text;
        EXPECT_NE(line_with(sent.text, "Sales " + low).find(sales_low), std::string::npos) << sent.text;
        EXPECT_NE(line_with(sent.text, "Sales " + high).find(sales_high), std::string::npos) << sent.text;
      }
      // No label names a rate of another regime.
      for (const char* other : {"4%", "12.5%", "13.5%", "14%"}) {
        if (other != low && other != high) {
          EXPECT_EQ(sent.text.find(std::string(" ") + other), std::string::npos) << other << "\n" << sent.text;
        }
      }
    }
  }
}

TEST_F(InvoicePrintTest, HalfPageAnswerAndPapersOfEachKind) {
  // The answer replaces both papers; a paper the layouts do not know leaves the layout's own.
  apply_half_page_answer(options_, true);
  EXPECT_EQ(options_.cash_paper, "ten_by_six");
  EXPECT_EQ(options_.cr_paper, "ten_by_six");
  apply_half_page_answer(options_, false);
  EXPECT_EQ(choose_invoice_job(options_, core::kBillCredit, InvoiceOutput::Printer).paper, "ten_by_twelve");
  options_.cash_paper = "eight_by_four";
  const InvoiceJobChoice cash = choose_invoice_job(options_, core::kBillCash, InvoiceOutput::Preview);
  EXPECT_EQ(cash.paper, "");
  EXPECT_EQ(cash.printer, "COUNTER");
  EXPECT_EQ(cash.layout, "invoice1");
  const InvoiceJobChoice retail = choose_invoice_job(options_, core::kBillCredit, InvoiceOutput::Retail);
  EXPECT_EQ(retail.layout, "retail");
  EXPECT_EQ(retail.paper, "eight_by_four");
  EXPECT_EQ(retail.printer, "BILLING");

  const PrintState cash_bill = save_bill(true);
  options_.bill_format = 2;
  EXPECT_EQ(run(cash_bill, InvoiceOutput::Printer).paper, "eight_by_six");  // invoice2's own
}

TEST_F(InvoicePrintTest, MissingLayoutOrPrinterIsReportedAndNothingIsSent) {
  const PrintState bill = save_bill(false);
  struct Case {
    const char* what;
    int bill_format;
    QString printer;
    PrinterList printers;
    InvoiceOutput output;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"no layout 9", 9, "BILLING", printers_, InvoiceOutput::Printer, "invoices/invoice9.report is missing"},
      {"no layout 0", 0, "BILLING", printers_, InvoiceOutput::Preview, "invoices/invoice0.report is missing"},
      {"printer not installed", 1, "LASER2", printers_, InvoiceOutput::Printer, "PRINTER NOT FOUND : LASER2"},
      {"no printer at all", 1, "", {{}, ""}, InvoiceOutput::Printer, "NO PRINTER FOUND. REPORTS WILL NOT OPEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options_.bill_format = c.bill_format;
    options_.cr_printer = c.printer;
    printers_ = c.printers;
    const Sent sent = run(bill, c.output);
    EXPECT_FALSE(sent.outcome.ok);
    ASSERT_TRUE(sent.outcome.notice);
    EXPECT_NE(sent.outcome.notice->text.toStdString().find(c.text), std::string::npos)
        << sent.outcome.notice->text.toStdString();
    EXPECT_EQ(sent.jobs, 0);
  }
  // The retail layout missing from the report folder.
  QTemporaryDir empty;
  std::filesystem::create_directories(std::filesystem::path(empty.path().toStdString()) / "invoices");
  const Sent retail = run(bill, InvoiceOutput::Retail, empty.path().toStdString());
  EXPECT_FALSE(retail.outcome.ok);
  EXPECT_NE(retail.outcome.notice->text.toStdString().find("invoices/retail.report is missing"), std::string::npos);

  // An empty printer name goes to the default printer; nothing saved prints nothing.
  options_.bill_format = 1;
  options_.cr_printer = "";
  printers_ = {{"OFFICE"}, "OFFICE"};
  EXPECT_EQ(run(bill, InvoiceOutput::Printer).printer, "OFFICE");
  const Sent nothing = run(PrintState{}, InvoiceOutput::Printer);
  EXPECT_TRUE(nothing.outcome.ok);
  EXPECT_EQ(nothing.jobs, 0);
}

}  // namespace
}  // namespace pelm::sale::test
