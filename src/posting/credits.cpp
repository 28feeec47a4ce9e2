// The credits a bill takes; see credits.h.
#include "posting/credits.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::posting {
namespace {

// The columns a credit is read from, over the row o.
constexpr const char* kCreditColumns =
    "o.code, o.vno, o.sl_no, o.bill_no, o.v_type, o.narration, o.bill_dt, o.due_dt, o.cr_amt, o.unact, o.adj_no, "
    "o.credit_taken";

Credit credit_of(const pqxx::row& row) {
  Credit c;
  c.code = row[0].as<std::int64_t>();
  c.vno = row[1].as<int>();
  c.sl_no = row[2].as<int>(0);
  c.bill_no = core::qtext(row[3]);
  c.v_type = core::qtext(row[4]);
  c.narration = core::qtext(row[5]);
  c.bill_dt = core::date_of(row[6]);
  c.due_dt = core::date_of(row[7]);
  c.amount = row[8].as<Money>();
  c.no_accounts = row[9].as<int>(0) == 1;
  c.taken_by = row[10].as<int>(0);
  c.taken_whole = row[11].as<int>(0) == 1;
  return c;
}

// What a bill (party $1, book $2, trade $3, date $4) may take, over the row
// o: an open credit of the party's book and trade with something left of it
// (one partly settled by a voucher is taken for what is left), listed,
// dated on or before the bill, and no credit note reopened for change (it
// is not the bill's until it is saved again).
constexpr const char* kMayTake =
    "o.party_act = $1 and o.unact = $2 and o.ca_sale = $3 and o.adj_no = 0 and o.not_to_list = 0 "
    "and o.cr_amt > 0 and o.due_dt <= $4::date "
    "and (o.bill_dt is null or o.bill_dt <= $4::date) "
    "and not (o.v_type = 'CN' and exists (select 1 from inventory i where i.vno = o.vno and i.op = 3 "
    "and i.unsaved <> 0))";

// The number the clerk sees of document `vno` / `v_type` (SQL expressions):
// a sale bill or a credit note by the number its day-book rows carry, a
// voucher by its VNO.
std::string number_seen(const std::string& vno, const std::string& v_type) {
  return "coalesce((select max(d.bill_no) from daybok d where d.vno = " + vno + " and d.v_type = " + v_type +
         " and " + v_type + " in ('SR', 'CN') and coalesce(d.bill_no, '') not in ('', '-')), " + vno + "::text)";
}

// The number an advance's open item carries in place of a number of its own.
constexpr const char* kAdvanceNumber = "ADVANCE";

// A credit as refusals name it: by its own number (a credit note's), or an
// advance by the voucher that opened it, so that two advances are told
// apart: "CREDIT 5", "ADVANCE OF RECEIPT NO. 12".
std::string credit_name(const Credit& c) {
  const QString number = c.bill_no.trimmed();
  const bool advance = number.compare(kAdvanceNumber, Qt::CaseInsensitive) == 0;
  if (!advance && !number.isEmpty() && number != "-") return "CREDIT " + number.toStdString();
  const std::string document = settling_documents_text({{0, c.vno, c.v_type.trimmed().toStdString(), false, 0, {}}});
  return (advance ? "ADVANCE OF " : "CREDIT OF ") + document;
}

}  // namespace

CreditRefused::CreditRefused(std::string text, std::string details, bool about_party)
    : db::DbError(std::move(text), std::move(details)), about_party(about_party) {}

std::vector<Credit> open_credits(pqxx::transaction_base& tx, const TakingBill& bill) {
  std::vector<Credit> out;
  if (bill.party <= 0 || !bill.date.isValid()) return out;
  for (const auto& row : tx.exec_params(std::string("select ") + kCreditColumns + " from outstandings o where " +
                                            kMayTake + " order by o.due_dt, o.code",
                                        bill.party, bill.no_accounts ? 1 : 0, bill.ca_sale, core::iso_date(bill.date)))
    out.push_back(credit_of(row));
  return out;
}

std::vector<Credit> credits_of_bill(pqxx::transaction_base& tx, std::int32_t vno) {
  std::vector<Credit> out;
  if (vno <= 0) return out;
  for (const auto& row : tx.exec_params(
           std::string("select ") + kCreditColumns + " from outstandings o where o.adj_no = $1 order by o.code", vno)) {
    Credit c = credit_of(row);
    c.adjust = true;
    out.push_back(c);
  }
  return out;
}

bool dated_by(const Credit& c, const QDate& date) {
  if (!date.isValid()) return true;
  return !(c.bill_dt.isValid() && c.bill_dt > date) && !(c.due_dt.isValid() && c.due_dt > date);
}

Money credits_total(const std::vector<Credit>& credits, const QDate& date) {
  Money total;
  for (const auto& c : credits) {
    if (!c.adjust) continue;
    // A voucher's row is the bill's own only when dated by it; a credit the
    // bill takes always is (the save takes no other).
    if (c.taken_by != 0 && !c.taken_whole && !dated_by(c, date)) continue;
    total += c.amount;
  }
  return total;
}

