// One row of a report: the texts of its declared fields, a null kept apart
// from an empty text. A report holds hundreds of thousands of rows, so a row
// keeps its fields in one block of memory: a count, where each field ends
// (with a mark for a null), then the texts one after another. A row of a
// dozen short fields takes about 150 bytes and one allocation.
//
//   Row r{"Ram Traders", std::nullopt, "12.50"};
//   r[0];                 // "Ram Traders"
//   r[1].has_value();     // false
//   r.set(1, "2024-04-02");
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::report {

class Row {
 public:
  using Cell = std::optional<std::string_view>;

  Row() = default;
  // A row of `fields` nulls.
  explicit Row(std::size_t fields) { begin(fields, 0); }
  Row(std::initializer_list<Cell> cells) { fill(cells); }
  // A row of the given texts (a null is std::nullopt).
  explicit Row(const std::vector<std::optional<std::string>>& cells) { fill(cells); }

  // Filling a row field by field, in order: `begin` with the number of
  // fields and of text bytes, then `append` each field.
  void begin(std::size_t fields, std::size_t bytes) {
    block_.clear();
    block_.reserve(header(fields) + bytes);
    block_.resize(header(fields));
    put(0, static_cast<std::uint32_t>(fields));
    filled_ = 0;
    for (std::size_t i = 0; i < fields; ++i) put(i + 1, kNull);
  }
  void append(const Cell& text) {
    const std::size_t i = filled_++;
    if (!text) return;  // stays null
    block_.append(text->data(), text->size());
    put(i + 1, static_cast<std::uint32_t>(block_.size() - header(size())));
  }

  std::size_t size() const { return block_.empty() ? 0 : get(0); }
  bool empty() const { return size() == 0; }

  Cell operator[](std::size_t i) const {
    const std::uint32_t end = get(i + 1);
    if (end == kNull) return std::nullopt;
    const std::uint32_t start = start_of(i);
    return std::string_view(block_.data() + header(size()) + start, end - start);
  }

  // Changes one field; the others keep their texts.
  void set(std::size_t i, const Cell& text) {
    std::vector<Cell> cells;
    for (std::size_t k = 0; k < size(); ++k) cells.push_back(k == i ? text : (*this)[k]);
    Row changed;
    changed.fill(cells);  // reads this row's texts, replaced only after
    *this = std::move(changed);
  }

  friend bool operator==(const Row& a, const Row& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

 private:
  static constexpr std::uint32_t kNull = 0xffffffffu;

  template <typename Cells>
  void fill(const Cells& cells) {
    std::size_t bytes = 0;
    for (const auto& c : cells) bytes += c ? c->size() : 0;
    begin(cells.size(), bytes);
    for (const auto& c : cells) append(c ? Cell(*c) : Cell());
  }
  static std::size_t header(std::size_t fields) { return (fields + 1) * sizeof(std::uint32_t); }

  // The end of field i's text; a null ends where the field before it did.
  std::uint32_t start_of(std::size_t i) const {
    while (i > 0) {
      const std::uint32_t end = get(i);
      if (end != kNull) return end;
      --i;
    }
    return 0;
  }
  std::uint32_t get(std::size_t slot) const {
    std::uint32_t v;
    std::memcpy(&v, block_.data() + slot * sizeof v, sizeof v);
    return v;
  }
  void put(std::size_t slot, std::uint32_t v) { std::memcpy(block_.data() + slot * sizeof v, &v, sizeof v); }

  std::string block_;
  std::size_t filled_ = 0;
};

}  // namespace pelm::report
