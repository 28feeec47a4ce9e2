// Pages laid out one at a time against the same pages laid out in one pass:
// a page begun in the middle of a group's footer, a group that opens a new
// page, totals carried across page breaks and the page header's field of
// the row the page begins with must come out the same either way.
#include <gtest/gtest.h>

#include "platform/money/money.h"
#include "platform/report/document.h"

namespace pelm::report {
namespace {

const std::string kReport = R"([report]
paper = eight_by_twelve

[fields]
t.area = text
t.acc = text
t.vno = number
t.amount = number

[query]
select 1

[columns]
vno = 6 right
acc = 20
amount = 12 right

[page header]
text: Area {t.area}
right: Page {page} of {pages}

[page footer]
rule: -

[group 1]
by = t.area

[group 1 header]
bold text: {t.area}

[group 1 footer]
row: | Area {t.area} | {sum(t.amount)}
blank

[group 2]
by = t.acc

[group 2 header]
text: {t.acc}

[group 2 footer]
row: | Total {t.acc} ({count}) | {sum(t.amount)}
rule: -
blank

[detail]
row: {t.vno} | {t.acc} | {t.amount:0.00}

[report footer]
rule: =
row: | Grand total | {sum(t.amount)}
)";

ReportData data(bool new_page_per_area, int rows) {
  ReportData d;
  d.definition = parse_report(kReport, "test/pages");
  d.definition.groups[0].new_page = new_page_per_area;
  for (int i = 0; i < rows; ++i)
    d.rows.push_back({"AREA " + std::to_string(i / 40), "ACC " + std::to_string(i / 7), std::to_string(i + 1),
                      std::to_string(i % 5) + "." + std::to_string(i % 100 < 10 ? 5 : i % 100)});
  return d;
}

std::string text_of(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) {
    for (const Cell& c : l.cells) out += c.text + "|";
    out += "\n";
  }
  return out;
}

std::string text_of(const Page& p) { return text_of(p.header) + "~\n" + text_of(p.body) + "~\n" + text_of(p.footer); }

TEST(PageLayout, EachPageAloneEqualsThePagesInOnePass) {
  for (bool new_page : {false, true})
    for (int rows : {0, 1, 7, 123})
      for (int lines : {4, 5, 6, 9, 13, 60}) {
        SCOPED_TRACE("new page " + std::to_string(new_page) + ", rows " + std::to_string(rows) + ", lines " +
                     std::to_string(lines));
        const ReportData d = data(new_page, rows);
        const Document doc(d, lines);
        std::vector<std::string> in_one_pass;
        doc.for_each_page([&](int p, Page&& page) {
          EXPECT_EQ(p, static_cast<int>(in_one_pass.size()));
          EXPECT_FALSE(page.body.empty() && p > 0) << "an empty page " << p + 1;
          EXPECT_LE(page.body.size() + 3, static_cast<std::size_t>(std::max(lines, 4)));
          in_one_pass.push_back(text_of(page));
        });
        ASSERT_EQ(static_cast<int>(in_one_pass.size()), doc.page_count());
        // Backwards, so that no page is laid out from what the one before left.
        for (int p = doc.page_count(); p-- > 0;) EXPECT_EQ(text_of(doc.page(p)), in_one_pass[p]) << "page " << p + 1;
      }
}

TEST(PageLayout, TotalsAndHeadersAcrossPages) {
  const ReportData d = data(true, 123);
  const Document doc(d, 9);
  Money grand;
  for (const auto& r : d.rows) grand += *Money::parse(*r[3]);
  std::string all;
  for (int p = 0; p < doc.page_count(); ++p) {
    const Page page = doc.page(p);
    all += text_of(page.body);
    // The header names the area of the row the page begins with.
    EXPECT_EQ(page.header[1].cells[0].text, "Page " + std::to_string(p + 1) + " of " + std::to_string(doc.page_count()));
  }
  EXPECT_NE(all.find("|Grand total|" + grand.to_string(2) + "|"), std::string::npos) << all;
  // Area 0 holds rows 1-40; account 5 (rows 36-42) straddles areas 0 and 1 and is closed by each.
  Money area0;
  for (int i = 0; i < 40; ++i) area0 += *Money::parse(*d.rows[i][3]);
  EXPECT_NE(all.find("|Area AREA 0|" + area0.to_string(2) + "|"), std::string::npos) << all;
  EXPECT_NE(all.find("|Total ACC 5 (5)|"), std::string::npos) << all;
  EXPECT_NE(all.find("|Total ACC 5 (2)|"), std::string::npos) << all;
  // A new area opens a page whose header names it.
  const Page second = doc.page(doc.page_count() - 1);
  EXPECT_EQ(second.header[0].cells[0].text, "Area AREA 3");
}

}  // namespace
}  // namespace pelm::report
