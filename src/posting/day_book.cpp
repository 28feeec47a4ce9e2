/*
 * Turns the rows of a posting map into `daybok` rows, and measures what such rows do to one
 * account. as_stored decides whether a row is written at all and in what form, and both the
 * writers and net_of go through it, so a balance checked before the save counts the same rounded
 * figures that are written. write_rows sends each row to write_row or delete_row and hands back
 * the codes; the wider deletes and redate_rows work on a whole document instead. Nothing is
 * remembered between calls: the state lives in the table and in the caller's transaction.
 */
#include "posting/day_book.h"

#include <utility>

#include "platform/money/money_sql.h"
#include "platform/system/text.h"
#include "posting/posting_error.h"

namespace pelm::posting {
// The row as stored: amount rounded and never negative; nullopt: no row.
std::optional<DayRow> as_stored(const DayRow& row) {
  DayRow r = row;
  // Rounding comes before the sign and zero tests, so a figure that only rounds to zero is treated
  // as no row.
  r.amount = round_to_paisa(row.amount);
  // With `signed_amount`, -5.00 from recact 10 and payact 20 becomes 5.00 with recact 20 and
  // payact 10: the same movement without the minus sign.
  if (r.amount.is_negative() && row.signed_amount) {
    r.amount = r.amount.abs();
    std::swap(r.recact, r.payact);
  }
  if (r.amount.is_zero() || r.amount.is_negative()) return std::nullopt;
  return r;
}

Columns columns_of(const DayRow& r) {
  Columns c = {{"vno", r.vno},
               {"v_type", r.v_type},
               {"vdate", r.vdate},
               {"recact", r.recact},
               {"payact", r.payact},
               {"amount", r.amount},
               {"narration", r.narration.empty() ? std::string("-") : r.narration},
               {"sl_no", r.sl_no},
               {"unact", r.unact}};
  c.insert(c.end(), r.extra.begin(), r.extra.end());
  return c;
}

std::int64_t write_row(pqxx::transaction_base& tx, const DayRow& row) {
  auto stored = as_stored(row);
  // write_rows has already sorted out rows without a figure, so this throw meets callers that come
  // here directly; unlike write_rows, it deletes nothing.
  if (!stored)
    throw PostingError(PostingFault::NotPositive, "voucher " + std::to_string(row.vno) + " " + row.v_type +
                                                      ": a day-book row of " + row.amount.to_string(4));
  const Columns columns = columns_of(*stored);
  // When the update finds no row the insert follows, so the returned code can differ from row.code
  // and is the one to keep.
  if (row.code > 0 && update_row(tx, "daybok", row.code, columns)) return row.code;
  return insert_row(tx, "daybok", columns);
}

std::vector<std::int64_t> write_rows(pqxx::transaction_base& tx, const PostingMap& map) {
  std::vector<std::int64_t> codes;
  codes.reserve(map.size());
  for (const auto& row : map) {
    if (as_stored(row)) {
      codes.push_back(write_row(tx, row));
    } else {
      // The 0 pushed after the delete keeps the result aligned with the map, index by index.
      if (row.code > 0) delete_row(tx, row.code);
      codes.push_back(0);
    }
  }
  return codes;
}

bool delete_row(pqxx::transaction_base& tx, std::int64_t code) {
  return tx.exec_params0("delete from daybok where code = $1", code).affected_rows() == 1;
}

int delete_rows(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                std::optional<std::int32_t> sl_no) {
  if (sl_no)
    return static_cast<int>(
        tx.exec_params0("delete from daybok where vno = $1 and v_type = $2 and sl_no = $3", vno, v_type, *sl_no)
            .affected_rows());
  return static_cast<int>(
      tx.exec_params0("delete from daybok where vno = $1 and v_type = $2", vno, v_type).affected_rows());
}

int delete_rows_except(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                       const std::vector<std::int64_t>& keep) {
  // Codes 7, 0 and 9 become {7,9}, bound as one array. With nothing to keep the array is {}, no
  // code matches it, and every row of the document goes.
  std::string kept;
  for (auto c : keep)
    if (c > 0) kept += (kept.empty() ? "" : ",") + std::to_string(c);
  return static_cast<int>(
      tx.exec_params0("delete from daybok where vno = $1 and v_type = $2 and not (code = any($3::bigint[]))", vno,
                      v_type, "{" + kept + "}")
          .affected_rows());
}

int redate_rows(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type, const QDate& vdate) {
  return static_cast<int>(tx.exec_params0("update daybok set vdate = $1 where vno = $2 and v_type = $3",
                                          Value(vdate), vno, v_type)
                              .affected_rows());
}

Money net_of(const PostingMap& map, std::int32_t account) {
  Money net;
  for (const auto& row : map) {
    auto r = as_stored(row);
    // A row with one account on both sides moves nothing; stored_net leaves such rows out too, so
    // the two nets stay comparable.
    if (!r || r->recact == r->payact) continue;
    if (r->recact == account) net += r->amount;
    if (r->payact == account) net -= r->amount;
  }
  return net;
}

void require_balance(const PostingMap& map, std::int32_t account, Money expected_net) {
  const Money net = net_of(map, account);
  // The expected figure is rounded like the rows, which lets the comparison be exact. An empty map
  // nets zero and passes only against an expected zero.
  const Money expected = round_to_paisa(expected_net);
  if (net == expected) return;
  const std::int32_t vno = map.empty() ? 0 : map.front().vno;
  const std::string v_type = map.empty() ? std::string() : map.front().v_type;
  // Net less expected: 100.00 against 100.05 is reported as -5 paise.
  const Money diff = net - expected;
  throw PostingError(PostingFault::Unbalanced,
                     "voucher " + std::to_string(vno) + " " + v_type + ": account " + std::to_string(account) +
                         " posts " + net.to_string(2) + " against a total of " + expected.to_string(2) +
                         ", a difference of " + std::to_string(diff.raw() / 100) + " paise");
}

Money stored_net(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type, std::int32_t account) {
  // A sum over no rows is null in SQL; coalesce makes a document without rows read as zero.
  return tx
      .exec_params1(
          "select coalesce(sum(case when recact = $3 then amount else 0 end), 0)"
          " - coalesce(sum(case when payact = $3 then amount else 0 end), 0)"
          " from daybok where vno = $1 and v_type = $2 and recact <> payact",
          vno, v_type, account)[0]
      .as<Money>();
}

std::string ledger_reference(const std::string& v_type, const std::string& bill_no, const std::string& rec_no,
                             const std::string& pur_bill_no) {
  if (v_type == "RV" || v_type == "PV") {
    const std::string number = sys::trim(rec_no);
    const std::string ref = sys::trim(pur_bill_no);
    // A receipt number of "0" counts as none: with "ADVANCE" in pur_bill_no the result is
    // "ADVANCE". With no usable reference either, RV returns its trimmed rec_no and PV falls back
    // to bill_no.
    const bool numbered = !number.empty() && number != "0";
    if (!numbered && !ref.empty() && ref != "-") return ref;
    return numbered || v_type == "RV" ? number : bill_no;
  }
  if (v_type == "PR") return pur_bill_no;
  return bill_no;
}

}  // namespace pelm::posting
