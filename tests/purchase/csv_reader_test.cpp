// The comma-separated reader of supplier files: quoting, line ends, blank
// and short lines, and the faults it names by line.
#include <gtest/gtest.h>

#include "purchase/csv_reader.h"

namespace pelm::purchase {
namespace {

using Fields = std::vector<std::string>;
struct Case {
  const char* name;
  std::string text;
  std::vector<std::pair<int, Fields>> records;  // line, fields
  int fault_line = 0;                           // 0: no fault
};

// The faulty cases also list the records read before the fault: those are kept, while the broken
// record itself is left out.
TEST(CsvReader, ReadsEveryShapeOfLineAndNamesTheLineOfAFault) {
  const std::vector<Case> cases = {
      {"plain", "a,b,c", {{1, {"a", "b", "c"}}}},
      {"comma inside quotes", "a,\"b, c\",d\n", {{1, {"a", "b, c", "d"}}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\n", {{1, {"say \"hi\"", ""}}}},
      {"CR LF", "a,1\r\nb,2\r\n", {{1, {"a", "1"}}, {2, {"b", "2"}}}},
      {"LF without a last line end", "a\nb", {{1, {"a"}}, {2, {"b"}}}},
      {"lone CR", "a\rb\r", {{1, {"a"}}, {2, {"b"}}}},
      {"blank lines are passed over", "a\r\n\r\n\nb\r\n", {{1, {"a"}}, {4, {"b"}}}},
      {"empty fields", "a,,\n,\n", {{1, {"a", "", ""}}, {2, {"", ""}}}},
      {"short and long lines", "a\nb,c,d,e,f,g\n", {{1, {"a"}}, {2, {"b", "c", "d", "e", "f", "g"}}}},
      {"line break inside quotes", "\"two\r\nlines\",x\ny", {{1, {"two\r\nlines", "x"}}, {3, {"y"}}}},
      {"quote inside a plain field", "12\" PIPE,x\n", {{1, {"12\" PIPE", "x"}}}},
      {"byte-order mark", "\xEF\xBB\xBFH,1\n", {{1, {"H", "1"}}}},
      {"blanks kept", " a , b \n", {{1, {" a ", " b "}}}},
      {"nothing", "", {}},
      {"quote not closed", "a\nb,\"open\r\nmore", {{1, {"a"}}}, 2},
      {"text after the closing quote", "a\n\"ab\"c,d\n", {{1, {"a"}}}, 2},
      {"blank after the closing quote", "x\ny\n\"ab\" ,d\n", {{1, {"x"}}, {2, {"y"}}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvText got = read_csv(c.text);
    // Stops the test on a wrong count, since the loop below indexes the result by the expected
    // size.
    ASSERT_EQ(got.records.size(), c.records.size());
    for (std::size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(got.records[i].line, c.records[i].first);
      EXPECT_EQ(got.records[i].fields, c.records[i].second);
    }
    // Lines count from 1, so 0 can stand for "no fault" and one comparison covers both a missing
    // fault and an unexpected one.
    EXPECT_EQ(got.fault ? got.fault->line : 0, c.fault_line);
  }
}

}  // namespace
}  // namespace pelm::purchase
