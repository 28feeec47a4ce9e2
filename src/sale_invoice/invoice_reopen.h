// A saved sale invoice brought back into a window: the customer's previous
// bills, reopening one (its rows claimed as the window's unsaved lines in
// one transaction that first checks nobody else holds them), its day-book
// rows and adjusted credits read back, the same parts for a reopened bill
// whose window ended before SAVE, and deleting a reopened bill.
//
// Every path that changes a saved bill asks the right "Sale Invoice
// Modification" itself, on the server, inside its transaction:
//
//   ReopenedBill r = reopen_sale_invoice(conn, kind, owner, vno);
//   if (!r.outcome.ok) show(*r.outcome.notice);   // held elsewhere, no right ...
//   ... SAVE (save_sale_invoice with saved_vno) or delete_sale_invoice(conn, kind, owner, vno)
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "platform/db/db_error.h"
#include "platform/money/money.h"
#include "posting/day_book.h"
#include "stock_out/sale_kind.h"
#include "stock_out/bill_lines.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice/sale_posting_map.h"

namespace pelm::sale {

inline constexpr const char* kModificationNotPossibleText = "MODIFICATION NOT POSSIBLE. COMPLETE EXISTING BILL.";
inline constexpr const char* kNoBillsFoundText = "NO BILLS FOUND";
inline constexpr const char* kAccountedValueDiffersText = "ACCOUNTED VALUE DIFFERS. VERIFY THIS INVOICE.";
inline constexpr const char* kDeleteInvoiceQuestion = "THIS INVOICE WILL BE DELETED AND CANNOT BE RECALLED. PROCEED?";
inline constexpr const char* kInvoiceMonthLockedText = "MONTH LOCKED. DATA CAN NOT BE CHANGED.";

// "SERIOUS PROBLEM. CALL ON <support number>" (and ". DO NOT SAVE THIS
// INVOICE." when the low-class VAT posting differs).
QString serious_problem_text(bool do_not_save);

// The menu item whose right modifies a saved bill of the kind.
const char* modification_item(const KindConfig& kind);

// The right, asked on the server for the connected role.
std::optional<core::Notice> refuse_without_sale_modification(pqxx::transaction_base& tx, const KindConfig& kind);

struct PreviousBill {
  int bill_no = 0;
  int vno = 0;
};

// The customer's saved bills of the kind, cash or credit, newest first; a
// bill whose rows someone holds for modification is not offered.
std::vector<PreviousBill> previous_bills(pqxx::transaction_base& tx, const KindConfig& kind, int customer, bool cash);

// The head of a saved bill, from its first row.
struct SavedHead {
  int vno = 0;
  int op = 0;  // bill_line_kind: 2 cash, 3 credit
  int bill_no = 0;
  int customer = 0;
  QDate invoice_date;
  QString lr_no, transporter;
  QDate lr_date;
  int srep = 0, mrep = 0, del_boy = 0;
  bool dealer_rate = false;
  bool cash() const { return op == kCashBill; }
};

// One posting of a saved bill read back from the day book.
struct PostedRow {
  std::int64_t code = 0;
  Money amount;
  int account = 0;  // the other account of an other debit or credit
  QString narration;
  QDate due_dt;
  bool no_accounts = false;
};
// By head; the rounding, on whichever side, is kept under RoundUp.
using PostedRows = std::map<SaleHead, PostedRow>;

PostedRows read_posted_rows(pqxx::transaction_base& tx, const KindConfig& kind, int vno, int debtor);

// Each head's stored row code on the map (the rounding row serves either
// side); a head stored before and gone now is added with nothing to post,
// so that writing the map deletes its row.
posting::PostingMap with_row_codes(posting::PostingMap map, const std::vector<SalePosting>& heads,
                                   const PostedRows& stored);

// The message of the last posting whose amount differs, to the paisa, from
// the figure recomputed from the lines; empty when all agree.
QString accounted_difference(const PostedRows& posted, const InvoiceTotals& totals);

struct ReopenedBill {
  core::Outcome outcome;
  SavedHead head;
  std::vector<InvoiceLine> lines;  // in `code` order
  PostedRows posted;
  std::vector<OpenCredit> credits;
  bool month_locked = false;  // shown for viewing: no lines added or changed, no delete
  bool view_mode = false;     // "view mode for modification": no lines added, no delete
};

// Reopens the bill `vno` into the owner's window: for any user of the VAT
// and central-sales-tax windows, of the agent window only with its
// modification right. A bill of a locked month is claimed too, and shown
// for viewing.
ReopenedBill reopen_sale_invoice(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner, int vno);

// A numbered bill whose lines the owner's window left unsaved: its head,
// postings and adjusted credits; nothing for a bill never saved.
std::optional<ReopenedBill> recovered_saved_parts(pqxx::connection& conn, const KindConfig& kind,
                                                  const LineOwner& owner);

// How many rows are adjusted against the bill now (a look before asking;
// the delete checks again inside its transaction).
long adjustments_against(pqxx::connection& conn, int vno);

// Deletes the reopened bill `vno` held by the owner: its lines (their stock
// goes back to the lots), its day-book rows and its open item, in one
// transaction; refused while anything is adjusted against it, in a locked
// month, in view mode, or without the right. The numbers are not given again.
core::Outcome delete_sale_invoice(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner, int vno);

// The checks of SAVE of a reopened bill, inside its transaction: the right
// the reopening asks,
// every row of the bill held by the owner, no other bill's lines among the
// owner's, the new date's month open. Returns true when the bill's own month
// is locked: it is then only written back unchanged.
bool check_saved_bill_save(pqxx::transaction_base& tx, const KindConfig& kind, const LineOwner& owner, int vno,
                           const QDate& new_date);

// Thrown by check_saved_bill_save with the notice to show.
class ModificationRefused : public db::DbError {
 public:
  explicit ModificationRefused(core::Notice n);
  core::Notice notice;
};

}  // namespace pelm::sale
