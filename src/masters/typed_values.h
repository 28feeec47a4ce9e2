// Checks of what the master windows read from their boxes, made before
// anything is converted or written. Every master operation tests its texts
// with fits() and reads its numbers with leading_number(), then tests them
// against their column with fits_numeric() or fits_integer(); a value that
// fails is refused as INVALID DATA at its box. (The retry pattern turns a
// value the server still refuses into the same text: see db::to_db_error.)
#pragma once

#include "core/shared/text_helpers.h"

#include <QString>
#include <optional>
#include <string>

namespace pelm::masters {

// True when the text holds a character below the blank, DEL, or one of the
// C1 controls (U+0080..U+009F). NUL in particular would cut the text short
// on its way to the server; the others are invisible in lists and prints.
bool has_control_characters(const QString& text);

// A text the column can hold: at most `width` characters (as the server
// counts them) and no control characters.
bool fits(const QString& text, int width);

// Numbers are read by the one reader of typed numbers (core/shared/text_helpers.h).
using core::leading_number;
using core::typed_number;

// A column numeric(precision, scale).
struct NumericColumn {
  int precision = 15;
  int scale = 2;
};
inline constexpr NumericColumn kAmountColumn{15, 2};  // amounts, balances, targets
inline constexpr NumericColumn kRateColumn{7, 3};     // rates, commissions, discounts

// The text written for a value: rounded to the column's scale here, so the
// server rounds nothing and what was checked is what is stored. Nullopt
// when the value is not finite or does not fit once rounded (9999.9996 does
// not fit numeric(7,3): it rounds to 10000.000).
std::optional<std::string> numeric_text(double value, NumericColumn column);
inline bool fits_numeric(double value, NumericColumn column) { return numeric_text(value, column).has_value(); }
// The same for a typed text, done on its decimal digits as typed (a double
// could not hold 9999999999999.995 exactly): the leading number rounded
// half away from zero to the column's scale, "0.00" style when the text has
// no number; nullopt when it does not fit once rounded.
std::optional<std::string> typed_numeric_text(const QString& typed, NumericColumn column);
// A value whose whole part an integer column takes.
bool fits_integer(double value);

}  // namespace pelm::masters
