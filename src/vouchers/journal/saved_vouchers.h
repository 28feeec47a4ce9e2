// What the journal and the purchase-return operations share: where a line's
// amount stands against the party's bills, their texts, the notices they
// return, the checks of a change to a saved voucher and the reopening of
// one. The other voucher kinds of this folder family read nothing here.
#pragma once

#include <QDate>
#include <QString>
#include <exception>
#include <pqxx/pqxx>
#include <string>
#include <variant>

#include "core/shared/notice.h"
#include "core/shared/read_failure.h"
#include "platform/db/retry.h"

namespace pelm::vouchers::journal {

// `lis_cat`: -1 none chosen.
enum class RefKind { None = -1, Advance = 0, AgstRef = 1, OnAccount = 2 };

inline constexpr const char* kUnknownError = "UNKNOWN ERROR. RETRY.";
inline constexpr const char* kSystemErrorTitle = "Pelm SYSTEM ERROR";
inline constexpr const char* kNoVoucher = "NO VOUCHER FOUND";

// A refusal that only moves the focus to `control`.
core::Notice focus_on(const char* control);
// "UNKNOWN ERROR. RETRY." with what went wrong behind it.
core::Notice system_error(const std::string& details);

// The checks of a change to saved voucher `vno`, whose first row's date
// `first_date` (one bound value, the VNO) reads: "NO VOUCHER FOUND"
// without one, then the right "Voucher Modification" and the month lock.
// Throws core::Refused; gives the voucher's date.
QDate check_saved(pqxx::transaction_base& tx, int vno, const char* first_date);

// Reopens voucher `vno` in one transaction: `check(tx)` refuses (core::Refused),
// `load(tx)` reads it. A failure to read is "THE VOUCHER COULD NOT BE READ.".
template <class Voucher, class Check, class Load>
std::variant<Voucher, core::Notice> open_saved(pqxx::connection& conn, Check check, Load load) {
  try {
    db::BoundedRead tx(conn);
    check(tx);
    auto v = load(tx);
    tx.commit();
    return *v;
  } catch (const core::Refused& r) {
    return r.notice();
  } catch (const std::exception& e) {
    return core::read_failure("Pelm : ERROR", "THE VOUCHER COULD NOT BE READ.", e);
  }
}

}  // namespace pelm::vouchers::journal
