// The small masters' operations on a real data file: add, modify and delete
// with their refusals, the reference tests, new keys under two savers, and
// typed text with quotes and LIKE wildcards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "masters/master_rows.h"
#include "masters/simple_masters.h"
#include "masters/tax_category_rows.h"
#include "support/test_server.h"

namespace pelm::masters {
namespace {

// Runs the small masters' row operations against a real data file and checks the returned Outcome
// together with what the tables hold afterwards. A SimpleMaster describes one master by its table,
// columns, rules and messages, so the same add_row, modify_row, delete_row and live_list calls
// serve racks, cities, areas, packings and product categories, and several tests loop over a table
// of cases. Tests of simultaneous saving give each thread its own connection and join the threads
// before reading results. Tax categories have operations of their own and are tested last.
class MasterRowsTest : public test::DataFileTest {
 protected:
  std::string stored_name(const SimpleMaster& m, int code) {
    return value<std::string>("select " + m.name + " from " + m.table + " where " + m.key + " = " +
                              std::to_string(code));
  }
  std::string stored_tag(const SimpleMaster& m, int code) {
    return value<std::string>("select " + m.tag + " from " + m.table + " where " + m.key + " = " +
                              std::to_string(code));
  }
  long count(const SimpleMaster& m) { return value("select count(*) from " + m.table + " where " + m.key + " <> 0"); }
  // Adds a row that must be accepted and returns its code. A refusal is reported with its text but
  // does not stop the test, because ASSERT macros cannot be used in a function that returns a
  // value.
  int add_ok(const SimpleMaster& m, const QString& name, const QString& notes = {}, const QString& extra = {}) {
    Outcome o = add_row(conn(), m, {name, notes, extra});
    EXPECT_TRUE(o.ok()) << name.toStdString() << ": " << (o.refusal ? o.refusal->text.toStdString() : "");
    return o.code;
  }
};

// One master's spellings. The duplicate must meet the typed name under that master's own
// comparison and the distinct one must not: for packings 10 ML is a different row from 10 ml,
// while for racks Shelf A is the same as shelf a.
struct PathCase {
  const char* label;
  const SimpleMaster& (*master)();
  QString typed;         // added first
  std::string stored;    // as stored
  QString duplicate;     // another spelling refused as a duplicate on adding
  QString distinct;      // a spelling that is a different row
};

TEST_F(MasterRowsTest, AddModifyAndDeletePathsWithTheirMessages) {
  const PathCase cases[] = {
      {"rak", rack_master, " shelf a ", "SHELF A", "Shelf A", "SHELF B"},
      {"city", city_master, "madurai ", "MADURAI", "  Madurai", "SALEM"},
      {"area", area_master, "north", "NORTH", "North ", "SOUTH"},
      {"packing", packing_master, " 10 ml", "10 ml", "10 ml  ", "10 ML"},  // case counts for packings
      {"prod_cat", product_category_master, "tablets", "TABLETS", " Tablets", "SYRUPS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SimpleMaster& m = c.master();
    const long before = count(m);

    const int first = add_ok(m, c.typed);
    EXPECT_EQ(stored_name(m, first), c.stored);
    // Where the server gives out the key its value is not predicted; the other masters count up
    // from the highest code.
    if (!m.server_key) EXPECT_EQ(first, 1) << "the first row of an empty table gets code 1";

    Outcome dup = add_row(conn(), m, {c.duplicate, {}, {}});
    ASSERT_FALSE(dup.ok());
    EXPECT_EQ(*dup.refusal, m.duplicate_add);
    EXPECT_EQ(dup.refusal->title, "Pelm : DUPLICATE DATA");

    Outcome blank = add_row(conn(), m, {"   ", {}, {}});
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(*blank.refusal, m.blank_name_add);
    EXPECT_EQ(blank.refusal->text, "INVALID DATA");

    const int second = add_ok(m, c.distinct);
    // The next code follows directly, so the two refused adds used up no key.
    if (!m.server_key) EXPECT_EQ(second, first + 1);
    EXPECT_EQ(count(m), before + 2) << "refusals wrote nothing";

    // Renaming the second to the first's name is refused; keeping its own name is not.
    Outcome clash = modify_row(conn(), m, second, {c.typed, {}, {}});
    ASSERT_FALSE(clash.ok());
    EXPECT_EQ(*clash.refusal, m.duplicate_modify);
    // The duplicate test must leave out the row being changed, or saving new notes under an
    // unchanged name would be refused.
    EXPECT_TRUE(modify_row(conn(), m, second, {c.distinct, "noted", {}}).ok());
    Outcome blank_modify = modify_row(conn(), m, second, {"", {}, {}});
    ASSERT_FALSE(blank_modify.ok());
    EXPECT_EQ(*blank_modify.refusal, m.blank_name_modify);

    EXPECT_TRUE(delete_row(conn(), m, second).ok());
    EXPECT_EQ(count(m), before + 1);
  }
}

// The test above compares refusals with the master's own fields, which would pass whatever they
// said; here the wording itself is fixed, including the different spellings on adding and
// modifying.
TEST_F(MasterRowsTest, TheMessagesAreTheMastersOwn) {
  EXPECT_EQ(rack_master().duplicate_add.text, "THIS RACK ID ALREADY EXIST.");
  EXPECT_EQ(rack_master().duplicate_modify.text, "THIS RAK ID ALREADY EXISTS.");
  EXPECT_EQ(rack_master().blank_name_add.icon, Severity::HelpLine);
  EXPECT_EQ(city_master().duplicate_add.text, "THIS CITY ALREADY EXIST.");
  EXPECT_EQ(city_master().duplicate_add.icon, Severity::Critical);
  EXPECT_EQ(area_master().duplicate_modify.text, "THIS AREA ALREADY EXISTS.");
  EXPECT_EQ(packing_master().duplicate_add.text, "THIS PACKING ALREADY EXISTS.");
  EXPECT_EQ(packing_master().duplicate_modify.text, "THIS PACKING STYLE ALREADY EXISTS.");
  EXPECT_EQ(packing_master().duplicate_modify.icon, Severity::Information);
  EXPECT_EQ(product_category_master().duplicate_add.text, "THIS PRODUCT CATEGORY ALREADY EXIST.");
}

TEST_F(MasterRowsTest, NotesAreWrittenAsEachMasterSays) {
  // Racks: blank notes leave the column unset, and unchanged on modify.
  const int rack = add_ok(rack_master(), "R1", "  ");
  // The dash is what the column holds when the insert does not name it.
  EXPECT_EQ(stored_tag(rack_master(), rack), "-");
  ASSERT_TRUE(modify_row(conn(), rack_master(), rack, {"R1", "top shelf", {}}).ok());
  ASSERT_TRUE(modify_row(conn(), rack_master(), rack, {"R1", "", {}}).ok());
  EXPECT_EQ(stored_tag(rack_master(), rack), "top shelf");

  // Packings: an empty text is written.
  const int pack = add_ok(packing_master(), "STRIP", "");
  EXPECT_EQ(stored_tag(packing_master(), pack), "");

  // Product categories: unset on adding, "-" on modifying with empty notes.
  const int cat = add_ok(product_category_master(), "caps", "x");
  ASSERT_TRUE(modify_row(conn(), product_category_master(), cat, {"caps", " ", {}}).ok());
  EXPECT_EQ(stored_tag(product_category_master(), cat), "-");

  // Cities: the STD code is always written, trimmed.
  const int city = add_ok(city_master(), "trichy", "", " 0431 ");
  EXPECT_EQ(value<std::string>("select std from city where code = " + std::to_string(city)), "0431");
  ASSERT_TRUE(modify_row(conn(), city_master(), city, {"trichy", "", ""}).ok());
  EXPECT_EQ(value<std::string>("select std from city where code = " + std::to_string(city)), "");
}

TEST_F(MasterRowsTest, ComparisonsFollowEachWindow) {
  // Area add compares the stored name exactly with the typed name in capitals;
  // area modify compares the stored name in capitals.
  exec("insert into area (name) values ('east')");  // a row of an older program, in small letters
  EXPECT_TRUE(add_row(conn(), area_master(), {"East", {}, {}}).ok());
  const int other = add_ok(area_master(), "WEST");
  Outcome o = modify_row(conn(), area_master(), other, {"east", {}, {}});
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.refusal->text, "THIS AREA ALREADY EXISTS.");
  // Rack add compares trimmed and in capitals.
  exec("insert into rak (code, name) values (50, ' shelf z')");
  // The stored name has a leading blank and small letters, a form add_row does not write for
  // racks, so only a comparison that normalises the stored side finds it.
  EXPECT_FALSE(add_row(conn(), rack_master(), {"SHELF Z", {}, {}}).ok());
}

// A reference is made by one statement and taken away by the other, so that the same row is tested
// both blocked and free.
struct ReferenceCase {
  const char* label;
  const SimpleMaster& (*master)();
  QString name;
  std::string refer;    // SQL making a reference; $CODE is the row's code
  std::string unrefer;  // SQL removing it
  QString message;
};

std::string with_code(std::string sql, int code) {
  // Starts again from the front after each replacement; the digits put in cannot form $CODE, so
  // the loop ends. 5 is the length of $CODE. For code 7, "rack_id = $CODE" becomes "rack_id = 7".
  for (auto at = sql.find("$CODE"); at != std::string::npos; at = sql.find("$CODE"))
    sql.replace(at, 5, std::to_string(code));
  return sql;
}

TEST_F(MasterRowsTest, ReferencesRefuseTheDelete) {
  const ReferenceCase cases[] = {
      {"rack by product", rack_master, "R-P", "insert into medicines (mcode, mname, rack_id) values (901, 'A', $CODE)",
       "update medicines set rack_id = 0 where mcode = 901",
       "REFERENCE TO THIS RACK ID EXISTS. HENCE CANNOT BE DELETED."},
      {"rack by stock lot", rack_master, "R-L", "insert into inventory (code, rak_id) values (902, $CODE)",
       "delete from inventory where code = 902", "REFERENCE TO THIS RACK ID EXISTS. HENCE CANNOT BE DELETED."},
      {"city by account", city_master, "C-A", "insert into ledger_acts (code, name, city) values (9901, 'X', $CODE)",
       "update ledger_acts set city = 0 where code = 9901",
       "REFERENCE TO THIS CITY EXISTS IN LEDGER A/Cs. HENCE CANNOT BE DELETED."},
      {"city by manufacturer", city_master, "C-M",
       "insert into manufactures (man_code, man_name, shortname, man_city) values (903, 'M', 'M', $CODE)",
       "update manufactures set man_city = 0 where man_code = 903",
       "REFERENCE TO THIS CITY EXISTS IN MANUFACTURERS. HENCE CANNOT BE DELETED."},
      {"area by account", area_master, "A-A", "insert into ledger_acts (code, name, area) values (9902, 'Y', $CODE)",
       "update ledger_acts set area = 0 where code = 9902",
       "REFERENCE TO THIS AREA EXISTS IN LEDGER A/Cs. HENCE CANNOT BE DELETED."},
      {"packing by product text", packing_master, "Strip 10",
       "insert into medicines (mcode, mname, packing) values (904, 'B', 'Strip 10')",
       "update medicines set packing = 'STRIP 10' where mcode = 904",  // other case no longer blocks
       "REFERENCE TO THIS PACKING STYLE EXISTS IN MEDICINES AND HENCE CANNOT BE DELETED."},
      {"category by product", product_category_master, "K",
       "insert into medicines (mcode, mname, category) values (905, 'C', $CODE)",
       "update medicines set category = 0 where mcode = 905",
       "REFERENCE TO THIS PRODUCT CATEGORY EXISTS IN PRODUCT MASTER INFORMATION. HENCE CANNOT BE DELETED."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SimpleMaster& m = c.master();
    const int code = add_ok(m, c.name);
    // The packing statements hold no $CODE and pass unchanged: a packing is referred to by its
    // text, not by its code.
    exec(with_code(c.refer, code));
    auto before = reference_refusal(conn(), m, code);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->text, c.message);
    EXPECT_EQ(before->title, "Pelm : REGRET");
    Outcome refused = delete_row(conn(), m, code);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.refusal->text, c.message);
    EXPECT_EQ(value("select count(*) from " + m.table + " where " + m.key + " = " + std::to_string(code)), 1)
        << "a refused delete removes nothing";

    // Several cases only set the referring column to another value and keep the row, so it is the
    // value that blocks and not the row's presence.
    exec(with_code(c.unrefer, code));
    EXPECT_FALSE(reference_refusal(conn(), m, code).has_value());
    EXPECT_TRUE(delete_row(conn(), m, code).ok());
    EXPECT_EQ(value("select count(*) from " + m.table + " where " + m.key + " = " + std::to_string(code)), 0);
  }
}

TEST_F(MasterRowsTest, ACityUsedByAccountsAndManufacturersGivesTheLedgerMessage) {
  const int code = add_ok(city_master(), "BOTH");
  // The manufacturer is written first, yet the account's message is the one given, so the order of
  // the tests decides and not the order of the rows.
  exec(with_code("insert into manufactures (man_code, man_name, shortname, man_city) values (1, 'M', 'M', $CODE)", code));
  exec(with_code("insert into ledger_acts (code, name, city) values (9903, 'Z', $CODE)", code));
  EXPECT_EQ(reference_refusal(conn(), city_master(), code)->text,
            "REFERENCE TO THIS CITY EXISTS IN LEDGER A/Cs. HENCE CANNOT BE DELETED.");
}

TEST_F(MasterRowsTest, ARowGoneBeforeItsDeleteIsReportedWhereTheWindowSaysSo) {
  const int rack = add_ok(rack_master(), "GONE");
  exec("delete from rak where code = " + std::to_string(rack));
  Outcome o = delete_row(conn(), rack_master(), rack);
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.refusal->text, "UNABLE TO TRACE DETAILS OF THIS RACK ID");
  EXPECT_EQ(o.refusal->icon, Severity::Critical);
  // Packings are deleted by a statement on the code: nothing to report.
  EXPECT_TRUE(delete_row(conn(), packing_master(), 777).ok());
  // Modifying a row that has gone is reported, not taken for success.
  Outcome m = modify_row(conn(), rack_master(), rack, {"GONE", {}, {}});
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.refusal->text, "DETAILS OF THIS RACK CANNOT BE TRACED.");
}