std::vector<Credit> refit_credits(const std::vector<Credit>& shown, std::vector<Credit> open_now,
                                  const TakingBill& bill) {
  std::vector<Credit> out;
  std::set<std::int64_t> ticked;
  for (const auto& c : shown) {
    if (c.taken_by == 0) {
      if (c.adjust) ticked.insert(c.code);
      continue;
    }
    Credit kept = c;
    // A credit the bill took that it may not take now goes back at SAVE.
    if (kept.taken_whole && (!dated_by(kept, bill.date) || kept.no_accounts != bill.no_accounts)) kept.adjust = false;
    out.push_back(kept);
  }
  for (auto& c : open_now) {
    c.adjust = ticked.count(c.code) > 0;
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<SettlingRow> settlements_of(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type) {
  tx.exec_params("select code from outstandings where vno = $1 and v_type = $2 and adj_no = 0 order by code for update",
                 vno, v_type);
  std::vector<SettlingRow> out;
  for (const auto& r : tx.exec_params(
           "select s.code, s.vno, s.v_type, s.credit_taken, s.party_act, " + number_seen("s.vno", "s.v_type") +
               ", s.unact"
               " from outstandings s where s.adj_no <> 0 and (s.adj_code in (select i.code from outstandings i "
               "where i.vno = $1 and i.v_type = $2 and i.adj_no = 0) or (s.adj_code = 0 and s.adj_no = $1)) "
               "order by s.code for update of s",
           vno, v_type))
    out.push_back({r[0].as<std::int64_t>(), r[1].as<std::int32_t>(), r[2].as<std::string>(), r[3].as<int>() == 1,
                   r[4].as<std::int32_t>(), r[5].as<std::string>(), r[6].as<int>() == 1 ? 1 : 0});
  return out;
}

std::string settling_documents_text(const std::vector<SettlingRow>& rows) {
  std::string text;
  std::vector<std::pair<std::string, std::int32_t>> named;
  for (const auto& r : rows) {
    if (std::find(named.begin(), named.end(), std::pair{r.v_type, r.vno}) != named.end()) continue;
    named.emplace_back(r.v_type, r.vno);
    const char* known = document_kind(r.v_type);
    const std::string kind = known ? known : "VOUCHER";
    text += (text.empty() ? "" : ", ") + kind + " NO. " + (r.number.empty() ? std::to_string(r.vno) : r.number);
  }
  return text;
}

std::optional<std::string> settled_beyond_billed(pqxx::transaction_base& tx, std::int64_t code) {
  // A receivable is left with dr_amt, a payable with cr_amt; an item cut to
  // 0 has no side of its own, so both are read.
  const auto item = tx.exec_params(
      "select vno, v_type, ori_dr_amt, dr_amt, ori_cr_amt, cr_amt from outstandings where code = $1 and adj_no = 0 "
      "for update",
      code);
  if (item.empty()) return std::nullopt;
  const bool receivable = item[0][3].as<Money>().is_negative();
  if (!receivable && !item[0][5].as<Money>().is_negative()) return std::nullopt;
  const Money billed = item[0][receivable ? 2 : 4].as<Money>();
  const Money left = item[0][receivable ? 3 : 5].as<Money>();
  const auto rows = settlements_of(tx, item[0][0].as<std::int32_t>(), item[0][1].as<std::string>());
  return "BILL VALUE " + billed.to_string(2) + " IS LESS THAN THE " + (billed - left).to_string(2) +
         " ALREADY SETTLED BY " + settling_documents_text(rows) + ". DELETE OR REDUCE THE SETTLEMENT FIRST.";
}

QString taker_number(pqxx::transaction_base& tx, std::int64_t code) {
  // The bill's number as its day-book rows carry it (a cash bill has no
  // open item), else as its open item does, else its VNO.
  const std::string v_type =
      "coalesce((select t.v_type from daybok t where t.vno = o.adj_no order by t.code limit 1), '')";
  const auto r = tx.exec_params(
      "select coalesce((select max(d.bill_no) from daybok d where d.vno = o.adj_no and d.v_type = " + v_type +
          " and " + v_type + " in ('SR', 'CN') and coalesce(d.bill_no, '') not in ('', '-')), "
          "(select t.bill_no from outstandings t where t.vno = o.adj_no and t.adj_no = 0 and t.v_type <> 'CN' "
          "order by t.code limit 1), o.adj_no::text) from outstandings o where o.code = $1 and o.adj_no <> 0",
      code);
  return r.empty() ? QString() : core::qtext(r[0][0]);
}

Money take_credits(pqxx::transaction_base& tx, const TakingBill& bill, const std::string& v_type,
                   const std::vector<Credit>& shown) {
  std::map<std::int64_t, SettlingRow> set_against;
  // A VNO taken in this save is seen by no other transaction before it
  // commits: only a bill saved before has rows set against it to lock.
  if (!bill.numbered_now)
    for (auto& r : settlements_of(tx, bill.vno, v_type)) set_against[r.code] = std::move(r);
  std::map<std::int64_t, const Credit*> listed;
  for (const auto& c : shown) listed.emplace(c.code, &c);

  // Another party's voucher settling the bill keeps the bill his; his
  // credits the bill took go back to him below.
  std::vector<SettlingRow> others;
  for (const auto& [code, r] : set_against)
    if (r.party_act != bill.party && !r.taken_whole) others.push_back(r);
  if (!others.empty())
    throw CreditRefused(party_kept_text("CUSTOMER", others),
                        "a voucher of another party settles voucher " + std::to_string(bill.vno), true);

  std::vector<std::int64_t> give_back;
  for (const auto& [code, r] : set_against) {
    auto it = listed.find(code);
    const bool ticked = it != listed.end() && it->second->adjust;
    if (r.taken_whole) {
      const Credit* c = it != listed.end() ? it->second : nullptr;
      if (!ticked) {
        give_back.push_back(code);
      } else if (r.party_act != bill.party || !dated_by(*c, bill.date) || c->no_accounts != bill.no_accounts) {
        throw CreditRefused(credit_name(*c) + " CAN NOT BE TAKEN BY THIS BILL. LIST THE CREDITS AGAIN.",
                            "credit " + std::to_string(code) + " no longer fits voucher " + std::to_string(bill.vno));
      }
    } else if (it != listed.end() && !ticked) {
      // A voucher's row (or a credit set against the bill before the mark
      // was kept) is not the bill's to give back.
      throw CreditRefused(settling_documents_text({r}) + " SETTLES THIS BILL. TICK IT AGAIN, OR DELETE THE "
                                                         "SETTLEMENT FIRST.",
                          "row " + std::to_string(code) + " is no credit the bill took");
    }
  }

  for (const auto& c : shown) {
    if (!c.adjust || set_against.count(c.code)) continue;
    // Held until the commit: two bills saved at once never both take it.
    const auto state = item_state(tx, c.code, true);
    const std::string name = credit_name(c);
    // The amount is the one the window showed and took off the receivable:
    // what is left of the credit, taken whole.
    if (!state || !state->is_open || !(state->open > Money{}) || state->open != c.amount)
      throw CreditRefused(name + " IS NO LONGER OPEN. LIST THE CREDITS AGAIN.",
                          "credit " + std::to_string(c.code) + " is not open as listed");
    const bool may_take = !tx.exec_params(std::string("select 1 from outstandings o where o.code = $5 and ") + kMayTake,
                                          bill.party, bill.no_accounts ? 1 : 0, bill.ca_sale, core::iso_date(bill.date), c.code)
                               .empty();
    if (!may_take)
      throw CreditRefused(name + " CAN NOT BE TAKEN BY THIS BILL. LIST THE CREDITS AGAIN.",
                          "credit " + std::to_string(c.code) + " is not one voucher " + std::to_string(bill.vno) +
                              " may take on " + core::iso_date(bill.date));
    attach_item(tx, c.code, bill.vno, v_type);
  }
  for (const auto code : give_back) detach_item(tx, code);
  return credits_total(shown, bill.date);
}

std::optional<std::string> taken_before(pqxx::transaction_base& tx, std::int32_t vno, const std::string& v_type,
                                        const QDate& date) {
  tx.exec_params("select code from outstandings where vno = $1 and v_type = $2 order by code for update", vno, v_type);
  // A bill's date is its day book's (a cash bill has no open item).
  const auto r = tx.exec_params(
      std::string("select ") + kCreditColumns + ", t.vdate, t.v_type from outstandings o "
          "join lateral (select min(d.vdate) as vdate, min(d.v_type) as v_type from daybok d "
          "where d.vno = o.adj_no) t on true "
          "where o.vno = $1 and o.v_type = $2 and o.adj_no <> 0 and o.credit_taken = 1 and t.vdate < $3::date "
          "order by t.vdate, o.code limit 1",
      vno, v_type, core::iso_date(date));
  if (r.empty()) return std::nullopt;
  const Credit c = credit_of(r[0]);
  const SettlingRow bill{0, c.taken_by, r[0][13].as<std::string>(""), false, 0,
                         core::std_text(taker_number(tx, c.code))};
  return credit_name(c) + " IS TAKEN BY " + settling_documents_text({bill}) + " OF " +
         core::std_text(core::short_date(core::date_of(r[0][12]))) + ".";
}

std::string register_credit_notes_sql(const std::string& vno_expr) {
  return "(select coalesce(sum(o.cr_amt), 0) from outstandings o where o.v_type = 'CN' and o.adj_no = " + vno_expr +
         ")";
}

std::string cash_credits_row_sql(const std::string& alias) {
  // What a cash bill's customer pays with his credits: his account debited,
  // cash (account 1) credited, on the bill that names him in p_act.
  return "(" + alias + ".p_act > 0 and " + alias + ".recact = " + alias + ".p_act and " + alias + ".payact = 1)";
}

}  // namespace pelm::posting
