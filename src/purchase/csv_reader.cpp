#include "purchase/csv_reader.h"

namespace pelm::purchase {

namespace {

// Walks the text once, a character at a time, keeping the line count in
// step with every line end it passes (inside quoted fields too).
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a UTF-8 byte-order mark
  }

  CsvText read() {
    CsvText out;
    while (pos_ < text_.size()) {
      if (at_line_end()) {  // a blank line
        skip_line_end();
        continue;
      }
      CsvRecord record;
      record.line = line_;
      if (!read_record(record)) {
        out.fault = fault_;
        break;
      }
      out.records.push_back(std::move(record));
    }
    return out;
  }

 private:
  bool at_line_end() const { return text_[pos_] == '\r' || text_[pos_] == '\n'; }

  void skip_line_end() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }

  // One record, up to and over its line end.
  bool read_record(CsvRecord& record) {
    for (;;) {
      std::string field;
      if (pos_ < text_.size() && text_[pos_] == '"') {
        if (!read_quoted(field)) return false;
      } else {
        while (pos_ < text_.size() && text_[pos_] != ',' && !at_line_end()) field += text_[pos_++];
      }
      record.fields.push_back(std::move(field));
      if (pos_ >= text_.size()) return true;
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      skip_line_end();
      return true;
    }
  }

  // A field in quotes; after its closing quote comes a comma, a line end or
  // the end of the text.
  bool read_quoted(std::string& field) {
    const int opened = line_;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size()) {
        fault_ = {opened, "a quoted field is not closed"};
        return false;
      }
      const char c = text_[pos_];
      if (c == '"') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          field += '"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] != ',' && !at_line_end()) {
          fault_ = {line_, "text follows the closing quote of a field"};
          return false;
        }
        return true;
      }
      if (c == '\r' || c == '\n') {
        // A line break inside the quotes belongs to the field.
        const std::size_t from = pos_;
        skip_line_end();
        field.append(text_.substr(from, pos_ - from));
        continue;
      }
      field += c;
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  CsvFault fault_;
};

}  // namespace

CsvText read_csv(std::string_view text) { return Reader(text).read(); }

}  // namespace pelm::purchase