TEST_F(MasterRowsTest, TwoWorkstationsAddingAtOnceGetDifferentKeys) {
  // A connection must not be used by two threads at once, so the second adder gets its own.
  auto other = file.connect();
  // Both threads may set this flag, so it is atomic; each fills its own vector, which needs no
  // lock.
  std::atomic<bool> failed{false};
  std::vector<int> codes_a, codes_b;
  auto adder = [&](pqxx::connection& c, const char* prefix, std::vector<int>& codes) {
    for (int i = 0; i < 25; ++i) {
      Outcome o = add_row(c, rack_master(), {QString("%1-%2").arg(prefix).arg(i), {}, {}});
      if (!o.ok()) failed = true;
      codes.push_back(o.code);
    }
  };
  std::thread a([&] { adder(conn(), "A", codes_a); });
  std::thread b([&] { adder(*other, "B", codes_b); });
  a.join();
  b.join();
  EXPECT_FALSE(failed);
  // A set drops repeats, so 25 + 25 codes leave 50 only if none was given twice.
  std::set<int> all(codes_a.begin(), codes_a.end());
  all.insert(codes_b.begin(), codes_b.end());
  EXPECT_EQ(all.size(), 50u);
  EXPECT_EQ(value("select count(*) from rak"), 50);
  // 50 rows and a highest code of 50 mean that, counting from 1, no key was skipped.
  EXPECT_EQ(value("select max(code) from rak"), 50);
}

