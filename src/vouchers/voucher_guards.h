// The checks every operation on a saved voucher makes itself, inside the
// transaction that would change it, whatever window or path asked for it
// (typing the number, the ledger panel, the ledger window): the right
// "Voucher Modification" (user 1 and the program's own roles hold every
// right) and the month lock (`datalock`) of the voucher's date. Shared by
// the receipt, payment, contra, note and journal operations.
#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/notice.h"
#include "posting/grant.h"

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

// Takes the books' grant of vouchers `vnos` of type `v_type` for `how`
// (posting::take_grant), before the operation writes their rows: the
// server gives it by the rights of the voucher's own window (the
// modification right for a saved voucher's change). Its refusal is the
// program's own: Refused with the permission-denied notice.
void take_voucher_grant(pqxx::transaction_base& tx, const std::string& v_type, const std::vector<std::int32_t>& vnos,
                        posting::How how);

// What a write the server refused tells the user: its month lock
// ("MONTH LOCKED. DATA CAN NOT BE CHANGED.") or its refusal of a right, in
// the program's own notices; nullopt for any other failure (`state` the
// SQLSTATE).
std::optional<core::Notice> refusal_of_state(const std::string& state);

}  // namespace pelm::vouchers
