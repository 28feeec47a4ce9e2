// The bill-to-bill statement of one account: its open items (outstandings
// rows with adj_no 0) by bill date, one line each, or each followed by the
// rows that settle it (adj_no = the item's VNO) with the receipt or payment
// number, cheque and narration of the day-book line that made them and a
// sub-total; then the total of what remains, and the account's closing
// balance from the day book (opening plus every posting of both books).
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "platform/money/money.h"

namespace pelm::ledgers {

struct StatementLine {
  enum class Kind { Bill, Settlement, SubTotal, Total };
  Kind kind = Kind::Bill;
  QString reference;  // bill number; a settlement's v_type; "Sub Totals:"; the total's caption
  QDate date;
  std::optional<Money> amount, paid, balance;  // columns Amount, Rec/Pay, Balance (empty when unset)
  bool hide = false;  // "H": belongs to a cleared bill (payment-details layout)
  QString rec_no, chqno, narration;
  // One-line layout: a bill whose balance is 0.00, drawn in the cleared colour.
  bool cleared() const { return kind == Kind::Bill && balance && balance->is_zero(); }
};

struct BillStatement {
  std::vector<StatementLine> lines;  // the total line last; empty without open items
  std::optional<Money> closing;      // set when there are open items
};

BillStatement bill_statement(pqxx::transaction_base& tx, int account, bool with_payments);

// Hide Cleared Bills: whether line `i` is hidden. The total line never is;
// with payment details a line marked "H" is, otherwise a line whose
// balance is 0.00.
bool hidden_when_cleared(const BillStatement& statement, std::size_t i, bool with_payments);

}  // namespace pelm::ledgers
