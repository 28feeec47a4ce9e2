// Work tables and report runs on the real server: every session has its
// own rows, a data file's table of the same name is left alone, and a fill
// that fails leaves neither a table nor a report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "report_window/report_run.h"
#include "support/test_server.h"
#include "work_report.h"

namespace pelm::report_window {
namespace {

namespace fs = std::filesystem;

using pelm::test::kWorkReport;  // in a reports folder of the test's own

// Calls build_report() directly, without a window, so errors reach the test as exceptions and the
// rows can be read from the returned data.
class WorkTables : public pelm::test::DataFileTest {
 protected:
  // The process id in the folder's name keeps test programs running at the same time apart; within
  // one process the destructor clears the folder before the next test makes it again.
  WorkTables() {
    dir_ = fs::temp_directory_path() / ("pelm_work_reports_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "annual_rpts");
    std::ofstream(dir_ / "annual_rpts" / "work.report") << kWorkReport;
  }
  ~WorkTables() override { fs::remove_all(dir_); }

  // The rows are captured by value, so the request can outlive the argument. Debits travel as text
  // and are cast to numeric by the server, which keeps their decimals exact. Progress is told
  // after each row, from 1 up to the number of rows.
  ReportRequest request(std::vector<std::pair<int, std::string>> rows) {
    ReportRequest r{"annual_rpts", "work", false};
    r.tables = {work_table("trial_bal")};
    r.fill = [rows](pqxx::work& tx, const Progress& progress) {
      int done = 0;
      for (const auto& [code, debit] : rows) {
        tx.exec_params0("insert into trial_bal (code, debit) values ($1, $2::numeric)", code, debit);
        progress(++done, static_cast<int>(rows.size()));
      }
    };
    return r;
  }

  // pg_temp is the session's own temporary schema, so a public table of the same name does not
  // count, and to_regclass gives null for a missing table instead of an error. It opens a
  // transaction, so the connection must have none open.
  static bool has_work_table(pqxx::connection& c) {
    pqxx::work tx(c);
    return tx.exec1("select to_regclass('pg_temp.trial_bal') is not null")[0].as<bool>();
  }

  fs::path dir_;
};

// Takes the first column, the code in the layout's query, and keeps the order of the rows. A null
// becomes "null", so it can't pass for an empty text.
std::vector<std::string> codes_of(const report::ReportData& data) {
  std::vector<std::string> out;
  for (const auto& row : data.rows) out.emplace_back(row[0].value_or("null"));
  return out;
}

TEST_F(WorkTables, TwoSessionsRunningTheSameReportKeepTheirOwnRows) {
  auto other = file.connect();
  // Session one fills its table and keeps its transaction open on it.
  pqxx::work held(conn());
  // Made and filled but not committed until the end of the second session's run; a table shared by
  // both sessions would make that run wait or mix the rows.
  create_work_table(held, work_table("trial_bal"));
  held.exec_params0("insert into trial_bal (code, debit) values ($1, 1)", 11);
  // Session two runs meanwhile: nothing waits and nothing mixes.
  int told = 0;
  const auto data = build_report(*other, request({{21, "5.25"}, {22, "4.75"}}), "Firm",
                                 [&](int done, int total) { told = done == total ? done : told; }, dir_);
  EXPECT_EQ(codes_of(data), (std::vector<std::string>{"21", "22"}));
  // The callback stores the count only when done equals total: (1, 2) leaves 0 and (2, 2) stores
  // 2.
  EXPECT_EQ(told, 2);
  EXPECT_EQ(held.exec1("select count(*) from trial_bal where code = 11")[0].as<int>(), 1);
  // The count without a condition shows that 21 and 22 did not land in this session's table.
  EXPECT_EQ(held.exec1("select count(*) from trial_bal")[0].as<int>(), 1);
  held.commit();
  // A second run replaces the session's rows.
  const auto again = build_report(*other, request({{23, "1"}}), "Firm", {}, dir_);
  EXPECT_EQ(codes_of(again), (std::vector<std::string>{"23"}));
}

TEST_F(WorkTables, AFillThatFailsLeavesNoTableAndNoReport) {
  ReportRequest r = request({{1, "10"}, {2, "20"}});
  // A copy, taken before r.fill is replaced; the new fill calls it, so both good rows are in when
  // the bad one is sent.
  const Fill good = r.fill;
  r.fill = [good](pqxx::work& tx, const Progress& p) {
    good(tx, p);
    tx.exec0("insert into trial_bal (code) values ('not a number')");
  };
  // The text can't be cast to the integer code, which libpqxx reports as a data_exception;
  // build_report() lets it through to the caller.
  EXPECT_THROW(build_report(conn(), r, "Firm", {}, dir_), pqxx::data_exception);
  EXPECT_FALSE(has_work_table(conn()));
  // The connection is usable again at once.
  EXPECT_EQ(codes_of(build_report(conn(), request({{3, "1"}}), "Firm", {}, dir_)),
            (std::vector<std::string>{"3"}));
}

TEST_F(WorkTables, ADataFileTableOfTheSameNameIsLeftAlone) {
  // This table has no debit column, so an insert that reached it instead of the work table would
  // fail at once. PostgreSQL looks in a session's temporary schema first for an unqualified table
  // name.
  exec("create table trial_bal (code integer)");
  exec_params("insert into trial_bal values ($1)", 99);
  build_report(conn(), request({{1, "1"}}), "Firm", {}, dir_);
  // Another session has no work table of its own here, and the public schema is named outright as
  // well.
  auto fresh = file.connect_system();
  pqxx::work tx(*fresh);
  EXPECT_EQ(tx.exec1("select count(*) from public.trial_bal where code = 99")[0].as<int>(), 1);
}

TEST_F(WorkTables, AMissingLayoutStopsTheRunBeforeAnyWork) {
  ReportRequest r = request({{1, "1"}});
  r.layout = "no_such_layout";
  EXPECT_THROW(build_report(conn(), r, "Firm", {}, dir_), report::ReportError);
  EXPECT_FALSE(has_work_table(conn()));
  // Built anew so that the paper is the one thing wrong; the missing layout kept from above would
  // raise the same type of error and hide the case.
  r = request({{1, "1"}});
  r.paper = "no_such_paper";
  EXPECT_THROW(build_report(conn(), r, "Firm", {}, dir_), report::ReportError);
}

TEST_F(WorkTables, FormulasSelectionAndPaperReachTheReport) {
  ReportRequest r = request({{1, "1.50"}, {2, "2.50"}, {3, "3.00"}});
  r.formulas = {{"hd1", report::Value::of_text("Heading")}};
  r.selection = "{trial_bal.debit} > 2";
  r.paper = "fourteen_by_twelve";
  const auto data = build_report(conn(), r, "My Firm", {}, dir_);
  // The selection drops 1.50 and keeps 2.50 and 3.00, that is codes 2 and 3.
  EXPECT_EQ(codes_of(data), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(data.formulas.at("co_name").text, "My Firm");
  EXPECT_EQ(data.formulas.at("hd1").text, "Heading");
  // The request's paper wins over the eight_by_twelve written in the layout.
  EXPECT_EQ(data.definition.paper, "fourteen_by_twelve");
}

// Columns with their types and defaults, as the catalogue shows them.
std::vector<std::string> shape_of(pqxx::transaction_base& tx, const std::string& table) {
  std::vector<std::string> out;
  // System columns (attnum below 1) and dropped ones are left out. The left join keeps columns
  // that have no default, and the order by position makes a changed column order show up as a
  // difference.
  for (const auto& r : tx.exec_params(
           "select a.attname || ' ' || format_type(a.atttypid, a.atttypmod) || ' ' || "
           "       coalesce(pg_get_expr(d.adbin, d.adrelid), 'no default') "
           "  from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
           " where a.attrelid = to_regclass('pg_temp.' || $1) and a.attnum > 0 and not a.attisdropped "
           " order by a.attnum",
           table))
    out.push_back(r[0].c_str());
  return out;
}

TEST_F(WorkTables, ATableMadeFromItsStatementHasTheCataloguesShapeAndItsRows) {
  pqxx::work tx(conn());
  for (const char* name : {"trial_bal", "month_bal", "ledger_op_mon", "ledger_prt", "bal_sheet"}) {
    create_work_table(tx, work_table(name));
    const auto made_empty = shape_of(tx, name);
    // No columns are given, so the bare select, which PostgreSQL accepts, supplies none and every
    // column must come from the catalogue. The table made just above is replaced within the same
    // transaction.
    create_work_table_as(tx, {work_table(name), {}, {"select", {}}});
    EXPECT_EQ(shape_of(tx, name), made_empty) << name;
  }
  // Given columns take the statement's values, cast to the table's types;
  // the others their defaults. A second run replaces the rows.
  const TableSelect select{work_table("trial_bal"),
                           {"debit", "code"},
                           {"select v.d, v.c from (values ($1::numeric, 7), (2.555, 8)) v(d, c)", {"10.004"}}};
  // The names pair with the select's columns by position: d goes to debit and c to code. Two
  // decimals are kept, so 10.004 becomes 10.00 and 2.555 becomes 2.56. The repeated call must
  // still leave two rows, not four.
  create_work_table_as(tx, select);
  create_work_table_as(tx, select);
  const auto rows = tx.exec("select code, debit::text, credit::text, extra1 is null from trial_bal order by code");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].as<int>(), 7);
  EXPECT_EQ(rows[0][1].as<std::string>(), "10.00");
  EXPECT_EQ(rows[1][1].as<std::string>(), "2.56");
  EXPECT_EQ(rows[1][2].as<std::string>(), "0.00");
  EXPECT_TRUE(rows[1][3].as<bool>());
  tx.exec0("insert into trial_bal (code) values (9)");  // later rows take the defaults too
  EXPECT_EQ(tx.exec1("select debit::text from trial_bal where code = 9")[0].as<std::string>(), "0.00");

  // Refused as a bad argument because the table has no such column.
  EXPECT_THROW(create_work_table_as(tx, work_table("trial_bal"), {"no_such"}, "select 1", {}), std::invalid_argument);
  EXPECT_THROW(create_work_table_as(tx, work_table("daybok_prt"), {}, "select", {}), std::invalid_argument);
}

// Table and column names can't be bound as parameters and have to stand in the SQL text, hence the
// check on them. A failed statement would have blocked the transaction for what follows, so the
// catalogue's tables being made in it afterwards shows that the refusals came without one.
TEST_F(WorkTables, NamesOutsidePlainIdentifiersAreRefused) {
  pqxx::work tx(conn());
  EXPECT_THROW(create_work_table(tx, {"x; drop table ledger_acts", {{"a", "integer"}}}), std::invalid_argument);
  EXPECT_THROW(create_work_table(tx, {"ok", {{"a b", "integer"}}}), std::invalid_argument);
  EXPECT_THROW(work_table("no_such_table"), std::out_of_range);
  create_all_work_tables(tx);  // every table of the catalogue can be made
  EXPECT_EQ(tx.exec1("select count(*) from trial_bal")[0].as<int>(), 0);
}

}  // namespace
}  // namespace pelm::report_window
