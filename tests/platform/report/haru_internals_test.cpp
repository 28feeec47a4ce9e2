// The places where the PDF writers reach into libharu's structures
// (haru_internals.h), held against the library itself: its version, a page
// content written through the page's own stream as a PDF reader reads it,
// and a loaded font's descriptor and program as libharu's own calls give
// them. A libharu that keeps these structures otherwise fails here first.
#include "platform/report/haru_internals.h"

#include <gtest/gtest.h>
#include <hpdf.h>
#include <zlib.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <regex>
#include <string>

#include "platform/report/pdf_output.h"

namespace pelm::report::pdf {
namespace {

// A libharu document for a test; errors are kept, not thrown.
struct Doc {
  static void on_error(HPDF_STATUS code, HPDF_STATUS, void* self) { *static_cast<HPDF_STATUS*>(self) = code; }
  HPDF_STATUS error = HPDF_OK;
  HPDF_Doc doc = HPDF_New(&Doc::on_error, &error);
  ~Doc() { HPDF_Free(doc); }

  std::string saved() {
    EXPECT_EQ(HPDF_SaveToStream(doc), HPDF_OK);
    HPDF_UINT32 size = HPDF_GetStreamSize(doc);
    std::string bytes(size, '\0');
    EXPECT_EQ(HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size), HPDF_OK);
    bytes.resize(size);
    return bytes;
  }
};

std::string inflated(const std::string& deflated) {
  std::string out(1 << 16, '\0');
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(deflated.data()),
                       deflated.size()),
            Z_OK);
  out.resize(size);
  return out;
}

TEST(HaruInternals, LibharuIsTheVersionTheyWereWrittenAgainst) {
  // A header of one version with the library of another would lay the
  // structures out differently from what the code was compiled for.
  EXPECT_STREQ(HPDF_VERSION_TEXT, kHaruVersion);
  EXPECT_STREQ(HPDF_GetVersion(), kHaruVersion);
}

// The page's content stream written through the page's own stream: in the
// saved file it is the page's /Contents, deflated once, with one /Filter
// entry, and a PDF reader shows its text. With the document compressing
// its text (as the writer sets it) and without.
TEST(HaruInternals, PageContentBecomesThePagesDeflatedContentStream) {
  for (const HPDF_UINT mode : {HPDF_UINT(HPDF_COMP_TEXT), HPDF_UINT(HPDF_COMP_NONE)}) {
    SCOPED_TRACE(mode);
    Doc d;
    ASSERT_NE(d.doc, nullptr);
    HPDF_SetCompressionMode(d.doc, mode);
    HPDF_Page page = HPDF_AddPage(d.doc);
    const std::string font = HPDF_Page_GetLocalFontName(page, HPDF_GetFont(d.doc, "Helvetica", nullptr));
    const std::string content = "BT\n/" + font + " 12 Tf\n72 720 Td [(Content of) -250 (page one)] TJ ET\n";
    write_page_content(page, content);
    ASSERT_EQ(d.error, HPDF_OK);
    const std::string pdf = d.saved();

    std::smatch contents;
    ASSERT_TRUE(std::regex_search(pdf, contents, std::regex(R"(/Contents (\d+) 0 R)")));
    const std::string object = contents[1].str() + " 0 obj";
    const std::size_t at = pdf.find("\n" + object);
    ASSERT_NE(at, std::string::npos) << object;
    const std::size_t stream = pdf.find("stream", at);
    const std::string dict = pdf.substr(at, stream - at);
    EXPECT_NE(dict.find("/Filter /FlateDecode"), std::string::npos) << dict;
    EXPECT_EQ(dict.find("/Filter"), dict.rfind("/Filter")) << dict;
    const std::size_t data = pdf.find('\n', stream) + 1, end = pdf.find("\nendstream", data);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(inflated(pdf.substr(data, end - data)), content);

    QTemporaryDir dir;
    QFile file(dir.filePath("page.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf.data(), static_cast<qint64>(pdf.size()));
    file.close();
    QProcess text;
    text.start("pdftotext", {file.fileName(), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_NE(text.readAllStandardOutput().indexOf("Content of page one"), -1);
  }
}

// The descriptor read from the font's definition agrees with libharu's own
// calls, and the program is a TrueType file that carries the glyphs
// measured (a subset: smaller than the font file).
TEST(HaruInternals, LoadedFontGivesItsDescriptorAndProgram) {
  const std::string file = (kReportFontDir / "DejaVuSansMono-Bold.ttf").string();
  Doc d;
  const char* name = HPDF_LoadTTFontFromFile(d.doc, file.c_str(), HPDF_TRUE);
  ASSERT_NE(name, nullptr);
  HPDF_Font font = HPDF_GetFont(d.doc, name, "WinAnsiEncoding");
  for (const char c : std::string("0123456789 Rs."))
    HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(&c), 1);
  ASSERT_EQ(d.error, HPDF_OK);

  const TrueTypeDescriptor face = truetype_descriptor(font);
  const std::string public_name = HPDF_Font_GetFontName(font);
  EXPECT_EQ(face.base_font, public_name.substr(public_name.find('+') + 1));
  EXPECT_EQ(face.base_font.rfind("DejaVuSansMono-Bold", 0), 0u) << face.base_font;
  EXPECT_EQ(face.ascent, HPDF_Font_GetAscent(font));
  EXPECT_EQ(face.descent, HPDF_Font_GetDescent(font));
  EXPECT_EQ(face.cap_height, static_cast<int>(HPDF_Font_GetCapHeight(font)));
  EXPECT_EQ(face.x_height, static_cast<int>(HPDF_Font_GetXHeight(font)));
  const HPDF_Box box = HPDF_Font_GetBBox(font);
  EXPECT_EQ(face.bbox, (std::array<double, 4>{box.left, box.bottom, box.right, box.top}));
  EXPECT_GT(face.ascent, 0);
  EXPECT_LT(face.descent, 0);
  // A fixed-pitch face: the glyph of a missing character as wide as any.
  const HPDF_BYTE zero = '0';
  EXPECT_EQ(face.missing_width, static_cast<int>(HPDF_Font_TextWidth(font, &zero, 1).width));

  std::string program;
  ASSERT_EQ(truetype_program(d.doc, font, program), HPDF_OK);
  ASSERT_GT(program.size(), 12u);
  EXPECT_EQ(program.substr(0, 4), std::string("\x00\x01\x00\x00", 4));  // a TrueType outline file
  EXPECT_NE(program.find("glyf"), std::string::npos);
  EXPECT_LT(program.size(), static_cast<std::size_t>(QFile(QString::fromStdString(file)).size()));
}

}  // namespace
}  // namespace pelm::report::pdf
