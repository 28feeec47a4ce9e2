// The pick lists' reading; see pick_lists.h.
#include "core/shared/pick_lists.h"

#include "core/shared/text_helpers.h"

namespace pelm::core {
namespace {

// Expects the code in column 0 and the name in column 1, and keeps the order of the rows. Capitals
// are applied after the query has sorted, so they do not change the order.
PickList entries(const pqxx::result& rows, bool capitals = false) {
  PickList list;
  list.reserve(rows.size());
  for (const auto& r : rows) {
    const QString name = qtext(r[1]);
    list.push_back({r[0].as<int>(), capitals ? name.toUpper() : name});
  }
  return list;
}

}  // namespace

// Without parents, each account is listed, or those with type > 0 for posted_only. With parents,
// posted_only is not consulted: the join already drops an account whose type matches no group.
PickList account_list(pqxx::transaction_base& tx, const AccountChoice& choice) {
  if (choice.parents.empty()) {
    const char* sql = choice.posted_only ? "select code, name from ledger_acts where type > 0 order by name, code"
                                         : "select code, name from ledger_acts order by name, code";
    return entries(tx.exec(sql), choice.capitals);
  }
  // Builds a PostgreSQL array literal, {24,23} for customers and suppliers, so that one parameter
  // carries any number of parents.
  std::string parents = "{";
  for (std::size_t i = 0; i < choice.parents.size(); ++i)
    parents += (i ? "," : "") + std::to_string(choice.parents[i]);
  parents += "}";
  return entries(tx.exec_params("select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
                                "where g.parent = any($1::int[]) order by a.name, a.code",
                                parents),
                 choice.capitals);
}

PickList group_list(pqxx::transaction_base& tx, bool top_only) {
  return entries(tx.exec(top_only ? "select code, name from ledger_grps where code = parent order by name"
                                  : "select code, name from ledger_grps order by name"));
}

PickList maker_list(pqxx::transaction_base& tx) {
  return entries(tx.exec("select man_code, man_name from manufactures order by man_name"));
}

}  // namespace pelm::core
