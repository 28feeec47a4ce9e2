// The bill-to-bill statement; see bill_statement.h.
#include "account_reports/ledgers/bill_statement.h"

#include <map>

#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"
#include "posting/open_items.h"

namespace pelm::ledgers {
namespace {

// Turns an account's open items, and on request the rows settling them, into statement lines.
// bill_statement reads the items in order; then one_line gives each a single line, or
// with_payments gives it a bill line, its settlements and a sub-total. An item holds original and
// remaining amounts for both sides, and its code is the key to its settlements. Lines with no
// balance set are passed over by the loop that adds up the total, so a bill followed by a
// sub-total is not counted twice. hidden_when_cleared works on the finished lines alone.
struct Item {
  long code = 0;
  int vno = 0;
  QString bill_no;
  QDate bill_dt;
  Money ori_dr, ori_cr, dr, cr;
};

// One settling row, with its amount on the side it settles: ori_dr against a payable item, ori_cr
// against a receivable one.
struct Settlement {
  QString v_type;
  QDate due_dt;
  Money ori_dr, ori_cr;
  QString rec_no, chqno, narration;
};

// Fields are taken by position, so the column list and the member order of Item must change
// together. The vno in the ordering fixes the sequence of items with the same date and bill
// number.
std::vector<Item> open_items(pqxx::transaction_base& tx, int account) {
  std::vector<Item> out;
  for (const auto& row : tx.exec_params(
           "select code, vno, bill_no, bill_dt::text, ori_dr_amt::text, ori_cr_amt::text, dr_amt::text, cr_amt::text "
           "  from outstandings where party_act = $1 and adj_no = 0 order by bill_dt, bill_no, vno",
           account))
    out.push_back({row[0].as<long>(), row[1].as<int>(), core::qtext(row[2]), core::date_of(row[3]),
                   row[4].as<Money>(), row[5].as<Money>(), row[6].as<Money>(), row[7].as<Money>()});
  return out;
}

// The rows settling the account's items, by the code of the item they
// settle (a row names it in adj_code; an older row with adj_code 0 by the
// item's VNO in adj_no), with the day-book line that made each (found by
// its voucher and line number).
std::map<long, std::vector<Settlement>> settlements(pqxx::transaction_base& tx, int account) {
  // The left join keeps a settlement that has no day-book line, and its limit 1 takes the lowest
  // code where several match, so that join cannot repeat an amount. The join to i keeps only
  // settlements of this account's open items.
  std::map<long, std::vector<Settlement>> out;
  for (const auto& row : tx.exec_params(
           "select i.code, s.v_type, s.due_dt::text, " + posting::settles_payable_sql("s") + "::text, " +
               posting::settles_receivable_sql("s") + "::text, "
           "       d.rec_no, d.chqno, d.narration "
           "  from outstandings s "
           "  left join lateral (select rec_no, chqno, narration from daybok "
           "                      where vno = s.vno and sl_no = s.sl_no order by code limit 1) d on true "
           "  join outstandings i on i.party_act = $1 and i.adj_no = 0 "
           "   and (s.adj_code = i.code or (s.adj_code = 0 and s.adj_no = i.vno)) "
           " where s.adj_no <> 0 "
           " order by i.code, s.bill_dt, s.code",
           account))
    out[row[0].as<long>()].push_back({core::qtext(row[1]), core::date_of(row[2]), row[3].as<Money>(),
                                     row[4].as<Money>(), core::qtext(row[5]), core::qtext(row[6]),
                                     core::qtext(row[7])});
  return out;
}

// Debit figures stay positive and credit figures turn negative. A debit of 500.00 with 200.00 left
// gives amount 500.00, paid -300.00 and balance 200.00; the same figures on the credit side give
// -500.00, 300.00 and -200.00.
void one_line(const Item& item, BillStatement& s) {
  StatementLine l{.reference = item.bill_no, .date = item.bill_dt};
  if (item.ori_dr > Money()) {
    l.amount = item.ori_dr;
    l.paid = item.dr - item.ori_dr;
  }
  // An item with both sides shows the credit figures.
  if (item.ori_cr > Money()) {
    l.amount = -item.ori_cr;
    l.paid = item.ori_cr - item.cr;
  }
  // paid is set wherever amount is, so both can be read here. An item with neither side positive
  // keeps empty columns and adds nothing to the total.
  if (l.amount) l.balance = *l.amount + *l.paid;
  s.lines.push_back(l);
}

// A receivable of 500.00 settled by 200.00 and 100.00 gives a bill line of 500.00, settlement
// lines of -200.00 and -100.00, and a sub-total of 500.00, -300.00 and 200.00.
void with_payments(const Item& item, const std::vector<Settlement>& settled, BillStatement& s) {
  const bool receivable = item.ori_dr > Money();
  if (!receivable && item.ori_cr <= Money()) return;
  const Money billed = receivable ? item.ori_dr : item.ori_cr;
  // Taken from the item's own remaining amount, not from the settlements added up below. Every
  // line of the group gets the same mark, so a cleared bill disappears together with its details.
  const bool cleared = (receivable ? item.dr : item.cr).is_zero();
  s.lines.push_back({.reference = item.bill_no, .date = item.bill_dt, .amount = billed, .hide = cleared});
  // Without settlements there is no sub-total, so the bill line must carry the balance itself or
  // the item would be missing from the total.
  if (settled.empty()) {
    s.lines.back().balance = receivable ? item.dr : item.cr;
    return;
  }
  Money paid;
  for (const Settlement& st : settled) {
    const Money amount = receivable ? st.ori_cr : st.ori_dr;
    paid += amount;
    s.lines.push_back({.kind = StatementLine::Kind::Settlement,
                       .reference = st.v_type,
                       .date = st.due_dt,
                       .paid = -amount,
                       .hide = cleared,
                       .rec_no = st.rec_no,
                       .chqno = st.chqno,
                       .narration = st.narration});
  }
  s.lines.push_back({.kind = StatementLine::Kind::SubTotal,
                     .reference = "Sub Totals:",
                     .amount = billed,
                     .paid = -paid,
                     .balance = billed - paid,
                     .hide = cleared});
}

}  // namespace

BillStatement bill_statement(pqxx::transaction_base& tx, int account, bool payments) {
  BillStatement s;
  const auto items = open_items(tx, account);
  // An account without open items returns before closing is set; callers must check lines before
  // they read closing.
  if (items.empty()) return s;
  // Settlements are read once for the whole account and looked up by item code, which spares a
  // query per item.
  const auto settled = payments ? settlements(tx, account) : std::map<long, std::vector<Settlement>>{};
  for (const Item& item : items) {
    if (!payments) {
      one_line(item, s);
      continue;
    }
    const auto it = settled.find(item.code);
    with_payments(item, it == settled.end() ? std::vector<Settlement>{} : it->second, s);
  }
  // Added up before the total line is appended, so the total does not count itself.
  Money total;
  for (const auto& l : s.lines)
    if (l.balance) total += *l.balance;
  s.lines.push_back({.kind = StatementLine::Kind::Total,
                     .reference = payments ? "TOTAL BALANCE" : "Tot Bal : ",
                     .balance = total});
  // Every posting of the account counts, of both books and every date;
  // the "No Accounts" opening does not.
  s.closing = tx.exec_params1("select (coalesce((select opbal from ledger_acts where code = $1), 0) "
                              "  + coalesce((select sum(amount) from daybok where recact = $1), 0) "
                              "  - coalesce((select sum(amount) from daybok where payact = $1), 0))::text",
                              account)[0]
                  .as<Money>();
  return s;
}

bool hidden_when_cleared(const BillStatement& statement, std::size_t i, bool payments) {
  // Written as i + 1 because size() - 1 would wrap round on an empty statement. An index past the
  // end also answers false.
  if (i + 1 >= statement.lines.size()) return false;  // the total line
  const auto& l = statement.lines[i];
  if (payments) return l.hide;
  return l.balance && l.balance->is_zero() && l.kind != StatementLine::Kind::Total;
}

}  // namespace pelm::ledgers
