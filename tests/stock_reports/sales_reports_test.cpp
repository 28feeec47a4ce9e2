// The sales reports run against the fixed book of sales: which lines each
// report counts (unsaved lines, delivery notes, debit notes, agent stock),
// its figures to the paisa, the headings it is given, two sessions building
// one report at once, and a salesman row that does not fit failing the run.
#include <gtest/gtest.h>

#include <map>

#include "core/shared/notice.h"
#include "sales_fixture.h"
#include "stock_reports/sales_reports.h"

namespace pelm::stock_reports {
namespace {

using report_window::build_report;
using report_window::Period;

using Line = std::map<std::string, std::string>;

const Period kJune{QDate(2026, 6, 1), QDate(2026, 6, 30)};
const Period kJuneJuly{QDate(2026, 6, 1), QDate(2026, 7, 31)};

class SalesReports : public test::SalesTest {
 protected:
  std::vector<Line> lines(const report_window::ReportRequest& req, pqxx::connection* on = nullptr) {
    const report::ReportData data = build_report(on ? *on : conn(), req, "PELM TEST TRADERS", {}, PELM_REPORTS_DIR);
    last_formulas_ = data.formulas;
    std::vector<Line> out;
    for (const report::Row& row : data.rows) {
      Line l;
      for (std::size_t i = 0; i < row.size(); ++i) l[data.definition.fields[i].name] = row[i].value_or("");
      out.push_back(l);
    }
    return out;
  }
  // The fields' values of every row, "a/b c/d" for fields a and b.
  static std::string rows(const std::vector<Line>& ls, std::initializer_list<const char*> fields) {
    std::string s;
    for (const Line& l : ls) {
      std::string r;
      for (const char* f : fields) r += (r.empty() ? "" : "/") + l.at(f);
      s += (s.empty() ? "" : " ") + r;
    }
    return s;
  }
  std::string formula(const char* name) const { return last_formulas_.at(name).text; }

