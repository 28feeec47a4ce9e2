// The sale bill print: the totals read back from the bill's day-book rows,
// and the invoice layouts printing the bill's lines with them.
#include <gtest/gtest.h>

#include "sale_invoice/sale_bill_print.h"
#include "platform/report/text_output.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

using report::Value;

constexpr int kVno = 500;
constexpr int kParty = 150;
const QDate kBillDate(2026, 5, 10);

class SaleBillPrintTest : public test::DataFileTest {
 protected:
  SaleBillPrintTest() {
    exec("update super set co_name = 'SUNRISE PHARMA', addr1 = 'MAIN ROAD', city = 'KOCHI', phone = '0484-22', "
         "jurisdiction = 'KOCHI'");
    exec("insert into ledger_acts (code, name, type, addr1) values (150, 'City Medicals', 0, 'MARKET LANE'), "
         "(201, 'Freight charges', 0, '-'), (202, 'Special discount', 0, '-')");
    exec("insert into medicines (mcode, mname, packing) values (7, 'PARACETAMOL 500', '10X10'), "
         "(8, 'COUGH SYRUP O''NEIL', '100ML')");
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, tax_rate) "
         "values (1, 7, 2, 100, 0, 'B12', '2027-06-01', 8, 10, 10.40, 4), "
         "(2, 8, 2, 100, 0, 'S7', '2027-01-01', 40, 50, 56.25, 12.5)");
  }

  // A bill line of the voucher (or of another voucher).
  void line(int code, int lot, int mcode, int sqty, const char* rate, int vno = kVno) {
    pqxx::work tx(conn());
    tx.exec_params0(
        "insert into bills (code, invt_ref, mcode, sqty, rate, tax_rate, vno, cuscode, inv_no_credit, inv_date, "
        "lr_no, lr_dt) values ($1, $2, $3, $4, $5::numeric, 4, $6, $7, 77, $8::date, 'LR-9', $8::date)",
        code, lot, mcode, sqty, rate, vno, kParty, kBillDate.toString(Qt::ISODate).toStdString());
    tx.commit();
  }

  // A day-book row: `amount` moves from `payact` to `recact`. Like the
  // sale posting's rows it carries no lorry receipt: that is on the lines.
  void posting(int recact, int payact, const char* amount, const char* v_type = "SR", int vno = kVno,
               const char* mrp4 = "0", const char* mrp12 = "0") {
    pqxx::work tx(conn());
    tx.exec_params0(
        "insert into daybok (vno, vdate, recact, payact, amount, v_type, narration, lr_no, lr_date, due_dt, unact, "
        "mrp_tot_4, mrp_tot_12) values ($1, $2::date, $3, $4, $5::numeric, $6, 'BY ROAD', '-', null, "
        "$2::date + 30, 0, $7::numeric, $8::numeric)",
        vno, kBillDate.toString(Qt::ISODate).toStdString(), recact, payact, amount, v_type, mrp4, mrp12);
    tx.commit();
  }

  void credit_note(const char* no, const QDate& adjusted_on, const char* amount) {
    pqxx::work tx(conn());
    tx.exec_params0(
        "insert into outstandings (vno, bill_no, bill_dt, cr_amt, party_act, v_type, adj_no) "
        "values (900, $1, $2::date, $3::numeric, $4, 'CN', $5)",
        no, adjusted_on.toString(Qt::ISODate).toStdString(), amount, kParty, kVno);
    tx.commit();
  }

  // The usual credit bill: goods at both rates, discounts, VAT, a rounding
  // credited, an addition and a deduction, and two credit notes adjusted.
  void credit_bill() {
    line(1, 1, 7, 10, "10.00");
    line(2, 2, 8, 1, "50.00");
    posting(kParty, 2, "100.00", "SR", kVno, "104.00", "0");
    posting(7, kParty, "5.00");
    posting(kParty, 12, "3.80");
    posting(kParty, 3, "50.00", "SR", kVno, "0", "56.25");
    posting(8, kParty, "2.50");
    posting(kParty, 13, "5.94");
    posting(kParty, 24, "0.40");
    posting(kParty, 201, "20.00");  // freight added to the bill
    posting(202, kParty, "10.00");  // a special discount taken off
    posting(kParty, 4, "999.00", "SR", kVno + 1);  // another bill's sale
    credit_note("15", kBillDate, "20.50");
    credit_note("12", kBillDate, "30.00");
    credit_note("18", kBillDate.addDays(1), "99.00");  // adjusted a day later: not on this bill
  }

  FormulaValues read_back(int kind = kBillCredit) {
    pqxx::work tx(conn());
    return read_back_sale_voucher(tx, kVno, kind, kParty, kBillDate.addDays(1));
  }
};

