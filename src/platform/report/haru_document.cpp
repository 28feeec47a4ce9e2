// A libharu document; see haru_document.h.
#include "platform/report/haru_document.h"

#include <cstdio>

#include "platform/report/report_job.h"

namespace pelm::report::pdf {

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
    // Codes that share this text, or one above, can still be told apart in the message, since
    // check() adds the number and detail.
    default:
      return "PDF library error";
  }
}

// One libharu document. libharu reports errors through a callback; the

HaruDocument::HaruDocument(std::string path) : path_(std::move(path)), doc_(HPDF_New(&HaruDocument::on_error, this)) {
  // The destructor does not run when a constructor throws; with doc_ null there is no document to
  // free.
  if (!doc_) throw ReportError("Cannot write " + path_ + ": out of memory");
}

void HaruDocument::check(const std::string& doing) const {
  // code_ is never reset, so after one error each later check throws too, naming its own `doing`
  // even if an earlier call failed.
  if (code_ == HPDF_OK) return;
  // With 32-bit values the longest text is 16 + 8 + 9 + 10 = 43 characters, so it fits with its
  // terminator.
  char code[64];
  std::snprintf(code, sizeof code, "libharu error 0x%04X, detail %u", static_cast<unsigned>(code_),
                static_cast<unsigned>(detail_));
  throw ReportError("Cannot write " + path_ + ": " + doing + ": " + haru_error_text(code_) + " (" + code + ")");
}

const char* HaruDocument::load_font_file(const std::filesystem::path& file) {
  const char* name = HPDF_LoadTTFontFromFile(doc_, file.c_str(), HPDF_TRUE);
  check("reading the font " + file.string());
  // Catches a null name that came without a reported error, which check() lets through.
  if (!name) throw ReportError("Cannot write " + path_ + ": the font " + file.string() + " cannot be used");
  return name;
}

HPDF_Font HaruDocument::font(const char* name, const char* encoding) {
  HPDF_Font font = HPDF_GetFont(doc_, name, encoding);
  check(std::string("making the font ") + name);
  if (!font) throw ReportError("Cannot write " + path_ + ": the font " + name + " cannot be used");
  return font;
}

void HaruDocument::on_error(HPDF_STATUS code, HPDF_STATUS detail, void* self) {
  // `self` is the `this` given to HPDF_New, so the object must stay at its address while the
  // document lives.
  auto* doc = static_cast<HaruDocument*>(self);
  // Later errors may only follow from the first, so they must not replace its code and detail.
  if (doc->code_ != HPDF_OK) return;
  doc->code_ = code;
  doc->detail_ = detail;
}

}  // namespace pelm::report::pdf
