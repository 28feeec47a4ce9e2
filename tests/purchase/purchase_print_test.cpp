// The purchase bill print: the money read back from the bill's day-book
// rows (purchase and returns), and both layouts printing the saved bill's
// lots with totals that are its posted figures.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/report/text_output.h"
#include "purchase/purchase_print.h"
#include "purchase/purchase_saving.h"
#include "support/test_server.h"

namespace pelm::purchase {
namespace {

using report::Value;

// Amounts are given as decimal text, so no entered or expected figure passes through a
// floating-point value.
Money m(const char* t) { return Money::parse(t).value(); }
// Equals the code of the ledger account the fixture inserts; lots, bills and the read-back all use
// it, so the two must change together.
constexpr int kSupplier = 150;

// The helpers form one path: new_lot() enters lots unsaved, bill() gathers their codes,
// save_purchase() posts them and gives a number, and read_back() or printed() starts again from
// the database with that number.
class PurchasePrintTest : public test::DataFileTest {
 protected:
  // The June 2026 dates of the lots and bills lie inside this year, which is handed to each save.
  const QDate fy_start{2026, 4, 1};
  const QDate fy_end{2027, 3, 31};

  // Accounts 301 and 302 serve the debit and credit heads of full_bill(), and medicines 1 and 2
  // its two lots. The supplier is entered in mixed case, while the layout test looks for the name
  // in capitals.
  PurchasePrintTest() {
    exec("update super set co_name = 'SUNRISE PHARMA', addr1 = 'MAIN ROAD', city = 'KOCHI'");
    exec("insert into ledger_acts (code, name, type, addr1) values (150, 'Apex Traders', 0, 'MARKET LANE'), "
         "(301, 'Freight', 0, '-'), (302, 'Special discount', 0, '-')");
    exec("insert into medicines (mcode, mname, packing) values (1, 'PARACIN 500', '10 TAB'), "
         "(2, 'COUGH SYRUP', '100ML')");
  }

