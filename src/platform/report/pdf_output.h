// Laser output: the report painted with its font on its exact paper size,
// into a PDF file or onto any paged device (a printer, the preview's pages).
// Column widths count characters of the report's font.
#pragma once

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "platform/report/document.h"

namespace pelm::report {

// Where and how big a page's lines are drawn, in device pixels.
struct PaintMetrics {
  QFont font;
  QRectF area;  // the page inside its margins
  double line_height = 0;
  double char_width = 0;

  int lines_per_page() const;
};

// The metrics of a report on a device whose page is `page_px` (device
// pixels). A report wider than the page gets a smaller font.
PaintMetrics paint_metrics(const ReportDefinition& definition, QPaintDevice& device, const QRectF& page_px);

void paint_page(QPainter& painter, const Document& document, int page, const PaintMetrics& metrics);

// Sets the device's page size to the report's paper (exact, named "pelm"),
// lays the report out for it and paints every page.
void paint_report(const ReportData& data, QPagedPaintDevice& device);

// Throws ReportError when the file cannot be written.
void write_pdf(const ReportData& data, const QString& path);

}  // namespace pelm::report
