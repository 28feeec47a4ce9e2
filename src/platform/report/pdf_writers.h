// The two PDF writers behind write_pdf (pdf_output.h) and what they share:
// latin_pdf writes a document whose text is all Latin-1 itself, in faces
// made once a process (pdf_latin.cpp); haru_pdf writes any other through
// libharu, which embeds the glyphs a document uses (pdf_haru.cpp).
#pragma once

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <string>

#include "platform/report/pdf_output.h"

namespace pelm::report::pdf {

struct FontFiles {
  const char* family;
  const char* regular;
  const char* bold;
};
// The files of a report font family in fonts-dejavu-core.
const FontFiles& font_files(const std::string& family);

// What both writers share: the paper, the layout device and metrics, and
// the pages.
struct PdfLayout {
  // Throws ReportError when the report's paper is unknown.
  PdfLayout(const ReportData& data, const std::string& path);

  // The size at which the font's advance of '0' (in thousandths) is the
  // width the layout measured: Qt draws at whole pixels of the layout
  // resolution, so this is a little above the report's point size.
  float font_size(int zero) const;

  const ReportDefinition& def;
  QImage device{1, 1, QImage::Format_RGB32};
  PaintMetrics m;
  double width_pt = 0, height_pt = 0;
};

// Thrown by latin_pdf when a page holds text outside Latin-1: the document
// is then written by haru_pdf.
struct NeedsUnicode {};

QByteArray latin_pdf(const ReportData& data, const std::string& path, const std::filesystem::path& font_dir);
QByteArray haru_pdf(const ReportData& data, const std::string& path, const std::filesystem::path& font_dir);

}  // namespace pelm::report::pdf