  std::map<std::string, report::Value> last_formulas_;
};

TEST_F(SalesReports, BatchwiseTakesEveryInvoicedLineOfTheTrade) {
  BatchSalesChoice c;
  c.mcode = 101;
  c.product = " ALPHA TAB > 10S > ACME LABS ";
  c.period = kJune;
  // The delivery note (no invoice date yet) and July's bill are out.
  auto ls = lines(batch_sales_request(c));
  EXPECT_EQ(rows(ls, {"bat.batch", "bat.doc", "bat.doc_no", "bat.sqty", "bat.fqty", "bat.value"}),
            "A1/Ca/1/10/2/150.00 A2/Cr/1/4/0/44.00");
  EXPECT_EQ(formula("hd1"), "Batchwise Stock Output Of ALPHA TAB > 10S > ACME LABS");
  // Whatever the op: the unsaved line and the debit note count beside the bill.
  c.mcode = 102;
  EXPECT_EQ(rows(lines(batch_sales_request(c)), {"bat.doc", "bat.sqty", "bat.value"}), "Ca/5/30.00 -/2/12.00 DN/1/4.00");
  // The last day of the range is in.
  c.mcode = 101;
  c.period = {QDate(2026, 6, 1), QDate(2026, 7, 5)};
  EXPECT_EQ(rows(lines(batch_sales_request(c)), {"bat.inv_date"}), "2026-06-15 2026-07-05 2026-06-20");
  // The agent trade: its own lines only.
  c.trade = Trade::Agent;
  c.mcode = 103;
  c.product = "GAMMA CAP > 10S";
  ls = lines(batch_sales_request(c));
  EXPECT_EQ(rows(ls, {"bat.batch", "bat.sqty", "bat.value"}), "G1/10/30.00");
  EXPECT_EQ(formula("hd1"), "Batchwise Stock Out Of Product GAMMA CAP > 10S");
  c.mcode = 101;
  EXPECT_TRUE(lines(batch_sales_request(c)).empty());
}

TEST_F(SalesReports, DaySalesCountUnsavedLinesAndNotesNeverDebitNotes) {
  DaySalesChoice c;
  c.period = kJune;
  c.from_text = "01/06/26";
  c.to_text = "30/06/26";
  auto ls = lines(day_sales_request(c));
  EXPECT_EQ(rows(ls, {"day.man", "day.product", "day.dn_date", "day.sqty", "day.value"}),
            "ACME LABS/ALPHA TAB 10S/2026-06-15/10/150.00 ACME LABS/ALPHA TAB 10S/2026-06-20/4/44.00 "
            "ACME LABS/ALPHA TAB 10S/2026-06-25/3/37.80 ACME LABS/BETA SYRUP 100ML/2026-06-15/5/30.00 "
            "ACME LABS/BETA SYRUP 100ML/2026-06-26/2/12.00 ZETA CARE/GAMMA CAP 10S/2026-06-15/10/30.00");
  EXPECT_EQ(formula("hd1"), "Sales Report From 01/06/26 To 30/06/26 ");
  c.summary = true;
  EXPECT_EQ(rows(lines(day_sales_request(c)), {"day.man", "day.sqty", "day.fqty", "day.value", "day.value_tax"}),
            "ACME LABS/24/2/273.80/279.80 ZETA CARE/10/0/30.00/30.00");
  c.maker = 2;
  EXPECT_EQ(rows(lines(day_sales_request(c)), {"day.man"}), "ZETA CARE");
  c.laser = true;
  EXPECT_EQ(day_sales_request(c).layout, "day_sales_s_SUM");
}

TEST_F(SalesReports, ProductsSoldOnARunOfDocuments) {
  const struct {
    SoldKind kind;
    long long from, to;
    SoldFormat format;
    const char* rows;
  } cases[] = {
      // Cash bills 1 to 2 of either trade; the unsaved line has no number.
      // (An alphabetical list has no group: its rows start at the product.)
      {SoldKind::CashBill, 1, 2, SoldFormat::Alphabetical, "ALPHA TAB/10/2 BETA SYRUP/5/0 GAMMA CAP/10/0"},
      {SoldKind::CashBill, 1, 1, SoldFormat::Manufacturer, "ACME LABS/ALPHA TAB/10/2 ACME LABS/BETA SYRUP/5/0"},
      {SoldKind::CashBill, 2, 3, SoldFormat::Rack, "-/GAMMA CAP/10/0 R-1/ALPHA TAB/1/0"},
      {SoldKind::DeliveryNote, 1, 1, SoldFormat::Alphabetical, "ALPHA TAB/3/0"},
      {SoldKind::CreditBill, 1, 1, SoldFormat::Alphabetical, "ALPHA TAB/4/0"},
      {SoldKind::CreditBill, 2, 1, SoldFormat::Alphabetical, ""},
  };
  for (const auto& k : cases) {
    SoldChoice c;
    c.kind = k.kind;
    c.from = k.from;
    c.to = k.to;
    c.format = k.format;
    EXPECT_EQ(rows(lines(products_sold_request(c)), {"itm.grp", "itm.product", "itm.sqty", "itm.fqty"}), k.rows)
        << static_cast<int>(k.kind) << " " << k.from << "-" << k.to;
  }
  SoldChoice c;
  c.kind = SoldKind::DeliveryNote;
  c.from_text = "1";
  c.to_text = "5";
  c.format = SoldFormat::Alphabetical;
  lines(products_sold_request(c));
  EXPECT_EQ(formula("hd1"), "Alphabetical List Of Items Sold In  Delivery Note From D. N. No. 1 To 5.");
  c.format = SoldFormat::Rack;
  lines(products_sold_request(c));
  EXPECT_EQ(formula("hd1"), "List Of Items Sold In  Delivery Note From D. N. No. 1 To 5, Grouped By Rack ID.");

  // By delivery boy: bills of other boys are left out, and he is named.
  c.by_delivery_boy = true;
  c.kind = SoldKind::CashBill;
  c.from = 1;
  c.to = 3;
  c.format = SoldFormat::Alphabetical;
  c.boy = core::PickEntry{1, "ANIL"};
  EXPECT_EQ(rows(lines(products_sold_request(c)), {"itm.product", "itm.sqty"}), "ALPHA TAB/10 BETA SYRUP/5");
  EXPECT_EQ(formula("hd2"), "Del boy - ANIL");
  c.boy = core::PickEntry{2, "babu "};
  EXPECT_TRUE(lines(products_sold_request(c)).empty());
  EXPECT_EQ(formula("hd2"), "Del boy - BABU");
  c.boy.reset();
  EXPECT_EQ(rows(lines(products_sold_request(c)), {"itm.product"}), "ALPHA TAB BETA SYRUP GAMMA CAP");
  EXPECT_EQ(formula("hd2"), "");

  EXPECT_EQ(box_number(" 12abc"), 12);
  EXPECT_EQ(box_number("x"), 0);
  EXPECT_EQ(box_number("-3"), -3);
}

TEST_F(SalesReports, AreawiseSalesByFormatAndValuation) {
  AreaChoice c;
  c.period = kJune;
  c.from_text = "01/06/26";
  c.to_text = "30/06/26";
  c.format = AreaFormat::AreaTotals;
  // Own lines of op below 4 by delivery date: bills, the delivery note and
  // the unsaved line; not the debit note, not the agent bill.
  EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.area", "sal.sqty", "sal.fqty", "sal.value"}),
            "NORTH/20/2/229.80 SOUTH/4/0/44.00");
  EXPECT_EQ(formula("hd1"), "Areawise Sales From 01/06/26 To 30/06/26. Sale Value Does Not Include Tax Or Free Qty.");
  const struct {
    bool tax, free;
    const char* values;
    const char* sentence;
  } valuations[] = {
      {false, true, "NORTH/259.80 SOUTH/44.00", " Sale Value Does Not Include Tax But Includes Free Qty."},
      {true, false, "NORTH/235.80 SOUTH/44.00", " Sale Value Includes Tax But Does Not Include Free Qty."},
      {true, true, "NORTH/267.00 SOUTH/44.00", " Sale Value Includes Tax and Free Qty."},
  };
  for (const auto& v : valuations) {
    c.with_tax = v.tax;
    c.with_free = v.free;
    EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.area", "sal.value"}), v.values);
    EXPECT_TRUE(formula("hd1").ends_with(v.sentence)) << formula("hd1");
  }
  c.with_tax = c.with_free = false;
  c.format = AreaFormat::MA;
  EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.man", "sal.area", "sal.value"}),
            "ACME LABS/NORTH/229.80 ACME LABS/SOUTH/44.00");
  c.format = AreaFormat::PA;
  EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.product", "sal.area", "sal.value"}),
            "ALPHA TAB 10S/NORTH/187.80 ALPHA TAB 10S/SOUTH/44.00 BETA SYRUP 100ML/NORTH/42.00");
  EXPECT_EQ(formula("hd1"), "Product Sales, Areawise From 01/06/26 To 30/06/26. Sale Value Does Not Include Tax Or Free Qty.");
  c.format = AreaFormat::MACP;
  // The two BETA SYRUP lines of CITY MEDICALS (a bill and an unsaved line) are one row.
  EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.cus", "sal.product", "sal.sqty"}),
            "CITY MEDICALS/ALPHA TAB 10S/10 CITY MEDICALS/BETA SYRUP 100ML/7 HILL CHEMISTS/ALPHA TAB 10S/3 "
            "RIVER PHARMA/ALPHA TAB 10S/4");
  c.format = AreaFormat::AreaCustomers;
  EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.area", "sal.cus", "sal.value"}),
            "NORTH/CITY MEDICALS/192.00 NORTH/HILL CHEMISTS/37.80 SOUTH/RIVER PHARMA/44.00");

  // The agent window: agent lines only, its own file names.
  c.source = AreaSource::AgentSales;
  c.format = AreaFormat::MA;
  EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.man", "sal.area", "sal.value"}), "ZETA CARE/NORTH/30.00");
  c.laser = true;
  EXPECT_EQ(area_layout(c), "sal_MA_s_ca");
  EXPECT_EQ(area_sales_request(c).paper, "eight_by_thirteen");
  c.format = AreaFormat::AreaTotals;
  EXPECT_THROW(area_sales_request(c), std::invalid_argument);
}