TEST_F(MasterRowsTest, AKeyTakenMeanwhileByAnotherWriterIsRetried) {
  add_ok(rack_master(), "ONE");
  // Another writer holds key 2 in an open transaction when the add computes it.
  auto other = file.connect();
  pqxx::work holding(*other);
  // Not yet committed, this row cannot be seen by the other connection, which takes ONE's code 1
  // as the highest and tries key 2 as well. The unique key makes its insert wait for this
  // transaction to end.
  holding.exec("insert into rak (code, name) values (2, 'HELD')");
  Outcome result;
  std::thread adder([&] { result = add_row(conn(), rack_master(), {"TWO", {}, {}}); });
  // Gives the adder time to reach the waiting insert before the commit turns its key into a
  // collision; the add then computes a new key, 3.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  holding.commit();
  adder.join();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.code, 3);
  EXPECT_EQ(value<std::string>("select name from rak where code = 3"), "TWO");
}

TEST_F(MasterRowsTest, TheSameNameAddedAtOnceIsStoredOnce) {
  auto other = file.connect();
  Outcome a, b;
  std::thread ta([&] { a = add_row(conn(), area_master(), {"TWIN", {}, {}}); });
  std::thread tb([&] { b = add_row(*other, area_master(), {"twin", {}, {}}); });
  ta.join();
  tb.join();
  // Either thread may win, so the test asks only that exactly one add succeeded.
  EXPECT_NE(a.ok(), b.ok());
  EXPECT_EQ(value("select count(*) from area where name = 'TWIN'"), 1);
}

