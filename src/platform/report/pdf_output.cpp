// Painted output; see pdf_output.h.
#include "platform/report/pdf_output.h"

#include <hpdf.h>

#include <QFontMetricsF>
#include <QImage>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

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
  device.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&device);
  if (!painter.isActive()) throw ReportError("The report " + data.definition.name + " cannot be printed or written");
  const QRectF page_px(0, 0, device.width(), device.height());
  const PaintMetrics m = paint_metrics(data.definition, device, page_px);
  const Document doc(data, m.lines_per_page());
  doc.for_each_page([&](int p, Page&& page) {
    if (p > 0) device.newPage();
    paint_page(painter, data.definition, page, m);
  });
  painter.end();
}

namespace {

// The PDF is laid out at the preview's layout resolution, so that its pages
// break and its texts stand where the preview shows them; pixels become
// points on the way out.
constexpr double kPdfLayoutDpi = 300;

struct FontFiles {
  const char* family;
  const char* regular;
  const char* bold;
};

// The report fonts and their files in fonts-dejavu-core. Another family
// is written in DejaVu Sans, the font Qt falls back to for it.
constexpr std::array<FontFiles, 2> kFontFiles = {{
    {"DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"},
    {"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
}};

const FontFiles& font_files(const std::string& family) {
  for (const FontFiles& f : kFontFiles)
    if (QString::fromStdString(family).compare(QLatin1String(f.family), Qt::CaseInsensitive) == 0) return f;
  return kFontFiles[1];
}

std::string haru_error_text(HPDF_STATUS code) {
  switch (code) {
    case HPDF_FAILD_TO_ALLOC_MEM:
      return "out of memory";
    case HPDF_FILE_IO_ERROR:
      return "input/output error";
    case HPDF_FILE_OPEN_ERROR:
      return "the file cannot be opened";
    case HPDF_TTF_INVALID_CMAP:
    case HPDF_TTF_INVALID_FOMAT:
    case HPDF_TTF_MISSING_TABLE:
      return "not a usable TrueType font";
    case HPDF_TTF_CANNOT_EMBEDDING_FONT:
      return "the font does not allow embedding";
    default:
      return "PDF library error";
  }
}

// One libharu document. libharu reports errors through a callback; the
// first one is kept and turned into a ReportError by check(), never thrown
// through libharu's own C frames.
class HaruDocument {
 public:
  explicit HaruDocument(std::string path) : path_(std::move(path)), doc_(HPDF_New(&HaruDocument::on_error, this)) {
    if (!doc_) throw ReportError("Cannot write " + path_ + ": out of memory");
  }
  ~HaruDocument() { HPDF_Free(doc_); }
  HaruDocument(const HaruDocument&) = delete;
  HaruDocument& operator=(const HaruDocument&) = delete;

  HPDF_Doc get() const { return doc_; }

  void check(const std::string& doing) const {
    if (code_ == HPDF_OK) return;
    char code[64];
    std::snprintf(code, sizeof code, "libharu error 0x%04X, detail %u", static_cast<unsigned>(code_),
                  static_cast<unsigned>(detail_));
    throw ReportError("Cannot write " + path_ + ": " + doing + ": " + haru_error_text(code_) + " (" + code + ")");
  }

  // Loads a TrueType file to embed; gives the name to ask fonts of it by.
  const char* load_font_file(const std::filesystem::path& file) {
    const char* name = HPDF_LoadTTFontFromFile(doc_, file.c_str(), HPDF_TRUE);
    check("reading the font " + file.string());
    if (!name) throw ReportError("Cannot write " + path_ + ": the font " + file.string() + " cannot be used");
    return name;
  }

  HPDF_Font font(const char* name, const char* encoding) {
    HPDF_Font font = HPDF_GetFont(doc_, name, encoding);
    check(std::string("making the font ") + name);
    if (!font) throw ReportError("Cannot write " + path_ + ": the font " + name + " cannot be used");
    return font;
  }

 private:
  static void on_error(HPDF_STATUS code, HPDF_STATUS detail, void* self) {
    auto* doc = static_cast<HaruDocument*>(self);
    if (doc->code_ != HPDF_OK) return;
    doc->code_ = code;
    doc->detail_ = detail;
  }

  std::string path_;
  HPDF_Doc doc_;
  HPDF_STATUS code_ = HPDF_OK;
  HPDF_STATUS detail_ = HPDF_OK;
};

// A face of the report font (plain or bold), embedded once and used through
// two PDF fonts: a single-byte one (WinAnsiEncoding) for text in Latin-1,
// which libharu measures and writes cheaply, and a UTF-8 one for any other
// text. Each is made when a text first needs it.
class Face {
 public:
  Face(HaruDocument& pdf, std::filesystem::path file) : pdf_(pdf), file_(std::move(file)) {}

  HPDF_Font latin() { return latin_ ? latin_ : (latin_ = pdf_.font(name(), "WinAnsiEncoding")); }
  HPDF_Font utf8() { return utf8_ ? utf8_ : (utf8_ = pdf_.font(name(), "UTF-8")); }

 private:
  const char* name() { return name_ ? name_ : (name_ = pdf_.load_font_file(file_)); }

  HaruDocument& pdf_;
  std::filesystem::path file_;
  const char* name_ = nullptr;
  HPDF_Font latin_ = nullptr;
  HPDF_Font utf8_ = nullptr;
};

// True when WinAnsiEncoding holds the text as its Latin-1 bytes.
bool latin1(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u > 0xFF || (u >= 0x7F && u < 0xA0)) return false;
  }
  return true;
}

