// Doctor-wise sales, the IMS files and the company statement against the
// fixed sales book: the detail list, numbered saves from two sessions at
// once, the IMS files read back with the sqlite3 tool, and the company
// statement's bytes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/mainwindow/menu_rights.h"
#include "core/startup/logon_state.h"
#include "core/shared/notice.h"
#include "report_window/report_run.h"
#include "schema/schema_upgrade.h"
#include "sales_grid_fixture.h"
#include "stock_reports/com_stmt.h"
#include "stock_reports/doc_sales.h"
#include "stock_reports/ims_files.h"

namespace pelm::stock_reports {
namespace {

// Runs the doctor list, the IMS files and the company statement on the sales book of the base
// fixture. What the tests write to disk goes below a temporary folder of their own, which
// QTemporaryDir removes with its contents when the test ends.
class SalesFiles : public test::SalesBookTest {
 protected:
  QTemporaryDir dir_;
  // The "out" folder is not made here, so the code under test has to create it before it can write
  // a file.
  std::filesystem::path folder() const { return std::filesystem::path(dir_.path().toStdString()) / "out"; }
};

// The added line sells 2 more of product 101 to party 601 at 13.00, beside the 10 already sold at
// 12.50. The list must merge both into one row that takes the sum of the quantities and the
// highest rate: 12 x 13.00 = 156.00, not the 151.00 the two lines make separately. A party row
// comes first, then its product rows, so six rows are two parties with three products and one.
TEST_F(SalesFiles, DoctorListsEachPartysProductsWithTheHighestRate) {
  exec("insert into bills (code, invt_ref, mcode, sqty, fqty, dn_date, stk_status, rate, tax_rate, op, cuscode) "
       "values (8, 1, 101, 2, 0, '2026-04-20', 1, 13.00, 5, 2, 601)");
  pqxx::work tx(conn());
  const auto lines = doctor_sales_lines(tx, {601, 602}, QDate(2026, 4, 1), QDate(2026, 6, 25));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_TRUE(lines[0].party);
  EXPECT_EQ(lines[0].text, "CITY MEDICALS");
  EXPECT_EQ(lines[1].text, "ALPHA TAB > 10S");
  EXPECT_EQ(lines[1].qty, 12);  // 10 + 2, whatever the kind of line
  EXPECT_EQ(lines[1].rate.to_string(2), "13.00");
  EXPECT_EQ(lines[1].amount().to_string(2), "156.00");  // highest rate x whole quantity
  EXPECT_EQ(lines[2].text, "BETA SYRUP > 100ML");
  EXPECT_EQ(lines[2].qty, 6);  // delivery note and debit note of the To date
  EXPECT_EQ(lines[3].text, "GAMMA CAP > 10S");
  EXPECT_EQ(lines[4].text, "APEX PHARMA");
  EXPECT_EQ(lines[5].qty, 1);
  try {
    // Party 603 has nothing in May. An empty result is refused with a notice instead of coming
    // back as an empty list, and the try block is there so that the notice's text can be checked
    // too.
    doctor_sales_lines(tx, {603}, QDate(2026, 5, 1), QDate(2026, 5, 31));
    FAIL();
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, kDoctorDataNotFound);
  }
}

// Two connections save the same report while their transactions overlap. The second save must wait
// for the first to commit and then take the next number, so that both reports are stored whole
// under 1 and 2.
TEST_F(SalesFiles, DoctorReportsSavedByTwoSessionsAtOnceGetTwoNumbers) {
  DoctorReport report{"DR. MENON", QDate(2026, 4, 1), QDate(2026, 6, 30), {}};
  {
    // The inner block ends this transaction before the next one opens, because a pqxx connection
    // carries only one transaction at a time.
    pqxx::work tx(conn());
    report.lines = doctor_sales_lines(tx, {601}, report.from, report.to);
  }
  // Row 0 is the party, so rows 1 and 2 are ALPHA and BETA. Unmarking BETA must be stored as print
  // = 0, not drop the row.
  report.lines[2].marked = false;
  report.lines[1].qty = 40000;  // beyond the old smallint column

  // The second session needs a connection of its own, both for its own transaction and because a
  // pqxx connection must not be used by two threads at once.
  auto other = file.connect();
  pqxx::work first(conn());
  EXPECT_EQ(save_doctor_report(first, report), 1);
  std::atomic<int> second_number{0};
  std::thread second([&] {
    pqxx::work tx(*other);
    // The number is set only when the save returns, so it stays 0 for as long as the save is
    // blocked.
    second_number = save_doctor_report(tx, report);
    tx.commit();
  });
  // Gives the second thread time to reach its wait. On a slow machine the number is still 0, so
  // the pause can't make the next check fail wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(second_number.load(), 0);  // waits for the first to commit
  // The commit has to come before the join: the second save waits for this transaction, and
  // joining first would hang the test.
  first.commit();
  second.join();
  EXPECT_EQ(second_number.load(), 2);
  // Four rows are the party row and its three products. The printed reports below count products
  // only: three in full, two when BETA is left out as unmarked.
  EXPECT_EQ(value<int>("select count(*) from doc_details where prno = 1"), 4);
  EXPECT_EQ(value<int>("select count(*) from doc_details where prno = 2"), 4);
  EXPECT_EQ(value<long long>("select sqty from doc_details where prno = 1 and product = 'ALPHA TAB > 10S'"), 40000);
  EXPECT_EQ(value<std::string>("select rate::text from doc_details where prno = 1 and product = 'ALPHA TAB > 10S'"),
            "12.50");
  EXPECT_EQ(value<int>("select print from doc_details where prno = 1 and product = 'BETA SYRUP > 100ML'"), 0);
  EXPECT_EQ(value<std::string>("select party from doc_details where prno = 1 and product = 'GAMMA CAP > 10S'"),
            "CITY MEDICALS");

  // "Print Report" prints the marked rows; "Print Previous" every row of the number typed.
  const auto marked = report_window::build_report(conn(), doctor_report_request(1, true, "HEAD"), "F", {},
                                                  PELM_REPORTS_DIR);
  EXPECT_EQ(marked.rows.size(), 2u);  // ALPHA and GAMMA under their party
  const auto all = report_window::build_report(conn(), doctor_report_request(typed_report_number(" 2"), false, {}),
                                               "F", {}, PELM_REPORTS_DIR);
  EXPECT_EQ(all.rows.size(), 3u);
  // The whole text must be a positive number, with a leading blank allowed as in " 2" above.
  // Anything else gives 0, which can't be mistaken for a saved report because numbering starts at
  // 1.
  for (const char* typed : {"", "0", "abc", "1 or 1=1", "-3"}) EXPECT_EQ(typed_report_number(typed), 0) << typed;
}

// Puts the two columns back to their narrow types with a row in them, then upgrades. The quantity
// must become an integer column, and the stored rate must be rounded to two decimals, 12.345 to
// 12.35.
TEST_F(SalesFiles, UpgradeWidensAnOldFilesDoctorColumns) {
  exec("alter table doc_details alter column sqty type smallint, alter column rate type double precision");
  exec("insert into doc_details (prno, sqty, rate) values (1, 30000, 12.345)");
  const auto report = schema::upgrade_schema(system());
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(report.failures.empty()) << report.failures.front();
  EXPECT_EQ(value<std::string>("select format_type(atttypid, atttypmod) from pg_attribute "
                               "where attrelid = 'doc_details'::regclass and attname = 'sqty'"),
            "integer");
  EXPECT_EQ(value<std::string>("select rate::text from doc_details"), "12.35");
}

TEST_F(SalesFiles, EmptyDoctorListIsNotSaved) {
  pqxx::work tx(conn());
  EXPECT_THROW(save_doctor_report(tx, {"DR", QDate(2026, 4, 1), QDate(2026, 4, 2), {}}), core::Refused);
}

// The sqlite3 tool's answer to `sql` on `file`, "|"-separated lines.
std::string sqlite(const std::filesystem::path& file, const QString& sql) {
  // The arguments go to the tool as a list without a shell, so the SQL needs no quoting. NULL
  // columns print as nothing between the bars, and trimmed() drops the final line break. If the
  // tool can't be started the answer is empty and the comparison fails.
  QProcess p;
  p.start("sqlite3", {QString::fromStdString(file.string()), sql});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
}

// Each table ends with a 9999 row whose count includes itself: three sale lines give 4, two
// products give 3 and two customers give 3. Details a customer or maker lacks are written as "-".
TEST_F(SalesFiles, ImsSaleFileHoldsLinesProductsCustomersAndTrailers) {
  exec("update super set ims_code = 1234");
  ImsResult result;
  {
    pqxx::work tx(conn());
    result = make_ims_file(tx, ImsKind::Sale, 4, folder(), QDate(2027, 4, 2));
  }
  // The name is built from the code 1234, the month 04 and the year 27 of the date passed in. That
  // date does not choose the lines, which are still those of April 2026.
  EXPECT_EQ(result.file.filename(), "imssales12340427.db");
  ASSERT_TRUE(std::filesystem::exists(result.file));
  EXPECT_FALSE(std::filesystem::exists(result.file.string() + ".part"));
  // Cash lines of April: CITY MEDICALS own and agent, FAR STORES; the unsaved line is no invoice line.
  EXPECT_EQ(sqlite(result.file, "select stk_code, cust_code, prod_code, tran_date, inv_num, batch_num, exp_date, qty, "
                                "free_units, tran_type, sale_price from s order by rowid"),
            "1234|601|101|2026-04-10|1|A1|01/28|10|2|SO|12.5\n"
            "1234|601|103|2026-04-10|2|G1|01/28|3|0|SO|5\n"
            "1234|603|101|2026-04-30|3|A2|01/28|7|0|SO|12\n"
            "9999||4||||||||");
  EXPECT_EQ(sqlite(result.file, "select stk_code, comp_code, comp_name, prod_code, prod_name, pack_name, price from p"),
            "1234|-|ACME LABS|101|ALPHA TAB|10S|12.5\n"
            "1234|-|ZETA CARE|103|GAMMA CAP|10S|5\n"
            "9999|||3|||");
  EXPECT_EQ(sqlite(result.file, "select stk_code, cust_code, cust_name, cust_add, cust_add1, zip, State, tel from c"),
            "1234|601|CITY MEDICALS|12 MAIN ROAD|NEAR BUS STAND|682001|KERALA|2345678\n"
            "1234|603|FAR STORES|HILL ROAD|-|685001|KERALA|-\n"
            "9999|3||||||");
}

TEST_F(SalesFiles, ImsPurchaseFileHoldsLotsAndProducts) {
  exec("update super set ims_code = 77");
  ImsResult result;
  {
    pqxx::work tx(conn());
    result = make_ims_file(tx, ImsKind::Purchase, 4, folder(), QDate(2009, 5, 1));
  }
  // The month comes from the argument 4, not from the May date, and the year 2009 adds a single 9
  // without a leading zero: 77, 04, 9.
  EXPECT_EQ(result.file.filename(), "imspurchase77049.db");
  EXPECT_EQ(sqlite(result.file, "select stk_code, Source, prod_code, tran_date, inv_num, batch_num, exp_date, qty, "
                                "free_units, tran_type, pur_price from T order by rowid"),
            "77|ACME LABS|101|2026-04-05|PB-1001|A1|01/28|100|10|P|8\n"
            "77|ACME LABS|101|2026-04-01|OP|A2|01/28|50|0|P|8\n"
            "77|ZETA CARE|103|2026-04-10|PB-2001-LO|G1|01/28|30|0|P|8\n"
            "9999||4||||||||");
  // Prices here are the purchase rate of 8, where the sale file gives the sale price, and this
  // table has no 9999 row.
  EXPECT_EQ(sqlite(result.file, "select stk_code, comp_name, prod_code, prod_name, pack_name, price from D"),
            "77|ACME LABS|101|ALPHA TAB|10S|8\n77|ZETA CARE|103|GAMMA CAP|10S|8");
}

TEST_F(SalesFiles, FailedImsFileLeavesNoFile) {
  exec("update super set ims_code = 5");
  // A product whose maker is gone: the file is incomplete, so none is left.
  exec("update medicines set manufacturer = 99 where mcode = 103");
  pqxx::work tx(conn());
  try {
    make_ims_file(tx, ImsKind::Sale, 4, folder(), QDate(2026, 5, 1));
    FAIL();
  } catch (const core::Refused& r) {
    EXPECT_EQ(r.notice().text, kImsDataNotTraced);
  }
  // is_empty throws if the folder does not exist, so this also requires that the folder was made
  // before the refusal.
  EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

// Accepted codes run from 1 to 32767, tried at the upper edge and just outside both ends, along
// with a fraction and plain text.
TEST_F(SalesFiles, ImsCodeIsCheckedAndChangedOnlyWithTheRight) {
  struct Case {
    const char* typed;
    bool accepted;
  } cases[] = {{"250", true}, {"32767", true}, {"0", false}, {"32768", false}, {"70000", false},
               {"-4", false}, {"12.5", false}, {"abc", false}};
  for (const Case& c : cases) {
    // Each case has its own transaction that is never committed, so an accepted code is rolled
    // back and does not reach the next case.
    pqxx::work tx(conn());
    if (c.accepted) {
      change_ims_code(tx, c.typed);
      EXPECT_EQ(read_ims_code(tx), QString(c.typed).toInt()) << c.typed;
    } else {
      try {
        change_ims_code(tx, c.typed);
        // ADD_FAILURE records the miss and lets the remaining cases run, where FAIL would leave
        // the test.
        ADD_FAILURE() << c.typed;
      } catch (const core::Refused& r) {
        EXPECT_EQ(r.notice().text, "INVALID CODE");
      }
    }
  }
  // A code stored out of range (an older file) makes no file.
  exec("update super set ims_code = 40000");
  pqxx::work tx(conn());
  EXPECT_THROW(make_ims_file(tx, ImsKind::Sale, 4, folder(), QDate(2026, 5, 1)), core::Refused);
}

std::string file_bytes(const std::filesystem::path& path) {
  // Binary mode keeps the \r\n pairs as they are on disk. A file that can't be opened gives an
  // empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(SalesFiles, CompanyStatementBytesForASmallDay) {
  exec("update medicines set mname = 'BETA SYRUP É' where mcode = 102");
  std::filesystem::path path;
  {
    pqxx::work tx(conn());
    path = write_company_statement(tx, 3, QDate(2026, 6, 25), folder());
  }
  EXPECT_EQ(path.filename(), "25062026.txt");
  // The group of ACME GENERICS: ALPHA, BETA (received 40 + 5, billed 4 + 1 less
  // the return of 2; the debit note never counts), DELTA without stock.
  const std::string expected = "25/06/2026\r\n"
                               "101|ALPHA TAB 10S|0|0|135\r\n"
                               "102|BETA SYRUP \xC9 100ML|45|3|40\r\n"
                               "104|DELTA DROPS 5ML|0|0|0\r\n";
  // Compared byte by byte, so É must be the single byte C9 of the code page and not its two UTF-8
  // bytes, and each line must end in \r\n.
  EXPECT_EQ(file_bytes(path), expected);
  // Made again the same day: replaced.
  {
    pqxx::work tx(conn());
    // The file name holds only the day, so the statement of another company for the same day takes
    // the place of the first one.
    write_company_statement(tx, 2, QDate(2026, 6, 25), folder());
  }
  EXPECT_EQ(file_bytes(path), "25/06/2026\r\n103|GAMMA CAP 10S|0|0|0\r\n");
}

TEST_F(SalesFiles, CompanyStatementRefusesACharacterTheCodePageCannotHold) {
  exec("update medicines set mname = 'ALPHA ₹ TAB' where mcode = 101");
  pqxx::work tx(conn());
  try {
    // The code page is named here so that the result does not depend on the default; ISO-8859-1
    // has no rupee sign. The notice must show the character, and its details the product line it
    // stands in.
    write_company_statement(tx, 1, QDate(2026, 6, 25), folder(), "ISO-8859-1");
    FAIL();
  } catch (const core::Refused& r) {
    EXPECT_TRUE(r.notice().text.contains("₹")) << r.notice().text.toStdString();
    EXPECT_TRUE(r.notice().details.contains("101|ALPHA")) << r.notice().details.toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(folder() / "25062026.txt"));
}

// Each bad name is tried on a day that has no file yet and on a day that has one. The refusal must
// create nothing on the first and leave the second byte for byte as it was.
TEST_F(SalesFiles, CompanyStatementRefusesANameThatWouldSplitItsFields) {
  // A "|" in a product's name gave its line six fields; a line break split it.
  const struct {
    const char* what;
    const char* set;
    const char* said;
  } cases[] = {
      {"a bar in the name", "mname = 'ALPHA|TAB'", "\"|\""},
      {"a bar in the packing", "packing = '10|S'", "\"|\""},
      {"a line break in the name", "mname = E'ALPHA\\nTAB'", "A LINE BREAK OR A CONTROL CHARACTER"},
  };
  {
    pqxx::work tx(conn());
    write_company_statement(tx, 3, QDate(2026, 6, 24), folder());
  }
  const std::string earlier = file_bytes(folder() / "24062026.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores both columns first, so that the bar of one case is not still there to cause the
    // refusal of the next.
    exec("update medicines set mname = 'ALPHA TAB', packing = '10S' where mcode = 101");
    exec(std::string("update medicines set ") + c.set + " where mcode = 101");
    for (const char* day : {"25/06/2026", "24/06/2026"}) {
      pqxx::work tx(conn());
      try {
        write_company_statement(tx, 3, QDate::fromString(day, "dd/MM/yyyy"), folder());
        ADD_FAILURE() << "written";
      } catch (const core::Refused& r) {
        EXPECT_TRUE(r.notice().text.startsWith("THE NAME OF PRODUCT 101 HOLDS ")) << r.notice().text.toStdString();
        EXPECT_TRUE(r.notice().text.contains(c.said)) << r.notice().text.toStdString();
        EXPECT_TRUE(r.notice().text.endsWith("NO FILE WAS WRITTEN.")) << r.notice().text.toStdString();
      }
    }
    EXPECT_FALSE(std::filesystem::exists(folder() / "25062026.txt"));
    EXPECT_EQ(file_bytes(folder() / "24062026.txt"), earlier) << "the day's earlier file is left as it was";
  }
}

}  // namespace
}  // namespace pelm::stock_reports
