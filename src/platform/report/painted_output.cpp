// Painted output: the report on any paged device through QPainter (a
// printer, the preview's pages); see pdf_output.h.
#include <QPainter>
#include <cmath>

#include "platform/print/paper.h"
#include "platform/report/page_placer.h"
#include "platform/report/pdf_output.h"

namespace pelm::report {
namespace {

constexpr double kMarginMm = 6.0;

}  // namespace

int PaintMetrics::lines_per_page() const {
  // Rounded down so that no line is cut off at the bottom: an area 1000 high with lines of 30
  // gives 33. It is at least 1, even when the area is lower than a line.
  return line_height > 0 ? std::max(1, static_cast<int>(std::floor(area.height() / line_height))) : 1;
}

PaintMetrics paint_metrics(const ReportDefinition& def, QPaintDevice& device, const QRectF& page_px) {
  PaintMetrics m;
  // Millimetres become device pixels: 6 / 25.4 * 300 is about 70.9 at 300 dpi. The horizontal
  // resolution serves all four sides.
  const double margin = kMarginMm / 25.4 * device.logicalDpiX();
  m.area = page_px.adjusted(margin, margin, -margin, -margin);
  m.font = QFont(QString::fromStdString(def.font_family));
  double points = def.font_points;
  // Shrinks the font until a full line fits. If 10 points need 1200 pixels of 1000, the next try
  // is 8.33 points, measured again because widths need not scale exactly with the size. Shrinking
  // ends at 4 points, where a line may still be too wide. Font, character width and line height
  // come from the same try.
  for (int attempt = 0; attempt < 8; ++attempt) {
    m.font.setPointSizeF(points);
    QFontMetricsF fm(m.font, &device);
    m.char_width = fm.horizontalAdvance(QLatin1Char('0'));
    m.line_height = fm.lineSpacing();
    const double needed = m.char_width * def.width();
    if (needed <= m.area.width() || points <= 4) break;
    points = std::max(4.0, points * m.area.width() / needed);
  }
  return m;
}

namespace {

struct PainterSink {
  QPainter& painter;
  QFont plain, bold;
  void set_bold(bool b) { painter.setFont(b ? bold : plain); }
  void text(const QString& text, const QPointF& at) { painter.drawText(at, text); }
  void ascii(const std::string& text, const QPointF& at) { painter.drawText(at, QString::fromLatin1(text)); }
  void rule(const QPointF& from, const QPointF& to) { painter.drawLine(from, to); }
};

}  // namespace

void paint_page(QPainter& painter, const ReportDefinition& definition, const Page& page, const PaintMetrics& m) {
  Placer placer(definition, m, painter.device());
  PainterSink sink{painter, m.font, Placer::bold_of(m.font)};
  placer.place(page, sink);
}

void paint_page(QPainter& painter, const Document& doc, int index, const PaintMetrics& m) {
  paint_page(painter, doc.definition(), doc.page(index), m);
}

void paint_report(const ReportData& data, QPagedPaintDevice& device) {
  auto paper = print::paper_named(data.definition.paper);
  device.setPageSize(print::page_size(*paper));
  // With no device margins, width() and height() below span the whole sheet, and the only margin
  // is the one paint_metrics takes off.
  device.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&device);
  if (!painter.isActive()) throw ReportError("The report " + data.definition.name + " cannot be printed or written");
  const QRectF page_px(0, 0, device.width(), device.height());
  const PaintMetrics m = paint_metrics(data.definition, device, page_px);
  const Document doc(data, m.lines_per_page());
  doc.for_each_page([&](int p, Page&& page) {
    // The painter starts out on the first page, so only the later ones ask for a new page.
    if (p > 0) device.newPage();
    paint_page(painter, data.definition, page, m);
  });
  painter.end();
}

}  // namespace pelm::report
