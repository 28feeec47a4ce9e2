// PDF output: the writer chosen by the report's text, its fonts and its
// layout; see pdf_output.h and pdf_writers.h.
#include "platform/report/pdf_output.h"

#include <array>

#include "platform/print/paper.h"
#include "platform/report/pdf_content.h"
#include "platform/report/pdf_writers.h"
#include "platform/system/replacing_file.h"

namespace pelm::report {
namespace pdf {
namespace {

// The report fonts and their files in fonts-dejavu-core. Another family
// is written in DejaVu Sans, the font Qt falls back to for it.
constexpr std::array<FontFiles, 2> kFontFiles = {{
    {"DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"},
    {"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
}};

}  // namespace

const FontFiles& font_files(const std::string& family) {
  for (const FontFiles& f : kFontFiles)
    if (QString::fromStdString(family).compare(QLatin1String(f.family), Qt::CaseInsensitive) == 0) return f;
  return kFontFiles[1];
}

PdfLayout::PdfLayout(const ReportData& data, const std::string& path) : def(data.definition) {
  const auto paper = print::paper_named(def.paper);
  if (!paper) throw ReportError("Cannot write " + path + ": the report " + def.name + " has no paper " + def.paper);
  device.setDotsPerMeterX(qRound(kPdfLayoutDpi / 0.0254));
  device.setDotsPerMeterY(qRound(kPdfLayoutDpi / 0.0254));
  const QRectF page_px(0, 0, paper->width_um / 25400.0 * kPdfLayoutDpi, paper->height_um / 25400.0 * kPdfLayoutDpi);
  m = paint_metrics(def, device, page_px);
  width_pt = paper->width_um / 25400.0 * 72.0;
  height_pt = paper->height_um / 25400.0 * 72.0;
}

float PdfLayout::font_size(int zero) const {
  return static_cast<float>(zero > 0 ? m.char_width * 72.0 / kPdfLayoutDpi * 1000.0 / zero : m.font.pointSizeF());
}

}  // namespace pdf

void write_pdf(const ReportData& data, const QString& path, const std::filesystem::path& font_dir) {
  try {
    sys::ReplacingFile file(path);  // a path that cannot be written stops the run before the PDF is made
    const std::string name = path.toStdString();
    QByteArray pdf;
    try {
      pdf = pdf::latin_pdf(data, name, font_dir);
    } catch (const pdf::NeedsUnicode&) {
      pdf = pdf::haru_pdf(data, name, font_dir);
    }
    file.commit(pdf);
  } catch (const sys::FileError& e) {
    throw ReportError(e.what());
  }
}

}  // namespace pelm::report
