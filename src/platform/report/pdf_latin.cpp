// The PDF writer of documents whose text is all Latin-1: the file written
// here object by object, its fonts made once a process; see pdf_writers.h.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/report/haru_document.h"
#include "platform/report/haru_internals.h"
#include "platform/report/page_placer.h"
#include "platform/report/pdf_content.h"
#include "platform/report/pdf_writers.h"

namespace pelm::report::pdf {
namespace {

// A face of a report font as a document in single-byte text embeds it: the
// glyphs of every WinAnsiEncoding character taken out of the TrueType file
// (libharu's subset, which keeps the file's glyph numbers and tables), its
// widths and descriptor, and the font program deflated at the best level.
// Made once for each font file and shared by every document after: loading
// and subsetting the file for each document was most of the time of
// writing a short one, and each carried its own uncompressed copy.
struct LatinFace : TrueTypeDescriptor {
  std::array<int, 256> widths{};
  std::string program;  // deflated
  std::size_t length1 = 0;
};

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
  static_cast<TrueTypeDescriptor&>(*face) = truetype_descriptor(font);

  std::string program;
  const HPDF_STATUS saved = truetype_program(pdf.get(), font, program);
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

}  // namespace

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

}  // namespace pelm::report::pdf