TEST_F(SalesReports, AreawiseReturnsOfEveryTradeAtLandedCost) {
  AreaChoice c;
  c.source = AreaSource::Returns;
  c.format = AreaFormat::MA;
  c.period = kJune;
  c.from_text = "01/06/26";
  c.to_text = "30/06/26";
  EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.man", "sal.area", "sal.sqty", "sal.fqty", "sal.value"}),
            "ACME LABS/SOUTH/2/1/20.00");
  EXPECT_EQ(formula("hd1"),
            "Areawise Sales Returns From 01/06/26 To 30/06/26. Sales Return Value Does Not Include Tax Or Free Qty.");
  c.with_free = true;
  c.period = kJuneJuly;  // the agent return of 01/07 too
  EXPECT_EQ(rows(lines(area_sales_request(c)), {"sal.man", "sal.area", "sal.value"}),
            "ACME LABS/SOUTH/30.00 ZETA CARE/NORTH/2.00");
  c.format = AreaFormat::PAC;
  lines(area_sales_request(c));
  EXPECT_TRUE(formula("hd1").starts_with("Productwise Sales Returns, Grouped By Area From "));
  EXPECT_EQ(area_sales_request(c).layout, "sal_rtn_PAC");
  EXPECT_EQ(area_sales_request(c).paper, "eight_by_twelve");
}

