// Reading report files and turning selections into bound conditions
// (no server needed).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "platform/report/report_job.h"
#include "platform/report/selection.h"
#include "report_fixture.h"

namespace pelm::report {
namespace {

// Checks how report files are parsed and how selections, group selections and formulas become SQL,
// without running any of it on a server. Most tests start from the definition parsed here from the
// fixture's ledger text, so a change to that layout moves the widths, indexes and parameter
// numbers expected below. Definitions feed the selection translators directly, or a ReportJob
// whose statement is then inspected as text. Refusals are compared by their message, through one
// helper that turns a thrown ReportError into a string.
ReportDefinition ledger() { return parse_report(test::kLedgerReport, "acc_rpts/ledger"); }

// Only ReportError is caught, so another kind of exception escapes and fails the calling test.
// When nothing is thrown the placeholder text comes back, which contains none of the expected
// messages and so shows up as a mismatch.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ReportError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ReportFile, ReadsDeclarationsBandsAndGroups) {
  ReportDefinition def = ledger();
  EXPECT_EQ(def.paper, "eight_by_twelve");
  EXPECT_EQ(def.lines_per_page, 14);
  // The sizes are asserted, not merely expected, where an element is indexed afterwards, so a
  // short list ends the test before it is read out of bounds.
  ASSERT_EQ(def.fields.size(), 4u);
  EXPECT_EQ(def.field("t.amount")->type, ValueType::Number);
  EXPECT_EQ(def.formula("hd1")->fallback, Value::of_text("Sales Ledger"));
  // The width is the sum of the declared columns: 6 + 12 + 20 + 12 = 50.
  EXPECT_EQ(def.width(), 50);
  ASSERT_EQ(def.groups.size(), 1u);
  EXPECT_EQ(def.groups[0].by, "t.acc");
  EXPECT_EQ(def.report_footer[1].cells[0].span, 3);
  EXPECT_NE(def.query.find(":from_date"), std::string::npos);
}

// Each text is cut down to what its one refusal needs, and the message is matched as a part of the
// whole, so wording around it may change freely.
TEST(ReportFile, RefusesFaultyFilesWithTheLine) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"[report]\npaper = a4\n[query]\nselect 1", "line 2: unknown paper \"a4\""},
      {"[query]\nselect 1\n[detail]\nrow: {t.x}", "{t.x} is not a declared field"},
      {"[query]\nselect 1\n[detail]\nrow: {hd9}", "{hd9} is not a declared formula"},
      {"[fields]\nt.x = text\n[query]\nselect 1\n[detail]\nrow: {sum(t.x)}", "needs a declared number field"},
      {"[fields]\nt.x = number\n[query]\nselect 1\n[detail]\nrow: {sum(t.x)}", "belong in group and report footers"},
      {"[query]\nselect 1\n[detail]\ntext: {page}", "belong in the page header and footer"},
      {"[query]\nselect 1\n[group 1]\nby = t.nothing", "by = t.nothing is not a declared field"},
      {"[fields]\nt.x = text\n[query]\nselect 1\n[group 1]\nby = t.x\norder = t.y", "order names t.y, which is not"},
      {"[fields]\nt.x = money\n[query]\nselect 1", "unknown type \"money\""},
      {"[report]\nlines = many\n[query]\nselect 1", "\"many\" is not a whole number"},
      {"[detail]\nrow: x", "has no [query]"},
      {"[columns]\na = 5\n[query]\nselect 1\n[detail]\nrow: a | b", "more cells than the report has columns"},
      {"[query]\nselect 1\n[detail]\nwobble: x", "unknown line kind"},
  };
  // The streamed part runs only when the expectation fails; the second parse is there to show the
  // message actually received.
  for (const auto& c : cases) EXPECT_NE(error_of([&] { parse_report(c.text, "x/y"); }).find(c.message), std::string::npos)
      << c.text << "\n -> " << error_of([&] { parse_report(c.text, "x/y"); });
}

