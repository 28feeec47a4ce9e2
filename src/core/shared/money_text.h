// Amounts and percentages in boxes: how a window reads what was typed and
// shows a value. The text goes to the money type exactly, never through a
// double.
#pragma once

#include <QString>
#include <optional>

#include "platform/money/money.h"

namespace pelm::core {

// The whole text as an amount (outer blanks allowed); nullopt when it is not one.
std::optional<Money> money_in(const QString& text);
std::optional<Percent> percent_in(const QString& text);

// The decimal number at the start of a text, the way boxes are read
// leniently: "12abc" gives 12, "abc" and "" give 0, "1e3" gives 1. A number
// too large for the type gives the largest value of its sign, so that the
// caller's range check refuses it.
Money leading_money(const QString& text);
Percent leading_percent(const QString& text);

// Fixed decimals, rounded half away from zero: money_text(m) == "270.00".
QString money_text(Money amount, int decimals = 2);
QString percent_text(Percent rate, int decimals = 2);

}  // namespace pelm::core
