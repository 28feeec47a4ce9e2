/*
 * Collects a line's columns and values, turning each value into text as it is stored. The typed
 * setters all end in put, which checks the name and keeps one entry per column; lookups walk that
 * same list.
 */
#include "document/line_values.h"

#include <algorithm>
#include <stdexcept>

#include "core/shared/short_date.h"

namespace pelm::document {

const std::string& checked_column(const std::string& column) {
  // The empty test is needed because all_of is true of an empty range.
  const bool plain = !column.empty() && std::all_of(column.begin(), column.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain) throw std::invalid_argument("not a column name: " + column);
  return column;
}

LineValues& LineValues::put(const std::string& column, std::optional<std::string> text) {
  checked_column(column);
  for (auto& e : entries_)
    if (e.column == column) {
      // A repeated column is overwritten in place and keeps its first position, so the list never
      // names it twice.
      e.text = std::move(text);
      return *this;
    }
  entries_.push_back({column, std::move(text)});
  return *this;
}

LineValues& LineValues::set(const std::string& column, std::int64_t value) { return put(column, std::to_string(value)); }
LineValues& LineValues::set(const std::string& column, Money value) { return put(column, value.to_string(Money::kPlaces)); }
LineValues& LineValues::set(const std::string& column, Percent value) { return put(column, value.to_string(4)); }
LineValues& LineValues::set(const std::string& column, const std::string& text) { return put(column, text); }
LineValues& LineValues::set(const std::string& column, const QDate& date) {
  if (!date.isValid()) return put(column, std::nullopt);
  return put(column, core::iso_date(date));
}
LineValues& LineValues::set_null(const std::string& column) { return put(column, std::nullopt); }

bool LineValues::has(const std::string& column) const { return find(column) != nullptr; }

const std::optional<std::string>* LineValues::find(const std::string& column) const {
  // A null pointer means the column was not set; a pointer to an empty optional means it was set
  // to SQL null. Adding another column may move the entries and leave the pointer dangling.
  for (const auto& e : entries_)
    if (e.column == column) return &e.text;
  return nullptr;
}

}  // namespace pelm::document
