// Report files: one plain-text file per layout under reports/<folder>/,
// named <layout>.report (dot-matrix draft) or <layout>_s.report (laser).
// A file is made of [sections]; `#` starts a comment line:
//
//   [report]        paper = eight_by_twelve, font = DejaVu Sans Mono, 9,
//                   lines = 66 (draft lines a page; default 6 a inch),
//                   sort = field, field ...   include = other.report
//   [formulas]      name = text|number|date [default literal]
//   [fields]        table.column = text|number|date   (what a query gives
//                   and what selections, groups and bands may name)
//   [query]         SQL whose result columns are named "table.column";
//                   :formula stands for a bound formula value
//   [columns]       name = width [left|right|center]   (width in characters)
//   [page header] [page footer] [report header] [report footer] [detail]
//   [group N]       by = table.column, new page = yes|no,
//                   order = field, field ...  (the groups come in the order
//                   of these fields, then of their own; default: their own)
//   [group N header] [group N footer]
//
// Band lines: `[bold] row: cell | cell ...` (cells in the columns; a cell
// may start with *N to span N columns and with < > ^ to align),
// `[bold] text|center|right: text` across the whole width, `rule: -`,
// `blank`. In any text, {table.column} or {formula}, with an optional
// :format ({bills.amount:0.00}, {bills.date:dd/MM/yyyy}); {sum(field)} and
// {count} in group and report footers; {page} and {pages} in page bands;
// {{ and }} print braces.
//
// `include = name` reads another file of the same folder first, so a laser
// layout and its draft share the query, fields and formulas.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/value.h"

namespace pelm::report {

enum class Align { Left, Right, Center };
enum class LineKind { Row, Text, Rule, Blank };

// A run of band text: a literal, or a reference evaluated when printed.
struct Segment {
  enum class Kind { Literal, Field, Formula, Sum, Count, Page, Pages };
  Kind kind = Kind::Literal;
  std::string text;    // the literal, or the field or formula name
  std::string format;  // after ':'
};

struct CellTemplate {
  std::vector<Segment> segments;
  std::optional<Align> align;  // default: the column's
  int span = 1;
};

struct LineTemplate {
  LineKind kind = LineKind::Text;
  bool bold = false;
  Align align = Align::Left;  // Text lines
  char rule = '-';
  std::vector<CellTemplate> cells;  // Row lines have one per column or span; Text lines one
};

using Band = std::vector<LineTemplate>;

struct Column {
  std::string name;
  int width = 10;
  Align align = Align::Left;
};

struct Declared {
  std::string name;
  ValueType type = ValueType::Text;
  std::optional<Value> fallback;  // formulas: the value when the window sets none
};

struct Group {
  std::string by;  // a declared field
  // The fields the groups are ordered by before their own, e.g. customers
  // grouped by code and printed in the order of their names. Ordering by
  // them and then by `by` keeps each group's rows together.
  std::vector<std::string> order;
  bool new_page = false;
  Band header, footer;
};

struct ReportDefinition {
  std::string name;  // folder/layout, for messages
  std::string title;  // what the report is called ("Invoice"); empty when the file names none
  std::string paper = "eight_by_twelve";
  std::string font_family = "DejaVu Sans Mono";
  int font_points = 9;
  int lines_per_page = 0;  // 0: from the paper height at 6 lines an inch
  std::vector<std::string> sort;
  std::vector<Declared> formulas, fields;
  std::string query;
  std::vector<Column> columns;
  Band page_header, page_footer, report_header, report_footer, detail;
  std::vector<Group> groups;  // outermost first

  const Declared* field(const std::string& name) const;
  const Declared* formula(const std::string& name) const;
  int width() const;  // characters of a line: the sum of the column widths (80 without columns)
};

// How the bands use each declared field, by its place in `fields`: printed
// as it is ({field}), or added up ({sum(field)}).
struct FieldUse {
  std::vector<bool> printed, summed;
};
FieldUse field_use(const ReportDefinition& definition);

// Parses a report's text. `include` resolves included file names to their
// text. Every reference in the bands is checked against the declarations;
// errors name the report and the line.
ReportDefinition parse_report(const std::string& text, const std::string& name,
                              const std::function<std::string(const std::string&)>& include = {});

// The report files' root: "reports" beside the program.
std::filesystem::path default_reports_dir();

// The file of a layout: the folder is matched without regard to case
// ("Acc_rpts" finds acc_rpts), then <name>[_s].report (the name too without
// regard to case, so "_S" works). Throws ReportError when there is none.
std::filesystem::path find_report_file(const std::filesystem::path& reports_dir, const std::string& folder,
                                       const std::string& name, bool laser);

// find_report_file + parse_report, includes read from the same folder.
ReportDefinition load_report(const std::string& folder, const std::string& name, bool laser,
                             const std::filesystem::path& reports_dir = default_reports_dir());

}  // namespace pelm::report