// What both page writers share: the page, its height, the font size, the
// plain and bold faces with the one in use, the font last set, and the
// rules kept for after the texts; positions turned from layout pixels into
// PDF points, from the bottom of the page.
class PageSinkBase {
 public:
  PageSinkBase(HPDF_Page page, double height_pt, float size, Face& plain, Face& bold)
      : page_(page), height_pt_(height_pt), size_(size), plain_(plain), bold_(bold) {}

  void set_bold(bool bold) { face_ = bold ? &bold_ : &plain_; }
  void rule(const QPointF& from, const QPointF& to) { rules_.push_back({from, to}); }

 protected:
  static constexpr double kPixel = 72.0 / kPdfLayoutDpi;
  double x(const QPointF& p) const { return p.x() * kPixel; }
  double y(const QPointF& p) const { return height_pt_ - p.y() * kPixel; }

  HPDF_Page page_;
  double height_pt_;
  float size_;
  Face& plain_;
  Face& bold_;
  Face* face_ = &plain_;
  HPDF_Font font_ = nullptr;
  std::vector<std::pair<QPointF, QPointF>> rules_;
};

// Draws one PDF page from the placer's pixels. Texts go into one text
// object; rules are kept and stroked as one path after it, since libharu
// allows no path inside a text object.
class HaruPageSink : public PageSinkBase {
 public:
  using PageSinkBase::PageSinkBase;

  void text(const QString& text, const QPointF& at) {
    const bool narrow = latin1(text);
    use(narrow ? face_->latin() : face_->utf8());
    const QByteArray bytes = narrow ? text.toLatin1() : text.toUtf8();
    HPDF_Page_TextOut(page_, x(at), y(at), bytes.constData());
  }
  void ascii(const std::string& text, const QPointF& at) {
    use(face_->latin());
    HPDF_Page_TextOut(page_, x(at), y(at), text.c_str());
  }

  void stroke_rules() {
    if (rules_.empty()) return;
    HPDF_Page_SetLineWidth(page_, kPixel);  // a painter's default pen: one layout pixel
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
  HPDF_REAL x(const QPointF& p) const { return static_cast<HPDF_REAL>(PageSinkBase::x(p)); }
  HPDF_REAL y(const QPointF& p) const { return static_cast<HPDF_REAL>(PageSinkBase::y(p)); }
};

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

// Writes a PDF page's content stream itself, over libharu's fonts: each
// line of the report is one text object, its cells shown by one TJ array
// whose numbers move the pen from the end of one cell to the start of the
// next, in the font's own widths as libharu writes them into the file; the
// rules are stroked after the texts. Latin-1 text only: a page with other
// text is written through libharu's calls (unicode() tells).
class ContentSink : public PageSinkBase {
 public:
  ContentSink(HPDF_Page page, double height_pt, float size, Face& plain, Face& bold, GlyphWidths& widths)
      : PageSinkBase(page, height_pt, size, plain, bold), widths_(widths) {
    out_.reserve(32 * 1024);
  }

  void text(const QString& text, const QPointF& at) {
    if (!latin1(text)) {
      unicode_ = true;
      return;
    }
    show(text.toLatin1().toStdString(), at);
  }
  void ascii(const std::string& text, const QPointF& at) { show(text, at); }

  bool unicode() const { return unicode_; }

  // The page's content: the last line closed, the rules stroked.
  const std::string& finish() {
    close_line();
    if (!rules_.empty()) {
      number(kPixel), out_ += " w\n";
      for (const auto& [from, to] : rules_) {
        number(x(from)), out_ += ' ', number(y(from)), out_ += " m ";
        number(x(to)), out_ += ' ', number(y(to)), out_ += " l\n";
      }
      out_ += "S\n";
    }
    return out_;
  }

