// Names sort case-blind, as a clerk reads a list: an account typed in lower
// case sits among the others by its letters, not after every capital. The
// name columns of a new file sort so at once, an older file's after the
// upgrade; equality and LIKE stay exact.
#include <gtest/gtest.h>

#include "schema/name_order.h"
#include "schema/schema_upgrade.h"
#include "support/test_server.h"

namespace pelm::schema {
namespace {

class NameOrderTest : public test::DataFileTest {
 protected:
  // The names of `table` in the server's order of `column`, joined by '|'.
  std::string sorted(const std::string& table, const std::string& column, const std::string& where) {
    return value<std::string>("select string_agg(" + column + ", '|' order by " + column + ") from " + table +
                              " where " + where);
  }
};

struct NameColumn {
  const char* table;
  const char* column;
  const char* insert;  // four rows with the names $1 .. $4
  const char* where;   // the inserted rows only
};

const NameColumn kColumns[] = {
    {"ledger_acts", "name", "insert into ledger_acts (code, name, type) values (501, $1, 24), (502, $2, 24), "
                            "(503, $3, 24), (504, $4, 24)", "code > 500"},
    {"ledger_grps", "name", "insert into ledger_grps (code, name, p_type, parent) values (501, $1, 'Asset', 24), "
                            "(502, $2, 'Asset', 24), (503, $3, 'Asset', 24), (504, $4, 'Asset', 24)", "code > 500"},
    {"medicines", "mname", "insert into medicines (mcode, mname) values (501, $1), (502, $2), (503, $3), (504, $4)",
     "mcode > 500"},
    {"medicines", "packing", "insert into medicines (mcode, mname, packing) values (601, 'P', $1), (602, 'P', $2), "
                             "(603, 'P', $3), (604, 'P', $4)", "mcode > 600"},
    {"packing", "packing", "insert into packing (code, packing) values (501, $1), (502, $2), (503, $3), (504, $4)",
     "code > 500"},
    {"manufactures", "man_name", "insert into manufactures (man_code, man_name) values (501, $1), (502, $2), "
                                 "(503, $3), (504, $4)", "man_code > 500"},
    {"prod_cat", "prod_cat_name", "insert into prod_cat (prod_cat_code, prod_cat_name) values (501, $1), (502, $2), "
                                  "(503, $3), (504, $4)", "prod_cat_code > 500"},
    {"tax_category", "tax_cat_name", "insert into tax_category (tax_cat_code, tax_cat_name) values (501, $1), "
                                     "(502, $2), (503, $3), (504, $4)", "tax_cat_code > 500"},
    {"rak", "name", "insert into rak (code, name) values (501, $1), (502, $2), (503, $3), (504, $4)", "code > 500"},
    {"city", "name", "insert into city (code, name) values (501, $1), (502, $2), (503, $3), (504, $4)", "code > 500"},
    {"area", "name", "insert into area (code, name) values (501, $1), (502, $2), (503, $3), (504, $4)", "code > 500"},
    {"salesman", "name", "insert into salesman (code, name) values (501, $1), (502, $2), (503, $3), (504, $4)",
     "code > 500"},
    {"reps", "name", "insert into reps (code, name) values (501, $1), (502, $2), (503, $3), (504, $4)", "code > 500"},
    {"deliveryboy", "name", "insert into deliveryboy (code, name) values (501, $1), (502, $2), (503, $3), (504, $4)",
     "code > 500"},
    {"doctors", "name", "insert into doctors (code, name) values (501, $1), (502, $2), (503, $3), (504, $4)",
     "code > 500"},
};

TEST_F(NameOrderTest, EveryNameColumnSortsCaseBlindAndStaysExact) {
  for (const NameColumn& c : kColumns) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    exec_params(c.insert, "delta stores", "Apex Agencies", "charles & co", "BHARAT MEDICALS");
    EXPECT_EQ(sorted(c.table, c.column, c.where), "Apex Agencies|BHARAT MEDICALS|charles & co|delta stores");
    // Equality and LIKE keep their case; upper() finds any case.
    EXPECT_EQ(value(std::string("select count(*) from ") + c.table + " where " + c.column + " = 'apex agencies'"), 0);
    EXPECT_EQ(value(std::string("select count(*) from ") + c.table + " where " + c.column + " like 'Apex%'"), 1);
    EXPECT_EQ(value(std::string("select count(*) from ") + c.table + " where upper(" + c.column + ") like 'BH%'"), 1);
  }
  // Names that differ only in case come out side by side, in a fixed order.
  exec("insert into ledger_acts (code, name, type) values (601, 'apex agencies', 24)");
  EXPECT_EQ(sorted("ledger_acts", "name", "code > 500"),
            "apex agencies|Apex Agencies|BHARAT MEDICALS|charles & co|delta stores");
}

TEST_F(NameOrderTest, AnOlderFileSortsCaseBlindAfterTheUpgrade) {
  exec("alter table ledger_acts alter column name type varchar(50) collate \"C\"");
  exec("alter table medicines alter column mname type varchar(50) collate \"C\"");
  exec("insert into ledger_acts (code, name, type) values (501, 'zenith', 24), (502, 'Apex', 24), (503, 'bharat', 24)");
  EXPECT_EQ(sorted("ledger_acts", "name", "code > 500"), "Apex|bharat|zenith");
  exec("insert into ledger_acts (code, name, type) values (504, 'Carmel', 24)");
  EXPECT_EQ(sorted("ledger_acts", "name", "code > 500"), "Apex|Carmel|bharat|zenith");
  EXPECT_TRUE(value<bool>(case_blind_names_needed_sql()));

  const UpgradeReport report = upgrade_schema(system());
  EXPECT_TRUE(report.ok()) << (report.failures.empty() ? "" : report.failures.front());
  EXPECT_EQ(sorted("ledger_acts", "name", "code > 500"), "Apex|bharat|Carmel|zenith");
  EXPECT_FALSE(value<bool>(case_blind_names_needed_sql()));
  // The column keeps its type and its rows.
  EXPECT_EQ(value<std::string>("select format_type(atttypid, atttypmod) from pg_attribute "
                               "where attrelid = 'medicines'::regclass and attname = 'mname'"),
            "character varying(50)");
}

TEST_F(NameOrderTest, ANewFileNeedsNoUpgradeForIt) { EXPECT_FALSE(value<bool>(case_blind_names_needed_sql())); }

}  // namespace
}  // namespace pelm::schema