TEST_F(SaleBillPrintTest, ReadsTheVoucherBackAccountByAccount) {
  credit_bill();
  const FormulaValues f = read_back();
  const std::vector<std::pair<std::string, Value>> expected = {
      {"crp_sal_4", Value::of_number("100.00")},     {"crp_mrp_tot4", Value::of_number("104.00")},
      {"crp_dis_4", Value::of_number("5.00")},       {"crp_vat_4", Value::of_number("3.80")},
      {"crp_sal_12", Value::of_number("50.00")},     {"crp_mrp_tot12", Value::of_number("56.25")},
      {"crp_dis_12", Value::of_number("2.50")},      {"crp_vat_12", Value::of_number("5.94")},
      {"crp_round", Value::of_number("0.40")},       {"crp_debit", Value::of_number("20.00")},
      {"crp_drname", Value::of_text("FREIGHT CHARGES")}, {"crp_credit", Value::of_number("-10.00")},
      {"crp_crname", Value::of_text("SPECIAL DISCOUNT")}, {"crp_crtot", Value::of_number("-50.50")},
      {"crp_cr_nos", Value::of_text("CN:12,CN:15")}, {"crp_net", Value::of_number("162.64")},
      {"crp_payable", Value::of_number("112.14")},   {"crp_lrno", Value::of_text("LR-9")},
      {"crp_lrdate", Value::of_date(kBillDate)},     {"crp_due", Value::of_date(kBillDate.addDays(30))},
      {"crp_account", Value::of_number(0)},          {"nar", Value::of_text("BY ROAD")},
  };
  for (const auto& [name, value] : expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(f.count(name));
    EXPECT_EQ(f.at(name), value);
  }
  // Zero-rated sales of another voucher are not this bill's.
  EXPECT_FALSE(f.count("crp_pur_0"));
  EXPECT_FALSE(f.count("crp_dis_0"));
}

TEST_F(SaleBillPrintTest, RoundingZeroRatedAndCashBills) {
  // Zero-rated lines only, discounted, a rounding debited; no credit notes.
  posting(kParty, 4, "80.00");
  posting(9, kParty, "4.00");
  posting(24, kParty, "0.30");
  FormulaValues f = read_back();
  EXPECT_EQ(f.at("crp_pur_0"), Value::of_number("80.00"));
  EXPECT_EQ(f.at("crp_dis_0"), Value::of_number("4.00"));
  EXPECT_EQ(f.at("crp_round"), Value::of_number("-0.30"));
  EXPECT_EQ(f.at("crp_crtot"), Value::of_number("0"));
  EXPECT_EQ(f.at("crp_net"), Value::of_number("75.70"));
  for (const char* absent : {"crp_sal_4", "crp_vat_4", "crp_sal_12", "crp_dis_12", "crp_cr_nos", "crp_debit"})
    EXPECT_FALSE(f.count(absent)) << absent;

  // Both rounding rows: the debited one wins.
  posting(kParty, 24, "0.45");
  EXPECT_EQ(read_back().at("crp_round"), Value::of_number("-0.30"));

  // A cash bill's additions are credited against the cash account, not the party.
  posting(kParty, 201, "7.00");
  EXPECT_FALSE(read_back(kBillCash).count("crp_debit"));
  posting(1, 201, "6.00");
  EXPECT_EQ(read_back(kBillCash).at("crp_debit"), Value::of_number("6.00"));
  EXPECT_EQ(read_back(kBillCredit).at("crp_debit"), Value::of_number("7.00"));
}

TEST_F(SaleBillPrintTest, NegativeDiscountCountsTowardsTheNet) {
  // A discount posted negative was once dropped from the net amount (its sign
  // was prefixed to the text and the result was no number at all).
  posting(kParty, 4, "80.00");
  posting(9, kParty, "-4.25");
  const FormulaValues f = read_back();
  EXPECT_EQ(f.at("crp_dis_0"), Value::of_number("-4.25"));
  EXPECT_EQ(f.at("crp_net"), Value::of_number("84.25"));
  EXPECT_EQ(f.at("crp_payable"), Value::of_number("84.25"));
}

