// Only the posting module writes the day book and the open items: every
// other source reaches `daybok` and `outstandings` through it, so one place
// keeps the rows balanced and settled. This reads the source tree and names
// every statement elsewhere that inserts, updates or deletes their rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> writers_outside_posting(const fs::path& src) {
  // "insert into daybok", "update outstandings set", "delete from daybok",
  // and the posting module's row helpers called with either table.
  static const std::regex statement(R"((insert\s+into|update|delete\s+from|truncate(\s+table)?)\s+(daybok|outstandings)\b)",
                                    std::regex::icase);
  static const std::regex helper(R"re(_row\s*\(\s*\w+\s*,\s*"(daybok|outstandings)")re");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
    if (fs::relative(path, src).begin()->string() == "posting") continue;
    // The log-on upgrade brings older files' rows to today's marks once (the
    // trade of agent purchases); it moves no amount and settles nothing.
    if (fs::relative(path, src) == fs::path("schema/schema_upgrade.cpp")) continue;
    std::ifstream in(path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (std::regex_search(line, statement) || std::regex_search(line, helper))
        found.push_back(fs::relative(path, src).string() + ":" + std::to_string(n) + ": " + line);
  }
  return found;
}

TEST(PostingOwner, NoSourceOutsidePostingWritesTheDayBookOrOpenItems) {
  const fs::path src = fs::path(PELM_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src / "posting"));
  EXPECT_EQ(writers_outside_posting(src), std::vector<std::string>{});
}

TEST(PostingOwner, TheScanFindsAWriter) {
  // The scan itself: a writer in a file outside the posting folder is named.
  const fs::path root = fs::temp_directory_path() / ("posting_owner_" + std::to_string(::getpid()));
  fs::create_directories(root / "posting");
  fs::create_directories(root / "sales");
  std::ofstream(root / "posting" / "ok.cpp") << "tx.exec(\"delete from daybok where code = $1\");\n";
  std::ofstream(root / "sales" / "bad.cpp") << "int x;\ntx.exec(\"UPDATE outstandings set vno = 1\");\n"
                                               "posting::update_row(tx, \"daybok\", code, c);\n"
                                               "tx.exec(\"select * from daybok\");\n";
  const auto found = writers_outside_posting(root);
  fs::remove_all(root);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].rfind("sales/bad.cpp:2:", 0), 0u) << found[0];
  EXPECT_EQ(found[1].rfind("sales/bad.cpp:3:", 0), 0u) << found[1];
}

}  // namespace
