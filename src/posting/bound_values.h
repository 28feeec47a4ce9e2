// Values of the columns a posting writes, each travelling as a bound
// parameter: whole numbers, amounts (exact decimal text, rounded to the
// paisa as the server stores them), dates (ISO text, never the locale's
// form; an invalid QDate is SQL null), texts. Column names come only from
// the program and are checked against the table's own list before any SQL
// is made with them.
#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/money/money.h"

namespace pelm::posting {

class Value {
 public:
  Value() = default;  // SQL null
  Value(int number) : text_(std::to_string(number)) {}
  Value(std::int64_t number) : text_(std::to_string(number)) {}
  Value(Money amount) : text_(round_to_paisa(amount).to_string(2)) {}
  Value(const QDate& date);
  Value(std::string text) : text_(std::move(text)) {}
  Value(const char* text) : text_(std::string(text)) {}

  bool is_null() const { return !text_; }
  const std::optional<std::string>& text() const { return text_; }

 private:
  std::optional<std::string> text_;
};

// One further column of a row: `name` is a column of the table written.
struct Column {
  std::string name;
  Value value;
};
using Columns = std::vector<Column>;

// Inserts one row into `table` ("daybok" or "outstandings") and returns its
// new code.
std::int64_t insert_row(pqxx::transaction_base& tx, const std::string& table, const Columns& columns);
// Overwrites the named columns of the row with `code`; false when no row
// has that code. The other columns keep their values.
bool update_row(pqxx::transaction_base& tx, const std::string& table, std::int64_t code, const Columns& columns);

// A row a statement wrote, for naming the account a key refused.
struct WrittenRow {
  std::string table;
  const Columns* columns;
};
// Throws PostingError(MissingAccount) naming the account the server's key
// from the posting tables to the accounts refused in one of `rows`.
[[noreturn]] void refuse_missing_account(const pqxx::foreign_key_violation& e, const std::vector<WrittenRow>& rows);

// Throws PostingError(BadColumn) unless `column` is a column of `table`.
void require_column(const std::string& table, const std::string& column);

}  // namespace pelm::posting

namespace pqxx {

template <>
struct string_traits<pelm::posting::Value> {
  static constexpr const char* name() noexcept { return "pelm::posting::Value"; }
  static constexpr bool has_null() noexcept { return true; }
  static bool is_null(const pelm::posting::Value& v) { return v.is_null(); }
  static pelm::posting::Value null() { return {}; }
  static std::string to_string(const pelm::posting::Value& v) { return v.text().value_or(""); }
};

}  // namespace pqxx