 private:
  void show(const std::string& text, const QPointF& at) {
    HPDF_Font font = face_->latin();
    const double tx = x(at), ty = y(at);
    if (!in_line_ || ty != line_y_ || font != font_) {
      close_line();
      out_ += "BT\n";
      if (font != font_) {
        out_ += '/', out_ += HPDF_Page_GetLocalFontName(page_, font), out_ += ' ';
        number(size_), out_ += " Tf\n";
        font_ = font;
      }
      number(tx), out_ += ' ', number(ty), out_ += " Td [";
      in_line_ = true;
      line_y_ = ty;
    } else {
      // Thousandths of the font size, to the left: negative moves right.
      const double shift = std::round((pen_ - tx) * 1000.0 / size_ * 100.0) / 100.0;
      out_ += ' ', number(shift), out_ += ' ';
    }
    pen_ = tx;
    out_ += '(';
    long advance = 0;
    auto& widths = widths_.table(font);
    for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      advance += GlyphWidths::of(font, widths, b);
      if (c == '(' || c == ')' || c == '\\') {
        out_ += '\\', out_ += c;
      } else if (b < 0x20 || b >= 0x7F) {
        char octal[5] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                         static_cast<char>('0' + (b & 7)), 0};
        out_ += octal;
      } else {
        out_ += c;
      }
    }
    out_ += ')';
    pen_ += advance * size_ / 1000.0;
  }

  void close_line() {
    if (!in_line_) return;
    out_ += "] TJ ET\n";
    in_line_ = false;
  }

  void number(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    // Trailing zeros and a bare point go.
    char* end = r.ptr;
    while (end > buf && end[-1] == '0') --end;
    if (end > buf && end[-1] == '.') --end;
    if (end == buf || (end - buf == 1 && buf[0] == '-')) out_ += '0';
    else out_.append(buf, end);
  }

  bool in_line_ = false;
  bool unicode_ = false;
  double line_y_ = 0;
  double pen_ = 0;  // where the next shown text would start, in points
  std::string out_;
  GlyphWidths& widths_;
};

// The page's content stream, deflated here at the fastest level: report
// text packs a little less tightly at it than at libharu's fixed default
// level, in a fraction of the time. libharu writes the stream as it is given; the
// stream's dictionary gets its filter from write_fn, which libharu calls
// after the entries it keeps itself (it drops a Filter entry of a stream it
// does not compress).
constexpr int kContentCompression = 1;

HPDF_STATUS write_flate_filter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

void write_content(HPDF_Page page, const std::string& content) {
  auto* attr = static_cast<HPDF_PageAttr>(page->attr);
  HPDF_Dict contents = attr->contents;
  if (contents->write_fn) {  // a libharu that uses the hook itself: let it compress
    HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(content.data()),
                      static_cast<HPDF_UINT>(content.size()));
    return;
  }
  // qCompress gives the zlib stream behind four bytes of length.
  const QByteArray packed = qCompress(QByteArray::fromRawData(content.data(), static_cast<qsizetype>(content.size())),
                                      kContentCompression);
  HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(packed.constData()) + 4,
                    static_cast<HPDF_UINT>(packed.size() - 4));
  contents->filter = HPDF_STREAM_FILTER_NONE;
  contents->write_fn = &write_flate_filter;
}

QByteArray haru_pdf(const ReportData& data, const std::string& path, const std::filesystem::path& font_dir) {
  const ReportDefinition& def = data.definition;
  const auto paper = print::paper_named(def.paper);
  if (!paper) throw ReportError("Cannot write " + path + ": the report " + def.name + " has no paper " + def.paper);
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(qRound(kPdfLayoutDpi / 0.0254));
  device.setDotsPerMeterY(qRound(kPdfLayoutDpi / 0.0254));
  const QRectF page_px(0, 0, paper->width_um / 25400.0 * kPdfLayoutDpi, paper->height_um / 25400.0 * kPdfLayoutDpi);
  const PaintMetrics m = paint_metrics(def, device, page_px);
  const Document doc(data, m.lines_per_page());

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
  // The size at which the font's advances are the widths the layout
  // measured: Qt draws at whole pixels of the layout resolution, so this is
  // a little above the report's point size.
  const HPDF_INT zero = HPDF_Font_GetUnicodeWidth(plain.latin(), '0');
  const float size = static_cast<float>(zero > 0 ? m.char_width * 72.0 / kPdfLayoutDpi * 1000.0 / zero
                                                 : m.font.pointSizeF());

  const double width_pt = paper->width_um / 25400.0 * 72.0;
  const double height_pt = paper->height_um / 25400.0 * 72.0;
  Placer placer(def, m, &device);
  GlyphWidths widths;
  doc.for_each_page([&](int p, Page&& laid_out) {
    HPDF_Page page = HPDF_AddPage(pdf.get());
    pdf.check("adding page " + std::to_string(p + 1));
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width_pt));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height_pt));
    ContentSink content(page, height_pt, size, plain, bold, widths);
    placer.place(laid_out, content);
    if (!content.unicode()) {
      write_content(page, content.finish());
    } else {
      // Text outside Latin-1 goes in the UTF-8 font, which libharu encodes.
      HaruPageSink sink(page, height_pt, size, plain, bold);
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

}  // namespace

void write_pdf(const ReportData& data, const QString& path, const std::filesystem::path& font_dir) {
  // QSaveFile writes to a temporary file beside the target and renames it
  // on commit; dropped without commit, the temporary file is removed.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw ReportError("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
  const QByteArray pdf = haru_pdf(data, path.toStdString(), font_dir);
  if (file.write(pdf) != pdf.size() || !file.commit())
    throw ReportError("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace pelm::report
