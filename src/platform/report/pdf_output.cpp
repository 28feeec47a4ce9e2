// Painted output; see pdf_output.h.
#include "platform/report/pdf_output.h"

#include <hpdf.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/print/paper.h"
#include "platform/system/replacing_file.h"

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

// A page's positions: layout pixels become PDF points, from the bottom of
// the page.
struct PagePoints {
  static constexpr double kPixel = 72.0 / kPdfLayoutDpi;
  double height_pt = 0;
  double x(const QPointF& p) const { return p.x() * kPixel; }
  double y(const QPointF& p) const { return height_pt - p.y() * kPixel; }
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

// The single-byte (WinAnsiEncoding) fonts a page's content is written in,
// plain and bold: the name the page's resources give each, and each byte's
// advance in thousandths of the font size, as the file gives it.
class LatinFonts {
 public:
  virtual ~LatinFonts() = default;
  virtual std::string name(bool bold) = 0;
  virtual int width(bool bold, unsigned char byte) = 0;
};

// Appends a number as a PDF content stream writes it: three decimals at
// most, without trailing zeros.
void append_number(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  char* end = r.ptr;
  while (end > buf && end[-1] == '0') --end;
  if (end > buf && end[-1] == '.') --end;
  if (end == buf || (end - buf == 1 && buf[0] == '-')) out += '0';
  else out.append(buf, end);
}

// Writes a PDF page's content stream itself: each line of the report is one
// text object, its cells shown by one TJ array whose numbers move the pen
// from the end of one cell to the start of the next, in the font's own
// widths as the file carries them; the rules are stroked after the texts.
// Latin-1 text only: a page with other text is written through libharu's
// calls (unicode() tells).
class ContentSink {
 public:
  ContentSink(PagePoints at, float size, LatinFonts& fonts) : at_(at), size_(size), fonts_(fonts) {
    out_.reserve(32 * 1024);
  }

