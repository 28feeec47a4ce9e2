// The checks every operation on a saved voucher makes itself, inside the
// transaction that would change it, whatever window or path asked for it
// (typing the number, the ledger panel, the ledger window): the right
// "Voucher Modification" (user 1 and the program's own roles hold every
// right) and the month lock (`datalock`) of the voucher's date. Shared by
// the receipt, payment, contra, note and journal operations.
#pragma once

#include <QDate>
#include <optional>
#include <pqxx/pqxx>

#include "core/shared/notice.h"

namespace pelm::vouchers {

inline constexpr const char* kVoucherModificationItem = "mnu_vouc_mod";
inline constexpr const char* kMonthLockedTitle = "Pelm";
inline constexpr const char* kMonthLockedText = "MONTH LOCKED. DATA CAN NOT BE CHANGED.";

// The financial year of the data file (fy_start .. fy_end, both allowed).
struct Period {
  QDate first;
  QDate last;
  bool holds(const QDate& d) const { return d.isValid() && d >= first && d <= last; }
};

// "INVALID DATE" (title "Pelm INVALID DATA") focused on `focus` when the
// date is not inside the year.
std::optional<core::Notice> refuse_date(const Period& year, const QDate& date, const QString& focus = "tex");

// The permission-denied notice unless the connected user may modify vouchers.
std::optional<core::Notice> refuse_without_modification_right(pqxx::transaction_base& tx);

// The month-locked notice when `date`'s month is locked.
std::optional<core::Notice> refuse_locked_month(pqxx::transaction_base& tx, const QDate& date);

// A refusal carried out of a transaction (what the window is to show).
using core::Refused;

}  // namespace pelm::vouchers
