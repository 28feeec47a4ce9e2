// Reopening a saved purchase bill: PREVIOUS BILLS lists a supplier's saved
// bills; opening one claims its lots as the user's unsaved lines in one
// transaction (the modification right and the holder checked there), or,
// when the bill's I/P month is locked in the own-stock window, leaves them
// as they are for viewing only. The loaders read a bill's day-book rows back
// into heads, returns and their row codes, and its lots with their products;
// the start-up recovery uses the same loaders for a bill in modification.
#pragma once

#include <QDate>
#include <array>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "purchase/purchase_heads.h"
#include "purchase/purchase_lines.h"
#include "purchase/purchase_lists.h"
#include "purchase/purchase_returns.h"

namespace pelm::purchase {

// The right item that lets a user reopen saved bills in the window.
const char* modification_right(PurchaseKind kind);

struct PreviousBill {
  std::string bill_no;
  int vno = 0;
};
// The supplier's saved bills of the window's trade that nobody holds,
// newest number first, one entry per bill number and number.
std::vector<PreviousBill> previous_bills(pqxx::transaction_base& tx, PurchaseKind kind, int supplier);

// Refusals of opening (document::LineRefused carries them; a bill held
// elsewhere gives document::kHeldElsewhereTitle/Text).
inline constexpr const char* kDeniedTitle = "Pelm : PERMISSION DENIED.";
inline constexpr const char* kDeniedText = "YOU ARE NOT ALLOWED TO DO THIS. ASK THE ADMINISTRATOR.";
inline constexpr const char* kBillGoneTitle = "Pelm : INVALID OPERATION";
inline constexpr const char* kBillGoneText = "THIS BILL IS NO LONGER IN THE DATA FILE. REFRESH THE LIST.";
inline constexpr const char* kCompleteEntryTitle = "Pelm INVALID OPERATION";
inline constexpr const char* kCompleteEntryText = "COMPLETE EXISING ENTRY";

enum class OpenMode { Modify, View };
// Opens the saved bill `vno` for `user`: refused without the window's
// modification right, when the bill has gone, or when any of its lots is
// held by a user or window (the same user at another workstation included),
// and while the user's window holds lots of another bill or of a new one.
// An own-stock bill whose I/P date falls in a locked month opens for
// viewing only and nothing is marked.
OpenMode open_saved_bill(pqxx::connection& conn, PurchaseKind kind, int user, int vno);

// A bill's day-book rows as the window shows them.
struct BillPostings {
  PurchaseHeads heads;
  std::array<std::int64_t, kHeadCount> head_codes{};
  PurchaseReturns returns;
  // The header as the bill's purchase rows carry it (set when one was found).
  bool has_header = false;
  QDate bill_date, ip_date, due_date, lr_date;
  std::string lr_no, narration;
  bool no_accounts = false;
  // Names of the accounts of additions and deductions, for lists that lack them.
  std::vector<ListEntry> accounts;
};
// `supplier` is the bill's supplier as its lots carry it.
BillPostings bill_postings(pqxx::transaction_base& tx, PurchaseKind kind, int vno, int supplier);

struct BillLot {
  pqxx::row lot;
  std::string product;  // upper case; empty when the product is missing
  std::string pack;
  bool product_missing = false;
  // The lot as the window keeps it. `unreadable` names the fault when a
  // column read as nothing (the rest is then not to be used).
  std::string unreadable;
  long code = 0;
  PurchaseLine line;
  bool checked = false;
  std::int64_t a_qty = 0, a_fqty = 0;  // what is still there of the lot
  // The bill's header as the lot carries it.
  int vno = 0, supplier = 0;
  std::string bill_no;  // "-" when none was typed
  QDate bill_date, ip_date;
  bool outside_state = false;
};
// The lots of the saved bill `vno` of the window's trade, in code order.
std::vector<BillLot> bill_lots(pqxx::transaction_base& tx, PurchaseKind kind, int vno);
// The same for lots already read (the user's unsaved lines).
std::vector<BillLot> with_products(pqxx::transaction_base& tx, const pqxx::result& lots);
// The user's unsaved lots of the kind with their products, in the order
// they were added (what the window brings back at its first showing).
std::vector<BillLot> unsaved_lots(pqxx::transaction_base& tx, PurchaseKind kind, int user);
// The line a stored lot carries.
PurchaseLine line_of_lot(const pqxx::row& lot);

}  // namespace pelm::purchase
