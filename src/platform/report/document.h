// A report laid out into pages: what the draft text, PDF, printer and
// preview outputs draw. Page headers and footers are on every page, with
// the page numbers filled in; the body holds the report header, group
// headers and footers with their totals, detail lines and grand totals.
//
// A Document counts its pages in one pass over the rows that formats
// nothing, keeping at each page's start what is needed to lay that page out
// again (where in the rows it starts and the totals so far). A page's lines
// are laid out only when asked for: the preview of a report of thousands of
// pages shows its first page without laying out the others, and the outputs
// that write every page lay them out one after another, holding one page at
// a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/report_job.h"

namespace pelm::report {

struct Cell {
  std::string text;
  int column = 0;  // first column
  int span = 1;    // columns covered
  Align align = Align::Left;
};

struct Line {
  LineKind kind = LineKind::Text;
  bool bold = false;
  char rule = '-';
  std::vector<Cell> cells;  // a Text line has one cell over all columns
};

struct Page {
  std::vector<Line> header, body, footer;
};

class Document {
 public:
  // Counts the pages of `data` with `lines_per_page` lines on a page,
  // headers and footers included (at least one body line a page is kept).
  // `data` must outlive the document. Throws ReportError when a total is
  // out of range.
  Document(const ReportData& data, int lines_per_page);
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  const ReportDefinition& definition() const;
  int page_count() const;  // at least one

  // Lays out page `index` (from 0).
  Page page(int index) const;

  // Lays out every page in order, handing each to `take` (index, page).
  void for_each_page(const std::function<void(int, Page&&)>& take) const;

 private:
  struct Pages;
  std::unique_ptr<Pages> pages_;
};

}  // namespace pelm::report