TEST(ReportFile, FindsFoldersWithoutRegardToCaseAndTheLaserVariant) {
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  std::filesystem::create_directories(root / "acc_rpts");
  // The stream is a temporary, closed at the end of the statement, so the file is fully written
  // before load_report reads it.
  std::ofstream(root / "acc_rpts" / "ledger.report") << test::kLedgerReport;
  // the laser layout shares the draft's data and changes the paper and font
  std::ofstream(root / "acc_rpts" / "ledger_s.report")
      << "[report]\ninclude = ledger.report\npaper = eight_by_thirteen\nfont = DejaVu Sans, 10\n";

  ReportDefinition draft = load_report("Acc_rpts", "ledger", false, root);
  // The flag picks ledger_s.report. Its paper line comes after the include and replaces the
  // included one, while the query and detail lines stay those of the draft.
  ReportDefinition laser = load_report("ACC_RPTS", "ledger", true, root);
  EXPECT_EQ(draft.paper, "eight_by_twelve");
  EXPECT_EQ(laser.paper, "eight_by_thirteen");
  EXPECT_EQ(laser.font_family, "DejaVu Sans");
  EXPECT_EQ(laser.query, draft.query);
  EXPECT_EQ(laser.detail.size(), draft.detail.size());

  EXPECT_NE(error_of([&] { load_report("acc_rpts", "trial_bal", false, root); }).find("acc_rpts/trial_bal.report is missing"),
            std::string::npos);
  // A folder with a path step in it is refused as a name, with a different message from that of a
  // missing file.
  EXPECT_NE(error_of([&] { load_report("../acc_rpts", "ledger", false, root); }).find("is not a report name"),
            std::string::npos);
}

// The value decides the cast: 123 binds as bigint, -4.5 as numeric, and the 19-digit number as
// numeric too, although it would fit in a bigint. Field names match in any case but are written as
// declared, so {T.VNO} gives q."t.vno". A blank selection yields no SQL and no parameters.
TEST(Selection, BecomesBoundConditionsOverDeclaredFields) {
  ReportDefinition def = ledger();
  struct Case {
    const char* selection;
    const char* sql;
    std::vector<std::string> params;
  } cases[] = {
      {"{t.vno}=123", R"((q."t.vno" = $1::bigint))", {"123"}},
      {"{T.VNO} <> -4.5", R"((q."t.vno" <> $1::numeric))", {"-4.5"}},
      {"{t.vno} > 1234567890123456789", R"((q."t.vno" > $1::numeric))", {"1234567890123456789"}},
      {"{t.dt} in date(2024,4,1) to date(2024,6,30) and {t.vno}>=2",
       R"(((q."t.dt" between $1::date and $2::date) and (q."t.vno" >= $3::bigint)))",
       {"2024-04-01", "2024-06-30", "3"}},
      {"{t.acc}='D''Souza' or not ({t.vno}<1 and {t.vno}>9)",
       R"(((q."t.acc" = $1::text) or (not ((q."t.vno" < $2::bigint) and (q."t.vno" > $3::bigint)))))",
       {"D'Souza", "1", "9"}},
      {"{t.acc}=\"x' or 1=1 --\"", R"((q."t.acc" = $1::text))", {"x' or 1=1 --"}},
      {"  ", "", {}},
  };
  // Index 3 counts from zero and means the date range case, whose third value is the 2 of
  // {t.vno}>=2. A case inserted above it would shift this index.
  cases[3].params[2] = "2";
  for (const auto& c : cases) {
    SqlCondition cond = selection_to_sql(c.selection, def, "q", 1);
    EXPECT_EQ(cond.sql, c.sql) << c.selection;
    EXPECT_EQ(cond.params, c.params) << c.selection;
  }
}

// A text made by selection_text comes back whole as one bound value, quotes
// and all, however it is written.
TEST(Selection, TextValuesAreBoundAsTyped) {
  ReportDefinition def = ledger();
  for (const std::string text : {"D'Souza", "' or 1=1 --", "''", ""}) {
    SqlCondition cond = selection_to_sql("{t.acc}=" + selection_text(text), def, "q", 1);
    EXPECT_EQ(cond.sql, R"((q."t.acc" = $1::text))") << text;
    EXPECT_EQ(cond.params, std::vector<std::string>{text}) << text;
  }
}

TEST(Selection, RefusesUndeclaredFieldsAndWrongValues) {
  ReportDefinition def = ledger();
  EXPECT_EQ(error_of([&] { selection_to_sql("{bills.vno}=123", def, "q", 1); }),
            "The report acc_rpts/ledger does not declare the field {bills.vno}; a selection may name only the "
            "fields the report declares.");
  // These match part of the message. They cover values of the wrong type, text left over after a
  // complete condition, unfinished input, and a date that fits the syntax but not the calendar,
  // such as 30 February.
  struct {
    const char* selection;
    const char* message;
  } cases[] = {
      {"{t.vno}='12'", "{t.vno} is a number field; '12' is a text"},
      {"{t.dt}=2024", "{t.dt} is a date field"},
      {"{t.vno}=1; drop table rpt_lines", "unexpected \"; drop table rpt_lines\""},
      {"{t.vno}=1 and", "expected a field"},
      {"{t.acc}='open", "not closed"},
      {"{t.vno} like 1", "expected =, <>"},
      {"({t.vno}=1", "a ( is not closed"},
      {"{t.dt}=date(2024,2,30)", "not a valid date"},
  };
  for (const auto& c : cases)
    EXPECT_NE(error_of([&] { selection_to_sql(c.selection, def, "q", 1); }).find(c.message), std::string::npos)
        << c.selection << " -> " << error_of([&] { selection_to_sql(c.selection, def, "q", 1); });

  // the job refuses it at once and keeps its previous selection
  ReportJob job(def);
  job.set_selection("{t.vno}=1");
  EXPECT_THROW(job.set_selection("{bills.vno}=1"), ReportError);
  // The selection's value is $2 because the ledger's own query already takes $1 for from_date.
  EXPECT_NE(job.statement().sql.find(R"(where (q."t.vno" = $2::bigint))"), std::string::npos) << job.statement().sql;
}

