// What a debit-note window picks from: its parties (suppliers and
// customers in the own window, suppliers only in the agent window), the
// product list with the salable and non-salable stock of the window's
// trade, and a product's batches of that trade received by the note's
// date, of any status (a debit note returns non-salable goods above all).
#pragma once

#include <QDate>
#include <QString>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/pick_lists.h"
#include "debit_notes/debit_kind.h"
#include "platform/money/money.h"

namespace pelm::debit {

// Fewer characters than this (outer blanks aside) list nothing.
inline constexpr int kSearchFrom = 3;

core::PickList party_list(pqxx::transaction_base& tx, const DebitKind& kind);

struct ProductRow {
  int mcode = 0;
  QString name, packing, manufacturer;
  long sqty = 0, fqty = 0;  // salable stock of the trade
  long eqty = 0;            // sale + free of the trade's other lots
  int box = 0;
};

// Products whose name begins with `typed` (any case; %, _ and \ match
// themselves), of maker `man_code` (0: every maker), by name. Salable own
// stock: status below 6; salable agent stock: status 13; either expiring on
// or after the first day of the note's month. Every other lot of the trade
// with stock is non-salable.
std::vector<ProductRow> search_products(pqxx::transaction_base& tx, const DebitKind& kind, const QString& typed,
                                        const QDate& note_date, int man_code);

struct Batch {
  int code = 0;
  QString batch, bill_no, scheme;
  QDate exp_dt, bill_dt;
  long a_sqty = 0, a_fqty = 0;
  Money s_rate1, s_rate2, mrp, mrp_in;
  Percent tax_rate, schm_s_percent;
  int incl = 0, tax_type = 0, status = 0;
};

// The product's lots of the trade with some stock left, received on or
// before the note's date, any status; first received first when
// `by_receipt`, else earliest expiry first; ties by lot code.
std::vector<Batch> product_batches(pqxx::transaction_base& tx, const DebitKind& kind, int mcode,
                                   const QDate& note_date, bool by_receipt);

}  // namespace pelm::debit
