// Storing opening stock: ADD writes one finished stock batch (`op` 1, `VNO`
// 0, no unsaved mark) with a new `inventory` code from `sequences.inv_code`
// in the same transaction; MODIFY rewrites a batch while what has already
// left it stays covered; DELETE removes a batch nothing has left; the recall
// reads a product's opening batches of the window's kind. Opening stock
// posts nothing: no day book row, no open item.
//
// Every change first asks the right "Sale Invoice Modification" of the
// connected user on the server (the right that opens the opening stock
// windows). ADD, MODIFY and DELETE go through the document line store,
// each transaction under the opening stock's grant (VNO 0; its windows test
// no month lock): a transaction another workstation got in the way of is run
// again a bounded number of times, then reported as failed; the batch is
// stored whole or not at all.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "opening_stock/opening_checks.h"
#include "opening_stock/opening_kind.h"
#include "purchase/purchase_lists.h"

namespace pelm::opening_stock {

// The menu item of the right that opens and changes opening stock: "Sale
// Invoice Modification" ("Opening Stock Modification" is held by no window).
inline constexpr const char* kRightItem = "mnu_sale_mod";

inline constexpr int kStoreAttempts = 20;
inline constexpr const char* kFailureTitle = "Pelm ERROR";
inline constexpr const char* kAddFailureText = "THE STOCK BATCH COULD NOT BE STORED. TRY AGAIN.";
inline constexpr const char* kChangeFailureText = "THE STOCK BATCH COULD NOT BE CHANGED. TRY AGAIN.";
// Every attempt took a code that a stored batch already has.
inline constexpr const char* kCounterBehindText =
    "THE COUNTER OF STOCK BATCH CODES IS BEHIND THE BATCHES STORED, SO THE BATCH COULD NOT BE STORED. "
    "THE COUNTER MUST BE REPAIRED WITH THE SERVICE TOOLS.";
inline constexpr const char* kBatchGoneText = "THIS STOCK BATCH IS NO LONGER IN THE DATA FILE.";

struct StoreResult {
  bool ok = false;
  long code = 0;                       // the batch's code (ADD: the new one)
  bool gone = false;                   // the batch was no longer stored
  std::optional<core::Notice> notice;  // what the window shows when not ok
};

// The connected user holds "Sale Invoice Modification" (user 1 and the
// program's own roles always do).
bool may_change_opening_stock(pqxx::connection& conn);

StoreResult add_opening_batch(pqxx::connection& conn, StockKind kind, const OpeningBatch& batch, int user_id);
StoreResult modify_opening_batch(pqxx::connection& conn, StockKind kind, long code, const OpeningBatch& batch,
                                 int user_id);
// A batch that is no longer stored gives `gone` and no notice: the line stays.
StoreResult delete_opening_batch(pqxx::connection& conn, long code);

// One stored opening batch with what the grid shows of it.
struct StoredBatch {
  long code = 0;
  QString product;  // upper case
  QString packing;
  OpeningBatch batch;
  long available_qty = 0;
  long available_free = 0;
  QString tag;
  int checked = 0;
};
// The product's opening batches of the kind, in the order they were stored.
std::vector<StoredBatch> recall_opening_batches(pqxx::transaction_base& tx, StockKind kind, int mcode);

// Every product for the recall list: "NAME > PACKING" by name, with its code.
struct ProductEntry {
  QString text;
  int mcode = 0;
};
std::vector<ProductEntry> recall_products(pqxx::transaction_base& tx);
// The lists of the window, read in this order; the reading stops at the
// first empty list, whose refusal the window shows.
struct OpeningLists {
  std::vector<ProductEntry> products;
  std::vector<purchase::ListEntry> makers, racks;
};
OpeningLists opening_lists(pqxx::transaction_base& tx);

inline constexpr const char* kNoProductsTitle = "Pelm : MISSING DATA INFORMATION";
inline constexpr const char* kNoProductsText = "NO MEDIDINCES FOUND UNABLE TO INITIALISE OPENIENG INVOICE.";

}  // namespace pelm::opening_stock
