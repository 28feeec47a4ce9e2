#include "maintenance/year_carry.h"

#include "core/shared/short_date.h"
#include "platform/db/db_error.h"

namespace pelm::maintenance {
namespace {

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
    const std::string items = read_json(
        previous,
        "select coalesce(json_agg(row_to_json(o) order by o.code), $1::json) from "
        "(select code, vno, bill_no, bill_dt, due_dt, dr_amt, cr_amt, party_act, dn_act, v_type, info_credits, "
        "narration, not_to_list, dis_amt, type, unact, ca_sale from outstandings "
        "where v_type <> $2 and (cr_amt > $3::integer or dr_amt > $3::integer) and adj_no = $3::integer) o",
        std::string("[]"), std::string("CN"), 0);
    if (items == "[]") return failed("NO PREVIOUS OUTSTANDING LIST FOUND. ABORTING TRANSFER.");
    pqxx::work tx(here);
    const long n = tx.exec_params1("select public.pelm_carry_open_items($1::json)", items)[0].as<long>();
    if (n < 0) return failed("THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND TRANSFER IS DENIED.");
    tx.commit();
    return {.ok = true, .message = "PENDING BILLS TRANSFERRED.", .items = n};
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
    // The accounted book only: postings with unact 1 stay out. A debit
    // (recact) adds, a credit (payact) subtracts.
    const std::string balances = read_json(
        previous,
        "select coalesce(json_agg(row_to_json(b) order by b.code), $1::json) from "
        "(select a.code, a.opbal + coalesce(m.amt, $2::integer) as bal from ledger_acts a left join "
        "(select act, sum(amt) as amt from (select recact as act, amount as amt from daybok where unact = $2::integer "
        "union all select payact, -amount from daybok where unact = $2::integer) x group by act) m on m.act = a.code) b",
        std::string("[]"), 0);
    const std::string start = core::iso_date(fy_start);
    pqxx::work tx(here);
    CarryOutcome out{.ok = true, .message = "OPENING BALANCE UPDATED."};
    for (const auto& r : tx.exec_params(
             "select name from ledger_acts where code > 0 and op_dt < $2::date and code not in "
             "(select v.code from json_to_recordset($1::json) as v(code integer, bal numeric)) order by code",
             balances, start))
      out.missing << QString::fromStdString(r[0].is_null() ? std::string() : r[0].as<std::string>());
    out.items = static_cast<long>(
        tx.exec_params("update ledger_acts a set opbal = v.bal from json_to_recordset($1::json) as v(code integer, "
                       "bal numeric) where a.code = v.code and a.code > 0 and a.op_dt < $2::date",
                       balances, start)
            .affected_rows());
    tx.exec("update ledger_acts set opbal = 0 where type in "
            "(select code from ledger_grps where upper(p_type) = 'EXPENSE' or upper(p_type) = 'INCOME')");
    tx.commit();
    return out;
  } catch (const std::exception& e) {
    return failed_on(e, "THE OPENING BALANCES COULD NOT BE UPDATED. NOTHING WAS CHANGED.");
  }
}

}  // namespace pelm::maintenance