TEST_F(SalesReports, SalesmanPerformanceRowsPerBillAndSalesman) {
  SalesmanChoice c;
  c.period = kJune;
  c.from_text = "01/06/26";
  c.to_text = "30/06/26";
  // Cash bill 1 carries two salesmen: a row each with his share. The agent
  // bill, the delivery note and the unsaved line are out; the credit note
  // is booked against its salesman.
  auto ls = lines(salesman_request(c));
  EXPECT_EQ(rows(ls, {"spm.salesman", "spm.inv_type", "spm.inv_no", "spm.inv_date", "spm.party", "spm.inv_val",
                      "spm.cr_val"}),
            "RAVI/Ca/1/2026-06-15/CITY MEDICALS/150.00/0.00 RAVI/Cr/1/2026-06-20/RIVER PHARMA/44.00/0.00 "
            "SITA/Ca/1/2026-06-15/CITY MEDICALS/30.00/0.00 SITA/CN/1/2026-06-30/RIVER PHARMA/0.00/20.00");
  EXPECT_EQ(formula("hd"), "Salesman Performance Report From 01/06/26 To 30/06/26 ");
  c.summary = true;
  c.laser = true;
  const auto req = salesman_request(c);
  EXPECT_EQ(req.layout, "sal_man_per_SUM_S");
  EXPECT_EQ(rows(lines(req), {"spm.salesman", "spm.bills", "spm.inv_val", "spm.notes", "spm.cr_val", "spm.net"}),
            "RAVI/2/194.00/0/0.00/194.00 SITA/1/30.00/1/20.00/10.00");
  // July: a bill without a salesman and an agent credit note, neither counted.
  c.period = {QDate(2026, 7, 1), QDate(2026, 7, 31)};
  EXPECT_TRUE(lines(salesman_request(c)).empty());
}

TEST_F(SalesReports, ASalesmanRowThatDoesNotFitFailsTheRun) {
  // One bill worth 100,000,000.00, more than the table's value column holds.
  lot(9, 101, "BIG", 1, 0, "1.00", "0", 100000);
  exec("insert into bills (code, op, vno, inv_no_cash, dn_date, inv_date, cuscode, invt_ref, mcode, sqty, rate, "
       "srep, tax_rate) values (99, 2, 99, 9, '2026-06-16', '2026-06-16', 501, 9, 101, 100000, 1000, 1, 0)");
  SalesmanChoice c;
  c.period = kJune;
  EXPECT_THROW(lines(salesman_request(c)), std::exception);
  // Nothing was left for a preview of the rows that did fit.
  EXPECT_EQ(value<int>("select count(*) from pg_tables where tablename = 'sal_man_per'"), 0);
}

