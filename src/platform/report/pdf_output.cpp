// Painted output; see pdf_output.h.
#include "platform/report/pdf_output.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <array>
#include <cmath>

#include "platform/print/paper.h"

namespace pelm::report {
namespace {

constexpr double kMarginMm = 6.0;

}  // namespace

int PaintMetrics::lines_per_page() const {
  return line_height > 0 ? std::max(1, static_cast<int>(std::floor(area.height() / line_height))) : 1;
}

PaintMetrics paint_metrics(const ReportDefinition& def, QPaintDevice& device, const QRectF& page_px) {
  PaintMetrics m;
  const double margin = kMarginMm / 25.4 * device.logicalDpiX();
  m.area = page_px.adjusted(margin, margin, -margin, -margin);
  m.font = QFont(QString::fromStdString(def.font_family));
  double points = def.font_points;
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

// Widths of text in one font without shaping it: the advance of each
// Latin-1 character is measured once, a text's width is their sum. Texts
// with other characters are measured by Qt. Measuring every cell with
// QFontMetricsF shapes it a second time (drawText shapes it again), which
// was a large part of painting a long report.
class Advances {
 public:
  Advances(const QFont& font, QPaintDevice* device) : fm_(font, device) { widths_.fill(-1); }
  const QFontMetricsF& metrics() const { return fm_; }
  double width(const QString& text) {
    double w = 0;
    for (QChar c : text) {
      const ushort u = c.unicode();
      if (u >= widths_.size()) return fm_.horizontalAdvance(text);
      if (widths_[u] < 0) widths_[u] = fm_.horizontalAdvance(c);
      w += widths_[u];
    }
    return w;
  }

 private:
  QFontMetricsF fm_;
  std::array<double, 256> widths_;
};

}  // namespace

void paint_page(QPainter& painter, const Document& doc, int index, const PaintMetrics& m) {
  const ReportDefinition& def = doc.definition;
  const Page& page = doc.pages.at(index);
  std::vector<double> start(def.columns.size() + 1, 0);
  for (std::size_t i = 0; i < def.columns.size(); ++i) start[i + 1] = start[i] + def.columns[i].width * m.char_width;
  const double full = def.width() * m.char_width;
  QFont bold = m.font;
  bold.setBold(true);

  Advances plain_adv(m.font, painter.device());
  Advances bold_adv(bold, painter.device());
  // Text is placed at a computed baseline rather than laid out in a
  // rectangle: much cheaper for reports of thousands of lines.
  auto put = [&](Advances& adv, QString text, double x, double width, double y, Align align) {
    const QFontMetricsF& fm = adv.metrics();
    double w = adv.width(text);
    if (w > width) {
      text = fm.elidedText(text, Qt::ElideRight, width);
      w = fm.horizontalAdvance(text);
    }
    const double left = align == Align::Left ? x : align == Align::Right ? x + width - w : x + (width - w) / 2;
    painter.drawText(QPointF(left, y + (m.line_height - fm.height()) / 2 + fm.ascent()), text);
  };

  // The font changes only between plain and bold lines.
  painter.setFont(m.font);
  bool bold_now = false;
  auto draw = [&](const Line& line, double y) {
    if (line.bold != bold_now) {
      painter.setFont(line.bold ? bold : m.font);
      bold_now = line.bold;
    }
    Advances& adv = line.bold ? bold_adv : plain_adv;
    const double x0 = m.area.left();
    switch (line.kind) {
      case LineKind::Blank:
        break;
      case LineKind::Rule: {
        const double mid = y + m.line_height / 2;
        painter.drawLine(QPointF(x0, mid), QPointF(x0 + full, mid));
        if (line.rule == '=') painter.drawLine(QPointF(x0, mid + 2), QPointF(x0 + full, mid + 2));
        break;
      }
      case LineKind::Text:
        put(adv, QString::fromStdString(line.cells[0].text), x0, full, y, line.cells[0].align);
        break;
      case LineKind::Row:
        for (const Cell& c : line.cells) {
          if (c.text.empty()) continue;
          const int last = std::min<int>(c.column + c.span, static_cast<int>(def.columns.size()));
          // a small gap keeps neighbouring columns apart
          const double gap = m.char_width * 0.25;
          put(adv, QString::fromStdString(c.text), x0 + start[c.column] + gap, start[last] - start[c.column] - 2 * gap,
              y, c.align);
        }
        break;
    }
  };

  double y = m.area.top();
  for (const Line& l : page.header) draw(l, y), y += m.line_height;
  for (const Line& l : page.body) draw(l, y), y += m.line_height;
  y = m.area.top() + (m.lines_per_page() - static_cast<int>(page.footer.size())) * m.line_height;
  for (const Line& l : page.footer) draw(l, y), y += m.line_height;
}

void paint_report(const ReportData& data, QPagedPaintDevice& device) {
  auto paper = print::paper_named(data.definition.paper);
  device.setPageSize(print::page_size(*paper));
  device.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&device);
  if (!painter.isActive()) throw ReportError("The report " + data.definition.name + " cannot be printed or written");
  const QRectF page_px(0, 0, device.width(), device.height());
  const PaintMetrics m = paint_metrics(data.definition, device, page_px);
  const Document doc = lay_out(data, m.lines_per_page());
  for (int p = 0; p < static_cast<int>(doc.pages.size()); ++p) {
    if (p > 0) device.newPage();
    paint_page(painter, doc, p, m);
  }
  painter.end();
}

void write_pdf(const ReportData& data, const QString& path) {
  {
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
      throw ReportError("Cannot write " + path.toStdString() + ": " + probe.errorString().toStdString());
  }
  QPdfWriter writer(path);
  writer.setResolution(300);
  writer.setCreator(QStringLiteral("Pelm"));
  writer.setTitle(QString::fromStdString(data.definition.name));
  paint_report(data, writer);
}

}  // namespace pelm::report
