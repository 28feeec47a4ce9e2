// Laser output: the report drawn with its font on its exact paper size, onto
// any paged device with QPainter (a printer, the preview's pages) or into a
// PDF file with libharu. Both place every text and rule from the same
// metrics, so the PDF looks like the preview. Column widths count
// characters of the report's font.
#pragma once

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <filesystem>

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

// Paints one page: laid out already, or page `page` of `document`.
void paint_page(QPainter& painter, const ReportDefinition& definition, const Page& page, const PaintMetrics& metrics);
void paint_page(QPainter& painter, const Document& document, int page, const PaintMetrics& metrics);

// Sets the device's page size to the report's paper (exact, named "pelm"),
// lays the report out for it and paints every page.
void paint_report(const ReportData& data, QPagedPaintDevice& device);

// Where the PDF writer finds the TrueType files it embeds (fonts-dejavu-core).
inline const std::filesystem::path kReportFontDir = "/usr/share/fonts/truetype/dejavu";

// Writes the report as a PDF with its fonts embedded, laid out as the
// preview lays it out. Text in Latin-1 is written in single-byte fonts whose
// embedded subset (every character of WinAnsiEncoding) is made once a
// process for each font file; a document with other text is written by
// libharu with the glyphs it uses. The file appears only when it is
// complete: it is written under a temporary name beside it and renamed
// (not synced to disk: a report can be written again). Throws ReportError
// when it cannot be written (libharu's error included); an earlier file of
// that name is then left as it was.
void write_pdf(const ReportData& data, const QString& path, const std::filesystem::path& font_dir = kReportFontDir);

}  // namespace pelm::report