  void set_bold(bool bold) { bold_ = bold; }
  void rule(const QPointF& from, const QPointF& to) { rules_.push_back({from, to}); }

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
      number(PagePoints::kPixel), out_ += " w\n";  // a painter's default pen: one layout pixel
      for (const auto& [from, to] : rules_) {
        number(at_.x(from)), out_ += ' ', number(at_.y(from)), out_ += " m ";
        number(at_.x(to)), out_ += ' ', number(at_.y(to)), out_ += " l\n";
      }
      out_ += "S\n";
    }
    return out_;
  }

 private:
  void show(const std::string& text, const QPointF& at) {
    const double tx = at_.x(at), ty = at_.y(at);
    const int font = bold_ ? 1 : 0;
    if (!in_line_ || ty != line_y_ || font != font_) {
      close_line();
      out_ += "BT\n";
      if (font != font_) {
        out_ += '/', out_ += fonts_.name(bold_), out_ += ' ';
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
    for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      advance += fonts_.width(bold_, b);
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

  void number(double v) { append_number(out_, v); }

  PagePoints at_;
  float size_;
  LatinFonts& fonts_;
  bool bold_ = false;
  int font_ = -1;  // the face last set: 0 plain, 1 bold
  bool in_line_ = false;
  bool unicode_ = false;
  double line_y_ = 0;
  double pen_ = 0;  // where the next shown text would start, in points
  std::string out_;
  std::vector<std::pair<QPointF, QPointF>> rules_;
};

// The page's content stream is deflated at the fastest level: report text
// packs a little less tightly at it than at the default level, in a
// fraction of the time.
constexpr int kContentCompression = 1;

// A deflate stream kept for reuse. Setting one up takes some 300 KB, which
// the allocator gave back to the system when it was freed: making one for
// each page cost more than compressing the page.
class Deflater {
 public:
  explicit Deflater(int level) {
    if (deflateInit(&z_, level) != Z_OK) throw ReportError("Cannot start compressing a PDF stream: out of memory");
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The zlib stream of `size` bytes at `data`; valid until the next call.
  const std::string& deflate(const char* data, std::size_t size) {
    deflateReset(&z_);
    out_.resize(deflateBound(&z_, static_cast<uLong>(size)));
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z_.avail_in = static_cast<uInt>(size);
    z_.next_out = reinterpret_cast<Bytef*>(out_.data());
    z_.avail_out = static_cast<uInt>(out_.size());
    if (::deflate(&z_, Z_FINISH) != Z_STREAM_END) throw ReportError("Cannot compress a PDF stream");
    out_.resize(z_.total_out);
    return out_;
  }

 private:
  z_stream z_{};
  std::string out_;
};

// The page content deflater of this thread.
Deflater& content_deflater() {
  thread_local Deflater deflater(kContentCompression);
  return deflater;
}

// ---- Documents whose text is all Latin-1: written here, their fonts made
// once a process.

// A face of a report font as a document in single-byte text embeds it: the
// glyphs of every WinAnsiEncoding character taken out of the TrueType file
// (libharu's subset, which keeps the file's glyph numbers and tables), its
// widths and descriptor, and the font program deflated at the best level.
// Made once for each font file and shared by every document after: loading
// and subsetting the file for each document was most of the time of
// writing a short one, and each carried its own uncompressed copy.
struct LatinFace {
  std::string base_font;  // without the subset tag
  std::array<int, 256> widths{};
  int ascent = 0, descent = 0, cap_height = 0, x_height = 0, italic_angle = 0, stem_v = 0, missing_width = 0;
  unsigned flags = 0;
  std::array<double, 4> bbox{};
  std::string program;  // deflated
  std::size_t length1 = 0;
};

HPDF_STATUS append_to_string(HPDF_Stream stream, const HPDF_BYTE* ptr, HPDF_UINT size) {
  static_cast<std::string*>(stream->attr)->append(reinterpret_cast<const char*>(ptr), size);
  return HPDF_OK;
}

std::shared_ptr<const LatinFace> make_latin_face(const std::filesystem::path& file, const std::string& pdf_path) {
  HaruDocument pdf(pdf_path);
  const char* name = pdf.load_font_file(file);
  HPDF_Font font = pdf.font(name, "WinAnsiEncoding");
  auto face = std::make_shared<LatinFace>();
  // Measuring a byte marks its glyph (and the parts of a composite one) as
  // used, so the subset carries it.
  for (int b = 0; b < 256; ++b) {
    const HPDF_BYTE byte = static_cast<HPDF_BYTE>(b);
    face->widths[b] = static_cast<int>(HPDF_Font_TextWidth(font, &byte, 1).width);
  }
  pdf.check("measuring the font " + file.string());
  const HPDF_FontDef def = static_cast<HPDF_FontAttr>(font->attr)->fontdef;
  const auto* tt = static_cast<const HPDF_TTFontDefAttr_Rec*>(def->attr);
  // The name without the subset tag libharu gives it.
  const std::string_view base = tt->base_font;
  face->base_font = base.substr(base.find('+') + 1);
  face->ascent = def->ascent;
  face->descent = def->descent;
  face->cap_height = def->cap_height;
  face->x_height = def->x_height;
  face->italic_angle = def->italic_angle;
  face->stem_v = def->stemv;
  face->missing_width = def->missing_width;
  face->flags = def->flags;
  face->bbox = {def->font_bbox.left, def->font_bbox.bottom, def->font_bbox.right, def->font_bbox.top};

  std::string program;
  HPDF_Stream out = HPDF_CallbackWriter_New(pdf.get()->mmgr, &append_to_string, &program);
  if (!out) pdf.check("embedding the font " + file.string());
  const HPDF_STATUS saved = HPDF_TTFontDef_SaveFontData(def, out);
  HPDF_Stream_Free(out);
  pdf.check("embedding the font " + file.string());
  if (saved != HPDF_OK || program.empty())
    throw ReportError("Cannot write " + pdf_path + ": the font " + file.string() + " cannot be embedded");
  face->length1 = program.size();
  face->program = Deflater(Z_BEST_COMPRESSION).deflate(program.data(), program.size());
  return face;
}

// The face of a font file, made on first use; made again when the file
// changes. A file that cannot be used is reported each time it is asked
// for.
std::shared_ptr<const LatinFace> latin_face(const std::filesystem::path& file, const std::string& pdf_path) {
  struct Cached {
    off_t size;
    timespec time;
    std::shared_ptr<const LatinFace> face;
  };
  static std::mutex mutex;
  static std::map<std::string, Cached> cache;
  struct stat st {};
  const bool known = ::stat(file.c_str(), &st) == 0;
  std::lock_guard lock(mutex);
  const auto found = cache.find(file.native());
  if (known && found != cache.end() && found->second.size == st.st_size &&
      found->second.time.tv_sec == st.st_mtim.tv_sec && found->second.time.tv_nsec == st.st_mtim.tv_nsec)
    return found->second.face;
  auto face = make_latin_face(file, pdf_path);
  if (known) cache[file.native()] = {st.st_size, st.st_mtim, face};
  return face;
}

// Appends a PDF name: its characters outside the printable ones and the
// delimiters as #xx.
void append_name(std::string& out, std::string_view name) {
  out += '/';
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || std::string_view("#()<>[]{}/%").find(c) != std::string_view::npos) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "#%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
}

// Appends a text string: ASCII as a literal string, any other text in
// UTF-16 with its byte order mark.
void append_text(std::string& out, const std::string& utf8) {
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    out += '(';
    for (const char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    out += ')';
    return;
  }
  out += "<FEFF";
  const QString text = QString::fromStdString(utf8);
  char hex[5];
  for (const QChar c : text) {
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c.unicode()));
    out += hex;
  }
  out += '>';
}