TEST_F(SaleBillPrintTest, InvoicePrintsFirmLinesAndPostedTotals) {
  credit_bill();
  line(3, 1, 7, 3, "10.00", kVno + 1);  // a line of another bill
  CustOptions options;
  options.bill_format = 1;
  options.cr_paper = "ten_by_twelve";
  options.cr_printer = "BILLING";
  options.cash_printer = "CASH";
  pqxx::work tx(conn());
  SaleBillPrint bill = prepare_sale_bill_print(tx, kVno, kBillCredit, kParty, kBillDate.addDays(1), options, false,
                                               PELM_REPORTS_DIR);
  EXPECT_EQ(bill.printer, "BILLING");
  EXPECT_EQ(bill.job.definition().paper, "ten_by_twelve");
  const std::string text = report::draft_text(bill.job.fetch(tx));
  for (const char* expected :
       {"SUNRISE PHARMA", "M/s City Medicals", "Inv.No: 77", "Date: 10/05/2026", "PARACETAMOL 500", "COUGH SYRUP O'NEIL",
        "Items: 2", "Add FREIGHT CHARGES", "Less SPECIAL DISCOUNT", "Credit notes adjusted CN:12,CN:15", "Due: 09/06/2026",
        "Subject to KOCHI jurisdiction"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The line and the totals as posted, numbers at the right of their column.
  EXPECT_NE(text.find("   10.40   10.00   100.00"), std::string::npos) << text;
  for (const char* total : {"NET AMOUNT", "BALANCE PAYABLE", "Rounded off"}) EXPECT_NE(text.find(total), std::string::npos);
  EXPECT_NE(text.find("162.64"), std::string::npos);
  EXPECT_NE(text.find("112.14"), std::string::npos);
  EXPECT_NE(text.find("-50.50"), std::string::npos);
  EXPECT_EQ(text.find("PARACETAMOL 500"), text.rfind("PARACETAMOL 500")) << "another bill's line printed";

  // The layout number of the options picks the file; cash bills go to the cash printer.
  options.bill_format = 3;
  options.cr_paper = "fourteen_by_twelve";  // not an invoice paper: the layout's own
  SaleBillPrint third = prepare_sale_bill_print(tx, kVno, kBillCash, kParty, kBillDate.addDays(1), options, true,
                                                PELM_REPORTS_DIR);
  EXPECT_EQ(third.printer, "CASH");
  EXPECT_EQ(third.job.definition().paper, "ten_by_twelve");
  EXPECT_EQ(third.job.definition().font_family, "DejaVu Sans");
  EXPECT_NE(report::draft_text(third.job.fetch(tx)).find("TAX INVOICE"), std::string::npos);

  options.bill_format = 9;
  EXPECT_THROW(prepare_sale_bill_print(tx, kVno, kBillCredit, kParty, kBillDate.addDays(1), options, false,
                                       PELM_REPORTS_DIR),
               report::ReportError);
}

TEST_F(SaleBillPrintTest, EveryInvoiceLayoutSaysWhetherTheBillIsCashOrCredit) {
  // The printed invoice read "INVOICE" for a cash and a credit bill alike.
  line(1, 1, 7, 10, "10.00");
  const struct {
    const char* layout;
    bool laser;
  } layouts[] = {{"invoice1", false}, {"invoice1", true},    {"invoice2", false},     {"invoice2", true},
                 {"invoice3", false}, {"invoice3", true},    {"invoice4", false},     {"invoice4", true},
                 {"invoice_cst", false}, {"invoice4_CA", false}, {"retail", false}};
  for (const auto& [op, kind] : {std::pair{2, "CASH"}, std::pair{3, "CREDIT"}}) {
    exec_params("update bills set op = $1", op);
    for (const auto& l : layouts) {
      auto job = report::ReportJob::open("invoices", l.layout, l.laser, PELM_REPORTS_DIR);
      job.set_selection("{bills.vno}=" + std::to_string(kVno));
      pqxx::work tx(conn());
      const std::string text = report::draft_text(job.fetch(tx));
      const std::string head = text.substr(0, text.find("PARACETAMOL 500"));
      EXPECT_NE(head.find(kind), std::string::npos) << l.layout << (l.laser ? "_s" : "") << "\n" << head;
      if (op == 2) {
        EXPECT_EQ(head.find("CREDIT"), std::string::npos) << l.layout;
      }
    }
  }
}

}  // namespace
}  // namespace pelm::core
