// A reader of comma-separated text as suppliers' programs write it
// (RFC 4180): a field in double quotes may hold commas, line breaks and
// doubled quotes ("" is one quote); lines end in CR LF, LF or a lone CR;
// blank lines are skipped; records may have any number of fields. A quote
// inside a field that does not begin with one is kept as it is. Each record
// keeps the number of the line it starts on, so that a fault in the file
// can be shown where the user will find it. Used by the supplier bill
// import; the text is only read, never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::purchase {

struct CsvRecord {
  int line = 0;  // 1 for the first line of the text
  std::vector<std::string> fields;
};

// Where the text breaks the quoting rules and how.
struct CsvFault {
  int line = 0;
  std::string what;
};

struct CsvText {
  std::vector<CsvRecord> records;  // up to the fault, when there is one
  std::optional<CsvFault> fault;
};

CsvText read_csv(std::string_view text);

}  // namespace pelm::purchase