// Thrown by LatinPdf when a page holds text outside Latin-1: the document
// is then written by libharu.
struct NeedsUnicode {};

// A PDF document of Latin-1 text in the shared faces: pages as they are
// laid out, then the page tree, the fonts the pages used and the cross
// reference table. Objects 1 to 4 are the catalog, the page tree, the
// document's information and the pages' font resources.
class LatinPdf : public LatinFonts {
 public:
  LatinPdf(std::filesystem::path plain, std::filesystem::path bold, std::string path)
      : files_{std::move(plain), std::move(bold)}, path_(std::move(path)) {
    out_.reserve(64 * 1024);
    out_ += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    offsets_.assign(4, 0);
    begin(1);
    out_ += "<< /Type /Catalog /Pages 2 0 R >>\n";
    end();
  }

  std::string name(bool bold) override {
    face(bold);
    used_[bold] = true;
    return bold ? "F2" : "F1";
  }
  int width(bool bold, unsigned char byte) override { return face(bold).widths[byte]; }

  void add_page(double width_pt, double height_pt, const std::string& content) {
    const int page = next();
    const int stream = page + 1;
    offsets_.push_back(0);
    pages_.push_back(page);
    begin(page);
    out_ += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    append_number(out_, width_pt), out_ += ' ', append_number(out_, height_pt);
    out_ += "] /Resources << /ProcSet [/PDF /Text] /Font 4 0 R >> /Contents ";
    out_ += std::to_string(stream) + " 0 R >>\n";
    end();
    write_stream(stream, "", content_deflater().deflate(content.data(), content.size()));
  }

  QByteArray finish(const std::string& title) {
    std::string fonts = "<<";
    for (const bool bold : {false, true}) {
      if (!used_[bold]) continue;
      const int font = write_face(bold);
      fonts += bold ? " /F2 " : " /F1 ";
      fonts += std::to_string(font) + " 0 R";
    }
    begin(4);
    out_ += fonts + " >>\n";
    end();

    begin(2);
    out_ += "<< /Type /Pages /Kids [";
    for (const int p : pages_) out_ += ' ' + std::to_string(p) + " 0 R";
    out_ += " ] /Count " + std::to_string(pages_.size()) + " >>\n";
    end();

    begin(3);
    out_ += "<< /Creator (Pelm) /Producer (Pelm) /Title ";
    append_text(out_, title);
    out_ += " >>\n";
    end();

    const std::size_t xref = out_.size();
    out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (const std::size_t offset : offsets_) {
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      out_ += entry;
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return QByteArray(out_.data(), static_cast<qsizetype>(out_.size()));
  }

 private:
  const LatinFace& face(bool bold) {
    auto& f = faces_[bold];
    if (!f) f = latin_face(files_[bold], path_);
    return *f;
  }

  int next() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
  }
  void begin(int object) {
    offsets_[object - 1] = out_.size();
    out_ += std::to_string(object) + " 0 obj\n";
  }
  void end() { out_ += "endobj\n"; }

  void write_stream(int object, const std::string& entries, const std::string& deflated) {
    begin(object);
    out_ += "<< /Length " + std::to_string(deflated.size()) + " /Filter /FlateDecode" + entries + " >>\nstream\n";
    out_ += deflated;
    out_ += "\nendstream\n";
    end();
  }