TEST(GroupSelection, WindowConditionsOverTheOutermostGroup) {
  ReportDefinition def = ledger();
  // Numbering starts at the given 4, so the three values become $4 to $6. The brackets show that
  // "and" binds tighter than "or". Sums and counts run over the pelm_group window, while {t.acc}
  // is allowed plainly because it is the field the group is made by.
  SqlCondition cond = group_selection_to_sql("sum({t.amount}) > 50 and count >= 2 or {t.acc}='x'", def, "q", 4);
  EXPECT_EQ(cond.sql,
            R"((((sum(q."t.amount") over pelm_group > $4::bigint) and (count(*) over pelm_group >= $5::bigint)) or )"
            R"((q."t.acc" = $6::text)))");
  EXPECT_EQ(cond.params, (std::vector<std::string>{"50", "2", "x"}));
  EXPECT_NE(error_of([&] { group_selection_to_sql("{t.vno}=1", def, "q", 1); })
                .find("a group selection may name {t.acc}, sum({field}) and count, not {t.vno}"),
            std::string::npos);
  EXPECT_NE(error_of([&] { group_selection_to_sql("sum({t.acc})>1", def, "q", 1); }).find("needs a number field"),
            std::string::npos);
  EXPECT_NE(error_of([&] { group_selection_to_sql("sum({bills.net})>1", def, "q", 1); })
                .find("does not declare the field {bills.net}"),
            std::string::npos);
  ReportDefinition flat = parse_report("[fields]\nt.x = number\n[query]\nselect 1", "x/flat");
  EXPECT_NE(error_of([&] { group_selection_to_sql("count > 1", flat, "q", 1); }).find("has no groups"),
            std::string::npos);
}

TEST(Formulas, AreTypedAndBoundIntoTheQuery) {
  ReportJob job(ledger());
  EXPECT_THROW(job.set_formula("nothing", Value::of_text("x")), ReportError);
  // from_date is declared as a date, so a text is refused even when it reads like one.
  EXPECT_THROW(job.set_formula("from_date", Value::of_text("2024-04-01")), ReportError);
  job.set_formula_literal("from_date", "date(2024,5,1)");
  job.set_formula_literal("co_name", "'Sharma''s Pharma'");
  Statement st = job.statement();
  EXPECT_NE(st.sql.find("where dt >= $1::date   -- a value"), std::string::npos) << st.sql;
  // co_name is set as well but the query never mentions it, so only from_date is bound, with the
  // set value in place of its fallback 2024-04-01.
  EXPECT_EQ(st.params, std::vector<std::string>{"2024-05-01"});
  // The group's field sorts ahead of the report's own sort field, which keeps the lines of one
  // account together.
  EXPECT_NE(st.sql.find(R"(order by q."t.acc", q."t.vno")"), std::string::npos);

  // Quotes and comments are left as they are, an E'' string's \' within.
  ReportDefinition quoted = parse_report(
      "[formulas]\nn = number 1\n[query]\nselect E'it\\'s :n', ':n', \":n\", 1::int /* :n */ -- :n\n, :n", "x/y");
  const Statement q = ReportJob(quoted).statement();
  EXPECT_NE(q.sql.find("select E'it\\'s :n', ':n', \":n\", 1::int /* :n */ -- :n\n, $1::numeric"), std::string::npos)
      << q.sql;
  // Of the six :n in the query only the last stands outside quotes and comments, so one value is
  // bound; the :: of the cast is not taken for a placeholder either.
  EXPECT_EQ(q.params.size(), 1u);

  // A formula declared without a fallback parses; the refusal comes only when the statement is
  // built with no value set.
  ReportDefinition needs = parse_report("[formulas]\nto_date = date\n[query]\nselect :to_date", "x/y");
  EXPECT_NE(error_of([&] { ReportJob(needs).statement(); }).find("needs a value for the formula to_date"),
            std::string::npos);
}

}  // namespace
}  // namespace pelm::report