TEST_F(SalesReports, ProfitsOfNotesAndBillsInEveryForm) {
  ProfitChoice c;
  c.period = kJune;
  c.from_text = "01/06/26";
  c.to_text = "30/06/26";
  // Bill by bill: the agent bill counts, the unsaved line and the debit note do not.
  auto ls = lines(profit_request(c));
  EXPECT_EQ(rows(ls, {"pro.bill", "pro.dt", "pro.party", "pro.sale", "pro.cost", "pro.profit", "pro.pct"}),
            "Ca 1/2026-06-15/CITY MEDICALS/180.00/120.00/60.00/50.00 Ca 2/2026-06-15/CITY MEDICALS/30.00/20.00/10.00/50.00 "
            "Cr 1/2026-06-20/RIVER PHARMA/44.00/48.00/-4.00/-8.33 DC 1/2026-06-25/HILL CHEMISTS/37.80/30.00/7.80/26.00");
  EXPECT_EQ(formula("hd1"), "Profit Analysis ( Productwise ), Billwise Summary, From 01/06/26 To 30/06/26.");
  c.form = ProfitForm::DaySummary;
  EXPECT_EQ(rows(lines(profit_request(c)), {"pro.dt", "pro.sale", "pro.profit"}),
            "2026-06-15/210.00/70.00 2026-06-20/44.00/-4.00 2026-06-25/37.80/7.80");
  EXPECT_EQ(formula("hd1"), "Profit Analysis ( Productwise ),  Daywise Summary, From 01/06/26 To 30/06/26.");
  c.form = ProfitForm::MonthSummary;
  c.period = kJuneJuly;
  EXPECT_EQ(rows(lines(profit_request(c)), {"pro.dt", "pro.sale", "pro.cost", "pro.profit"}),
            "2026-06-01/291.80/218.00/73.80 2026-07-01/15.00/10.00/5.00");
  c.form = ProfitForm::BillDetailed;
  c.code = 502;  // one customer
  EXPECT_EQ(rows(lines(profit_request(c)), {"pro.bill", "pro.product", "pro.batch", "pro.sqty", "pro.profit"}),
            "Cr 1/ALPHA TAB 10S/A2/4/-4.00");

  // Product-wise: one product's bills.
  ProfitChoice p;
  p.by_product = true;
  p.code = 101;
  p.period = kJune;
  const auto req = profit_request(p);
  EXPECT_EQ(req.layout, "PROfit_prod_billwise");
  EXPECT_EQ(rows(lines(req), {"pro.product", "pro.bill", "pro.sale", "pro.cost"}),
            "ALPHA TAB 10S/Ca 1/150.00/100.00 ALPHA TAB 10S/Cr 1/44.00/48.00 ALPHA TAB 10S/DC 1/37.80/30.00");
  EXPECT_EQ(formula("hd1"), "Profit Analysis, Billwise, From  To .");
  p.laser = true;
  EXPECT_EQ(profit_request(p).paper, "eight_by_thirteen");
}

TEST_F(SalesReports, NegativeProfitsBetweenBounds) {
  auto ls = lines(negative_profit_request("-100", "0"));
  EXPECT_EQ(rows(ls, {"pro.bill", "pro.pct"}), "Cr 1/-8.33");
  EXPECT_EQ(formula("hd1"), "REPORT FOR PROFIT % BETWEEN -100%  AND 0%");
  // Both bounds count; every line of the file, July's too.
  EXPECT_EQ(rows(lines(negative_profit_request("26", "50.00")), {"pro.bill", "pro.pct"}),
            "Ca 1/50.00 Ca 1/50.00 Ca 2/50.00 DC 1/26.00 Ca 3/50.00");
  EXPECT_EQ(formula("hd1"), "REPORT FOR PROFIT % BETWEEN 26%  AND 50%");
  EXPECT_TRUE(lines(negative_profit_request("10", "-10")).empty());
  for (const char* bad : {"", "abc", "1,5", "5%"}) {
    try {
      negative_profit_request(bad, "0");
      ADD_FAILURE() << bad;
    } catch (const core::Refused& r) {
      EXPECT_EQ(r.notice().text, "INVALID DATA");
      EXPECT_EQ(r.notice().focus, "Text1");
    }
  }
  EXPECT_THROW(negative_profit_request("0", "x"), core::Refused);
}

TEST_F(SalesReports, TwoSessionsBuildOneReportAtOnce) {
  auto other = file.connect();
  SalesmanChoice june;
  june.period = kJune;
  SalesmanChoice july;
  july.period = {QDate(2026, 7, 1), QDate(2026, 7, 31)};
  // The other session makes its table for July and holds it open while
  // this session makes and reads its own for June; each keeps its rows.
  pqxx::work theirs(*other);
  for (const auto& s : salesman_request(july).selects) report_window::create_work_table_as(theirs, s);
  EXPECT_EQ(lines(salesman_request(june)).size(), 4u);
  EXPECT_EQ(theirs.exec1("select count(*) from sal_man_per")[0].as<int>(), 0);
  theirs.commit();

  AreaChoice a;
  a.format = AreaFormat::AreaTotals;
  a.period = kJune;
  AreaChoice r = a;
  r.source = AreaSource::Returns;
  r.format = AreaFormat::PA;
  pqxx::work returns(*other);
  for (const auto& s : area_sales_request(r).selects) report_window::create_work_table_as(returns, s);
  EXPECT_EQ(rows(lines(area_sales_request(a)), {"sal.area", "sal.value"}), "NORTH/229.80 SOUTH/44.00");
  EXPECT_EQ(returns.exec1("select sum(value) from sal_area_rpt")[0].as<std::string>(), "20.00");
  returns.commit();
}

}  // namespace
}  // namespace pelm::stock_reports
