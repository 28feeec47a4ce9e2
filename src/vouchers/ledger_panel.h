// The ledger panel beside the receipt, payment and contra windows: one row
// per voucher that touches the account, with its debit, credit and running
// balance, between an opening row and a totals row. The book chosen (all,
// accounted, unaccounted) decides the opening and which vouchers are
// listed; a listed voucher shows its whole net amount on the account.
// The receipt and payment panel covers the year from its first day on;
// the contra panel a month or a day.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <pqxx/pqxx>
#include <vector>

#include "platform/money/money.h"

namespace pelm::vouchers {

enum class LedgerBook { All, Accounted, Unaccounted };

struct PanelRow {
  QDate vdate;
  QString v_type;
  std::int32_t vno = 0;
  Money net;      // debit positive
  Money running;  // after the row
  QString bill_no;
  QString chq_no;
  QString narration;
};

struct LedgerPanel {
  Money opening;  // on the first day, debit positive
  std::vector<PanelRow> rows;
  Money debits;   // the debit total, the opening's debit included
  Money credits;  // the credit total (positive), the opening's credit included
  Money closing() const { return rows.empty() ? opening : rows.back().running; }
};

// `end` is excluded; an invalid `end` leaves the period open.
LedgerPanel ledger_panel(pqxx::transaction_base& tx, std::int32_t account, LedgerBook book, const QDate& first,
                         const QDate& end = {});

// "Closing Balance : " and the amount with "  Dr." / "  Cr.", or "0.00".
QString closing_text(Money closing);

}  // namespace pelm::vouchers
