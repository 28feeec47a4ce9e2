// proper_case and the read-only line-end conversion of supplier files.
#include "core/shared/text_helpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace pelm::core
