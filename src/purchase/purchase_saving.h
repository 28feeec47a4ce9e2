// SAVE of a purchase bill: one transaction that numbers a new bill with the
// next VNO (from its sequence: no lock), writes the bill's day-book rows ("PR",
// through the posting module with the purchase posting map), stamps every
// lot of the bill as saved and opens (or rewrites) the supplier's open item.
// A failure rolls everything back (the VNO it took stays unused) and is reported;
// the window keeps its lines and heads. A reopened bill keeps its number and
// its rows are rewritten in place by their row codes. The returns netted on
// the bill are posted in the same transaction as its "DN" rows.
#pragma once

#include <QDate>
#include <array>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "posting/day_book.h"
#include "purchase/purchase_heads.h"
#include "purchase/purchase_lines.h"
#include "purchase/purchase_returns.h"

namespace pelm::purchase {

struct PurchaseBill {
  PurchaseKind kind = PurchaseKind::Own;
  int vno = 0;  // 0: a new bill
  int user = 0;
  int supplier = 0;
  std::string bill_no;  // as typed
  QDate bill_date;
  QDate ip_date;
  QDate due_date;
  std::string lr_no;
  QDate lr_date;
  bool outside_state = false;
  bool no_accounts = false;
  std::string narration;
  PurchaseHeads heads;
  PurchaseReturns returns;  // returns netted on the bill
  std::vector<long> lots;  // the lines' lot codes, in grid order
  bool has_mrp_tax_lines = false;
  // The day-book row of each head from the last save (0: none).
  std::array<std::int64_t, kHeadCount> head_codes{};
};

// The first check of the bill that fails: the control to mend and the text
// shown. The financial year bounds the I/P date.
struct SaveRefusal {
  std::string control;
  std::string text;
};
std::optional<SaveRefusal> refused_bill(const PurchaseBill& bill, const QDate& fy_start, const QDate& fy_end);

// The bill's day-book rows, one per head, in the order they are posted.
posting::PostingMap purchase_posting_map(const PurchaseBill& bill, int vno);

struct SavedPurchase {
  int vno = 0;
  std::array<std::int64_t, kHeadCount> head_codes{};
  std::int64_t open_item = 0;
  std::array<std::int64_t, kReturnHeadCount> return_codes{};
  // No head posted a day-book row (every head at 0): the bill's stock is in,
  // its accounts are not, and it waits among the purchases to be accounted.
  bool without_accounts() const;
};

// What the purchase window tells of a save: "PURCHASE BILL A-1 SAVED.  V. NO 12",
// or, for a bill saved without accounts, that it was and where it waits.
std::string saved_purchase_text(PurchaseKind kind, const std::string& bill_no, const SavedPurchase& saved);

// Saves the bill. A refused check throws db::DbError with the check's text;
// a failure of the work throws db::DbError with "DATA CAN NOT BE UPDATED.
// TRY AGAIN." and the server's details.
SavedPurchase save_purchase(pqxx::connection& conn, const PurchaseBill& bill, const QDate& fy_start,
                            const QDate& fy_end);

}  // namespace pelm::purchase
