// Allotment of areas; see allotment.h.
#include "masters/salesforce/allotment.h"

#include "masters/master_sql.h"
#include "platform/db/retry.h"

namespace pelm::masters::salesforce {
namespace {

// Reads who serves which area and hands a whole area over, for salesmen and delivery boys alike.
// The Force value picks the person table and the ledger_acts column, so both kinds share the same
// queries. The reads run as bounded reads; move_area() is a retried write that checks the right
// and the receiver before it touches an account.
const char* person_table(Force f) { return f == Force::Salesmen ? "salesman" : "deliveryboy"; }
const char* account_column(Force f) { return f == Force::Salesmen ? "sales_man" : "del_boy"; }

}  // namespace

std::vector<Entry> persons(pqxx::connection& conn, Force force) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec(std::string("select code, name from ") + person_table(force) + " order by name"))
    out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

std::vector<Entry> areas_of(pqxx::connection& conn, Force force, int person, bool with_area_0) {
  db::BoundedRead tx(conn);
  // A column name cannot be a bound parameter, so it is joined into the text; it is one of the two
  // fixed names above.
  const std::string column = account_column(force);
  auto r = tx.exec_params(
      "select a.area, coalesce(trim(ar.name), 'AREA ' || a.area) as shown from "
      "(select distinct l.area from ledger_acts l join ledger_grps g on g.code = l.type "
      " where g.parent = 24 and l." + column + " = $1 and ($2 or l.area <> 0)) a "
      "left join area ar on ar.code = a.area order by shown",
      person, with_area_0);
  std::vector<Entry> out;
  for (const auto& row : r) out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

MoveResult move_area(pqxx::connection& conn, Force force, int area, int to_person) {
  return db::with_retry(conn, {kSaveAttempts, "THE AREA COULD NOT BE MOVED. NOTHING WAS CHANGED."},
                        [&](pqxx::work& tx) -> MoveResult {
    if (auto refusal = refuse_without_right(tx, {force == Force::Salesmen ? "mnu_are_allot" : "mnu_del_area"})) return {refusal, 0};
    if (to_person != 0) {
      // The share lock keeps the person's row from being deleted before this transaction ends, so
      // the accounts do not come to name someone who has just gone.
      auto p = tx.exec_params(std::string("select 1 from ") + person_table(force) + " where code = $1 for share",
                              to_person);
      if (p.empty())
        return {Refusal{"Pelm : DATA NOT FOUND.",
                        force == Force::Salesmen ? "THIS SALESMAN NO LONGER EXISTS. NOTHING WAS MOVED."
                                                 : "THIS DELIVERY BOY NO LONGER EXISTS. NOTHING WAS MOVED.",
                        Severity::Critical, Field::List},
                0};
    }
    // The count includes accounts that already named this person, since the filter is on the area
    // alone.
    auto r = tx.exec_params(std::string("update ledger_acts set ") + account_column(force) + " = $1 where area = $2",
                            to_person, area);
    return {std::nullopt, static_cast<long>(r.affected_rows())};
  });
}

}  // namespace pelm::masters::salesforce
