// A ledger-like report run on the test server and checked as printed:
// draft text directly, PDF through pdftotext.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "platform/report/pdf_output.h"
#include "platform/report/text_output.h"
#include "report_fixture.h"
#include "support/test_server.h"

namespace pelm::report {
namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

class ReportOutput : public pelm::test::DataFileTest {
 protected:
  ReportOutput() {
    exec(test::kLedgerTable);
    share_with_users("rpt_lines");
  }

  ReportData run(ReportJob& job) {
    pqxx::work tx(conn());
    return job.fetch(tx);
  }

  ReportJob job() {
    ReportJob j(parse_report(test::kLedgerReport, "acc_rpts/ledger"));
    j.set_formula("co_name", Value::of_text("Sharma's \"Best\" Pharma"));
    return j;
  }

  // The same layout without its detail lines: totals only; with
  // `amount_as_text`, its query hands the amounts over as text.
  ReportJob summary_job(bool amount_as_text = false) {
    ReportDefinition def = parse_report(test::kLedgerReport, "acc_rpts/ledger");
    def.detail.clear();
    if (amount_as_text) {
      const std::string column = "amount as \"t.amount\"";
      if (def.query.find(column) == std::string::npos) throw std::logic_error("the ledger's query changed");
      def.query.replace(def.query.find(column), column.size(), "amount::text as \"t.amount\"");
    }
    ReportJob j(def);
    j.set_formula("co_name", Value::of_text("Sharma's \"Best\" Pharma"));
    return j;
  }

