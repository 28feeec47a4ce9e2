// Finding texts in a report; see page_search.h.
#include "platform/report/page_search.h"

#include <string>
#include <vector>

#include "platform/report/page_placer.h"

namespace pelm::report {
namespace {

// A page's texts in the order the placer draws them.
std::vector<const std::string*> drawn_texts(const Page& page) {
  // find_text hands out an index into this list and text_rect looks the same index up among the
  // texts the placer drew, so the order and the skipping of empty cells must match the placer's.
  // One entry too many would shift every later match on the page.
  std::vector<const std::string*> texts;
  for (const auto* part : {&page.header, &page.body, &page.footer})
    for (const Line& line : *part) {
      if (line.kind == LineKind::Text) {
        if (!line.cells[0].text.empty()) texts.push_back(&line.cells[0].text);
      } else if (line.kind == LineKind::Row) {
        for (const Cell& cell : line.cells)
          if (!cell.text.empty()) texts.push_back(&cell.text);
      }
    }
  return texts;
}

// Records what the placer draws.
struct RecordingSink {
  struct Drawn {
    QString text;
    QPointF baseline;
    bool bold = false;
  };
  std::vector<Drawn> drawn;
  bool bold = false;
  void set_bold(bool b) { bold = b; }
  // The bold state is kept with each text, since text_rect measures only after the whole page has
  // been placed.
  void text(const QString& t, const QPointF& at) { drawn.push_back({t, at, bold}); }
  void ascii(const std::string& t, const QPointF& at) { drawn.push_back({QString::fromLatin1(t), at, bold}); }
  void rule(const QPointF&, const QPointF&) {}
};

}  // namespace

std::optional<TextPlace> find_text(const Document& document, const QString& needle, int from_page,
                                   const std::optional<TextPlace>& after) {
  if (needle.trimmed().isEmpty()) return std::nullopt;
  const int count = document.page_count();
  const int start = std::clamp(after ? after->page : from_page, 0, count - 1);
  // Without an earlier match this is -1: the first round then starts at text 0, and the last round
  // over the start page has nothing left to search.
  const int passed = after ? after->text : -1;  // texts of the start page already looked at
  // The start page is looked at twice: past `after` first, up to it last.
  for (int k = 0; k <= count; ++k) {
    const int p = (start + k) % count;
    const Page page = document.page(p);
    const auto texts = drawn_texts(page);
    const int first = k == 0 ? passed + 1 : 0;
    // With 3 pages and `after` at page 1, text 4, round 0 searches page 1 from text 5, rounds 1
    // and 2 search pages 2 and 0, and round 3 searches texts 0 to 4 of page 1. Text 4 comes last,
    // so a sole match is found again.
    const int end = k == count ? std::min<int>(passed + 1, texts.size()) : static_cast<int>(texts.size());
    for (int t = first; t < end; ++t)
      if (QString::fromStdString(*texts[t]).contains(needle, Qt::CaseInsensitive)) return TextPlace{p, t};
  }
  return std::nullopt;
}

QRectF text_rect(const ReportDefinition& definition, const Page& page, const PaintMetrics& metrics,
                 QPaintDevice* device, int text, const QString& needle) {
  Placer placer(definition, metrics, device);
  RecordingSink sink;
  placer.place(page, sink);
  if (text < 0 || text >= static_cast<int>(sink.drawn.size())) return {};
  const RecordingSink::Drawn& d = sink.drawn[text];
  const QFontMetricsF fm(d.bold ? Placer::bold_of(metrics.font) : metrics.font, device);
  double left = d.baseline.x();
  double width = fm.horizontalAdvance(d.text);
  // find_text searched the full cell text, while the drawn one may be shortened and no longer hold
  // the needle; the rectangle then keeps the whole drawn width.
  if (const auto at = d.text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0) {
    left += fm.horizontalAdvance(d.text.left(at));
    width = fm.horizontalAdvance(d.text.mid(at, needle.size()));
  }
  // Texts are placed by their baseline, so the top lies one ascent above it.
  return QRectF(left, d.baseline.y() - fm.ascent(), width, fm.height());
}

}  // namespace pelm::report
