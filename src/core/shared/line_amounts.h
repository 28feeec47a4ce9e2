// The money of one item line of a stock-out document (sale invoices, the
// central-sales-tax and agent invoices, delivery notes and their conversion,
// debit notes). Every window, posting and repair tool computes a line's
// amounts through these routines, so one line always gives one set of
// amounts. Also the program's currency type and its one paisa rounding.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace pelm::core {

// Signed fixed point with four decimals: a 64-bit count of ten-thousandths.
// There is no implicit conversion from double or to it, so a quantity can
// never be added to an amount by accident.
class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency from_raw(std::int64_t ten_thousandths) { return Currency(ten_thousandths); }
  static constexpr Currency from_paise(std::int64_t paise) { return Currency(paise * 100); }
  // The nearest ten-thousandth; a tie goes to the even digit.
  static Currency from_double(double value);
  // Exact reading of a decimal text such as "-1234.5" or "0.0001" (the way
  // the server sends numeric values). Digits beyond the fourth decimal are
  // rounded half away from zero. Empty or malformed text gives nullopt.
  static std::optional<Currency> parse(const std::string& text);

  constexpr std::int64_t raw() const { return units_; }
  double to_double() const { return static_cast<double>(units_) / kScale; }  // exact for amounts in use
  // Fixed decimals (0 to 4), e.g. to_string(2) == "270.00"; rounds half away from zero.
  std::string to_string(int decimals = 2) const;

  constexpr Currency operator-() const { return Currency(-units_); }
  constexpr Currency operator+(Currency o) const { return Currency(units_ + o.units_); }
  constexpr Currency operator-(Currency o) const { return Currency(units_ - o.units_); }
  constexpr Currency& operator+=(Currency o) { units_ += o.units_; return *this; }
  constexpr Currency& operator-=(Currency o) { units_ -= o.units_; return *this; }
  constexpr auto operator<=>(const Currency&) const = default;

 private:
  constexpr explicit Currency(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

// The one rounding to the paisa of the program: half away from zero.
Currency round_to_paisa(Currency amount);

// Brings a double to two decimals as the program's money formatting does: the
// double is read as its 15-significant-digit decimal text (so 2.675 counts as
// 2.675, not as the binary 2.67499...) and rounded half away from zero.
Currency round_to_paisa(double value);

// The VAT classes, by exact value of the rate.
bool is_low_vat_class(double tax_rate);   // 4, 5
bool is_high_vat_class(double tax_rate);  // 12.5, 13.5, 14

// `sale_tax_type` of a line.
enum class SaleTaxType : std::int16_t {
  TrpOnSaleQty = 1,          // "1. TRP ON S.QTY"
  TrpOnSaleAndFreeQty = 2,   // "2. TRP ON S.QTY + F.QTY"
  MrpOnSaleQty = 3,          // "3. MRP ON S.QTY"
  MrpOnSaleAndFreeQty = 4,   // "4. MRP ON S.QTY + F.QTY"
  Undefined = 5,             // "5. UN DEFINED"
  CstBilling = 6,            // "6. C S T BILLING"
};

// One line's inputs, as the document windows hold them. Discounts are
// percentages and are added before the rate is reduced (10 + 10 = 20 %).
struct LineInput {
  double rate = 0;   // sale rate per unit before discount
  double sqty = 0;   // sale quantity
  double fqty = 0;   // free quantity
  double disc1 = 0;  // first discount %
  double disc2 = 0;  // second discount %
  double mrp = 0;    // MRP per unit
};

// Net unit rate: rate - rate * 0.01 * (disc1 + disc2), to the ten-thousandth.
Currency net_unit_rate(const LineInput& line);

// The discounted value of the sale quantity in doubles, unrounded. The
// windows use discounted_amount for low-class lines and discounted_value for
// zero-rated lines; both give the same value.
double discounted_amount(const LineInput& line);
double discounted_value(const LineInput& line);

// The same value through the net unit rate in the currency type (high-class
// lines): N * sqty, to the ten-thousandth.
Currency discounted_amount_cur(const LineInput& line);

// The value the line's VAT is charged on, by tax type and VAT class:
//   types 1 and 6: R(N * sqty) at any rate;
//   type 2: low class R(N * (sqty + fqty)), high class R(N * sqty);
//   types 3 and 4: low class mrp * sqty (type 4: * (sqty + fqty)) kept to
//   four decimals, high class R(N * sqty);
//   type 5, a type outside 1..6, and types 2 to 4 at a rate of neither
//   class: 0.
// R is round_to_paisa(double).
Currency line_taxable_amount(const LineInput& line, int tax_type, double tax_rate);

}  // namespace pelm::core