TEST_F(MasterRowsTest, QuotesAndWildcardsAreStoredAndFoundAsTyped) {
  // Already in capitals, so the rack master stores it unchanged and it can be compared as a whole.
  const QString quoted = "O'BRIEN \"X\" 50% A_B \\ ;";
  const int code = add_ok(rack_master(), quoted);
  EXPECT_EQ(stored_name(rack_master(), code), quoted.toStdString());
  // These two would be found by 0% and a_b if the signs worked as LIKE wildcards: 500 OFF has a 0,
  // and in AXB the X would stand for the underscore.
  add_ok(rack_master(), "500 OFF");
  add_ok(rack_master(), "AXB");

  auto names = [&](const QString& typed) {
    std::vector<std::string> out;
    // A blank text gives no list at all rather than an empty one, so the texts passed here must
    // not be blank.
    const auto rows = live_list(conn(), rack_master(), typed);
    for (const auto& r : *rows) out.push_back(r.name.toStdString());
    return out;
  };
  EXPECT_EQ(names("0%"), std::vector<std::string>{quoted.toStdString()});
  EXPECT_EQ(names("a_b"), std::vector<std::string>{quoted.toStdString()});
  EXPECT_EQ(names("'bri"), std::vector<std::string>{quoted.toStdString()});
  EXPECT_EQ(names("\\"), std::vector<std::string>{quoted.toStdString()});
  EXPECT_EQ(names("ox").size(), 0u);
  EXPECT_EQ(names("0").size(), 2u);
  EXPECT_FALSE(live_list(conn(), rack_master(), "  ").has_value()) << "a blank text keeps the list";

  // The duplicate test finds the quoted name too.
  EXPECT_FALSE(add_row(conn(), rack_master(), {quoted.toLower(), {}, {}}).ok());
}

