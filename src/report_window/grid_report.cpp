// Grids printed through the report engine; see grid_report.h. The grid's
// layout is written as report text and read by the one report parser, so
// it obeys every rule a report file does; the headings and titles travel as
// formula values, never as report text.
#include "report_window/grid_report.h"

#include "platform/money/money.h"

namespace pelm::report_window {
namespace {

const char* align_name(report::Align a) {
  switch (a) {
    case report::Align::Right: return "right";
    case report::Align::Center: return "center";
    case report::Align::Left: break;
  }
  return "left";
}

std::string field(std::size_t i) { return "grid.c" + std::to_string(i); }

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

}  // namespace

report::ReportData grid_report(const GridReport& grid, const QString& firm_name) {
  const std::size_t n = grid.columns.size();
  std::string text = "[report]\npaper = " + grid.paper + "\n\n[formulas]\nco_name = text\nhd1 = text\nhd2 = text\n";
  for (std::size_t i = 0; i < n; ++i) text += "h" + std::to_string(i) + " = text\n";
  text += "\n[fields]\n";
  for (std::size_t i = 0; i < n; ++i) text += field(i) + (grid.columns[i].total ? " = number\n" : " = text\n");
  // The rows come from the grid, never from a query.
  text += "\n[query]\nselect 1\n\n[columns]\n";
  for (std::size_t i = 0; i < n; ++i)
    text += "c" + std::to_string(i) + " = " + std::to_string(std::max(1, grid.columns[i].width)) + " " +
            align_name(grid.columns[i].align) + "\n";
  std::string headings, detail, totals;
  bool any_total = false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string sep = i ? " | " : "";
    headings += sep + "{h" + std::to_string(i) + "}";
    detail += sep + "{" + field(i) + "}";
    const int places = decimals_of(grid.rows, i);
    totals += sep + (grid.columns[i].total
                         ? "{sum(" + field(i) + "):0" + (places ? "." + std::string(places, '0') : "") + "}"
                         : std::string());
    any_total = any_total || grid.columns[i].total;
  }
  text += "\n[page header]\nbold center: {co_name}\ncenter: {hd1}\n";
  if (!grid.subtitle.empty()) text += "center: {hd2}\n";
  text += "right: Page {page} of {pages}\nrule: -\n";
  if (n) text += "bold row: " + headings + "\n";
  text += "rule: -\n";
  if (n) text += "\n[detail]\nrow: " + detail + "\n";
  text += "\n[report footer]\nrule: =\n";
  if (any_total) text += "bold row: " + totals + "\n";

  report::ReportData data;
  data.definition = report::parse_report(text, "grid");
  data.formulas["co_name"] = report::Value::of_text(firm_name.toStdString());
  data.formulas["hd1"] = report::Value::of_text(grid.title);
  data.formulas["hd2"] = report::Value::of_text(grid.subtitle);
  for (std::size_t i = 0; i < n; ++i)
    data.formulas["h" + std::to_string(i)] = report::Value::of_text(grid.columns[i].heading);
  for (const auto& cells : grid.rows) {
    report::Row row(n);
    for (std::size_t i = 0; i < n && i < cells.size(); ++i)
      row[i] = grid.columns[i].total ? number_of(cells[i]) : std::optional<std::string>(cells[i]);
    data.rows.push_back(std::move(row));
  }
  return data;
}

}  // namespace pelm::report_window
