// Draft text output; see text_output.h.
#include "platform/report/text_output.h"

#include <QString>
#include <regex>

#include "platform/print/paper.h"

namespace pelm::report {
namespace {

// Fits a text into `width` characters (counted as Unicode characters). A
// number that does not fit is shown as stars rather than cut to a wrong value.
QString fit(const std::string& text, int width, Align align) {
  // Commas may stand anywhere after the first digit, so 1,23,450.00 counts as a number; in a width
  // of 8 it prints as eight stars.
  static const std::regex kNumber(R"(\s*-?\d[\d,]*(\.\d+)?\s*)");
  QString t = QString::fromStdString(text);
  if (t.size() > width) {
    if (std::regex_match(text, kNumber)) return QString(width, '*');
    t.truncate(width);
  }
  // Never negative, since a longer text was cut above. The result therefore has exactly `width`
  // characters, which render_line relies on.
  const int room = width - static_cast<int>(t.size());
  switch (align) {
    case Align::Left: return t + QString(room, ' ');
    case Align::Right: return QString(room, ' ') + t;
    // An odd blank goes to the right: a room of 5 gives 2 before and 3 after.
    case Align::Center: return QString(room / 2, ' ') + t + QString(room - room / 2, ' ');
  }
  return t;
}

std::string render_line(const Line& line, const ReportDefinition& def) {
  const int width = def.width();
  QString out;
  switch (line.kind) {
    case LineKind::Blank:
      break;
    case LineKind::Rule:
      out = QString(width, QChar(line.rule));
      break;
    case LineKind::Text:
      out = fit(line.cells[0].text, width, line.cells[0].align);
      break;
    case LineKind::Row: {
      // Running offsets with one extra entry for the right edge: widths 10, 30 and 12 give 0, 10,
      // 40, 52.
      std::vector<int> start(def.columns.size() + 1, 0);
      for (std::size_t i = 0; i < def.columns.size(); ++i) start[i + 1] = start[i] + def.columns[i].width;
      out = QString(width, ' ');
      for (const Cell& c : line.cells) {
        // A span reaching past the last column is cut there. With the widths above, column 1 with
        // span 2 is 52 - 10 = 42 wide.
        const int last = std::min<int>(c.column + c.span, static_cast<int>(def.columns.size()));
        const int w = start[last] - start[c.column];
        // Replaces w characters with w characters, so the offsets of the other cells stay right.
        out.replace(start[c.column], w, fit(c.text, w, c.align));
      }
      break;
    }
  }
  while (out.endsWith(' ')) out.chop(1);
  return out.toStdString();
}

}  // namespace

int draft_lines_per_page(const ReportDefinition& definition) {
  if (definition.lines_per_page > 0) return definition.lines_per_page;
  auto paper = print::paper_named(definition.paper);
  // Rounded to the nearest line: a height of 297000 gives 70.16, so 70 lines. A paper name that is
  // not found gives 66.
  return paper ? static_cast<int>(paper->height_um / 25400.0 * 6 + 0.5) : 66;
}

std::string render_text(const Document& doc, int lines_per_page) {
  std::string out;
  const ReportDefinition& def = doc.definition();
  doc.for_each_page([&](int p, Page&& page) {
    // The form feed goes before each page after the first, so none follows the last page.
    if (p > 0) out += '\f';
    int used = 0;
    for (const Line& l : page.header) out += render_line(l, def) + "\n", ++used;
    for (const Line& l : page.body) out += render_line(l, def) + "\n", ++used;
    // The footer sits at the foot of the page; the last page may stop short.
    if (!page.footer.empty()) {
      // With 66 lines, 40 used and 3 in the footer, 23 blank lines are added. On a full page the
      // count is zero or less and the footer follows directly.
      for (int pad = lines_per_page - used - static_cast<int>(page.footer.size()); pad > 0; --pad) out += "\n";
      for (const Line& l : page.footer) out += render_line(l, def) + "\n";
    }
  });
  return out;
}

std::string draft_text(const ReportData& data) {
  // The layout and the padding must use the same page length, or the footers would not land at the
  // foot.
  const int lines = draft_lines_per_page(data.definition);
  return render_text(Document(data, lines), lines);
}

}  // namespace pelm::report
