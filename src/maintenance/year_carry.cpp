#include "maintenance/year_carry.h"

#include <map>

#include "core/shared/short_date.h"
#include "platform/db/db_error.h"

namespace pelm::maintenance {
namespace {

// An item's party (t) is this file's account of the same code, name and
// group, opened before this year began (no opening date counts as before):
// the carry function's own rule. The default accounts (codes up to 100)
// are named after the VAT rates, which the new year may change: they are
// matched by code and group.
constexpr const char* kSameAccount =
    "select 1 from ledger_acts a where a.code = t.party_act and a.type = t.party_type "
    "and (a.code <= 100 or upper(btrim(a.name)) = upper(btrim(t.party_name))) "
    "and (a.op_dt is null or a.op_dt < (select dt1 from super limit 1))";
// The same for an account (a) of this file and one (t) of the previous year.
#define SAME_NAME_AND_GROUP "t.code = a.code and t.type = a.type and (a.code <= 100 or upper(btrim(t.name)) = upper(btrim(a.name)))"

constexpr const char* kNotAllowed = "YOU ARE NOT AUTHORISED TO MOVE TO A NEW FINANCIAL YEAR.";

CarryOutcome failed(const QString& message, const std::string& details = {}) {
  return {.ok = false, .message = message, .details = QString::fromStdString(details)};
}

CarryOutcome failed_on(const std::exception& e, const QString& message) {
  if (db::sqlstate_of(e) == "42501") return failed(kNotAllowed, e.what());
  if (const auto* d = dynamic_cast<const db::DbError*>(&e))
    return failed(QString::fromStdString(d->user_text()), d->details());
  return failed(message, e.what());
}

// The previous file's rows, as the JSON array the server reads them from.
template <typename... Args>
std::string read_json(const db::Target& previous, const std::string& sql, const Args&... args) {
  auto conn = db::open(previous);
  pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> tx(*conn);
  return tx.exec_params1(sql, args...)[0].template as<std::string>();
}

}  // namespace

std::optional<std::string> find_previous_year_file(const db::Target& user, const QStringList& files,
                                                   const QDate& fy_start) {
  const std::string wanted = core::iso_date(fy_start.addDays(-1));
  int tried = 0;
  for (const QString& name : files) {
    if (name.isEmpty() || tried++ >= 100) break;
    try {
      db::Target t = user;
      t.database = name.toStdString();
      auto conn = db::open(t);
      pqxx::read_transaction tx(*conn);
      const auto r = tx.exec("select dt2::text from super limit 1");
      if (!r.empty() && !r[0][0].is_null() && r[0][0].as<std::string>() == wanted) return t.database;
    } catch (const std::exception&) {
      // A file this user cannot open or read is not his previous year.
    }
  }
  return std::nullopt;
}

CarryOutcome fetch_pending_bills(pqxx::connection& here, const db::Target& previous) {
  try {
    {
      pqxx::read_transaction tx(here);
      if (!tx.exec1("select public.pelm_caller_may('mmyrend')")[0].as<bool>()) return failed(kNotAllowed);
    }
    // Every item with a balance, a negative one too (a bill cut below what
    // settled it), each with its party's name and group there.
    const std::string items = read_json(
        previous,
        "select coalesce(json_agg(row_to_json(o) order by o.code), $1::json) from "
        "(select o.code, o.vno, o.bill_no, o.bill_dt, o.due_dt, o.dr_amt, o.cr_amt, o.party_act, o.dn_act, o.v_type, "
        "o.info_credits, o.narration, o.not_to_list, o.dis_amt, o.type, o.unact, o.ca_sale, "
        "a.name as party_name, a.type as party_type from outstandings o left join ledger_acts a on a.code = o.party_act "
        "where o.v_type <> $2 and (o.cr_amt <> $3::integer or o.dr_amt <> $3::integer) and o.adj_no = $3::integer) o",
        std::string("[]"), std::string("CN"), 0);
    if (items == "[]") return failed("NO PREVIOUS OUTSTANDING LIST FOUND. ABORTING TRANSFER.");
    pqxx::work tx(here);
    CarryOutcome out{.ok = true, .message = "PENDING BILLS TRANSFERRED."};
    // The parties whose items stay behind: absent here, or here under
    // another name or group (the carry's own rule).
    for (const auto& r : tx.exec_params(
             "select distinct t.party_act, coalesce(t.party_name, t.party_act::text) from "
             "json_to_recordset($1::json) as t(party_act integer, party_name text, party_type integer) "
             "where not exists (" + std::string(kSameAccount) + ") order by 1",
             items))
      out.missing << QString::fromStdString(r[1].as<std::string>());
    const long n = tx.exec_params1("select public.pelm_carry_open_items($1::json)", items)[0].as<long>();
    if (n < 0) return failed("THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND TRANSFER IS DENIED.");
    tx.commit();
    out.items = n;
    return out;
  } catch (const std::exception& e) {
    return failed_on(e, "THE PENDING BILLS COULD NOT BE TRANSFERRED. NOTHING WAS CHANGED.");
  }
}

CarryOutcome fetch_closing_balances(pqxx::connection& here, const db::Target& previous, const QDate& fy_start) {
  try {
    {
      pqxx::read_transaction tx(here);
      if (!tx.exec1("select public.pelm_caller_may('mmyrend')")[0].as<bool>()) return failed(kNotAllowed);
    }
    // Each book on its own: the accounted book (unact 0) gives the opening
    // balance, the "No Accounts" book (unact 1) its own opening balance. A
    // debit (recact) adds, a credit (payact) subtracts.
    const std::string balances = read_json(
        previous,
        "select coalesce(json_agg(row_to_json(b) order by b.code), $1::json) from "
        "(select a.code, a.name, a.type, a.opbal + coalesce(m.amt, 0) as bal, a.un_opbal + coalesce(m.un_amt, 0) as "
        "un_bal from ledger_acts a left join "
        "(select act, sum(amt) filter (where unact = $2::integer) as amt, sum(amt) filter (where unact = $3::integer) "
        "as un_amt from (select recact as act, amount as amt, unact from daybok "
        "union all select payact, -amount, unact from daybok) x group by act) m on m.act = a.code) b",
        std::string("[]"), 0, 1);
    const std::string start = core::iso_date(fy_start);
    pqxx::work tx(here);
    CarryOutcome out{.ok = true, .message = "OPENING BALANCE UPDATED."};
    std::multimap<int, QString> not_found;  // in code order, both sides
    // This file's accounts of before the year that the previous one lacks
    // (by code, name and group) keep their balances.
    for (const auto& r : tx.exec_params(
             "select a.code, a.name from ledger_acts a where a.code > 0 and (a.op_dt is null or a.op_dt < $2::date) and "
             "not exists (select 1 from json_to_recordset($1::json) as t(code integer, name text, type integer) "
             "where " SAME_NAME_AND_GROUP ") "
             "order by a.code",
             balances, start))
      not_found.emplace(r[0].as<int>(), QString::fromStdString(r[1].is_null() ? std::string() : r[1].as<std::string>()));
    const auto carried = tx.exec_params(
        "update ledger_acts a set opbal = t.bal, un_opbal = t.un_bal "
        "from json_to_recordset($1::json) as t(code integer, name text, type integer, bal numeric, un_bal numeric) "
        "where a.code > 0 and " SAME_NAME_AND_GROUP " "
        "and (a.op_dt is null or a.op_dt < $2::date) returning a.code",
        balances, start);
    out.items = static_cast<long>(carried.affected_rows());
    // The previous year's accounts with a balance that went nowhere: absent
    // here, here under another name or group, or opened here this year
    // (income and expense accounts start at 0 whatever they closed at).
    std::string carried_codes = "{";
    for (std::size_t i = 0; i < carried.size(); ++i)
      carried_codes += (i ? "," : "") + carried[static_cast<int>(i)][0].as<std::string>();
    carried_codes += "}";
    for (const auto& r : tx.exec_params(
             "select t.code, coalesce(t.name, t.code::text) from "
             "json_to_recordset($1::json) as t(code integer, name text, type integer, bal numeric, un_bal numeric) "
             "where t.code > 0 and (t.bal <> 0 or t.un_bal <> 0) and t.code <> all($2::int[]) and t.type not in "
             "(select code from ledger_grps where upper(p_type) = 'EXPENSE' or upper(p_type) = 'INCOME') "
             "order by t.code",
             balances, carried_codes))
      not_found.emplace(r[0].as<int>(), QString::fromStdString(r[1].as<std::string>()));
    for (const auto& [code, name] : not_found)
      if (!out.missing.contains(name)) out.missing << name;
    tx.exec("update ledger_acts set opbal = 0, un_opbal = 0 where type in "
            "(select code from ledger_grps where upper(p_type) = 'EXPENSE' or upper(p_type) = 'INCOME')");
    tx.commit();
    return out;
  } catch (const std::exception& e) {
    return failed_on(e, "THE OPENING BALANCES COULD NOT BE UPDATED. NOTHING WAS CHANGED.");
  }
}

}  // namespace pelm::maintenance
