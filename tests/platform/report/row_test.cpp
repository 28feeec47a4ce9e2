// A report row keeps each field's text, and a null apart from an empty text,
// whatever mix of them it holds.
#include <gtest/gtest.h>

#include "platform/report/row.h"

namespace pelm::report {
namespace {

TEST(ReportRow, KeepsTextsNullsAndEmptiesInTheirPlaces) {
  using Cells = std::vector<std::optional<std::string>>;
  const Cells cases[] = {
      {},
      {std::nullopt},
      {""},
      {"Ram Traders", std::nullopt, "", "12.50"},
      {std::nullopt, std::nullopt, "2024-04-02", std::nullopt, "x"},
      {std::string(70000, 'a'), "after a long text"},
  };
  for (const Cells& cells : cases) {
    const Row row(cells);
    ASSERT_EQ(row.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      ASSERT_EQ(row[i].has_value(), cells[i].has_value()) << i;
      if (cells[i]) EXPECT_EQ(*row[i], *cells[i]) << i;
    }
    // Each field changed alone leaves the others as they were.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("new")}) {
        Row changed = row;
        changed.set(i, value ? Row::Cell(*value) : Row::Cell());
        Cells want = cells;
        want[i] = value;
        EXPECT_EQ(changed, Row(want)) << i;
      }
    }
  }
  EXPECT_NE(Row({"a", ""}), Row({"a", std::nullopt}));
  EXPECT_EQ(Row(3), Row({std::nullopt, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace pelm::report
