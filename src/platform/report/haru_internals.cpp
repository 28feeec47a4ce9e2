// libharu's structures, reached into; see haru_internals.h for the version.
#include "platform/report/haru_internals.h"

#include <string_view>

#include "platform/report/pdf_content.h"

namespace pelm::report::pdf {
namespace {

// libharu writes the stream as it is given; the stream's dictionary gets
// its filter from write_fn, which libharu calls after the entries it keeps
// itself (it drops a Filter entry of a stream it does not compress).
HPDF_STATUS write_flate_filter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

HPDF_STATUS append_to_string(HPDF_Stream stream, const HPDF_BYTE* ptr, HPDF_UINT size) {
  static_cast<std::string*>(stream->attr)->append(reinterpret_cast<const char*>(ptr), size);
  return HPDF_OK;
}

HPDF_FontDef definition_of(HPDF_Font font) { return static_cast<HPDF_FontAttr>(font->attr)->fontdef; }

}  // namespace

void write_page_content(HPDF_Page page, const std::string& content) {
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

TrueTypeDescriptor truetype_descriptor(HPDF_Font font) {
  const HPDF_FontDef def = definition_of(font);
  const auto* tt = static_cast<const HPDF_TTFontDefAttr_Rec*>(def->attr);
  TrueTypeDescriptor face;
  // The name without the subset tag libharu gives it.
  const std::string_view base = tt->base_font;
  face.base_font = base.substr(base.find('+') + 1);
  face.ascent = def->ascent;
  face.descent = def->descent;
  face.cap_height = def->cap_height;
  face.x_height = def->x_height;
  face.italic_angle = def->italic_angle;
  face.stem_v = def->stemv;
  face.missing_width = def->missing_width;
  face.flags = def->flags;
  face.bbox = {def->font_bbox.left, def->font_bbox.bottom, def->font_bbox.right, def->font_bbox.top};
  return face;
}

HPDF_STATUS truetype_program(HPDF_Doc doc, HPDF_Font font, std::string& program) {
  HPDF_Stream out = HPDF_CallbackWriter_New(doc->mmgr, &append_to_string, &program);
  if (!out) return HPDF_FAILD_TO_ALLOC_MEM;
  const HPDF_STATUS saved = HPDF_TTFontDef_SaveFontData(definition_of(font), out);
  HPDF_Stream_Free(out);
  return saved;
}

}  // namespace pelm::report::pdf
