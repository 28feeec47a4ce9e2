// The lines of a purchase bill: each line is one stock lot (`inventory`
// row), written at ADD as the user's unsaved row with its `inv_code` in one
// transaction, rewritten by MODIFY and removed by DELETE under the lot's row
// lock, so stock taken from the lot by a sale at another workstation is seen
// by the sold-stock rules before the change. Both purchase windows (own and
// agent stock) use these; the window reads its boxes into a PurchaseLine.
#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "document/line_store.h"
#include "platform/money/money.h"
#include "stock_in/batch_accounts.h"
#include "stock_in/sold_stock.h"
#include "stock_in/stock_in_costing.h"
#include "stock_in/trade.h"

namespace pelm::purchase {

// Own stock (`purchase`) or agent stock (`purchase_CA`).
using PurchaseKind = stock_in::Trade;

// What ADD and MODIFY take from the line panel.
struct PurchaseLine {
  int mcode = 0;
  std::string batch;  // trimmed
  QDate expiry;       // the first day of the expiry month
  std::int64_t qty = 0;
  std::int64_t free = 0;
  Money rate;
  Money s_rate1;
  Money s_rate2;
  Money mrp;     // MRP for tax
  Money mrp_in;  // MRP on the pack
  bool inclusive = true;
  std::string scheme;  // trimmed
  Money excise;
  Percent ptax;
  Percent disc;
  Percent tax_rate;
  Percent scheme_disc;         // purchase scheme discount %
  Percent sale_scheme_percent;  // the same against sale rate 1
  std::string note;            // the bill's narration, kept on the lot as `tag`
  int tax_type = 1;
  int stock_status = 1;
  int rack = 0;
};

// The header fields a new lot carries from ADD on.
struct LotHeader {
  int supplier = 0;
  std::string bill_no;  // trimmed; empty: not written
  QDate bill_date;
  QDate ip_date;
  int vno = 0;  // 0 for a new bill, the bill's number while a saved bill is changed
};

// The sale and tax accounts of a lot by its VAT rate: 4 or 5 give tax 12 and
// sale 2; 12.5, 13.5 or 14 give 13 and 3; 0 gives sale 4 alone. The agent
// window knows 4, 12.5 and 0 only. A column without a value is not written.
using LotAccounts = stock_in::BatchAccounts;
inline LotAccounts lot_accounts(Percent tax_rate, PurchaseKind kind) { return stock_in::batch_accounts(tax_rate, kind); }

// The line's money as the grid costs it (the stock-in costing of the kind).
stock_in::StockInLineCost purchase_line_cost(PurchaseKind kind, const PurchaseLine& line);
// The same, or nullopt when its quantities or
// rates are too large for the lot's row or for an amount the file can hold
// (never an exception). ADD and MODIFY refuse such a line with "INVALID DATA"
// at oversized_box(): the quantity that is too large, else the rate.
std::optional<stock_in::StockInLineCost> guarded_line_cost(PurchaseKind kind, const PurchaseLine& line);
const char* oversized_box(const PurchaseLine& line);

// The policy of purchase lines: 76 attempts for ADD, 101 for MODIFY.
document::LineStorePolicy purchase_line_policy();
// The holder of a user's unsaved purchase lines of one kind.
document::LineHolder purchase_holder(int user, PurchaseKind kind);

// ADD: writes the lot and returns its code.
long add_purchase_line(pqxx::connection& conn, PurchaseKind kind, int user, const LotHeader& header,
                       const PurchaseLine& line);

// Refusals of MODIFY and DELETE (document::LineRefused carries them).
// The refusals of MODIFY and DELETE on a lot something has left.
using stock_in::kNegativeStockText;
using stock_in::kSoldDeleteText;
using stock_in::kSoldDeleteTitle;
using stock_in::kSoldProductText;
using stock_in::kSoldProductTitle;

void modify_purchase_line(pqxx::connection& conn, PurchaseKind kind, int user, long code, const PurchaseLine& line);

// DELETE: removes the lot `code` when nothing has been taken from it (its
// short quantities count as still there).
void delete_purchase_line(pqxx::connection& conn, long code);

}  // namespace pelm::purchase
