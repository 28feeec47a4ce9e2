// Where a laid-out page's texts and rules stand, in a device's pixels: one
// placer for every painted output (the preview, printers) and for the PDF
// writers, so that they all put a text at the same place. Used only by the
// output files of this folder.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/pdf_output.h"

namespace pelm::report {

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
  // The same for text known to be ASCII.
  double width(std::string_view ascii) {
    double w = 0;
    for (const char c : ascii) {
      double& a = widths_[static_cast<unsigned char>(c)];
      if (a < 0) a = fm_.horizontalAdvance(QLatin1Char(c));
      w += a;
    }
    return w;
  }

 private:
  QFontMetricsF fm_;
  std::array<double, 256> widths_;
};

// Places a page's texts and rules, in the metrics' device pixels, and hands
// them to a sink: the painter, or a PDF page. A sink has set_bold(bool),
// text(QString, baseline point), ascii(std::string, baseline point) and
// rule(from, to).
class Placer {
 public:
  Placer(const ReportDefinition& def, const PaintMetrics& m, QPaintDevice* device)
      : def_(def), m_(m), plain_(m.font, device), bold_(bold_of(m.font), device), start_(def.columns.size() + 1, 0) {
    for (std::size_t i = 0; i < def.columns.size(); ++i) start_[i + 1] = start_[i] + def.columns[i].width * m.char_width;
    full_ = def.width() * m.char_width;
  }

  static QFont bold_of(QFont font) {
    font.setBold(true);
    return font;
  }

  template <class Sink>
  void place(const Page& page, Sink& sink) {
    // The font changes only between plain and bold lines.
    sink.set_bold(false);
    bold_now_ = false;
    double y = m_.area.top();
    for (const Line& l : page.header) line(l, y, sink), y += m_.line_height;
    for (const Line& l : page.body) line(l, y, sink), y += m_.line_height;
    y = m_.area.top() + (m_.lines_per_page() - static_cast<int>(page.footer.size())) * m_.line_height;
    for (const Line& l : page.footer) line(l, y, sink), y += m_.line_height;
  }

 private:
  template <class Sink>
  void line(const Line& line, double y, Sink& sink) {
    if (line.bold != bold_now_) {
      sink.set_bold(line.bold);
      bold_now_ = line.bold;
    }
    Advances& adv = line.bold ? bold_ : plain_;
    const double x0 = m_.area.left();
    switch (line.kind) {
      case LineKind::Blank:
        break;
      case LineKind::Rule: {
        const double mid = y + m_.line_height / 2;
        sink.rule(QPointF(x0, mid), QPointF(x0 + full_, mid));
        if (line.rule == '=') sink.rule(QPointF(x0, mid + 2), QPointF(x0 + full_, mid + 2));
        break;
      }
      case LineKind::Text:
        put(adv, line.cells[0].text, x0, full_, y, line.cells[0].align, sink);
        break;
      case LineKind::Row:
        for (const Cell& c : line.cells) {
          if (c.text.empty()) continue;
          const int last = std::min<int>(c.column + c.span, static_cast<int>(def_.columns.size()));
          // a small gap keeps neighbouring columns apart
          const double gap = m_.char_width * 0.25;
          put(adv, c.text, x0 + start_[c.column] + gap,
              start_[last] - start_[c.column] - 2 * gap, y, c.align, sink);
        }
        break;
    }
  }

  // Text is placed at a computed baseline rather than laid out in a
  // rectangle: much cheaper for reports of thousands of lines. ASCII text
  // that fits, most of a report, goes to the sink as it is.
  template <class Sink>
  void put(Advances& adv, const std::string& utf8, double x, double width, double y, Align align, Sink& sink) {
    if (utf8.empty()) return;
    const QFontMetricsF& fm = adv.metrics();
    const double baseline = y + (m_.line_height - fm.height()) / 2 + fm.ascent();
    auto left = [&](double w) {
      return align == Align::Left ? x : align == Align::Right ? x + width - w : x + (width - w) / 2;
    };
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      const double w = adv.width(std::string_view(utf8));
      if (w <= width) return sink.ascii(utf8, QPointF(left(w), baseline));
    }
    QString text = QString::fromStdString(utf8);
    double w = adv.width(text);
    if (w > width) {
      text = fm.elidedText(text, Qt::ElideRight, width);
      w = fm.horizontalAdvance(text);
    }
    sink.text(text, QPointF(left(w), baseline));
  }

  const ReportDefinition& def_;
  const PaintMetrics& m_;
  Advances plain_, bold_;
  std::vector<double> start_;
  double full_ = 0;
  bool bold_now_ = false;
};

}  // namespace pelm::report
