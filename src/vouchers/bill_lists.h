// The open items a voucher line may settle (the reference list of kind
// "AGAINST REF" / "AGST REF"), and the ordering of bill numbers that every
// voucher window shares: numerically where the bill number is a number
// (9 before 10), the rest after them by text, never failing on a bill
// number that is not a number.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/money/money.h"
#include "vouchers/voucher_kinds.h"

namespace pelm::vouchers {

// ORDER BY terms for a bill-number column: its numeric value where it is
// all digits, then the text. `column` is a column name from the program.
std::string numeric_bill_order(const std::string& column);

struct OpenBill {
  std::int64_t code = 0;  // the open item (what a settling line names)
  std::int32_t vno = 0;   // the document that opened it
  QString bill_no;
  QDate bill_dt;
  QDate due_dt;
  Money billed;   // lbl_ori_amt
  Money open;     // lbl_bal_amt, and the amount proposed
  Money dis_amt;  // lbl_dis_amt
  bool unaccounted = false;  // txt_unacc
  Money settled() const { return billed - open; }  // lbl_rec_amt
};

// The party's open items that a line of `kind` settles, in the window's
// order: receipt by bill date; payment by due date then bill number as
// text; credit note (due by `vdate`) by due date then bill number as a
// number; debit note (due by `vdate`) by due date then bill number as text.
// Only the items of the line's book: a line ticked "No Accounts"
// (`no_accounts`) settles bills of that book only, any other line those of
// the accounts.
std::vector<OpenBill> open_bills(pqxx::transaction_base& tx, VoucherKind kind, std::int32_t party, const QDate& vdate,
                                 bool no_accounts);

// One open item as it stands now (the bill click), or nullopt.
std::optional<OpenBill> open_bill(pqxx::transaction_base& tx, VoucherKind kind, std::int64_t code);

// Sum of what is left open on the listed bills (`tot_due`).
Money total_open(const std::vector<OpenBill>& bills);

}  // namespace pelm::vouchers
