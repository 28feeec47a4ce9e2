// Working on a saved voucher of the receipt, payment, contra and account
// note windows: reopening it by number (from the number box, the window's
// ledger panel or the ledger window: one operation for all of them),
// deleting one line and re-dating the whole voucher. Each checks, inside
// its own transaction, the right "Voucher Modification" and the month lock
// of the voucher's date, so no path gets round them. Day-book rows of kind
// "CN" that a stock credit note posted are not opened or deleted here: the
// note's stock would stay returned without its postings.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <variant>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "vouchers/voucher_guards.h"
#include "vouchers/voucher_kinds.h"

namespace pelm::vouchers {

inline constexpr const char* kNoVoucherText = "NO VOUCHER FOUND";
inline constexpr const char* kStockCreditNoteText = "THIS IS A STOCK CREDIT NOTE. OPEN IT IN ITS OWN WINDOW.";
inline constexpr const char* kDateNotChangedTitle = "Pelm : FAILURE TO UPDATE DATA";
inline constexpr const char* kDateNotChangedText = "FAILURE TO UPDATE. DATE NOT CHANGED.";

struct SavedLine {
  std::int32_t sl_no = 0;
  std::int32_t recact = 0;
  std::int32_t payact = 0;
  QString recact_name;  // in capitals
  QString payact_name;
  QString reference;    // pur_bill_no
  std::int64_t item_code = 0;  // the line's open-item row, 0 for none
  QString rec_no;
  QString chq_no;
  QDate chq_dt;
  Money amount;
  bool post_dated = false;
  bool no_accounts = false;
  QString narration;
  // The party and counter account of the line by the kind's sides.
  std::int32_t party(VoucherKind kind) const { return rules_of(kind).party_credited ? payact : recact; }
  std::int32_t counter(VoucherKind kind) const { return rules_of(kind).party_credited ? recact : payact; }
};

struct SavedVoucher {
  VoucherKind kind = VoucherKind::Receipt;
  std::int32_t vno = 0;
  QDate vdate;  // of its first line
  std::vector<SavedLine> lines;  // by line number
  std::int32_t party() const { return lines.empty() ? 0 : lines.front().party(kind); }
  Money total() const;
};

// Reads voucher `vno` of `kind` for changing it. Refused: no such voucher
// ("NO VOUCHER FOUND"), the right missing, its month locked, a stock credit
// note.
std::variant<SavedVoucher, core::Notice> open_voucher(pqxx::connection& conn, VoucherKind kind, std::int32_t vno);

// The line the delete took out, so the window can put it back into its boxes.
struct DeletedLine {
  SavedLine line;
  int lines_left = 0;  // 0: the voucher is gone and its number is not used again
};

// Deletes line `sl_no` of the voucher (its day-book row and its open-item
// row) in one transaction; what it settled is open again. Refused as
// open_voucher, and ("ADJUSTMENTS FOUND. BILL CAN NOT BE DELETED.") when
// another document settles the advance it opened, a bill took it, or the
// line settles part of a credit a bill has taken since.
std::variant<DeletedLine, core::Notice> delete_line(pqxx::connection& conn, VoucherKind kind, std::int32_t vno,
                                                    std::int32_t sl_no);

// Gives every row of the voucher (day book and open items) the date
// `vdate`, in one transaction. Only for a numbered voucher and a date
// inside the year whose month, like the old one, is not locked, and not
// after a bill that took a credit of the voucher ("ADVANCE OF RECEIPT NO.
// 12 IS TAKEN BY SALE BILL NO. 3 OF 10/05/26. DATE NOT CHANGED.").
std::optional<core::Notice> redate_voucher(pqxx::connection& conn, VoucherKind kind, std::int32_t vno,
                                           const QDate& vdate, const Period& year);

}  // namespace pelm::vouchers
