// Grids printed through the report engine; see grid_report.h. The grid's
// layout is written as report text and read by the one report parser, so
// it obeys every rule a report file does; the headings, titles and cells
// travel as formula and field values, never as report text.
//
// A whole grid is a report of one column per grid column. A sliced grid is
// a report of one column as wide as a slice: its lines are set out here,
// column by column, and each slice is one group of the report (a new page
// each), whose rows carry the slice's heading lines for the page header.
#include "report_window/grid_report.h"

#include <algorithm>
#include <optional>

#include "platform/money/money.h"

namespace pelm::report_window {
namespace {

using Headings = std::vector<std::vector<GridHeading>>;

const char* align_name(report::Align a) {
  switch (a) {
    case report::Align::Right: return "right";
    case report::Align::Center: return "center";
    case report::Align::Left: break;
  }
  return "left";
}

std::string number(std::size_t i) { return std::to_string(i); }

constexpr int kMostSpan = 50;  // columns a row cell of report text may span

// The heading rows over exactly the grid's columns: the grid's own, spans
// cut at the last column and short rows ended in blanks, or one row of the
// columns' headings.
Headings heading_rows(const GridReport& grid) {
  const int n = static_cast<int>(grid.columns.size());
  Headings rows;
  if (n == 0) return rows;
  if (grid.headings.empty()) {
    rows.emplace_back();
    for (const GridColumn& c : grid.columns) rows.back().push_back({c.heading, 1});
    return rows;
  }
  for (const auto& given : grid.headings) {
    std::vector<GridHeading> row;
    int covered = 0;
    for (const GridHeading& h : given) {
      if (covered == n) break;
      const int span = std::clamp(h.span, 1, n - covered);
      row.push_back({h.text, span});
      covered += span;
    }
    for (; covered < n; ++covered) row.push_back({"", 1});
    rows.push_back(std::move(row));
  }
  return rows;
}

// A total column's cell as the number it shows; nothing for a cell that is
// no number (it prints blank and adds nothing).
std::optional<std::string> number_of(const std::string& cell) {
  if (!Money::parse(cell)) return std::nullopt;
  std::string t = cell;
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// The decimals a column's figures show ("132.50" 2), for its total.
int decimals_of(const std::vector<std::vector<std::string>>& rows, std::size_t column) {
  int most = 0;
  for (const auto& cells : rows) {
    if (column >= cells.size() || !Money::parse(cells[column])) continue;
    const auto point = cells[column].find('.');
    if (point != std::string::npos)
      most = std::max(most, static_cast<int>(cells[column].find_last_of("0123456789") - point));
  }
  return std::min(most, 4);
}

bool any_total(const GridReport& grid) {
  return std::any_of(grid.columns.begin(), grid.columns.end(), [](const GridColumn& c) { return c.total; });
}

// The report's beginning and the top of every page, down to the heading
// rows: `heading_lines` are the band lines that print them.
std::string report_start(const GridReport& grid, const std::string& fields, const std::string& columns,
                         const std::string& extra_formulas, const std::string& heading_lines) {
  std::string text = "[report]\npaper = " + grid.paper + "\n\n[formulas]\nco_name = text\nhd1 = text\nhd2 = text\n" +
                     extra_formulas + "\n[fields]\n" + fields +
                     // The rows come from the grid, never from a query.
                     "\n[query]\nselect 1\n\n[columns]\n" + columns +
                     "\n[page header]\nbold center: {co_name}\ncenter: {hd1}\n";
  if (!grid.subtitle.empty()) text += "center: {hd2}\n";
  return text + "right: Page {page} of {pages}\nrule: -\n" + heading_lines + "rule: -\n";
}

report::ReportData start_data(const std::string& text, const GridReport& grid, const QString& firm_name) {
  report::ReportData data;
  data.definition = report::parse_report(text, "grid");
  data.formulas["co_name"] = report::Value::of_text(firm_name.toStdString());
  data.formulas["hd1"] = report::Value::of_text(grid.title);
  data.formulas["hd2"] = report::Value::of_text(grid.subtitle);
  return data;
}

// --- the whole grid: a report column a grid column ---

report::ReportData whole_report(const GridReport& grid, const QString& firm_name) {
  const std::size_t n = grid.columns.size();
  const Headings headings = heading_rows(grid);
  auto field = [](std::size_t i) { return "grid.c" + number(i); };
  auto heading = [](std::size_t row, std::size_t i) { return "h" + number(row) + "_" + number(i); };

  std::string formulas, fields, columns, heading_lines, detail, totals;
  for (std::size_t r = 0; r < headings.size(); ++r) {
    heading_lines += "bold row: ";
    for (std::size_t i = 0; i < headings[r].size(); ++i) {
      formulas += heading(r, i) + " = text\n";
      // A merged heading is centred over its columns.
      const int span = headings[r][i].span;
      const std::string merged = span > 1 ? "*" + std::to_string(std::min(span, kMostSpan)) + " ^" : "";
      heading_lines += (i ? " | " : "") + merged + "{" + heading(r, i) + "}";
    }
    heading_lines += "\n";
  }
  for (std::size_t i = 0; i < n; ++i) {
    const GridColumn& c = grid.columns[i];
    fields += field(i) + (c.total ? " = number\n" : " = text\n");
    columns += "c" + number(i) + " = " + number(std::max(1, c.width)) + " " + align_name(c.align) + "\n";
    const std::string sep = i ? " | " : "";
    detail += sep + "{" + field(i) + "}";
    const int places = decimals_of(grid.rows, i);
    totals += sep + (c.total ? "{sum(" + field(i) + "):0" + (places ? "." + std::string(places, '0') : "") + "}"
                             : std::string());
  }
  std::string text = report_start(grid, fields, columns, formulas, heading_lines);
  if (n) text += "\n[detail]\nrow: " + detail + "\n";
  text += "\n[report footer]\nrule: =\n";
  if (any_total(grid)) text += "bold row: " + totals + "\n";

  report::ReportData data = start_data(text, grid, firm_name);
  // A cell of report text spans at most kMostSpan columns: the heading rows,
  // the page header's only rows, get their cells' whole spans here.
  std::size_t r = 0;
  for (report::LineTemplate& line : data.definition.page_header) {
    if (line.kind != report::LineKind::Row || r == headings.size()) continue;
    for (std::size_t i = 0; i < headings[r].size(); ++i) line.cells[i].span = headings[r][i].span;
    ++r;
  }
  for (r = 0; r < headings.size(); ++r)
    for (std::size_t i = 0; i < headings[r].size(); ++i)
      data.formulas[heading(r, i)] = report::Value::of_text(headings[r][i].text);
  for (const auto& cells : grid.rows) {
    std::vector<std::optional<std::string>> row(n);
    for (std::size_t i = 0; i < n && i < cells.size(); ++i)
      row[i] = grid.columns[i].total ? number_of(cells[i]) : std::optional<std::string>(cells[i]);
    data.rows.emplace_back(row);
  }
  return data;
}

// --- the grid in slices: lines set out here ---

// `text` in `width` characters (cut, or padded on its side).
std::string fit(const std::string& text, int width, report::Align align) {
  const bool right = align == report::Align::Right, centre = align == report::Align::Center;
  // Plain ASCII, nearly every cell, is cut and padded by bytes.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string t = text.size() > static_cast<std::size_t>(width) ? text.substr(0, width) : text;
    const std::size_t pad = width - t.size();
    if (centre) return std::string(pad / 2, ' ') + t + std::string(pad - pad / 2, ' ');
    return right ? std::string(pad, ' ') + t : t + std::string(pad, ' ');
  }
  QString t = QString::fromStdString(text);
  if (t.size() > width) t = t.left(width);
  const int pad = width - static_cast<int>(t.size());
  if (centre) return QString(QString(pad / 2, ' ') + t + QString(pad - pad / 2, ' ')).toStdString();
  return (right ? QString(pad, ' ') + t : t + QString(pad, ' ')).toStdString();
}

// The columns of each slice after the first, which every slice repeats.
// Blocks of columns stay together: the merged cells of the first heading
// row (the first cell's block starts after the first column).
std::vector<std::vector<int>> slices_of(const GridReport& grid, const Headings& headings) {
  std::vector<std::pair<int, int>> blocks;  // first column, count
  if (!headings.empty()) {
    int c = 0;
    for (const GridHeading& h : headings[0]) {
      if (c > 0) blocks.push_back({c, h.span});
      else if (h.span > 1) blocks.push_back({1, h.span - 1});
      c += h.span;
    }
  }
  const int first = grid.columns.empty() ? 0 : grid.columns[0].width;
  std::vector<std::vector<int>> slices;
  int used = first;
  for (const auto& [start, count] : blocks) {
    int w = 0;
    for (int c = start; c < start + count; ++c) w += grid.columns[c].width + 1;
    if (slices.empty() || (used + w > grid.slice_width && !slices.back().empty())) {
      slices.push_back({});
      used = first;
    }
    for (int c = start; c < start + count; ++c) slices.back().push_back(c);
    used += w;
  }
  if (slices.empty()) slices.push_back({});
  return slices;
}

// Heading row `row` over the columns of a slice: each cell that starts in
// the slice, a merged one centred over its columns there, one over a single
// column on that column's side; the first column's on the left.
std::string heading_line(const GridReport& grid, const std::vector<GridHeading>& row, const std::vector<int>& slice) {
  const int columns = static_cast<int>(grid.columns.size());
  std::vector<const GridHeading*> starting(columns, nullptr);
  int c = 0;
  for (const GridHeading& h : row) {
    starting[c] = &h;
    c += h.span;
  }
  std::string line = fit(starting[0]->text, grid.columns[0].width, report::Align::Left);
  for (std::size_t i = 0; i < slice.size();) {
    const int col = slice[i];
    const GridHeading* h = starting[col];
    int span = 1, width = grid.columns[col].width;
    if (h)
      while (span < h->span && i + span < slice.size() && slice[i + span] == col + span)
        width += 1 + grid.columns[col + span++].width;
    // A heading over one column takes the column's side, as in the whole grid.
    const report::Align side = h && h->span == 1 ? grid.columns[col].align : report::Align::Center;
    line += " " + fit(h ? h->text : std::string(), width, side);
    i += span;
  }
  return line;
}

// A row of cells over a slice, after the first column's.
std::string slice_line(const GridReport& grid, const std::string& key, const std::vector<int>& slice,
                       const std::vector<std::string>& cells) {
  std::string line = fit(key, grid.columns[0].width, report::Align::Left);
  for (int col : slice)
    line += " " + fit(col < static_cast<int>(cells.size()) ? cells[col] : std::string(), grid.columns[col].width,
                      grid.columns[col].align);
  return line;
}

report::ReportData sliced_report(const GridReport& grid, const QString& firm_name) {
  const Headings headings = heading_rows(grid);
  const std::vector<std::vector<int>> slices = slices_of(grid, headings);
  const bool totals = any_total(grid);

  std::string fields = "g.part = number\n", heading_lines;
  for (std::size_t h = 0; h < headings.size(); ++h) {
    fields += "g.h" + number(h) + " = text\n";
    heading_lines += "bold text: {g.h" + number(h) + "}\n";
  }
  fields += "g.line = text\n";
  if (totals) fields += "g.total = text\n";
  std::string text =
      report_start(grid, fields, "line = " + number(std::max(1, grid.slice_width)) + " left\n", "", heading_lines);
  text += "\n[detail]\ntext: {g.line}\n\n[group 1]\nby = g.part\nnew page = yes\n";
  if (totals) text += "\n[group 1 footer]\nrule: =\nbold text: {g.total}\n";

  report::ReportData data = start_data(text, grid, firm_name);
  // Slices are set a point smaller than a report's text.
  data.definition.font_points = 8;
  if (grid.columns.empty()) return data;

  // The totals' texts, for the columns that ask for one.
  std::vector<std::string> sums(grid.columns.size());
  for (std::size_t c = 0; c < grid.columns.size(); ++c) {
    if (!grid.columns[c].total) continue;
    Money sum;
    for (const auto& cells : grid.rows)
      if (c < cells.size())
        if (const auto m = Money::parse(cells[c])) sum = sum + *m;
    sums[c] = sum.to_string(decimals_of(grid.rows, c));
  }
  for (std::size_t s = 0; s < slices.size(); ++s) {
    std::vector<std::string> heads;
    for (const auto& row : headings) heads.push_back(heading_line(grid, row, slices[s]));
    const std::string total = totals ? slice_line(grid, "", slices[s], sums) : std::string();
    for (const auto& cells : grid.rows) {
      std::vector<std::optional<std::string>> r;
      r.push_back(number(s + 1));
      for (const std::string& h : heads) r.push_back(h);
      r.push_back(slice_line(grid, cells.empty() ? std::string() : cells[0], slices[s], cells));
      if (totals) r.push_back(total);
      data.rows.emplace_back(r);
    }
  }
  return data;
}

}  // namespace

report::ReportData grid_report(const GridReport& grid, const QString& firm_name) {
  return grid.slice_width > 0 ? sliced_report(grid, firm_name) : whole_report(grid, firm_name);
}

}  // namespace pelm::report_window
