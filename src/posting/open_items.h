// Open items (`outstandings`): a bill, an advance or a credit that a party
// still owes or is owed, and the rows that settle them. An open item has
// adj_no 0; the server's `open_item_rule` keeps what is left of it
// (`dr_amt` of a receivable, `cr_amt` of a payable) from what was billed
// and the rows settling it.
//
// A settling row names exactly one item: its `code` in `adj_code`, beside
// the item's document number in `adj_no` (which reports read). Rows written
// before adj_code was kept have it 0 and still settle by adj_no alone.
// Everything runs inside the caller's transaction.
#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/money/money.h"
#include "posting/bound_values.h"

namespace pelm::posting {

// Which way an item points: a receivable is billed in `ori_dr_amt` (the
// party owes: sale bills, advances paid out, debit notes), a payable in
// `ori_cr_amt` (owed to the party: purchase bills, advances received,
// credit notes).
enum class ItemSide { Receivable, Payable };

struct OpenItem {
  std::int32_t vno = 0;
  std::string v_type;
  std::int32_t party_act = 0;
  std::string bill_no;  // "ADVANCE" for an advance
  QDate bill_dt;
  QDate due_dt;
  ItemSide side = ItemSide::Receivable;
  Money amount;             // what is billed, rounded to the paisa
  std::int32_t sl_no = 0;   // line of the voucher that opened it
  int unact = 0;
  Columns extra;            // dn_act, dis_amt, narration, ca_sale ...
  std::int64_t code = 0;    // the item as last saved: rewritten in place; 0 opens a new one
};

// The columns an open item is written with (its code aside).
Columns item_columns(const OpenItem& item);

// Opens the item (or rewrites the one named by `code`, which keeps what
// settles it); returns its code.
std::int64_t open_item(pqxx::transaction_base& tx, const OpenItem& item);

// The document's own open item (adj_no 0) with `vno` and `v_type`; the
// first one when a voucher opened several.
std::optional<std::int64_t> find_open_item(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type);

struct ItemState {
  std::int64_t code = 0;
  std::int32_t vno = 0;
  std::string v_type;
  std::string bill_no;
  std::int32_t party_act = 0;
  ItemSide side = ItemSide::Receivable;
  Money billed;
  Money open;  // what is left
  bool is_open = true;  // adj_no 0
  std::int32_t adj_no = 0;     // the document it settles
  bool taken_whole = false;    // a credit a bill took whole (attach_item), not a voucher's settlement
  int unact = 0;               // 1: kept in the "No Accounts" book
};

// The item with `code` as it stands, or nullopt. With `lock`, its row is
// held until the transaction ends (a second workstation taking the same
// item waits, and then reads what the first one wrote).
std::optional<ItemState> item_state(pqxx::transaction_base& tx, std::int64_t code, bool lock = false);

struct Settlement {
  std::int64_t item_code = 0;  // the one open item settled
  std::int32_t vno = 0;        // the settling document
  std::string v_type;
  std::int32_t party_act = 0;  // must be the item's party
  Money amount;                // above 0 and not above what is left open
  std::string bill_no;         // empty: the item's bill number
  QDate bill_dt;
  QDate due_dt;
  std::int32_t sl_no = 0;
  int unact = 0;
  Columns extra;               // dn_act ...
  // A settlement may take an item below 0 only where the document allows it.
  bool allow_beyond_balance = false;
};

// Writes the settling row after checking, under the item's row lock, that
// the item exists, is open, is the party's, is kept in the settlement's book
// (`unact`: a line of one book never settles a bill of the other) and has
// the amount left.
// A receivable is settled by a credit (`cr_amt`), a payable by a debit.
// Returns the settling row's code.
std::int64_t settle(pqxx::transaction_base& tx, const Settlement& s);

// Takes back one settlement written by settle(): deletes the settling row
// `code`; what it settled is open again. False when there is no such row.
bool undo_settlement(pqxx::transaction_base& tx, std::int64_t code);

// Sets an open credit or debit item (a credit note, an advance) against the
// open item of document `target_vno` / `target_v_type`: the item itself
// becomes the settling row (adj_no = target_vno, adj_code = the target's
// item when it has one), marked as taken whole (`credit_taken` 1), so that
// it is told from the rows vouchers write to settle the same document.
void attach_item(pqxx::transaction_base& tx, std::int64_t item_code, std::int32_t target_vno,
                 const std::string& target_v_type);
// Takes an attached item back: it is an open item of its own again, with
// what it was billed left open.
void detach_item(pqxx::transaction_base& tx, std::int64_t item_code);

// Deletes a document's rows in `outstandings` (items it opened and rows it
// settled with), all or those of line `sl_no`; what they settled is open
// again. Refused with PostingError(AdjustedElsewhere, "ADJUSTMENTS FOUND.
// BILL CAN NOT BE DELETED.") while another document settles an item that
// would go, a bill took a credit that would go (attach_item), or a row
// that would go settles part of a credit a bill has taken since. Returns
// how many rows went.
int delete_items(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                 std::optional<std::int32_t> sl_no = std::nullopt);

// Deletes the open item with `code` and what it alone holds; false when
// there is no such row.
bool delete_item(pqxx::transaction_base& tx, std::int64_t code);

// What settling row `alias` takes off the item it settles, as SQL over the
// row: what it carries (`ori_cr_amt` off a receivable, `ori_dr_amt` off a
// payable), or for a credit a bill took whole what was left of it when it
// was taken (`cr_amt`, `dr_amt`), as the server's open-item rule counts it.
std::string settles_receivable_sql(const std::string& alias);

// A document's kind as the clerk knows it, by its day-book type ("SR":
// "SALE BILL", "RV": "RECEIPT" ...); nullptr for a type not listed.
const char* document_kind(const std::string& v_type);
std::string settles_payable_sql(const std::string& alias);

// Gives every row of the document in `outstandings` the bill date `bill_dt`
// (re-dating a voucher); returns how many rows.
int redate_items(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type, const QDate& bill_dt);

// A row that settles one of a document's open items: a line of another
// document (a receipt, a payment, a journal ...) or an item of its own set
// against it (a credit note or an advance that a sale bill took up).
struct SettlingRow {
  std::int64_t code = 0;
  std::int32_t vno = 0;  // the settling document
  std::string v_type;
  bool taken_whole = false;  // a credit the bill took in its own window (attach_item), no voucher's line
  std::int32_t party_act = 0;
  std::string number;        // the settling document's number as the clerk sees it
  int unact = 0;             // the settling row's book: 1 "No Accounts"
};

// The rows settling document `vno` / `v_type` (credits.h, settlements_of)
// whose party is not `party`, in code order. The items are locked first, so
// a document settling one meanwhile waits for the caller's transaction to
// end and then finds the item as the caller left it.
std::vector<SettlingRow> settled_by_other_parties(pqxx::transaction_base& tx, std::int32_t vno,
                                                  const std::string& v_type, std::int32_t party);

// Why document `vno` / `v_type` may not move into book `unact` (1: "No
// Accounts", 0: the accounts): rows of the book it is kept in (a voucher's
// line, a note) settle it, and they cannot settle a bill of the other book.
// Names each settling document once as the clerk knows it: "\"NO ACCOUNTS\"
// CAN NOT BE CHANGED. THIS BILL IS SETTLED BY PAYMENT NO. 7. ..." Nothing
// while it keeps its book or nothing of its book settles it; the credits a
// bill took whole are left to the bill (credits.h, take_credits), which
// gives back or refuses those of its old book. The items are locked first
// (settlements_of), so a line settling the bill meanwhile waits for the
// caller's transaction to end and then finds the bill in its new book.
std::optional<std::string> book_kept(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                                     int unact);

// Why a bill settled by `rows` keeps its party (`party`: "CUSTOMER",
// "SUPPLIER"), naming each settling document once as the user knows it:
// "CUSTOMER CAN NOT BE CHANGED. THIS BILL IS SETTLED BY RECEIPT NO. 12,
// JOURNAL NO. 15. ..."
std::string party_kept_text(const std::string& party, const std::vector<SettlingRow>& rows);


}  // namespace pelm::posting