  static std::string pdf_text(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
  }
};

TEST_F(ReportOutput, DraftTextHasHeadingsSubtotalsTotalsAndPages) {
  ReportJob j = job();
  const std::string text = draft_text(run(j));
  const auto pages = split(text, '\f');
  ASSERT_EQ(pages.size(), 2u) << text;

  const auto first = split(pages[0], '\n');
  // 14 lines a page: header 4, body 9, footer 1 (then the empty text after the last newline)
  ASSERT_EQ(first.size(), 15u) << pages[0];
  EXPECT_EQ(first[0], "              Sharma's \"Best\" Pharma");  // a value with quotes prints as typed
  EXPECT_EQ(first[1], "                   Sales Ledger");
  EXPECT_EQ(first[2], "   VnoDate        Account                   Amount");
  EXPECT_EQ(first[3], std::string(50, '-'));
  EXPECT_EQ(first[4], "D'Souza & Co");
  EXPECT_EQ(first[5], "     102/04/2024  D'Souza & Co              100.50");
  EXPECT_EQ(first[6], "     305/04/2024  D'Souza & Co               20.25");
  EXPECT_EQ(first[7], "                  Total D'Souza & Co        120.75");
  EXPECT_EQ(first[8], "");
  EXPECT_EQ(first[9], "Ram Traders");
  EXPECT_EQ(first[12], "     501/05/2024  Ram Traders                 5.00");
  EXPECT_EQ(first[13], "                                       Page 1 of 2");

  const auto second = split(pages[1], '\n');
  EXPECT_EQ(second[0], first[0]);  // the page header again
  EXPECT_EQ(second[4], "                  Total Ram Traders          15.15");
  EXPECT_EQ(second[6], std::string(50, '='));
  EXPECT_EQ(second[7], "Grand total (5 bills)                       135.90");
  EXPECT_EQ(second[13], "                                       Page 2 of 2");
  // the account before the from-date formula is not counted
  EXPECT_EQ(text.find("Old Account"), std::string::npos);
}

TEST_F(ReportOutput, NumbersFormatAndSumExactlyHalfAwayFromZero) {
  struct { const char* number; const char* format; const char* shown; } cases[] = {
      {"2.675", "0.00", "2.68"},   {"-2.675", "0.00", "-2.68"}, {"0.005", "0.00", "0.01"},
      {"-0.005", "0.00", "-0.01"}, {"0.5", "0", "1"},           {"-0.5", "0", "-1"},
      {"12345678901.255", "0.00", "12345678901.26"},           {"7", "", "7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_value(Value::of_number(c.number), c.format), c.shown) << c.number << " as " << c.format;

  // Ten bills of 0.10 and a large one: the sum is exact.
  exec("insert into rpt_lines select 'Tenths', 100 + g, '2024-06-01', 0.10 from generate_series(1, 10) g");
  exec("insert into rpt_lines values ('Tenths', 200, '2024-06-02', 12345678.25)");
  ReportJob j = job();
  const std::string text = draft_text(run(j));
  EXPECT_NE(text.find("Total Tenths         12345679.25"), std::string::npos) << text;
}

TEST_F(ReportOutput, AGroupWhoseLinesHoldNoAmountTotalsNothing) {
  // A column its lines all left empty was totalled 0.00 (a stock report
  // without values printed "0.00" under no heading); a group with amounts,
  // and a report with no lines at all, still total.
  exec("insert into rpt_lines values ('Blank Stores', 20, '2024-06-01', null), "
       "('Blank Stores', 21, '2024-06-02', null)");
  for (bool summary : {false, true}) {
    ReportJob j = summary ? summary_job() : job();
    const std::string text = draft_text(run(j));
    const auto at = text.find("Total Blank Stores");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_EQ(line.find_first_of("0123456789"), std::string::npos) << line << (summary ? " (summary)" : "");
    EXPECT_NE(text.find("Total D'Souza & Co        120.75"), std::string::npos) << text;
  }
}

TEST_F(ReportOutput, SumBeyondTheMoneyRangeIsReportedNotWrapped) {
  exec("insert into rpt_lines select 'Huge', 100 + g, '2024-06-01', 9999999999999.99 from generate_series(1, 100) g");
  for (bool summary : {false, true}) {
    ReportJob j = summary ? summary_job() : job();
    try {
      draft_text(run(j));
      ADD_FAILURE() << "a sum beyond the range printed" << (summary ? " (summary)" : "");
    } catch (const ReportError& e) {
      EXPECT_EQ(std::string(e.what()), "the sum of t.amount is out of range");
    }
  }
}

TEST_F(ReportOutput, LayoutWithoutDetailLinesIsSummedOnTheServerAndPrintsTheSame) {
  // Two lines of one account on one day: one row of the summary.
  exec("insert into rpt_lines values ('Ram Traders', 6, '2024-05-01', 0.015), ('Ram Traders', 7, '2024-05-01', 'NaN')");
  ReportJob full = job();
  ASSERT_FALSE(full.statement().summed);
  const ReportData lines = run(full);
  EXPECT_NE(draft_text(lines).find("Ram Traders                 0.02"), std::string::npos);  // a detail line
  // Amounts of a numeric column are added up as numbers, amounts handed
  // over as text are read from their text: both as the layout counts them.
  for (bool as_text : {false, true}) {
    ReportJob summary = summary_job(as_text);
    ASSERT_TRUE(summary.statement().summed);
    const ReportData sums = run(summary);
    EXPECT_EQ(sums.rows.size(), 2u);  // one an account
    EXPECT_EQ(sums.lines, (std::vector<long>{2, 5}));
    // Totals as the per-line layout makes them: 0.015 counted to four
    // decimals, NaN, which is not a number, counted as a line but not summed.
    for (const std::string& text : {draft_text(lines), draft_text(sums)}) {
      EXPECT_NE(text.find("Total D'Souza & Co        120.75"), std::string::npos) << text << as_text;
      EXPECT_NE(text.find("Total Ram Traders          15.17"), std::string::npos) << text << as_text;
      EXPECT_NE(text.find("Grand total (7 bills)                       135.92"), std::string::npos) << text;
    }
    EXPECT_EQ(draft_text(sums).find("Ram Traders                 0.02"), std::string::npos);
  }
}

TEST_F(ReportOutput, SummedFetchCountsLinesBeyondFourDecimalsAndNonNumbersAsEachLineWould) {
  // Per account: two lines that each round up at the fourth decimal; a
  // number and NaN; an infinity; plain amounts. Each total as the layout
  // makes it line by line, with and without detail lines.
  const std::string layout = R"([report]
[fields]
t.acc = text
t.v = number
[query]
select acc as "t.acc", v as "t.v"
  from (values ('A', 0.00005), ('A', 0.00005), ('B', 1.5), ('B', 'NaN'), ('C', 'Infinity'), ('C', 2),
               ('D', 1.25), ('D', -0.125)) as l(acc, v)
[group 1]
by = t.acc
[group 1 footer]
text: {t.acc} {sum(t.v):0.0000}
[detail]
text: {t.v}
)";
  ReportDefinition lines = parse_report(layout, "acc_rpts/sums");
  ReportDefinition summary = lines;
  summary.detail.clear();
  for (const ReportDefinition& def : {lines, summary}) {
    ReportJob j(def);
    ASSERT_EQ(j.statement().summed, def.detail.empty());
    const std::string text = draft_text(run(j));
    for (const char* total : {"A 0.0002", "B 1.5000", "C 2.0000", "D 1.1250"})
      EXPECT_NE(text.find(total), std::string::npos) << total << "\n" << text;
  }
}

TEST_F(ReportOutput, AServerErrorAfterTheFirstRowsStopsTheFetch) {
  // The rows stream in as the server makes them: unsorted, the error of
  // row 9,000 comes after thousands of rows were read, and still reaches
  // the caller.
  const std::string layout = R"([report]
[fields]
t.n = number
t.v = number
[query]
select g as "t.n", 10 / (g - 9000) as "t.v" from generate_series(1, 10000) g
[detail]
text: {t.n} {t.v}
)";
  ReportDefinition def = parse_report(layout, "acc_rpts/blocks");
  {
    pqxx::work tx(conn());
    EXPECT_THROW(ReportJob(def).fetch(tx), pqxx::data_exception);
  }
  // Without the error every row is read, in order.
  def.query.replace(def.query.find("g - 9000"), 8, "g + 1");
  pqxx::work tx(conn());
  const ReportData data = ReportJob(def).fetch(tx);
  ASSERT_EQ(data.rows.size(), 10000u);
  EXPECT_EQ(data.rows[9999][0].value_or(""), "10000");
}

// Values come as stored whatever they hold: the characters the rows' own
// format escapes (tab, newline, backslash ...), the text \N, an empty
// text and a null.
TEST_F(ReportOutput, TextsComeAsStoredWhateverCharactersTheyHold) {
  const std::string layout = R"([report]
sort = t.n
[fields]
t.n = number
t.s = text
[query]
select n as "t.n", s as "t.s"
  from (values (1, E'a\tb'), (2, E'line\nnext\r'), (3, E'back\\slash \\N'), (4, E'\\N'),
               (5, ''), (6, null), (7, E'\b\f' || chr(11)), (8, 'Ünïcode ₹')) v(n, s)
[detail]
text: {t.s}
)";
  pqxx::work tx(conn());
  const ReportData data = ReportJob(parse_report(layout, "acc_rpts/texts")).fetch(tx);
  const std::vector<std::optional<std::string>> expected = {
      "a\tb", "line\nnext\r", "back\\slash \\N", "\\N", "", std::nullopt, "\b\f\v", "Ünïcode ₹"};
  ASSERT_EQ(data.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Row::Cell cell = data.rows[i][1];
    EXPECT_EQ(cell ? std::optional<std::string>(*cell) : std::nullopt, expected[i]) << i;
  }
  // A selected value with backslashes and quotes is data too.
  ReportJob j(parse_report(layout, "acc_rpts/texts"));
  j.set_selection("{t.s} = 'back\\slash \\N' or {t.s} = 'it''s'");
  const ReportData one = j.fetch(tx);
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0][1].value_or(""), "back\\slash \\N");
}

