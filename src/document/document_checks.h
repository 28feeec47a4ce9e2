// Checks the operations of every stock document make on what a window hands
// them, before anything is written: that a line's money stays within what
// the program and the data file can hold, and that a document's date lies
// inside the file's financial year. The windows check the same as the user
// types; these are the operations' own, so that no way round a window's
// check (a date box enabled again, a figure pasted in) writes a document the
// books cannot hold.
//
//   auto figures = document::without_overflow([&] {
//     auto f = line_figures(...);
//     document::require_storable({f.gross, f.net, f.vat});
//     return f;
//   });
//   if (!figures) refuse "INVALID DATA" at the box;
#pragma once

#include <QDate>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <pqxx/pqxx>
#include <type_traits>

#include "platform/money/money.h"

namespace pelm::document {

// The text a line whose figures are too large is refused with, at its box.
inline constexpr const char* kInvalidDataText = "INVALID DATA";

// The largest quantity a line's row holds (the quantity columns are integers).
inline constexpr std::int64_t kLargestQuantity = 2147483647;

// The largest amount the data file stores (numeric(15,2)): 9999999999999.99.
Money largest_amount();

// Throws MoneyOverflow when an amount lies beyond largest_amount() either
// way: a line that large could be figured but never stored or totalled.
void require_storable(std::initializer_list<Money> amounts);

// Runs `compute` (a line's money); nullopt when it overflowed, in the money
// type's own range or through require_storable.
template <typename Compute>
auto without_overflow(Compute&& compute) -> std::optional<std::invoke_result_t<Compute>> {
  try {
    return compute();
  } catch (const MoneyOverflow&) {
    return std::nullopt;
  }
}

// The open data file's financial year, `super.dt1` to `super.dt2`, both days
// inside. A file whose header holds no year (the windows then check nothing
// either) holds every valid date.
struct FinancialYear {
  QDate start, end;
  bool holds(const QDate& date) const {
    if (!start.isValid() || !end.isValid()) return date.isValid();
    return date.isValid() && date >= start && date <= end;
  }
};
FinancialYear financial_year(pqxx::transaction_base& tx);
// The year of `super.dt1` and `super.dt2` read beside other columns.
FinancialYear year_of(const pqxx::field& dt1, const pqxx::field& dt2);

// The date lies inside the file's financial year (read inside `tx`).
bool inside_financial_year(pqxx::transaction_base& tx, const QDate& date);

}  // namespace pelm::document
