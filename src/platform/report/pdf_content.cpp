// The content of a PDF page; see pdf_content.h.
#include "platform/report/pdf_content.h"

#include <charconv>

#include "platform/report/report_job.h"

namespace pelm::report::pdf {

bool latin1(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // WinAnsiEncoding gives bytes 0x80 to 0x9F other meanings than Latin-1 (0x80 is the euro
    // sign), so these characters cannot be written as their own byte.
    if (u > 0xFF || (u >= 0x7F && u < 0xA0)) return false;
  }
  return true;
}

void append_number(std::string& out, double v) {
  char buf[32];
  // Fixed notation with three decimals always leaves a point, which stops the stripping of zeros:
  // 100 is written as 100.000 and cut to 100, and 12.5 goes from 12.500 to 12.5.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  char* end = r.ptr;
  while (end > buf && end[-1] == '0') --end;
  if (end > buf && end[-1] == '.') --end;
  if (end == buf || (end - buf == 1 && buf[0] == '-')) out += '0';
  else out.append(buf, end);
}

Deflater::Deflater(int level) {
  if (deflateInit(&z_, level) != Z_OK) throw ReportError("Cannot start compressing a PDF stream: out of memory");
}

Deflater::~Deflater() { deflateEnd(&z_); }

const std::string& Deflater::deflate(const char* data, std::size_t size) {
  deflateReset(&z_);
  // Room for the worst case lets a single Z_FINISH call complete the stream, so any result but
  // Z_STREAM_END is a failure.
  out_.resize(deflateBound(&z_, static_cast<uLong>(size)));
  z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  z_.avail_in = static_cast<uInt>(size);
  z_.next_out = reinterpret_cast<Bytef*>(out_.data());
  z_.avail_out = static_cast<uInt>(out_.size());
  if (::deflate(&z_, Z_FINISH) != Z_STREAM_END) throw ReportError("Cannot compress a PDF stream");
  out_.resize(z_.total_out);
  return out_;
}

Deflater& content_deflater() {
  // Each thread has its own, so no other thread overwrites the buffer that deflate returns.
  thread_local Deflater deflater(kContentCompression);
  return deflater;
}

}  // namespace pelm::report::pdf
