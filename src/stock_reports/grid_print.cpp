// The grid print; see grid_print.h. Each slice of columns becomes one group
// of the report (a new page each); its lines are set out here, column by
// column, so the report needs no layout file: the page header prints the
// slice's header lines carried on its rows.
#include "stock_reports/grid_print.h"

#include <QString>
#include <algorithm>

namespace pelm::stock_reports {
namespace {

// `text` in `width` characters (cut, or padded on its side).
std::string fit(const std::string& text, int width, bool right, bool centre = false) {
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

using report::LineKind;
using report::LineTemplate;
using report::Segment;

LineTemplate field_line(const std::string& field, bool bold = false) {
  LineTemplate t;
  t.kind = LineKind::Text;
  t.bold = bold;
  t.cells.push_back({{{Segment::Kind::Field, field, ""}}, std::nullopt, 1});
  return t;
}

LineTemplate text_line(std::vector<Segment> segments, report::Align align, bool bold = false) {
  LineTemplate t;
  t.kind = LineKind::Text;
  t.align = align;
  t.bold = bold;
  t.cells.push_back({std::move(segments), std::nullopt, 1});
  return t;
}

LineTemplate rule_line() {
  LineTemplate t;
  t.kind = LineKind::Rule;
  return t;
}

}  // namespace

report::ReportData grid_report(const PrintedGrid& grid, const std::string& firm, const std::string& paper,
                               int line_width) {
  const int columns = static_cast<int>(grid.widths.size());
  // Blocks of columns after the first that stay together: the merged cells
  // of the first header row.
  std::vector<std::pair<int, int>> blocks;  // first column, count
  if (!grid.header.empty()) {
    int c = 0;
    for (const GridHeaderCell& h : grid.header[0]) {
      if (c > 0) blocks.push_back({c, h.span});
      else if (h.span > 1) blocks.push_back({1, h.span - 1});
      c += h.span;
    }
    if (c < columns) blocks.push_back({c, columns - c});
  } else {
    for (int c = 1; c < columns; ++c) blocks.push_back({c, 1});
  }
  const int first = columns > 0 ? grid.widths[0] : 0;
  std::vector<std::vector<int>> slices;  // the columns of each slice after the first
  int used = first;
  for (const auto& [start, count] : blocks) {
    int w = 0;
    for (int c = start; c < start + count; ++c) w += grid.widths[c] + 1;
    if (slices.empty() || (used + w > line_width && !slices.back().empty())) {
      slices.push_back({});
      used = first;
    }
    for (int c = start; c < start + count; ++c) slices.back().push_back(c);
    used += w;
  }
  if (slices.empty()) slices.push_back({});

  // The text of header row `h` over the columns of a slice: each cell that
  // starts in the slice, centred over its columns there.
  auto header_text = [&](std::size_t h, const std::vector<int>& slice) {
    std::vector<int> start_of(columns, -1), span_of(columns, 1);
    int c = 0;
    for (const GridHeaderCell& cell : grid.header[h]) {
      if (c < columns) {
        start_of[c] = c;
        span_of[c] = cell.span;
      }
      c += cell.span;
    }
    std::vector<std::string> texts(columns);
    c = 0;
    for (const GridHeaderCell& cell : grid.header[h]) {
      if (c < columns) texts[c] = cell.text;
      c += cell.span;
    }
    std::string line = fit(texts[0], first, false);
    for (std::size_t i = 0; i < slice.size();) {
      const int col = slice[i];
      int span = 1, width = grid.widths[col];
      if (start_of[col] == col)
        while (span < span_of[col] && i + span < slice.size() && slice[i + span] == col + span)
          width += 1 + grid.widths[col + span++];
      line += " " + fit(start_of[col] == col ? texts[col] : std::string(), width, false, true);
      i += span;
    }
    return line;
  };

  report::ReportData data;
  report::ReportDefinition& def = data.definition;
  def.name = "grid";
  def.paper = paper;
  def.font_points = 8;
  def.formulas = {{"co_name", report::ValueType::Text, {}}, {"hd1", report::ValueType::Text, {}}};
  def.fields.push_back({"g.part", report::ValueType::Number, {}});
  for (std::size_t h = 0; h < grid.header.size(); ++h)
    def.fields.push_back({"g.h" + std::to_string(h), report::ValueType::Text, {}});
  def.fields.push_back({"g.line", report::ValueType::Text, {}});
  def.columns = {{"line", line_width, report::Align::Left}};
  def.page_header.push_back(text_line({{Segment::Kind::Formula, "co_name", ""}}, report::Align::Center, true));
  def.page_header.push_back(text_line({{Segment::Kind::Formula, "hd1", ""}}, report::Align::Center));
  def.page_header.push_back(text_line({{Segment::Kind::Literal, "Page ", ""},
                                       {Segment::Kind::Page, "", ""},
                                       {Segment::Kind::Literal, " of ", ""},
                                       {Segment::Kind::Pages, "", ""}},
                                      report::Align::Right));
  def.page_header.push_back(rule_line());
  for (std::size_t h = 0; h < grid.header.size(); ++h)
    def.page_header.push_back(field_line("g.h" + std::to_string(h), true));
  def.page_header.push_back(rule_line());
  def.detail.push_back(field_line("g.line"));
  def.groups.push_back({"g.part", true, {}, {}});
  data.formulas["co_name"] = report::Value::of_text(firm);
  data.formulas["hd1"] = report::Value::of_text(grid.title);

  for (std::size_t s = 0; s < slices.size(); ++s) {
    std::vector<std::string> heads;
    for (std::size_t h = 0; h < grid.header.size(); ++h) heads.push_back(header_text(h, slices[s]));
    for (const auto& row : grid.rows) {
      std::string line = fit(row.empty() ? std::string() : row[0], first, false);
      for (int col : slices[s])
        line += " " + fit(col < static_cast<int>(row.size()) ? row[col] : std::string(), grid.widths[col],
                          col < static_cast<int>(grid.right.size()) && grid.right[col]);
      report::Row r;
      r.push_back(std::to_string(s + 1));
      for (const std::string& h : heads) r.push_back(h);
      r.push_back(line);
      data.rows.push_back(std::move(r));
    }
  }
  return data;
}

}  // namespace pelm::stock_reports