  // The font, its descriptor and its program; gives the font's object.
  int write_face(bool bold) {
    const LatinFace& f = face(bold);
    const int font = next(), descriptor = next(), program = next();
    // A fixed subset tag: every document carries the same subset of a face.
    const std::string name = std::string(bold ? "PELMAB+" : "PELMAA+") + f.base_font;
    begin(font);
    out_ += "<< /Type /Font /Subtype /TrueType /BaseFont ";
    append_name(out_, name);
    out_ += " /FirstChar 32 /LastChar 255 /Widths [";
    for (int c = 32; c < 256; ++c) out_ += (c % 16 ? " " : "\n") + std::to_string(f.widths[c]);
    out_ += " ] /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) + " 0 R >>\n";
    end();
    begin(descriptor);
    out_ += "<< /Type /FontDescriptor /FontName ";
    append_name(out_, name);
    out_ += " /Flags " + std::to_string(f.flags) + " /FontBBox [";
    for (const double v : f.bbox) out_ += ' ', append_number(out_, v);
    out_ += " ] /ItalicAngle " + std::to_string(f.italic_angle) + " /Ascent " + std::to_string(f.ascent) +
            " /Descent " + std::to_string(f.descent) + " /CapHeight " + std::to_string(f.cap_height) + " /XHeight " +
            std::to_string(f.x_height) + " /StemV " + std::to_string(f.stem_v) + " /MissingWidth " +
            std::to_string(f.missing_width) + " /FontFile2 " + std::to_string(program) + " 0 R >>\n";
    end();
    write_stream(program, " /Length1 " + std::to_string(f.length1), f.program);
    return font;
  }

  std::array<std::filesystem::path, 2> files_;
  std::string path_;
  std::array<std::shared_ptr<const LatinFace>, 2> faces_;
  std::array<bool, 2> used_{};
  std::string out_;
  std::vector<std::size_t> offsets_;  // of objects 1, 2, ...
  std::vector<int> pages_;
};

// What both writers share: the paper, the layout device and metrics, and
// the pages.
struct PdfLayout {
  PdfLayout(const ReportData& data, const std::string& path) : def(data.definition) {
    const auto paper = print::paper_named(def.paper);
    if (!paper) throw ReportError("Cannot write " + path + ": the report " + def.name + " has no paper " + def.paper);
    device.setDotsPerMeterX(qRound(kPdfLayoutDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kPdfLayoutDpi / 0.0254));
    const QRectF page_px(0, 0, paper->width_um / 25400.0 * kPdfLayoutDpi,
                         paper->height_um / 25400.0 * kPdfLayoutDpi);
    m = paint_metrics(def, device, page_px);
    width_pt = paper->width_um / 25400.0 * 72.0;
    height_pt = paper->height_um / 25400.0 * 72.0;
  }

  // The size at which the font's advance of '0' (in thousandths) is the
  // width the layout measured: Qt draws at whole pixels of the layout
  // resolution, so this is a little above the report's point size.
  float font_size(int zero) const {
    return static_cast<float>(zero > 0 ? m.char_width * 72.0 / kPdfLayoutDpi * 1000.0 / zero : m.font.pointSizeF());
  }

  const ReportDefinition& def;
  QImage device{1, 1, QImage::Format_RGB32};
  PaintMetrics m;
  double width_pt = 0, height_pt = 0;
};

QByteArray latin_pdf(const ReportData& data, const std::string& path, const std::filesystem::path& font_dir) {
  PdfLayout layout(data, path);
  const FontFiles& files = font_files(layout.def.font_family);
  LatinPdf pdf(font_dir / files.regular, font_dir / files.bold, path);
  const float size = layout.font_size(pdf.width(false, '0'));
  const Document doc(data, layout.m.lines_per_page());
  Placer placer(layout.def, layout.m, &layout.device);
  doc.for_each_page([&](int, Page&& laid_out) {
    ContentSink content(PagePoints{layout.height_pt}, size, pdf);
    placer.place(laid_out, content);
    if (content.unicode()) throw NeedsUnicode{};
    pdf.add_page(layout.width_pt, layout.height_pt, content.finish());
  });
  return pdf.finish(layout.def.name);
}

// ---- Documents with text outside Latin-1: written by libharu, which
// embeds the subset of the glyphs a document uses.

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

// libharu writes the stream as it is given; the stream's dictionary gets
// its filter from write_fn, which libharu calls after the entries it keeps
// itself (it drops a Filter entry of a stream it does not compress).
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
  const std::string& packed = content_deflater().deflate(content.data(), content.size());
  HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(packed.data()),
                    static_cast<HPDF_UINT>(packed.size()));
  contents->filter = HPDF_STREAM_FILTER_NONE;
  contents->write_fn = &write_flate_filter;
}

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
      write_content(page, content.finish());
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

}  // namespace

void write_pdf(const ReportData& data, const QString& path, const std::filesystem::path& font_dir) {
  try {
    sys::ReplacingFile file(path);  // a path that cannot be written stops the run before the PDF is made
    const std::string name = path.toStdString();
    QByteArray pdf;
    try {
      pdf = latin_pdf(data, name, font_dir);
    } catch (const NeedsUnicode&) {
      pdf = haru_pdf(data, name, font_dir);
    }
    file.commit(pdf);
  } catch (const sys::FileError& e) {
    throw ReportError(e.what());
  }
}

}  // namespace pelm::report
