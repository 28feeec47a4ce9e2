// The day book (`daybok`): the one place that writes, rewrites and deletes a
// document's postings. A document hands over its posting map, one DayRow
// per figure; each row moves `amount` from the credited account (`payact`)
// to the debited one (`recact`). Everything runs inside the caller's
// transaction, so a document's rows commit or roll back with the rest of
// its save.
//
// Rewriting in place: a row that carries the `code` of its row from the last
// save is overwritten in that row (the row keeps its code and every column
// the map does not name); a figure that has dropped to nothing deletes its
// row; a row without a code is added. A new document's rows all have code 0.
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

struct DayRow {
  std::int32_t vno = 0;
  std::string v_type;
  QDate vdate;
  std::int32_t recact = 0;  // debited
  std::int32_t payact = 0;  // credited
  // Written rounded to the paisa. Above 0 the row is written; 0 (after
  // rounding), or below 0 without `signed_amount`, means "no row": the row
  // named by `code` is deleted. With `signed_amount` (a round-off) a negative
  // figure is written without its sign and with the two accounts swapped.
  Money amount;
  bool signed_amount = false;
  std::string narration;  // empty is written as "-"
  std::int32_t sl_no = 0;  // line of a voucher; 0 on bill postings
  int unact = 0;            // 1: the "No Accounts" book
  Columns extra;            // the document's further columns (due_dt, bill_no, c_act ...)
  // Columns that carry the document's number as text (bill_no ...), filled
  // where the number is taken (see numbered_post.h).
  std::vector<std::string> number_columns;
  std::int64_t code = 0;    // the row written by the last save; 0 for none
};
using PostingMap = std::vector<DayRow>;

// Writes the map in order. Returns, row by row, the code the row now has
// (0 where no row is left), so that a window can keep them for the next save.
std::vector<std::int64_t> write_rows(pqxx::transaction_base& tx, const PostingMap& map);

// Writes one row (added when `code` is 0 or names no row); returns its code.
// The row's amount must be above 0 (or signed, see DayRow).
std::int64_t write_row(pqxx::transaction_base& tx, const DayRow& row);

// Deletes the row with `code` (nothing when there is none); true when deleted.
bool delete_row(pqxx::transaction_base& tx, std::int64_t code);

// Deletes a document's rows: every row with `vno` and `v_type`, or only
// those of line `sl_no`. Returns how many went.
int delete_rows(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                std::optional<std::int32_t> sl_no = std::nullopt);

// Deletes the document's rows but those in `keep` (the rows its save has
// just rewritten); returns how many went.
int delete_rows_except(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                       const std::vector<std::int64_t>& keep);

// The row as it is stored (rounded, a signed figure turned round), or
// nullopt when the map's figure writes no row.
std::optional<DayRow> as_stored(const DayRow& row);
// The columns a stored row is written with.
Columns columns_of(const DayRow& stored);

// Gives every row of the document the date `vdate`; returns how many rows.
int redate_rows(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type, const QDate& vdate);

// What a map does to `account` once written: its debits less its credits,
// rows rounded to the paisa as they will be stored.
Money net_of(const PostingMap& map, std::int32_t account);

// The check every document makes before it writes: the map moves exactly
// `expected_net` onto `account` (a party's bill total, debit positive).
// Otherwise PostingError(Unbalanced) whose details name the voucher, the
// account and the difference in paise.
void require_balance(const PostingMap& map, std::int32_t account, Money expected_net);

// The same over what the day book holds for a saved document.
Money stored_net(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type, std::int32_t account);

// The number a ledger shows a voucher by ("B. No", "B/R No"): a receipt or
// a payment by its own receipt number, or without one by what it took in
// or paid (the bill it settled, ADVANCE, ON ACCOUNT); a purchase bill by the
// supplier's bill number; any other voucher by its bill number.
std::string ledger_reference(const std::string& v_type, const std::string& bill_no, const std::string& rec_no,
                             const std::string& pur_bill_no);

}  // namespace pelm::posting
