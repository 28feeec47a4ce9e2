// The PDF writer of documents with text outside Latin-1: written through
// libharu, which embeds the subset of the glyphs a document uses; see
// pdf_writers.h. Pages whose text is all Latin-1 still get the content
// written here (pdf_content.h); the others are written by libharu's calls.
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "platform/report/haru_document.h"
#include "platform/report/haru_internals.h"
#include "platform/report/page_placer.h"
#include "platform/report/pdf_content.h"
#include "platform/report/pdf_writers.h"

namespace pelm::report::pdf {
namespace {

// Each byte's advance in a single-byte font, in thousandths of the font
// size, taken through libharu once per byte and font: that marks the glyph
// as used, so the file carries the glyph and its width.
class GlyphWidths {
 public:
  // The font's table; the widths of bytes not measured yet are -1.
  std::array<int, 256>& table(HPDF_Font font) { return widths_[font].of; }
  static int of(HPDF_Font font, std::array<int, 256>& table, unsigned char b) {
    int& w = table[b];
    if (w < 0) w = static_cast<int>(HPDF_Font_TextWidth(font, &b, 1).width);
    return w;
  }

 private:
  struct Table {
    std::array<int, 256> of;
    Table() { of.fill(-1); }
  };
  std::map<HPDF_Font, Table> widths_;
};

// libharu's single-byte fonts of one page, for the content written here.
class HaruLatinFonts : public LatinFonts {
 public:
  HaruLatinFonts(HPDF_Page page, Face& plain, Face& bold, GlyphWidths& widths)
      : page_(page), faces_{&plain, &bold}, widths_(widths) {}

  std::string name(bool bold) override { return HPDF_Page_GetLocalFontName(page_, faces_[bold]->latin()); }
  int width(bool bold, unsigned char byte) override {
    HPDF_Font font = faces_[bold]->latin();
    if (!tables_[bold]) tables_[bold] = &widths_.table(font);
    return GlyphWidths::of(font, *tables_[bold], byte);
  }

 private:
  HPDF_Page page_;
  std::array<Face*, 2> faces_;
  GlyphWidths& widths_;
  std::array<std::array<int, 256>*, 2> tables_{};
};

// Draws one PDF page from the placer's pixels through libharu's calls, the
// way for text outside Latin-1. Texts go into one text object; rules are
// kept and stroked as one path after it, since libharu allows no path
// inside a text object.
class HaruPageSink {
 public:
  HaruPageSink(HPDF_Page page, PagePoints at, float size, Face& plain, Face& bold)
      : page_(page), at_(at), size_(size), plain_(plain), bold_(bold) {}

  void set_bold(bool bold) { face_ = bold ? &bold_ : &plain_; }
  void rule(const QPointF& from, const QPointF& to) { rules_.push_back({from, to}); }

  void text(const QString& text, const QPointF& p) {
    const bool narrow = latin1(text);
    use(narrow ? face_->latin() : face_->utf8());
    const QByteArray bytes = narrow ? text.toLatin1() : text.toUtf8();
    HPDF_Page_TextOut(page_, x(p), y(p), bytes.constData());
  }
  void ascii(const std::string& text, const QPointF& p) {
    use(face_->latin());
    HPDF_Page_TextOut(page_, x(p), y(p), text.c_str());
  }

  void stroke_rules() {
    if (rules_.empty()) return;
    HPDF_Page_SetLineWidth(page_, PagePoints::kPixel);  // a painter's default pen: one layout pixel
    for (const auto& [from, to] : rules_) {
      HPDF_Page_MoveTo(page_, x(from), y(from));
      HPDF_Page_LineTo(page_, x(to), y(to));
    }
    HPDF_Page_Stroke(page_);
  }

 private:
  void use(HPDF_Font font) {
    if (font == font_) return;
    HPDF_Page_SetFontAndSize(page_, font, size_);
    font_ = font;
  }
  HPDF_REAL x(const QPointF& p) const { return static_cast<HPDF_REAL>(at_.x(p)); }
  HPDF_REAL y(const QPointF& p) const { return static_cast<HPDF_REAL>(at_.y(p)); }

  HPDF_Page page_;
  PagePoints at_;
  float size_;
  Face& plain_;
  Face& bold_;
  Face* face_ = &plain_;
  HPDF_Font font_ = nullptr;
  std::vector<std::pair<QPointF, QPointF>> rules_;
};

}  // namespace

QByteArray haru_pdf(const ReportData& data, const std::string& path, const std::filesystem::path& font_dir) {
  PdfLayout layout(data, path);
  const ReportDefinition& def = layout.def;
  const Document doc(data, layout.m.lines_per_page());

  HaruDocument pdf(path);
  // Page text is deflated (here, or by libharu for a page it writes); the
  // embedded font subsets are not: deflating them at libharu's fixed level
  // took a third of the time of writing a long report, for some 85 KB a
  // file.
  HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_TEXT);
  HPDF_UseUTFEncodings(pdf.get());
  HPDF_SetInfoAttr(pdf.get(), HPDF_INFO_CREATOR, "Pelm");
  HPDF_SetInfoAttr(pdf.get(), HPDF_INFO_TITLE, def.name.c_str());
  pdf.check("starting the document");

  const FontFiles& files = font_files(def.font_family);
  Face plain(pdf, font_dir / files.regular);
  Face bold(pdf, font_dir / files.bold);
  const float size = layout.font_size(HPDF_Font_GetUnicodeWidth(plain.latin(), '0'));

  Placer placer(def, layout.m, &layout.device);
  GlyphWidths widths;
  const PagePoints at{layout.height_pt};
  doc.for_each_page([&](int p, Page&& laid_out) {
    HPDF_Page page = HPDF_AddPage(pdf.get());
    pdf.check("adding page " + std::to_string(p + 1));
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(layout.width_pt));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(layout.height_pt));
    HaruLatinFonts fonts(page, plain, bold, widths);
    ContentSink content(at, size, fonts);
    placer.place(laid_out, content);
    if (!content.unicode()) {
      write_page_content(page, content.finish());
    } else {
      // Text outside Latin-1 goes in the UTF-8 font, which libharu encodes.
      HaruPageSink sink(page, at, size, plain, bold);
      HPDF_Page_BeginText(page);
      placer.place(laid_out, sink);
      HPDF_Page_EndText(page);
      sink.stroke_rules();
    }
    pdf.check("writing page " + std::to_string(p + 1));
  });

  HPDF_SaveToStream(pdf.get());
  pdf.check("saving the document");
  HPDF_UINT32 size_bytes = HPDF_GetStreamSize(pdf.get());
  QByteArray bytes(static_cast<qsizetype>(size_bytes), Qt::Uninitialized);
  HPDF_ReadFromStream(pdf.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size_bytes);
  pdf.check("saving the document");
  bytes.truncate(static_cast<qsizetype>(size_bytes));
  return bytes;
}

}  // namespace pelm::report::pdf
