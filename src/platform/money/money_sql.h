// Money and percentages to and from the server. A numeric column is read as
// its decimal text and parsed exactly (`row[i].as<Money>()`); a Money or
// Percent bound as a statement parameter travels as exact decimal text. No
// value passes through a double on the way. Include where pqxx is linked.
#pragma once

#include <pqxx/pqxx>
#include <string>

#include "platform/money/money.h"

namespace pqxx {

template <>
struct string_traits<pelm::Money> {
  static constexpr const char* name() noexcept { return "pelm::Money"; }
  static constexpr bool has_null() noexcept { return false; }
  static bool is_null(const pelm::Money&) { return false; }
  [[noreturn]] static pelm::Money null() { internal::throw_null_conversion(name()); }
  static void from_string(const char text[], pelm::Money& out) {
    auto m = pelm::Money::parse(text);
    if (!m) throw conversion_error("\"" + std::string(text) + "\" is not an amount");
    out = *m;
  }
  static std::string to_string(const pelm::Money& m) { return m.to_string(pelm::Money::kPlaces); }
};

template <>
struct string_traits<pelm::Percent> {
  static constexpr const char* name() noexcept { return "pelm::Percent"; }
  static constexpr bool has_null() noexcept { return false; }
  static bool is_null(const pelm::Percent&) { return false; }
  [[noreturn]] static pelm::Percent null() { internal::throw_null_conversion(name()); }
  static void from_string(const char text[], pelm::Percent& out) {
    auto p = pelm::Percent::parse(text);
    if (!p) throw conversion_error("\"" + std::string(text) + "\" is not a percentage");
    out = *p;
  }
  static std::string to_string(const pelm::Percent& p) { return p.to_string(4); }
};

}  // namespace pqxx
