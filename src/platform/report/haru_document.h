// A libharu document with its errors turned into ReportError, and a face
// of the report font in it: what the PDF writers build on.
#pragma once

#include <hpdf.h>

#include <filesystem>
#include <string>
#include <utility>

namespace pelm::report::pdf {

// libharu's error code in words.
std::string haru_error_text(HPDF_STATUS code);

// One libharu document. libharu reports errors through a callback; the
// first one is kept and turned into a ReportError by check(), never thrown
// through libharu's own C frames.
class HaruDocument {
 public:
  explicit HaruDocument(std::string path);
  ~HaruDocument() { HPDF_Free(doc_); }
  HaruDocument(const HaruDocument&) = delete;
  HaruDocument& operator=(const HaruDocument&) = delete;

  HPDF_Doc get() const { return doc_; }

  // Throws ReportError "Cannot write <path>: <doing>: ..." after an error.
  void check(const std::string& doing) const;

  // Loads a TrueType file to embed; gives the name to ask fonts of it by.
  const char* load_font_file(const std::filesystem::path& file);

  HPDF_Font font(const char* name, const char* encoding);

 private:
  static void on_error(HPDF_STATUS code, HPDF_STATUS detail, void* self);

  std::string path_;
  HPDF_Doc doc_;
  HPDF_STATUS code_ = HPDF_OK;
  HPDF_STATUS detail_ = HPDF_OK;
};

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

}  // namespace pelm::report::pdf