  // Enters one line that belongs to no bill yet and returns its lot code, which a bill must list
  // to take the lot in. The default user is the one bill() saves for; another user makes the lot a
  // stranger to that bill.
  long new_lot(int mcode, const char* batch, int qty, const char* rate, int user = 1) {
    PurchaseLine l;
    l.mcode = mcode;
    l.batch = batch;
    l.expiry = QDate(2028, 1, 1);
    l.qty = qty;
    l.rate = m(rate);
    l.s_rate1 = m("12");
    l.mrp = m("15");
    l.mrp_in = m("15.75");
    return add_purchase_line(conn(), PurchaseKind::Own, user, {kSupplier, "", QDate(2026, 6, 1), QDate(2026, 6, 2), 0},
                             l);
  }
  // Leaves the heads, the returns and the L.R. details at their defaults, so a test sees posted
  // just what it sets itself.
  PurchaseBill bill(std::vector<long> lots) {
    PurchaseBill b;
    b.user = 1;
    b.supplier = kSupplier;
    b.bill_no = "INV-7";
    b.bill_date = QDate(2026, 6, 1);
    b.ip_date = QDate(2026, 6, 2);
    b.due_date = QDate(2026, 7, 1);
    b.lots = std::move(lots);
    return b;
  }
  // A bill of two lots with every kind of purchase head.
  int full_bill() {
    // A braced list is evaluated left to right, so lot B1 is entered before S7.
    PurchaseBill b = bill({new_lot(1, "B1", 100, "10"), new_lot(2, "S7", 10, "20")});
    auto& h = b.heads;
    h[Head::Pur4] = m("1000");
    h[Head::Vat4] = m("50");
    h[Head::Pur12] = m("200");
    h[Head::Vat12] = m("25");
    h[Head::Pur0] = m("30.30");
    h[Head::Cst] = m("0.80");
    h[Head::Round] = m("-0.51");
    // The debit head lowers the bill and the credit head raises it: 1000 + 50 + 200 + 25 + 30.30 +
    // 0.80 - 0.51 = 1305.59, less 20, plus 5.55, gives the 1291.14 the tests expect. Each of the
    // two heads goes with an account of its own.
    h[Head::Debit] = m("20");
    h.debit_act = 301;
    h[Head::Credit] = m("5.55");
    h.credit_act = 302;
    h.mrp_tot_4 = m("1500");
    h.mrp_tot_12 = m("300");
    b.lr_no = "LR9";
    b.lr_date = QDate(2026, 6, 3);
    return save_purchase(conn(), b, fy_start, fy_end).vno;
  }
  // The callback runs after the one lot and the common header are in place and before the save, so
  // it can add to or replace anything in the bill.
  int bill_with(std::function<void(PurchaseBill&)> set) {
    PurchaseBill b = bill({new_lot(1, "B1", 10, "10")});
    set(b);
    return save_purchase(conn(), b, fy_start, fy_end).vno;
  }
  PurchaseFormulas read_back(int vno) {
    // The transaction ends on return. A pqxx connection carries one transaction at a time, so
    // leaving it open would block the next save on conn().
    pqxx::read_transaction tx(conn());
    return read_back_purchase(tx, vno, kSupplier);
  }
  std::string printed(int vno, bool landscape = false) {
    pqxx::read_transaction tx(conn());
    // Preparing the job and fetching its rows share one transaction; the result is the draft text,
    // in which tests can search for words and figures.
    auto job = prepare_purchase_print(tx, vno, landscape, PELM_REPORTS_DIR);
    return report::draft_text(job.fetch(tx));
  }
  static Value num(const char* t) { return Value::of_number(std::string(t)); }
};

// Sets the formulas read from the rows against the figures entered in full_bill(). With no returns
// on the bill, crp_rtn_total is 0.00 and crp_net equals crp_total.
TEST_F(PurchasePrintTest, EveryHeadIsReadBackFromItsRow) {
  const int vno = full_bill();
  const PurchaseFormulas f = read_back(vno);
  const std::vector<std::pair<const char*, Value>> expected = {
      {"crp_pur_4", num("1000.00")},     {"crp_mrp_tot4", num("1500.00")},
      {"crp_vat_4", num("50.00")},       {"crp_pur_12", num("200.00")},
      {"crp_mrp_tot12", num("300.00")},  {"crp_vat_12", num("25.00")},
      {"crp_pur_0", num("30.30")},       {"crp_cst", num("0.80")},
      {"crp_round", num("-0.51")},       {"crp_deduct", num("20.00")},
      {"crp_add", num("5.55")},          {"crp_total", num("1291.14")},
      {"crp_rtn_add", num("0.00")},      {"crp_rtn_deduct", num("0.00")},
      {"crp_rtn_total", num("0.00")},    {"crp_net", num("1291.14")},
      {"crp_due", Value::of_date(QDate(2026, 7, 1))}, {"crp_lrdate", Value::of_date(QDate(2026, 6, 3))},
      {"crp_lrno", Value::of_text("LR9")}, {"crp_account", Value::of_text("YES")},
  };
  for (const auto& [name, value] : expected) {
    SCOPED_TRACE(name);
    // Stops here when a formula is missing, because at() on the next line would throw without
    // naming what was looked for.
    ASSERT_TRUE(f.count(name));
    EXPECT_EQ(f.at(name), value);
  }
  // No inter-state row and no returns: those heads keep the layout's own value.
  for (const char* absent : {"crp_pur_is", "crp_prtn_4", "crp_mrp_rtn_tot4", "crp_rtn_round", "crp_note_no"})
    EXPECT_FALSE(f.count(absent)) << absent;
  // crp_total is what the day book credits the supplier with, net.
  EXPECT_EQ(value_of<std::string>("select (sum(case when payact = $1 then amount else 0 end) - "
                                  "sum(case when recact = $1 then amount else 0 end))::text from daybok "
                                  "where vno = $2",
                                  kSupplier, vno),
            "1291.14");
}

// Covers bills on which few heads are posted. A head without a row is left out of the map instead
// of being given as zero, whereas the sums crp_add and crp_deduct are there as 0.00.
TEST_F(PurchasePrintTest, RoundingAccountsAndBillsWithFewHeads) {
  struct Case {
    const char* what;
    std::function<void(PurchaseBill&)> set;
    std::vector<std::pair<const char*, const char*>> texts;  // formula -> number or text
    std::vector<const char*> absent;
  };
  // A bill without L.R. details still gives crp_lrno as "-" but has no crp_lrdate. With exempt
  // purchases alone there is no 4 or 12 row, and so no M.R.P. total for either.
  const Case cases[] = {
      {"positive round-off", [](PurchaseBill& b) { b.heads[Head::Pur4] = m("100"); b.heads[Head::Round] = m("0.30"); },
       {{"crp_round", "0.30"}, {"crp_total", "100.30"}}, {}},
      {"no round-off", [](PurchaseBill& b) { b.heads[Head::Pur4] = m("100"); }, {{"crp_add", "0.00"}, {"crp_deduct", "0.00"}},
       {"crp_round", "crp_lrdate"}},
      {"no accounts", [](PurchaseBill& b) { b.heads[Head::Pur4] = m("100"); b.no_accounts = true; },
       {{"crp_account", "NO"}, {"crp_lrno", "-"}}, {}},
      {"exempt purchases only", [](PurchaseBill& b) { b.heads[Head::Pur0] = m("64.10"); },
       {{"crp_pur_0", "64.10"}, {"crp_account", "YES"}}, {"crp_mrp_tot4", "crp_mrp_tot12", "crp_pur_4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bills pile up in one data file with the same supplier and bill number, so the read-back
    // has to tell them apart by the number the save gave.
    const PurchaseFormulas f = read_back(bill_with(c.set));
    for (const auto& [name, text] : c.texts) {
      ASSERT_TRUE(f.count(name)) << name;
      EXPECT_EQ(f.at(name).text, text) << name;
    }
    for (const char* name : c.absent) EXPECT_FALSE(f.count(name)) << name;
    EXPECT_TRUE(f.count("crp_due"));
  }
}

TEST_F(PurchasePrintTest, ReturnsNettedOnTheBillAreReadBack) {
  // Posted by SAVE itself, as the returns panel hands them over.
  const int vno = bill_with([](PurchaseBill& b) {
    // The expected net is worked from here: returns of 40.00 + 2.00 + 5.00 + 5.45 - 0.35 = 52.10,
    // and 500.00 - 52.10 = 447.90.
    b.heads[Head::Pur4] = m("500");
    b.returns[ReturnHead::Prtn4] = m("40.00");
    b.returns.mrp_tot_4 = m("63.00");
    b.returns[ReturnHead::Vrtn4] = m("2.00");
    b.returns[ReturnHead::RtnNovat] = m("5.00");
    b.returns[ReturnHead::Additions] = m("5.45");  // an addition to the returns
    b.returns.additions_act = 301;
    b.returns[ReturnHead::RtnRound] = m("-0.35");  // a negative round-off
    b.returns.note_no = "RN-4";
  });
  ASSERT_GT(vno, 0);
  const PurchaseFormulas f = read_back(vno);
  EXPECT_EQ(f.at("crp_prtn_4").text, "40.00");
  EXPECT_EQ(f.at("crp_mrp_rtn_tot4").text, "63.00");
  EXPECT_EQ(f.at("crp_vrtn_4").text, "2.00");
  EXPECT_EQ(f.at("crp_rtn_novat").text, "5.00");
  EXPECT_EQ(f.at("crp_rtn_add").text, "5.45");
  EXPECT_EQ(f.at("crp_rtn_deduct").text, "0.00");
  EXPECT_EQ(f.at("crp_rtn_round").text, "-0.35");
  EXPECT_EQ(f.at("crp_note_no").text, "RN-4");
  EXPECT_EQ(f.at("crp_rtn_total").text, "52.10");
  EXPECT_EQ(f.at("crp_net").text, "447.90");
  // The supplier's open item has to carry the same net figure as the print, or the bill and the
  // outstandings would disagree.
  EXPECT_EQ(value_of<std::string>("select ori_cr_amt::text from outstandings where vno = $1", vno), "447.90");
}

// Saves one bill, surrounds it with lots that must stay out, and checks both layouts for the
// posted figures.
TEST_F(PurchasePrintTest, BothLayoutsPrintTheSavedBillWithItsPostedTotals) {
  const int vno = full_bill();
  // Lines that are not this saved bill: another user's bill being entered,
  // and a lot of this bill's number held unsaved at another workstation.
  new_lot(1, "OTHER", 7, "99", 2);
  const long held = new_lot(2, "HELD", 3, "77", 2);
  // Gives the held lot the saved bill's number while it stays unsaved, so choosing lots by number
  // alone would print HELD and make the count three.
  exec_params("update inventory set vno = $1 where code = $2", vno, held);

  for (bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    const std::string text = printed(vno, landscape);
    EXPECT_NE(text.find("SUNRISE PHARMA"), std::string::npos);
    EXPECT_NE(text.find("APEX TRADERS"), std::string::npos);
    EXPECT_NE(text.find("INV-7"), std::string::npos);
    EXPECT_NE(text.find("PARACIN 500"), std::string::npos);
    EXPECT_NE(text.find("COUGH SYRUP"), std::string::npos);
    EXPECT_EQ(text.find("OTHER"), std::string::npos);
    EXPECT_EQ(text.find("HELD"), std::string::npos);
    EXPECT_NE(text.find("Items: 2"), std::string::npos);
    // Goods value 100 x 10 + 10 x 20; the heads and totals as posted.
    for (const char* figure : {"1200.00", "1000.00", "1500.00", "50.00", "200.00", "300.00", "25.00", "30.30",
                               "0.80", "-0.51", "20.00", "5.55", "1291.14", "LR9", "03/06/26", "01/07/26"})
      EXPECT_NE(text.find(figure), std::string::npos) << figure;
    // The figure printed after BILL TOTAL and after NET PAYABLE is the bill's TOTAL.
    for (const char* label : {"BILL TOTAL", "NET PAYABLE"}) {
      const auto at = text.find(label);
      ASSERT_NE(at, std::string::npos) << label;
      // Reading one word skips the blanks after the label, so the figure must be the next thing
      // printed after it. Both labels give the same amount because this bill has no returns.
      std::istringstream after(text.substr(at + std::string(label).size()));
      std::string figure;
      after >> figure;
      EXPECT_EQ(figure, "1291.14") << label;
    }
  }
  // Opened after the loop because printed() opens its own transaction on the same connection.
  pqxx::read_transaction tx(conn());
  EXPECT_EQ(prepare_purchase_print(tx, vno, true, PELM_REPORTS_DIR).definition().paper, "ten_by_twelve_exact");
  EXPECT_EQ(prepare_purchase_print(tx, vno, false, PELM_REPORTS_DIR).definition().paper, "eight_by_twelve");
}

// The bill is saved once and the setting changes afterwards: the labels must follow the setting at
// the time of printing, while the posted figures stay the same.
TEST_F(PurchasePrintTest, HeadsAreLabelledWithTheRatesOfTheDataFilesRegime) {
  const int vno = full_bill();
  struct Regime {
    int package1;
    const char* low;
    const char* high;
  };
  for (const Regime& r : {Regime{1, "4%", "12.5%"}, Regime{11, "5%", "13.5%"}, Regime{111, "5%", "12.5%"},
                          Regime{1111, "5%", "14%"}}) {
    exec_params("update super set package1 = $1", r.package1);
    for (bool landscape : {false, true}) {
      SCOPED_TRACE(std::to_string(r.package1) + (landscape ? " landscape" : " portrait"));
      const std::string text = printed(vno, landscape);
      // Label and posted figure on one line.
      const auto line_of = [&](const std::string& label) {
        const auto at = text.find(label);
        // An empty line makes the caller's check fail, and the whole print is then shown with the
        // failure.
        if (at == std::string::npos) return std::string();
        // When the label is on the first line rfind gives npos, and adding one wraps it to 0, the
        // start of the text.
        const auto from = text.rfind('\n', at) + 1;
        // On a last line without a newline the length comes out far too large, and substr cuts it
        // at the end of the text.
        return text.substr(from, text.find('\n', at) - from);
      };
      // The word before the rate is part of the search, so "5%" cannot be found inside "12.5%",
      // nor "4%" inside "14%".
      EXPECT_NE(line_of(std::string("Purchases ") + r.low).find("1000.00"), std::string::npos) << text;
      EXPECT_NE(line_of(std::string("I/P VAT ") + r.low).find("50.00"), std::string::npos) << text;
      EXPECT_NE(line_of(std::string("Purchases ") + r.high).find("200.00"), std::string::npos) << text;
      EXPECT_NE(line_of(std::string("I/P VAT ") + r.high).find("25.00"), std::string::npos) << text;
      // The words must be absent from the whole print, so fixture names containing them in small
      // letters would break this check.
      EXPECT_EQ(text.find("low"), std::string::npos) << text;
      EXPECT_EQ(text.find("high"), std::string::npos) << text;
    }
  }
}

// Number 0 is refused although an unsaved lot carries it, and 4242 because no bill has it. Both
// calls share one transaction, so the first refusal must leave it usable.
TEST_F(PurchasePrintTest, NothingPrintsBeforeABillIsSaved) {
  new_lot(1, "B1", 10, "10");  // the window's unsaved line, VNO 0
  pqxx::read_transaction tx(conn());
  EXPECT_THROW(prepare_purchase_print(tx, 0, false, PELM_REPORTS_DIR), report::ReportError);
  EXPECT_THROW(prepare_purchase_print(tx, 4242, false, PELM_REPORTS_DIR), report::ReportError);
}

}  // namespace
}  // namespace pelm::purchase