// Dates come right whatever the session's date style, from a date or a
// time stamp.
TEST_F(ReportOutput, DatesComeRightInAnyDateStyleFromDatesAndTimeStamps) {
  exec("set datestyle = 'German, DMY'");
  std::string text = test::kLedgerReport;
  const std::string column = "dt as \"t.dt\"";
  ASSERT_NE(text.find(column), std::string::npos);
  for (const char* source : {"dt", "dt + time '23:59:59'"}) {
    std::string layout = text;
    layout.replace(layout.find(column), column.size(), std::string(source) + " as \"t.dt\"");
    ReportJob j(parse_report(layout, "acc_rpts/ledger"));
    j.set_formula("co_name", Value::of_text("Pharma"));
    const std::string printed = draft_text(run(j));
    EXPECT_NE(printed.find("     102/04/2024  D'Souza & Co              100.50"), std::string::npos) << source << printed;
    EXPECT_NE(printed.find("     501/05/2024  Ram Traders"), std::string::npos) << source << printed;
  }
}

TEST_F(ReportOutput, AFieldTheLayoutNeverReadsIsFetchedAsNull) {
  // The detail line without its date and account: the date is read by no
  // band; the account is still grouped by and the amount still added up.
  std::string text = test::kLedgerReport;
  const std::string detail = "row: {t.vno} | {t.dt:dd/MM/yyyy} | {t.acc} | {t.amount:0.00}";
  ASSERT_NE(text.find(detail), std::string::npos);
  text.replace(text.find(detail), detail.size(), "row: {t.vno} | | |");
  ReportJob j(parse_report(text, "acc_rpts/ledger"));
  j.set_formula("co_name", Value::of_text("Pharma"));
  const ReportData data = run(j);
  ASSERT_EQ(data.rows.size(), 5u);
  for (const Row& r : data.rows) {
    EXPECT_TRUE(r[0] && r[1] && r[3]);  // account, number, amount
    EXPECT_FALSE(r[2]);                 // the date
  }
  const std::string printed = draft_text(data);
  EXPECT_NE(printed.find("Total D'Souza & Co        120.75"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Grand total (5 bills)                       135.90"), std::string::npos) << printed;
}

TEST_F(ReportOutput, SelectionFiltersByBoundValues) {
  ReportJob j = job();
  j.set_selection("{t.acc}='D''Souza & Co' and {t.dt} in date(2024,4,1) to date(2024,4,30)");
  std::string text = draft_text(run(j));
  EXPECT_EQ(split(text, '\f').size(), 1u);
  EXPECT_NE(text.find("Grand total (2 bills)                       120.75"), std::string::npos) << text;

  // a quote in a value is data, never SQL
  j.set_selection("{t.acc}='x'' or ''1''=''1'");
  text = draft_text(run(j));
  EXPECT_NE(text.find("Grand total (0 bills)                         0.00"), std::string::npos) << text;
}

TEST_F(ReportOutput, GroupSelectionKeepsWholeGroups) {
  ReportJob j = job();
  j.set_selection("{t.vno} <> 1");
  j.set_group_selection("sum({t.amount}) > 15 or count >= 3");  // D'Souza 20.25 (1 bill), Ram 15.15 (3 bills)
  std::string text = draft_text(run(j));
  EXPECT_NE(text.find("Grand total (4 bills)                        35.40"), std::string::npos) << text;
  j.set_group_selection("sum({t.amount}) > 16");
  text = draft_text(run(j));
  EXPECT_EQ(text.find("Ram Traders"), std::string::npos) << text;
  EXPECT_NE(text.find("Grand total (1 bills)                        20.25"), std::string::npos) << text;
}

TEST_F(ReportOutput, NewPagePerGroupAndNumbersThatDoNotFit) {
  ReportDefinition def = parse_report(test::kLedgerReport, "acc_rpts/ledger");
  def.groups[0].new_page = true;
  def.lines_per_page = 40;
  def.columns[3].width = 5;  // 100.50 does not fit in 5
  ReportJob j(def);
  const auto pages = split(draft_text(run(j)), '\f');
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(split(pages[0], '\n')[4], "D'Souza & Co");
  EXPECT_EQ(split(pages[1], '\n')[4], "Ram Traders");
  EXPECT_NE(pages[0].find("*****"), std::string::npos);  // stars, never a cut number
  EXPECT_NE(pages[1].find("Page 2 of 2"), std::string::npos);
}

TEST_F(ReportOutput, PdfOnTheExactPaperWithPageBreaks) {
  exec("insert into rpt_lines select 'Bulk ' || (g % 3), 100 + g, date '2024-06-01', 1.25 from generate_series(1, 60) g");
  ReportDefinition def = parse_report(test::kLedgerReport, "acc_rpts/ledger_s");
  def.paper = "eight_by_four";  // 215.6 x 101.6 mm: a few lines a page
  def.font_family = "DejaVu Sans";
  ReportJob j(def);
  j.set_formula("co_name", Value::of_text("Sharma's \"Best\" Pharma"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath("ledger.pdf");
  write_pdf(run(j), pdf);

  QProcess info;
  info.start("pdfinfo", {pdf});
  ASSERT_TRUE(info.waitForFinished(30000));
  const std::string meta = info.readAllStandardOutput().toStdString();
  // 215.6 x 101.6 mm exactly
  EXPECT_NE(meta.find("Page size:       611.15 x 288 pts"), std::string::npos) << meta;

  const std::string text = pdf_text(pdf);
  auto pages = split(text, '\f');
  if (!pages.empty() && pages.back().empty()) pages.pop_back();
  ASSERT_GE(pages.size(), 3u) << text;
  const std::string last = "Page " + std::to_string(pages.size()) + " of " + std::to_string(pages.size());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_NE(pages[p].find("Sharma's \"Best\" Pharma"), std::string::npos) << "page " << p + 1;
    EXPECT_NE(pages[p].find("Account"), std::string::npos) << "page " << p + 1;
  }
  EXPECT_NE(pages.back().find(last), std::string::npos) << pages.back();
  EXPECT_NE(text.find("Total D'Souza & Co"), std::string::npos);
  EXPECT_NE(text.find("120.75"), std::string::npos);
  EXPECT_NE(text.find("Total Bulk 0"), std::string::npos);
  EXPECT_NE(text.find("25.00"), std::string::npos);  // 20 lines of 1.25 per bulk account
  EXPECT_NE(pages.back().find("Grand total (65 bills)"), std::string::npos) << pages.back();
  EXPECT_NE(pages.back().find("210.90"), std::string::npos) << pages.back();
}

TEST_F(ReportOutput, UnwritablePdfIsReported) {
  ReportJob j = job();
  EXPECT_THROW(write_pdf(run(j), "/nonexistent-folder/x.pdf"), ReportError);
}

}  // namespace
}  // namespace pelm::report
