// Where the PDF writers reach past libharu's functions into its structures:
// the content stream of a page, and the descriptor and program of a
// TrueType font it has loaded. libharu has no call for either, and going
// through its text calls made writing a long report several times slower.
//
// Written against libharu 2.3.0 (Debian 12's libhpdf-dev 2.3.0+dfsg-1).
// What is used here is not part of its interface: the page's attributes
// (HPDF_PageAttr_Rec: contents, stream), a stream dictionary's filter and
// write_fn (HPDF_Dict_Rec), a font's definition (HPDF_FontAttr_Rec:
// fontdef; HPDF_FontDef_Rec and HPDF_TTFontDefAttr_Rec: base_font),
// HPDF_TTFontDef_SaveFontData and a callback stream's attr. The test
// haru_internals_test.cpp fails when another version keeps them otherwise;
// read this file against that version's sources before changing the
// version the test expects.
#pragma once

#include <hpdf.h>

#include <array>
#include <string>

namespace pelm::report::pdf {

// The libharu version this file was written against.
inline constexpr const char* kHaruVersion = "2.3.0";

// Makes `content`, the whole content stream of `page` as this program
// writes it, the page's content, deflated by the content deflater.
void write_page_content(HPDF_Page page, const std::string& content);

// The font descriptor's entries of a TrueType font libharu has loaded.
struct TrueTypeDescriptor {
  std::string base_font;  // without the subset tag
  int ascent = 0, descent = 0, cap_height = 0, x_height = 0, italic_angle = 0, stem_v = 0, missing_width = 0;
  unsigned flags = 0;
  std::array<double, 4> bbox{};
};
TrueTypeDescriptor truetype_descriptor(HPDF_Font font);

// Appends to `program` the TrueType program libharu embeds for `font`: the
// glyphs measured so far (measuring a byte marks its glyph as used).
// Returns libharu's status; the document's error handler has been told.
HPDF_STATUS truetype_program(HPDF_Doc doc, HPDF_Font font, std::string& program);

}  // namespace pelm::report::pdf