TEST_F(MasterRowsTest, LiveListsMatchAsEachWindowSays) {
  add_ok(area_master(), "NORTH ZONE", "far");
  add_ok(area_master(), "ZONE NORTH");
  auto rows = *live_list(conn(), area_master(), "north");
  ASSERT_EQ(rows.size(), 2u);  // contains
  EXPECT_EQ(rows[0].name, "NORTH ZONE");
  EXPECT_EQ(rows[0].second, "far");
  // Typed wildcards get a backslash and only the last % is live: 5%_ becomes 5\%\_%.
  EXPECT_EQ(like_prefix("5%_"), "5\\%\\_%");
}

TEST_F(MasterRowsTest, TaxCategoryRateMustBeANumber) {
  exec("insert into tax_category (tax_cat_code, tax_cat_name, tax_rate) values (1, 'Vat 4', 4), (2, 'Vat 12.5', 12.5)");
  // Blanks around a rate are allowed; a minus sign, an exponent, letters, five digits before the
  // point and four after it are not.
  struct Case {
    QString rate;
    bool ok;
  } cases[] = {{"5", true}, {"5.25", true}, {" 13.5 ", true}, {"", false}, {"5a", false}, {"1e3", false},
               {"-1", false}, {"12345", false}, {"1.2345", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.toStdString());
    // The name stays the row's own, so the rate alone decides whether the change is refused.
    Outcome o = modify_tax_category(conn(), 1, {"Vat 4", c.rate, ""});
    EXPECT_EQ(o.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(o.refusal->focus, Field::Rate);
      EXPECT_EQ(o.refusal->text, "INVALID DATA");
    }
  }
  // The third rate was the last one accepted; the six refused after it left 13.5 in place, shown
  // with the column's three decimals.
  EXPECT_EQ(value<std::string>("select tax_rate::text from tax_category where tax_cat_code = 1"), "13.500");
  EXPECT_EQ(formatted_rate("5"), QString("5.00"));
  EXPECT_EQ(formatted_rate("2.675"), QString("2.68"));  // the decimal tie goes away from zero, not down as in binary
  EXPECT_EQ(formatted_rate("0.005"), QString("0.01"));
  EXPECT_FALSE(formatted_rate("five").has_value());

  // Names are stored as typed and compared as typed.
  EXPECT_TRUE(modify_tax_category(conn(), 1, {"vat 12.5", "4", ""}).ok());
  // Row 1 now holds vat 12.5, which passed as a different name; the exact spelling of row 2 is
  // refused.
  Outcome dup = modify_tax_category(conn(), 1, {"Vat 12.5", "4", ""});
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.refusal->text, "THIS TAX  CATEGORY ALREADY EXISTS.");
  EXPECT_EQ(tax_category_list(conn()).size(), 2u);
}

}  // namespace
}  // namespace pelm::masters
