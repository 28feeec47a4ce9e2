// proper_case, the read-only line-end conversion of supplier files, the
// number a typed text starts with and the text conversions.
#include "core/shared/text_helpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/system/text.h"

namespace pelm::core {
namespace {

TEST(ProperCase, CapitalisesAfterSeparatorsOrFallsBack) {
  struct { const char* in; const char* out; } cases[] = {
      {"ram kumar", "Ram Kumar"},
      {"m.k. rao", "M.K. Rao"},
      {"ALREADY Upper", "ALREADY Upper"},
      {"d'souza & co", "D'souza & Co"},
      {"a  b", "A  B"},          // a doubled blank: the second blank is "capitalised" harmlessly
      {"ram ", "FALLBACK"},      // ends with a separator
      {"ram.", "FALLBACK"},
      {"", "FALLBACK"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(proper_case(QString::fromUtf8(c.in), " ", ".", "FALLBACK"), QString::fromUtf8(c.out)) << c.in;
  // the windows pass the box's own text as the fallback
  EXPECT_EQ(proper_case("ram ", " ", ".", "ram "), "ram ");
}

TEST(ReplaceInFile, ConvertsWithoutTouchingTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("bill.txt");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ab\ncd\nefg\n");  // 10 bytes
  }
  EXPECT_EQ(replace_in_file(path.toStdString(), "\n", "\r"), QByteArray("ab\rcd\refg\r"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("ab\ncd\nefg\n"));  // the picked file is left as it was
  EXPECT_THROW(replace_in_file(dir.filePath("missing.txt").toStdString(), "\n", "\r"), std::runtime_error);
}

TEST(LeadingNumber, ReadsTheNumberATypedTextStartsWith) {
  struct { const char* typed; double value; } cases[] = {
      {"12", 12},     {"12abc", 12},  {"  -1.5", -1.5}, {"+3", 3},   {".5", 0.5},
      {"7.", 7},      {"1.2.3", 1.2}, {"abc", 0},       {"", 0},     {"- 4", 0},
      {"1e3", 1},     {"\t42 ", 42},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(leading_number(c.typed), c.value) << c.typed;
}

TEST(TextConversion, KeepsTextThatIsNotAscii) {
  const std::string utf8 = "PARACETAMOL 500 \xE2\x82\xB9 \xC3\xA9";
  EXPECT_EQ(std_text(qtext(utf8)), utf8);
  EXPECT_EQ(qtext(std::string_view()), QString());
  EXPECT_EQ(sys::trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(sys::trim("   "), "");
  EXPECT_EQ(sys::lower("Name = \xC3\x89"), "name = \xC3\x89");
}

}  // namespace
}  // namespace pelm::core
