#include "maintenance/year_carry.h"

#include <map>

#include "core/shared/short_date.h"
#include "platform/db/advisory.h"
#include "platform/db/db_error.h"
#include "platform/db/bounded.h"
#include "platform/db/retry.h"
#include "posting/open_items.h"

namespace pelm::maintenance {
namespace {

// This file's account (a) and the previous year's (t) are one party's: the
// same code, name and group, whatever the account's opening date. The
// default accounts (codes up to 100) are named after the VAT rates, which
// the new year may change: they are matched by code and group. The carry
// function's own rule.
#define SAME_NAME_AND_GROUP "t.code = a.code and t.type = a.type and (a.code <= 100 or upper(btrim(t.name)) = upper(btrim(a.name)))"
// An item's party (t) has such an account here.
constexpr const char* kSameAccount =
    "select 1 from ledger_acts a where a.code = t.party_act and a.type = t.party_type "
    "and (a.code <= 100 or upper(btrim(a.name)) = upper(btrim(t.party_name)))";
// The accounts of the income and expense groups, which start every year at 0.
constexpr const char* kIncomeOrExpense =
    "(select code from ledger_grps where upper(p_type) = 'EXPENSE' or upper(p_type) = 'INCOME')";

constexpr const char* kNotAllowed = "YOU ARE NOT AUTHORISED TO MOVE TO A NEW FINANCIAL YEAR.";
constexpr const char* kCarriedEarlier = "THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND TRANSFER IS DENIED.";
constexpr const char* kBillsFailed = "THE PENDING BILLS COULD NOT BE TRANSFERRED. NOTHING WAS CHANGED.";
constexpr const char* kBalancesFailed = "THE OPENING BALANCES COULD NOT BE UPDATED. NOTHING WAS CHANGED.";

CarryOutcome failed(const QString& message, const std::string& details = {}) {
  return {.ok = false, .message = message, .details = QString::fromStdString(details)};
}

CarryOutcome failed_on(const std::exception& e, const QString& message) {
  if (db::sqlstate_of(e) == "42501") return failed(kNotAllowed, e.what());
  if (db::sqlstate_of(e) == db::kLockHeldState) return failed(db::kLockHeldText, e.what());
  if (const auto* d = dynamic_cast<const db::DbError*>(&e))
    return failed(QString::fromStdString(d->user_text()), d->details());
  return failed(message, e.what());
}

// The previous year as the carry reads it, in one snapshot: its open items
// and its accounts with their closing balances, as JSON arrays the server
// reads them from.
struct PreviousYear {
  std::string items;     // every open item with a balance, with its party's name and group there
  std::string accounts;  // code, name, type; closing balance and open items of each book
};

PreviousYear read_previous(const db::Target& previous) {
  auto conn = db::open(previous);
  db::BoundedSnapshot tx(*conn);
  PreviousYear out;
  // A balance below 0 too (a bill cut below what settled it).
  out.items = tx.exec_params1(
                    "select coalesce(json_agg(row_to_json(o) order by o.code), $1::json) from "
                    "(select o.code, o.vno, o.bill_no, o.bill_dt, o.due_dt, o.dr_amt, o.cr_amt, o.party_act, o.dn_act, "
                    "o.v_type, o.info_credits, o.narration, o.not_to_list, o.dis_amt, o.type, o.unact, o.ca_sale, "
                    "a.name as party_name, a.type as party_type from outstandings o "
                    "left join ledger_acts a on a.code = o.party_act "
                    "where (o.cr_amt <> $2::integer or o.dr_amt <> $2::integer) and o.adj_no = $2::integer) o",
                    std::string("[]"), 0)[0]
                  .as<std::string>();
  // Each book on its own: the accounted book (unact 0), the "No Accounts"
  // book (unact 1). A debit (recact) adds, a credit (payact) subtracts.
  out.accounts = tx.exec_params1(
                       "select coalesce(json_agg(row_to_json(b) order by b.code), $1::json) from "
                       "(select a.code, a.name, a.type, a.opbal + coalesce(m.amt, 0) as bal, "
                       "a.un_opbal + coalesce(m.un_amt, 0) as un_bal, coalesce(i.amt, 0) as items, "
                       "coalesce(i.un_amt, 0) as un_items from ledger_acts a left join "
                       "(select act, sum(amt) filter (where unact = $2::integer) as amt, "
                       "sum(amt) filter (where unact = $3::integer) as un_amt from "
                       "(select recact as act, amount as amt, unact from daybok "
                       "union all select payact, -amount, unact from daybok) x group by act) m on m.act = a.code "
                       "left join (select party_act, sum(dr_amt - cr_amt) filter (where unact <> $3::integer) as amt, "
                       "sum(dr_amt - cr_amt) filter (where unact = $3::integer) as un_amt from outstandings "
                       "where adj_no = 0 group by party_act) i on i.party_act = a.code) b",
                       std::string("[]"), 0, 1)[0]
                     .as<std::string>();
  tx.commit();
  return out;
}

// A carried item as the clerk finds it: "SALE BILL NO. 7 OF CITY MEDICALS (VNO 41)".
QString item_name(const std::string& v_type, const std::string& bill_no, long vno, const std::string& party) {
  const char* known = posting::document_kind(v_type);
  std::string kind = known ? known : "ITEM";
  if (!bill_no.empty() && bill_no != "-") kind += " NO. " + bill_no;
  return QString::fromStdString(kind + " OF " + party + " (VNO " + std::to_string(vno) + ")");
}

// What the carry function did with the open items, or would do.
struct ItemsDone {
  long added = 0, changed = 0, removed = 0;
  QStringList touched;  // settled here and changed in the previous year: nothing was written
  long total() const { return added + changed + removed; }
};

ItemsDone carry_items(pqxx::transaction_base& tx, const std::string& items, bool write) {
  const auto r = tx.exec_params1(
      "select (j->>'added')::integer, (j->>'changed')::integer, (j->>'removed')::integer, "
      "(select coalesce(json_agg(t), '[]'::json)::text from json_array_elements(j->'touched') t) "
      "from (select public.pelm_carry_open_items($1::json, $2) as j) x",
      items, write);
  ItemsDone out{r[0].as<long>(), r[1].as<long>(), r[2].as<long>(), {}};
  for (const auto& t : tx.exec_params("select t.v_type, t.bill_no, t.vno, coalesce(t.party_name, t.party_act::text) "
                                      "from json_to_recordset($1::json) as t(vno integer, v_type text, bill_no text, "
                                      "party_act integer, party_name text)",
                                      r[3].as<std::string>()))
    out.touched << item_name(t[0].as<std::string>(), t[1].is_null() ? std::string() : t[1].as<std::string>(),
                             t[2].as<long>(), t[3].as<std::string>());
  return out;
}

// The parties of the previous year's items that have no account here of
// the same code, name and group: their items stay behind.
void items_missing(pqxx::transaction_base& tx, const std::string& items, std::multimap<int, QString>& not_found) {
  for (const auto& r : tx.exec_params(
           "select distinct t.party_act, coalesce(t.party_name, t.party_act::text) from "
           "json_to_recordset($1::json) as t(party_act integer, party_name text, party_type integer) "
           "where not exists (" + std::string(kSameAccount) + ") order by 1",
           items))
    not_found.emplace(r[0].as<int>(), QString::fromStdString(r[1].as<std::string>()));
}

// The previous year's closing balances as the carry reads them.
constexpr const char* kBalances =
    "json_to_recordset($1::json) as t(code integer, name text, type integer, bal numeric, un_bal numeric, "
    "items numeric, un_items numeric)";

// The books of this file's accounts of before the year that are the
// previous year's (the same code, name and group) whose openings stand as
// the carry left them, judged before anything is written
// (pg_temp.carried_books): given by the carry and, as recorded, the items
// carried into them and their part on account; or, in a file whose items an
// earlier release carried and whose openings nothing records (`judging`), not
// 0 and what the previous year would carry into them: their closing balance
// there, or their part on account there with the items carried here. Any
// other was left blank or typed, and GET PREVIOUS PENDING BILLS keeps it.
void judge_openings(pqxx::transaction_base& tx, const std::string& accounts, const std::string& start, bool judging) {
  tx.exec("drop table if exists pg_temp.carried_books");
  tx.exec_params(
      "create temp table carried_books on commit drop as "
      "select a.code, b.unact "
      "from ledger_acts a join " + std::string(kBalances) + " on " SAME_NAME_AND_GROUP " "
      "cross join (values (0::smallint), (1::smallint)) as b(unact) "
      "cross join lateral (select case when b.unact = 1 then a.un_opbal else a.opbal end as opening, "
      "  case when b.unact = 1 then t.un_bal else t.bal end as bal, "
      "  case when b.unact = 1 then t.un_items else t.items end as items) x "
      "left join carried_openings r on r.code = a.code and r.unact = b.unact and r.held_back = 0 and r.given = 1 "
      "cross join lateral (select coalesce(sum(o.ori_dr_amt - o.ori_cr_amt), 0) as amt from outstandings o "
      "  where o.party_act = a.code and o.old_vno <> 0 and (case when o.unact = 1 then 1 else 0 end) = b.unact) h "
      "where a.code > 0 and (a.op_dt is null or a.op_dt < $2::date) and "
      "  ((r.code is not null and x.opening = h.amt + r.on_account) or "
      "   ($3 and x.opening <> 0 and (x.opening = x.bal or x.opening = x.bal - x.items + h.amt)))",
      accounts, start, judging);
}

// The openings a press gives: none (the pending bills before the balances
// were carried), those that stand as the carry left them (the pending bills
// after), or every one of the accounts of before the year (the closing
// balances).
enum class Give { None, Carried, All };

struct OpeningsDone {
  long accounts = 0;  // of before the year, the previous year's
  long openings = 0;  // openings changed
  long records = 0;   // records of what the openings hold changed
};

// The opening balances from the previous year's closing balances, and what
// each holds beside the items carried into it (carried_openings): recorded
// for every opening given and every account the previous year's pending
// bills were carried onto, whatever its opening here, so that the check of
// the books holds each party's opening to his closing balance there.
OpeningsDone carry_openings(pqxx::transaction_base& tx, const std::string& accounts, const std::string& start,
                            Give give, std::multimap<int, QString>& not_found) {
  OpeningsDone out;
  const std::string balances = kBalances;
  // This file's accounts of before the year that the previous one lacks
  // (by code, name and group) keep their balances.
  if (give != Give::None)
    for (const auto& r : tx.exec_params(
             "select a.code, a.name from ledger_acts a where a.code > 0 and (a.op_dt is null or a.op_dt < $2::date) "
             "and not exists (select 1 from json_to_recordset($1::json) as t(code integer, name text, type integer) "
             "where " SAME_NAME_AND_GROUP ") "
             "order by a.code",
             accounts, start))
      not_found.emplace(r[0].as<int>(),
                        QString::fromStdString(r[1].is_null() ? std::string() : r[1].as<std::string>()));
  // This file's accounts that are the previous year's (the same code, name
  // and group); those opened before the year take its closing balance, one
  // opened in this year keeps the opening the clerk gave it.
  tx.exec("drop table if exists pg_temp.matched_accounts");
  tx.exec_params("create temp table matched_accounts on commit drop as "
                 "select a.code, (a.op_dt is null or a.op_dt < $2::date) as before_year from ledger_acts a, " +
                     balances + " where a.code > 0 and " SAME_NAME_AND_GROUP,
                 accounts, start);
  out.accounts = tx.exec1("select count(*) from matched_accounts where before_year")[0].as<long>();
  // The books given, each account's.
  const std::string books = "cross join (values (0::smallint), (1::smallint)) as b(unact)";
  tx.exec("drop table if exists pg_temp.given_books");
  tx.exec("create temp table given_books on commit drop as " +
          std::string(give == Give::Carried ? "select code, unact from carried_books"
                                            : "select m.code, b.unact from matched_accounts m " + books +
                                                  " where m.before_year" + (give == Give::None ? " and false" : "")));
  const std::string given = balances + " join matched_accounts m on m.code = t.code and m.before_year";
  const std::string opening = "(case when a.type in " + std::string(kIncomeOrExpense) + " then 0 else t.bal end)";
  const std::string un_opening = "(case when a.type in " + std::string(kIncomeOrExpense) + " then 0 else t.un_bal end)";
  const std::string book_given = "exists (select 1 from given_books g where g.code = a.code and g.unact = ";
  out.openings += static_cast<long>(
      tx.exec_params("update ledger_acts a set opbal = case when " + book_given + "0) then " + opening +
                         " else a.opbal end, un_opbal = case when " + book_given + "1) then " + un_opening +
                         " else a.un_opbal end from " + given + " where a.code = t.code and (a.opbal, a.un_opbal) "
                         "is distinct from (case when " + book_given + "0) then " + opening + " else a.opbal end, "
                         "case when " + book_given + "1) then " + un_opening + " else a.un_opbal end)",
                     accounts)
          .affected_rows());
  if (give == Give::All) {
    // Income and expense accounts start at 0 whatever they closed at, those
    // opened here too.
    out.openings += static_cast<long>(tx.exec("update ledger_acts set opbal = 0, un_opbal = 0 where type in " +
                                              std::string(kIncomeOrExpense) + " and (opbal <> 0 or un_opbal <> 0)")
                                          .affected_rows());
  }
  // The previous year's accounts with a balance that went nowhere: absent
  // here, or here under another name or group (income and expense accounts
  // start at 0 whatever they closed at).
  if (give != Give::None)
    for (const auto& r : tx.exec_params(
             "select t.code, coalesce(t.name, t.code::text) from " + balances +
                 " where t.code > 0 and (t.bal <> 0 or t.un_bal <> 0) and t.code not in (select code from "
                 "matched_accounts) and t.type not in " + kIncomeOrExpense + " order by t.code",
             accounts))
      not_found.emplace(r[0].as<int>(), QString::fromStdString(r[1].as<std::string>()));

  // What each opening holds beside the items carried into it: the closing
  // balance less the previous year's open items of the account (on
  // account). Recorded for each book given (given 1) and, whatever its
  // opening here and whenever the account was opened, for each book of an
  // account with items carried into it or a record (given as it was, else
  // 0). An account not carried onto that holds carried items (the making of
  // the file carried its credit notes before it was renamed) is held back:
  // those items are not its opening.
  tx.exec("drop table if exists pg_temp.fresh_openings");
  tx.exec_params(
      "create temp table fresh_openings on commit drop as "
      "select a.code, b.unact, (case when b.unact = 1 then " + un_opening + " - t.un_items else " + opening +
          " - t.items end)::numeric(15,2) as on_account, 0::smallint as held_back, "
      "(case when g.code is not null then 1 else coalesce(r.given, 0) end)::smallint as given "
      "from ledger_acts a join matched_accounts m on m.code = a.code join " + balances + " on t.code = a.code " +
          books + " left join given_books g on g.code = a.code and g.unact = b.unact "
      "left join carried_openings r on r.code = a.code and r.unact = b.unact and r.held_back = 0 "
      "where g.code is not null or r.code is not null "
      "or exists (select 1 from outstandings o where o.party_act = a.code and o.old_vno <> 0) "
      "union all select a.code, b.unact, 0, 1, 0 from ledger_acts a " + books +
          " where a.code > 0 and a.code not in (select code from matched_accounts) "
          "and exists (select 1 from outstandings o where o.party_act = a.code and o.old_vno <> 0)",
      accounts);
  out.records = tx.exec1("select count(*) from ((select code, unact, on_account, held_back, given from fresh_openings "
                         "except select code, unact, on_account, held_back, given from carried_openings) union all "
                         "(select code, unact, on_account, held_back, given from carried_openings "
                         "except select code, unact, on_account, held_back, given from fresh_openings)) d")[0]
                    .as<long>();
  tx.exec("delete from carried_openings");
  tx.exec("insert into carried_openings (code, unact, on_account, held_back, given) "
          "select code, unact, on_account, held_back, given from fresh_openings");
  return out;
}

enum class Button { PendingBills, ClosingBalances };

// Both buttons: under the carry's lock, whatever the other did before.
// The pending bills are carried by the first button, the openings by the
// second; once one of them was carried, the other button brings it again
// too, so that the items and the openings always come from one snapshot of
// the previous year. The second gives every opening of before the year; the
// first only those that stand as the carry left them. An item settled here
// that the previous year changed stops both, and nothing is written.
CarryOutcome carry(pqxx::connection& here, const db::Target& previous, Button button, const QDate* fy_start) {
  const bool bills_pressed = button == Button::PendingBills;
  try {
    {
      db::BoundedRead tx(here);
      if (!tx.exec1("select public.pelm_caller_may('mmyrend')")[0].as<bool>()) return failed(kNotAllowed);
    }
    // What another workstation holds (another carry, the accounts, the open
    // items) is waited for no longer than a save waits.
    db::BoundedTransaction tx(here, {});
    tx.exec_params(db::kNamedXactLock, std::string("pelm.year_carry"), 0);
    // Read under the lock: a carry that waited for another reads the
    // previous year as it stands after it, never an older picture over a
    // newer one.
    const PreviousYear prev = read_previous(previous);
    const auto state = tx.exec1("select exists (select 1 from outstandings where old_vno <> 0 and v_type <> 'CN'), "
                                "exists (select 1 from carried_openings where given = 1), "
                                "(select dt1 from super limit 1)::text, "
                                "exists (select 1 from outstandings where old_vno <> 0 and old_code = 0 "
                                "and v_type <> 'CN'), exists (select 1 from carried_openings)");
    const bool bills_before = state[0].as<bool>();
    const std::string start = fy_start ? core::iso_date(*fy_start) : state[2].as<std::string>("");
    // The openings as they stand, judged before the items change: a file
    // whose items an earlier release carried, with no record of its
    // openings, has them judged against the previous year.
    bool openings_before = false;
    if (bills_pressed) {
      judge_openings(tx, prev.accounts, start, !state[4].as<bool>() && state[3].as<bool>());
      openings_before = state[1].as<bool>() || !tx.exec("select 1 from carried_books limit 1").empty();
    }
    const bool items_now = bills_pressed || bills_before;

    const ItemsDone items = carry_items(tx, prev.items, items_now);
    if (!items.touched.isEmpty()) {
      CarryOutcome out = failed(
          "THESE ITEMS HAVE CHANGED IN THE PREVIOUS YEAR'S FILE SINCE THEY WERE CARRIED, AND ARE SETTLED IN THIS "
          "FILE:\n\n" + items.touched.join('\n') +
          "\n\nUNDO THEIR SETTLEMENTS HERE, GET THE PENDING BILLS AND THE CLOSING BALANCES AGAIN, THEN SETTLE THEM "
          "AGAIN. NOTHING WAS CHANGED.");
      out.denied = true;
      return out;
    }
    std::multimap<int, QString> not_found;  // in code order, from both sides
    auto missing = [&not_found] {
      QStringList names;
      for (const auto& [code, name] : not_found)
        if (!names.contains(name)) names << name;
      return names;
    };
    if (items_now) items_missing(tx, prev.items, not_found);
    // Nothing to carry on the first press: none open there, or none whose
    // party has his account here (named in `missing`).
    if (bills_pressed && !bills_before && items.total() == 0) {
      CarryOutcome out = failed("NO PREVIOUS OUTSTANDING LIST FOUND. ABORTING TRANSFER.");
      out.nothing = true;
      out.missing = missing();
      return out;
    }
    const Give give = !bills_pressed ? Give::All : openings_before ? Give::Carried : Give::None;
    const OpeningsDone openings = carry_openings(tx, prev.accounts, start, give, not_found);
    if (bills_pressed && bills_before && items.total() == 0 && openings.openings == 0 && openings.records == 0) {
      CarryOutcome out = failed(kCarriedEarlier);
      out.denied = true;
      return out;
    }
    tx.commit();

    CarryOutcome out{.ok = true, .missing = missing()};
    const QString again = QString("PENDING BILLS TRANSFERRED AGAIN: %1 ADDED, %2 CHANGED, %3 REMOVED.")
                              .arg(items.added)
                              .arg(items.changed)
                              .arg(items.removed);
    if (bills_pressed) {
      out.items = items.added;
      out.message = bills_before ? again : QString("PENDING BILLS TRANSFERRED.");
      if (openings.openings > 0) out.message += "\nOPENING BALANCE UPDATED.";
    } else {
      out.items = openings.accounts;
      out.message = "OPENING BALANCE UPDATED.";
      if (items_now && items.total() > 0) out.message += "\n" + again;
    }
    return out;
  } catch (const std::exception& e) {
    return failed_on(e, bills_pressed ? kBillsFailed : kBalancesFailed);
  }
}

}  // namespace

CarryOutcome fetch_pending_bills(pqxx::connection& here, const db::Target& previous) {
  return carry(here, previous, Button::PendingBills, nullptr);
}

CarryOutcome fetch_closing_balances(pqxx::connection& here, const db::Target& previous, const QDate& fy_start) {
  return carry(here, previous, Button::ClosingBalances, &fy_start);
}

namespace {

// A button: the previous year's file found, then `carry` from it.
template <class Carry>
CarryOutcome from_previous_year(const db::Target& user, const QStringList& files, const QDate& fy_start,
                                const core::FilePasswords& passwords, const QString& failed_text, Carry carry) {
  try {
    const PreviousYearFile previous = find_previous_year_file(user, files, fy_start, passwords);
    if (!previous.name) {
      CarryOutcome out = failed(previous.message);
      out.refused = previous.refused;
      return out;
    }
    auto here = db::open(user);
    return carry(*here, previous.as_user);
  } catch (const std::exception& e) {
    return failed_on(e, failed_text);
  }
}

}  // namespace

CarryOutcome carry_pending_bills(const db::Target& user, const QStringList& files, const QDate& fy_start,
                                 const core::FilePasswords& passwords) {
  return from_previous_year(user, files, fy_start, passwords, kBillsFailed,
                            [](pqxx::connection& here, const db::Target& previous) {
                              return fetch_pending_bills(here, previous);
                            });
}

CarryOutcome carry_closing_balances(const db::Target& user, const QStringList& files, const QDate& fy_start,
                                    const core::FilePasswords& passwords) {
  return from_previous_year(user, files, fy_start, passwords, kBalancesFailed,
                            [&fy_start](pqxx::connection& here, const db::Target& previous) {
                              return fetch_closing_balances(here, previous, fy_start);
                            });
}

}  // namespace pelm::maintenance
