// The content of a PDF page as this program writes it, for the two PDF
// writers (pdf_latin.cpp, pdf_haru.cpp): layout pixels turned into points,
// the content stream of a page of Latin-1 text, and the deflater of the
// streams.
#pragma once

#include <zlib.h>

#include <QPointF>
#include <QString>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pelm::report::pdf {

// The PDF is laid out at the preview's layout resolution, so that its pages
// break and its texts stand where the preview shows them; pixels become
// points on the way out.
constexpr double kPdfLayoutDpi = 300;

// True when WinAnsiEncoding holds the text as its Latin-1 bytes.
bool latin1(const QString& text);

// A page's positions: layout pixels become PDF points, from the bottom of
// the page.
struct PagePoints {
  static constexpr double kPixel = 72.0 / kPdfLayoutDpi;
  double height_pt = 0;
  double x(const QPointF& p) const { return p.x() * kPixel; }
  double y(const QPointF& p) const { return height_pt - p.y() * kPixel; }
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
void append_number(std::string& out, double v);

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
  // Throws ReportError when zlib cannot start.
  explicit Deflater(int level);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The zlib stream of `size` bytes at `data`; valid until the next call.
  const std::string& deflate(const char* data, std::size_t size);

 private:
  z_stream z_{};
  std::string out_;
};

// The page content deflater of this thread.
Deflater& content_deflater();

}  // namespace pelm::report::pdf
