// The utility lists' jobs against a data file: the shelf-stock lists keep
// only salable lots; headings and paper as the lists print them.
#include <gtest/gtest.h>

#include "core/print/utility_lists.h"
#include "platform/report/text_output.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

// Seeds a fresh data file with a few medicines and lots, builds report jobs on it and searches the
// printed draft text for names, headings and amounts. One table-driven test runs three lists over
// the same four lots, so a difference between them comes from the list's own selection. The other
// test checks which layout file and paper a job picks, then the contents of the manufacturer list
// and of the stock value by tax.
class UtilityListsTest : public test::DataFileTest {
 protected:
  // Runs the job's query and renders the result as plain text that can be searched. pqxx permits
  // one open transaction per connection, so the caller must hold none; this one is never committed
  // and ends with the function.
  std::string text_of(const report::ReportJob& job) {
    pqxx::work tx(conn());
    return report::draft_text(job.fetch(tx));
  }
};

TEST_F(UtilityListsTest, ShelfStockListsKeepSalableLotsOnly) {
  exec("insert into manufactures (man_code, man_name) values (1, 'ACME LABS')");
  exec("insert into medicines (mcode, mname, manufacturer) values (1, 'ALPHA TAB', 1), (2, 'BETA TAB', 1), "
       "(3, 'GAMMA TAB', 1), (4, 'DELTA TAB', 1)");
  // ALPHA salable; BETA sold out; GAMMA only free goods left; DELTA of status 6.
  exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, s_rate1, scheme, stk_status) values "
       "(1, 1, 2, 10, 0, 'A1', 5, '10+1', 1), (2, 2, 2, 0, 0, 'B1', 6, '10+2', 1), "
       "(3, 3, 2, 0, 4, 'G1', 7, '5+1', 1), (4, 4, 2, 10, 0, 'D1', 8, '20+4', 6)");
  // One list with the texts it must and must not print from the shared lots.
  struct Case {
    UtilityList list;
    const char* heading;
    std::vector<const char*> present, absent;
  };
  const Case cases[] = {
      {UtilityList::PriceListAll, "Price List Of All Products, Grouped By Manufacturer.",
       {"ALPHA TAB", "BETA TAB", "GAMMA TAB", "DELTA TAB", "ACME LABS"}, {}},
      {UtilityList::PriceListShelf, "Price List Of Products In Stock, Grouped By Manufacturer.",
       {"ALPHA TAB", "GAMMA TAB"}, {"BETA TAB", "DELTA TAB"}},
      {UtilityList::SchemeList, "Alphabetical List Of Schemes  In Stock, Grouped By Manufacturer.",
       {"ALPHA TAB", "10+1", "GAMMA TAB", "5+1"}, {"BETA TAB", "DELTA TAB", "20+4"}},
  };
  for (const Case& c : cases) {
    // Failed EXPECTs do not stop the loop, so the heading tells which list a failure belongs to.
    SCOPED_TRACE(c.heading);
    // False picks the layout that is not the laser one.
    report::ReportJob job = utility_list_job(c.list, false, "SUNRISE PHARMA", PELM_REPORTS_DIR);
    EXPECT_EQ(job.definition().paper, "eight_by_twelve");
    const std::string text = text_of(job);
    EXPECT_NE(text.find("SUNRISE PHARMA"), std::string::npos);
    EXPECT_NE(text.find(c.heading), std::string::npos);
    for (const char* p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p;
    // For the scheme list this covers the scheme as well as the name: DELTA's 20+4 has to vanish
    // together with its lot. The full price list has nothing to exclude, so no check runs for it
    // here.
    for (const char* a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a;
  }
}

TEST_F(UtilityListsTest, LaserLayoutsOnEightByTwelveAndTheMainWindowReports) {
  report::ReportJob phones = utility_list_job(UtilityList::PhoneList, true, "F", PELM_REPORTS_DIR);
  EXPECT_EQ(phones.definition().name, "mas_rpts/ph_list_s.report");
  EXPECT_EQ(phones.definition().paper, "eight_by_twelve");
  EXPECT_EQ(utility_list_layout(UtilityList::MailingLabels).heading, "");

  // ZETA goes in first, so the order check below cannot be met by rows that come out as they were
  // inserted.
  exec("insert into manufactures (man_code, man_name, man_phone) values (3, 'ZETA PHARMA', '0484-1'), "
       "(2, 'ACME LABS', '0484-2')");
  const std::string makers = text_of(manufacturer_list_job("SUNRISE PHARMA", PELM_REPORTS_DIR));
  EXPECT_NE(makers.find("List Of Manufacturers."), std::string::npos);
  EXPECT_LT(makers.find("ACME LABS"), makers.find("ZETA PHARMA"));
  EXPECT_NE(makers.find("2 manufacturers"), std::string::npos);
  EXPECT_EQ(manufacturer_list_job("F", PELM_REPORTS_DIR).definition().paper, "eight_by_twelve");

  exec("insert into medicines (mcode, mname, manufacturer) values (1, 'ALPHA TAB', 2), (2, 'BETA SYRUP', 3)");
  // The sold-out lot A0 shares medicine and tax class with A1, so its zero quantity is what has to
  // keep it out of the 5 % group.
  exec("insert into inventory (code, mcode, op, p_sqty, batch, p_rate, tax_rate) values "
       "(1, 1, 2, 10, 'A1', 2.50, 5), (2, 2, 2, 4, 'B1', 10, 12.5), (3, 1, 2, 0, 'A0', 9, 5)");
  report::ReportJob stock = stock_by_tax_job("SUNRISE PHARMA", false, PELM_REPORTS_DIR);
  EXPECT_EQ(stock.definition().paper, "eight_by_twelve");
  const std::string text = text_of(stock);
  for (const char* expected : {"Stock Value Grouped By Tax.", "VAT 5.00 %", "VAT 12.50 %", "Total at VAT 5.00 %"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_NE(text.find("65.00"), std::string::npos) << text;  // 25.00 + 40.00
  EXPECT_EQ(text.find("A0"), std::string::npos);             // nothing left in the lot
  EXPECT_EQ(stock_by_tax_job("F", true, PELM_REPORTS_DIR).definition().name, "stk_rpts/cstk_man_tax_s.report");
}

}  // namespace
}  // namespace pelm::core
