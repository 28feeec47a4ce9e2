// Adding a line to a receipt, payment, contra entry or account credit or
// debit note. The window reads its boxes into a LineEntry; check_line runs
// the ordered checks (the first failure names the box to focus, with a
// message where the user needs one) and gives the line to post; add_line
// writes it in one transaction of its own, retried a few times when another
// workstation gets in the way: the voucher number on the first line, the
// line number (largest + 1), the day-book row and, for a listed bill, the
// row settling exactly that open item or, for an advance, a new open item.
// auto_adjust spreads one amount over a customer's listed bills, one line
// per bill, each committed on its own.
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
#include "vouchers/bill_lists.h"
#include "vouchers/voucher_guards.h"
#include "vouchers/voucher_kinds.h"

namespace pelm::vouchers {

// What the window's boxes hold when ADD is pressed.
struct LineEntry {
  VoucherKind kind = VoucherKind::Receipt;
  std::int32_t vno = 0;          // the voucher on screen; 0 for a new voucher
  QDate vdate;                   // invalid when the date box holds no date
  std::int32_t party = 0;        // combo_accounts; 0 when none is chosen
  std::optional<RefKind> ref;    // lis_cat; none chosen
  std::int32_t counter = 0;      // combo_cash
  QString reference;             // the text of combo_bills
  std::optional<OpenBill> bill;  // the listed bill chosen (AGAINST REF)
  bool due_shown = false;        // tex1 (ADVANCE)
  QDate due_date;
  bool cheque_shown = false;     // txt_chq_no / tex_chq shown
  QString chq_no;
  QDate chq_dt;
  QString rec_no;
  QString amount_text;
  bool post_dated = false;       // opt_post
  bool no_accounts = false;      // chk_acc
  QString narration;
};

// A line ready to post.
struct VoucherLine {
  VoucherKind kind = VoucherKind::Receipt;
  std::int32_t vno = 0;
  QDate vdate;
  std::int32_t party = 0;
  std::int32_t counter = 0;
  RefKind ref = RefKind::OnAccount;
  std::int64_t bill_code = 0;  // the open item settled (listed bill), else 0
  QString reference;           // pur_bill_no
  QDate due_date;              // an advance's due date
  QString chq_no;              // empty: no cheque (also when the boxes are hidden)
  QDate chq_dt;
  QString rec_no;
  Money amount;
  bool post_dated = false;
  bool no_accounts = false;
  QString narration;
};

// The checks of ADD in their order; a Notice with an empty text moves the
// focus only.
std::variant<VoucherLine, core::Notice> check_line(const LineEntry& entry, const Period& year);

struct AddedLine {
  std::int32_t vno = 0;
  std::int32_t sl_no = 0;
  std::int64_t day_code = 0;
  std::int64_t item_code = 0;  // the settling row or the advance; 0 for none
};

// Writes the line inside `tx` (the caller's transaction); throws Refusal
// for a refused line (locked month, bill no longer open ...).
AddedLine post_line(pqxx::transaction_base& tx, const VoucherLine& line);

using Refusal = core::Refused;

// One line in a transaction of its own. Either the line, or the notice of a
// refusal or a failure ("UNKNOWN ERROR. RETRY." after the last attempt);
// then nothing was written.
std::variant<AddedLine, core::Notice> add_line(pqxx::connection& conn, const VoucherLine& line);

struct AdjustResult {
  std::vector<AddedLine> lines;
  std::vector<Money> amounts;  // what each line settled
  Money left;                  // not settled: no bill was left for it
  std::optional<core::Notice> notice;  // a failure that stopped the adjustment
};

// Settles `amount` over `bills` in their order (the chosen bill first),
// each bill in full but the last one reached; `line` gives everything else
// of the lines (party, counter account, cheque ...). Lines committed stay
// committed when a later one fails.
AdjustResult auto_adjust(pqxx::connection& conn, VoucherLine line, const std::vector<OpenBill>& bills, Money amount);

inline constexpr int kLineAttempts = 5;

}  // namespace pelm::vouchers
