/*
 * Keeps the `outstandings` table, in which a row is either an open item (adj_no 0) or one set
 * against another document, named by adj_no and adj_code. open_item writes the first kind; settle
 * reads an item under lock, checks it and adds a row of the second kind; undo_settlement,
 * attach_item and detach_item remove or change such links. delete_items removes a document's rows
 * only when no other document depends on them. The rest redates rows, supplies SQL expressions and
 * words refusals. Locks taken here last until the caller's transaction ends.
 */
#include "posting/open_items.h"

#include <utility>

#include "platform/money/money_sql.h"
#include "posting/credits.h"
#include "posting/posting_error.h"

namespace pelm::posting {
namespace {

std::string item_name(std::int64_t code) { return "open item " + std::to_string(code); }

// The document's rows, or those of one line: the filter and its parameters
// after $1 (vno) and $2 (v_type).
std::string line_filter(const std::string& alias, std::optional<std::int32_t> sl_no) {
  // The alias comes with its dot, or empty for a bare table. $3 appears only with a line number,
  // so callers must bind two or three parameters to match.
  std::string f = alias + "vno = $1 and " + alias + "v_type = $2";
  if (sl_no) f += " and " + alias + "sl_no = $3";
  return f;
}

}  // namespace

// One side gets the rounded amount and the other zero: a receivable of 250.00 gives ori_dr_amt
// 250.00 and ori_cr_amt 0. The three link columns go out as 0, so rewriting an existing item
// through open_item also clears a link made by attach_item.
Columns item_columns(const OpenItem& item) {
  const Money amount = round_to_paisa(item.amount);
  const bool receivable = item.side == ItemSide::Receivable;
  Columns c = {{"vno", item.vno},
               {"v_type", item.v_type},
               {"party_act", item.party_act},
               {"bill_no", item.bill_no.empty() ? std::string("-") : item.bill_no},
               {"bill_dt", item.bill_dt},
               {"due_dt", item.due_dt},
               {"ori_dr_amt", receivable ? amount : Money()},
               {"ori_cr_amt", receivable ? Money() : amount},
               {"sl_no", item.sl_no},
               {"unact", item.unact},
               {"adj_no", 0},
               {"adj_code", 0},
               {"credit_taken", 0}};
  c.insert(c.end(), item.extra.begin(), item.extra.end());
  return c;
}

std::int64_t open_item(pqxx::transaction_base& tx, const OpenItem& item) {
  const Columns c = item_columns(item);
  // A code that no longer names a row leads to an insert, so the caller must keep the code
  // returned here.
  if (item.code > 0 && update_row(tx, "outstandings", item.code, c)) return item.code;
  return insert_row(tx, "outstandings", c);
}

// Rows set against another document are left out by adj_no = 0; if several open items remain, the
// lowest code wins.
std::optional<std::int64_t> find_open_item(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type) {
  auto r = tx.exec_params(
      "select code from outstandings where vno = $1 and v_type = $2 and adj_no = 0 order by code limit 1", vno,
      v_type);
  if (r.empty()) return std::nullopt;
  return r[0][0].as<std::int64_t>();
}

static std::optional<ItemState> read_item(pqxx::transaction_base& tx, std::int64_t code, bool lock) {
  auto r = tx.exec_params(std::string("select code, vno, v_type, bill_no, party_act, ori_dr_amt, ori_cr_amt, dr_amt, "
                                      "cr_amt, adj_no, credit_taken, unact from outstandings where code = $1") +
                              (lock ? " for update" : ""),
                          code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  ItemState s;
  s.code = row[0].as<std::int64_t>();
  s.vno = row[1].as<std::int32_t>();
  s.v_type = row[2].as<std::string>();
  s.bill_no = row[3].as<std::string>();
  s.party_act = row[4].as<std::int32_t>();
  const Money ori_dr = row[5].as<Money>();
  const Money ori_cr = row[6].as<Money>();
  // The side is not stored but derived: a nonzero ori_dr_amt means receivable. A row with both
  // original amounts zero comes out as payable with nothing billed, which settle refuses.
  s.side = !ori_dr.is_zero() ? ItemSide::Receivable : ItemSide::Payable;
  s.billed = s.side == ItemSide::Receivable ? ori_dr : ori_cr;
  s.open = s.side == ItemSide::Receivable ? row[7].as<Money>() : row[8].as<Money>();
  s.adj_no = row[9].as<std::int32_t>();
  // Open here means not set against another document. A bill settled in full still has is_open
  // true, with `open` at zero.
  s.is_open = s.adj_no == 0;
  s.taken_whole = row[10].as<int>() == 1;
  s.unact = row[11].as<int>() == 1 ? 1 : 0;
  return s;
}

std::optional<ItemState> item_state(pqxx::transaction_base& tx, std::int64_t code, bool lock) {
  return read_item(tx, code, lock);
}

// Adds the settling row and returns its code; the settled item's own row is read and locked here
// but not updated by this function. All checks come before the insert, so a refusal leaves no row
// behind.
std::int64_t settle(pqxx::transaction_base& tx, const Settlement& s) {
  const Money amount = round_to_paisa(s.amount);
  const std::string who = "voucher " + std::to_string(s.vno) + " " + s.v_type + " settling " + item_name(s.item_code);
  // The lock holds a second workstation settling the same item until this
  // transaction ends, so the balance read here is the one written over.
  auto item = read_item(tx, s.item_code, true);
  if (!item) throw PostingError(PostingFault::ItemNotFound, who + ": there is no such item");
  if (!item->is_open || item->billed.is_zero())
    throw PostingError(PostingFault::ItemNotOpen, who + ": the item is not an open item");
  if (item->party_act != s.party_act)
    throw PostingError(PostingFault::WrongParty, who + ": the item belongs to account " +
                                                     std::to_string(item->party_act) + ", not to account " +
                                                     std::to_string(s.party_act));
  // Checked under the lock: a bill moved into the other book meanwhile is
  // no longer one this line may settle.
  if (item->unact != (s.unact == 1 ? 1 : 0))
    throw PostingError(PostingFault::OtherBook,
                       who + ": the item is kept in " + (item->unact == 1 ? "the \"No Accounts\" book" : "the accounts") +
                           ", the settlement in the other book",
                       kNoLongerPendingText);
  if (amount.is_zero() || amount.is_negative())
    throw PostingError(PostingFault::NotPositive, who + ": amount " + amount.to_string(2));
  // Settling exactly what is open passes: 100.00 against 100.00 is accepted, while 100.01 needs
  // allow_beyond_balance.
  if (amount > item->open && !s.allow_beyond_balance)
    throw PostingError(PostingFault::BeyondBalance,
                       who + ": amount " + amount.to_string(2) + " is more than the " + item->open.to_string(2) + " open");
  const bool receivable = item->side == ItemSide::Receivable;
  // The new row names the item twice: adj_no holds its VNO and adj_code its exact row. An empty
  // bill_no is filled from the item.
  Columns c = {{"vno", s.vno},
               {"v_type", s.v_type},
               {"party_act", s.party_act},
               {"bill_no", s.bill_no.empty() ? item->bill_no : s.bill_no},
               {"bill_dt", s.bill_dt},
               {"due_dt", s.due_dt},
               // A receivable falls by credits, a payable by debits.
               {"cr_amt", receivable ? amount : Money()},
               {"ori_cr_amt", receivable ? amount : Money()},
               {"dr_amt", receivable ? Money() : amount},
               {"ori_dr_amt", receivable ? Money() : amount},
               {"adj_no", item->vno},
               {"adj_code", static_cast<std::int64_t>(item->code)},
               {"sl_no", s.sl_no},
               {"unact", s.unact}};
  c.insert(c.end(), s.extra.begin(), s.extra.end());
  return insert_row(tx, "outstandings", c);
}

bool undo_settlement(pqxx::transaction_base& tx, std::int64_t code) {
  // The adj_no test protects open items: a code that names one deletes nothing and returns false.
  return tx.exec_params0("delete from outstandings where code = $1 and adj_no <> 0", code).affected_rows() == 1;
}

void attach_item(pqxx::transaction_base& tx, std::int64_t item_code, std::int32_t target_vno,
                 const std::string& target_v_type) {
  // If the target has no open item, adj_code is stored as 0 and the link rests on the VNO alone;
  // delete_items allows for that by matching adj_no when adj_code is 0.
  const auto target = find_open_item(tx, target_vno, target_v_type);
  tx.exec_params0("update outstandings set adj_no = $1, adj_code = $2, credit_taken = 1 where code = $3", target_vno,
                  static_cast<std::int64_t>(target.value_or(0)), item_code);
}

void detach_item(pqxx::transaction_base& tx, std::int64_t item_code) {
  // Clearing all three columns together makes the row an open item again, one that find_open_item
  // and settle accept.
  tx.exec_params0("update outstandings set adj_no = 0, adj_code = 0, credit_taken = 0 where code = $1", item_code);
}

// Deletes all of the document's rows or, if a dependent row is found, none of them and throws. A
// settlement within the same selection does not block, since it goes too; with a line number
// given, a settlement from another line of the same voucher does.
int delete_items(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                 std::optional<std::int32_t> sl_no) {
  // Items of the document that another document still settles.
  const std::string others =
      "select count(*) from outstandings i join outstandings s on s.adj_no <> 0 "
      "and (s.adj_code = i.code or (s.adj_code = 0 and s.adj_no = i.vno)) "
      "where i.adj_no = 0 and " + line_filter("i.", sl_no) + " and not (" + line_filter("s.", sl_no) + ")";
  // Credits of the document a bill took (its own row set against the bill),
  // and rows of it settling part of a credit a bill has taken since: the
  // bill holds what they left, and would keep holding it.
  const std::string taken =
      "select count(*) from outstandings o where " + line_filter("o.", sl_no) +
      " and o.adj_no <> 0 and (o.credit_taken = 1 or exists (select 1 from outstandings t where o.adj_code <> 0 "
      "and t.code = o.adj_code and t.adj_no <> 0 and t.credit_taken = 1))";
  // The rows that would go and the items they settle are held first: a
  // voucher settling one of them, or a bill taking one, meanwhile waits for
  // this transaction and then finds them gone; one that got there first is
  // waited for and then counted above.
  const std::string hold =
      "select code from outstandings where code in (select o.code from outstandings o where " +
      line_filter("o.", sl_no) + " union select o.adj_code from outstandings o where " + line_filter("o.", sl_no) +
      " and o.adj_code <> 0) order by code for update";
  const std::string del = "delete from outstandings where " + line_filter("", sl_no);
  long found = 0, held = 0;
  int deleted = 0;
  // The order in both branches matters: hold, count, delete. Under PostgreSQL's default isolation
  // each statement sees what was committed before it began, so counts made after the lock wait
  // include a settlement that got there first. Locking in code order keeps two such deletes from
  // waiting on each other. The branches differ only in binding the line number.
  if (sl_no) {
    tx.exec_params(hold, vno, v_type, *sl_no);
    found = tx.exec_params1(others, vno, v_type, *sl_no)[0].as<long>();
    held = tx.exec_params1(taken, vno, v_type, *sl_no)[0].as<long>();
    if (found + held == 0) deleted = static_cast<int>(tx.exec_params0(del, vno, v_type, *sl_no).affected_rows());
  } else {
    tx.exec_params(hold, vno, v_type);
    found = tx.exec_params1(others, vno, v_type)[0].as<long>();
    held = tx.exec_params1(taken, vno, v_type)[0].as<long>();
    if (found + held == 0) deleted = static_cast<int>(tx.exec_params0(del, vno, v_type).affected_rows());
  }
  // Both counts go into the details, so the message tells settlements by other documents apart
  // from credits a bill took.
  if (found + held > 0)
    throw PostingError(PostingFault::AdjustedElsewhere,
                       "voucher " + std::to_string(vno) + " " + v_type + ": " + std::to_string(found) +
                           " settlement(s) by other documents, " + std::to_string(held) +
                           " row(s) of credits a bill took",
                       kAdjustmentsFoundText);
  return deleted;
}

bool delete_item(pqxx::transaction_base& tx, std::int64_t code) {
  // Takes the row whatever its adj_no, unlike undo_settlement, and runs none of the counts of
  // delete_items.
  return tx.exec_params0("delete from outstandings where code = $1", code).affected_rows() > 0;
}

std::string settles_receivable_sql(const std::string& alias) {
  return "(case when " + alias + ".credit_taken = 1 then " + alias + ".cr_amt else " + alias + ".ori_cr_amt end)";
}

// The debit counterpart of settles_receivable_sql, for rows that reduce a payable.
std::string settles_payable_sql(const std::string& alias) {
  return "(case when " + alias + ".credit_taken = 1 then " + alias + ".dr_amt else " + alias + ".ori_dr_amt end)";
}

int redate_items(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type, const QDate& bill_dt) {
  return static_cast<int>(
      tx.exec_params0("update outstandings set bill_dt = $1 where vno = $2 and v_type = $3",
                      Value(bill_dt), vno, v_type)
          .affected_rows());
}

std::vector<SettlingRow> settled_by_other_parties(pqxx::transaction_base& tx, std::int32_t vno,
                                                  const std::string& v_type, std::int32_t party) {
  std::vector<SettlingRow> out;
  // Rows of the bill's own party are dropped, so an empty result means no other party settles it.
  for (auto& r : settlements_of(tx, vno, v_type))
    if (r.party_act != party) out.push_back(std::move(r));
  return out;
}

// Returns the refusal text when the "No Accounts" flag may not change, and nullopt when it may:
// there is no open item, the flag stays the same, or no settlement ties the bill to its present
// book.
std::optional<std::string> book_kept(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                                     int unact) {
  const auto rows = settlements_of(tx, vno, v_type);
  const auto kept = tx.exec_params(
      "select unact from outstandings where vno = $1 and v_type = $2 and adj_no = 0 order by code limit 1", vno,
      v_type);
  if (kept.empty()) return std::nullopt;
  // Both flags are reduced to 0 or 1 before comparing, so any value other than 1 means the
  // ordinary accounts.
  const int stored = kept[0][0].as<int>() == 1 ? 1 : 0;
  if (stored == (unact == 1 ? 1 : 0)) return std::nullopt;
  std::vector<SettlingRow> same_book;
  // Credits taken whole and rows kept in the other book do not block the change; only settlements
  // in the bill's present book do.
  for (const auto& r : rows)
    if (!r.taken_whole && (r.unact == 1 ? 1 : 0) == stored) same_book.push_back(r);
  if (same_book.empty()) return std::nullopt;
  return "\"NO ACCOUNTS\" CAN NOT BE CHANGED. THIS BILL IS SETTLED BY " + settling_documents_text(same_book) +
         ". SET \"NO ACCOUNTS\" AS IT WAS, OR DELETE THE SETTLEMENT FIRST.";
}

// Only words the message; whether the rows call for a refusal is for the caller to decide, and an
// empty list is not checked here.
std::string party_kept_text(const std::string& party, const std::vector<SettlingRow>& rows) {
  return party + " CAN NOT BE CHANGED. THIS BILL IS SETTLED BY " + settling_documents_text(rows) + ". SELECT THE OLD " +
         party + " AGAIN, OR DELETE THE SETTLEMENT FIRST.";
}

// An unknown type gives nullptr, which must be tested before it is used as text. The names are
// string literals, so the returned pointer stays valid and is not freed.
const char* document_kind(const std::string& v_type) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"RV", "RECEIPT"},     {"PV", "PAYMENT"},    {"CE", "CONTRA"},    {"JV", "JOURNAL"},
      {"CN", "CREDIT NOTE"}, {"DN", "DEBIT NOTE"}, {"SR", "SALE BILL"}, {"PR", "PURCHASE BILL"}};
  for (const auto& [t, name] : kNames)
    if (v_type == t) return name;
  return nullptr;
}

}  // namespace pelm::posting
