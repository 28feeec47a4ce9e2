// Lists and figures of the voucher windows; see voucher_references.h.
#include "vouchers/journal/voucher_references.h"

#include "core/shared/text_helpers.h"

namespace pelm::vouchers::lists {

using core::qtext;

namespace {

// Each query passed in must select the code first and the name second. Capitals are applied here,
// after the database has sorted, so the order follows the names as stored.
std::vector<AccountEntry> entries(const pqxx::result& r) {
  std::vector<AccountEntry> out;
  out.reserve(r.size());
  for (const auto& row : r) out.push_back({row[0].as<int>(), qtext(row[1]).toUpper()});
  return out;
}

}  // namespace

std::vector<AccountEntry> all_accounts(pqxx::transaction_base& tx) {
  return entries(tx.exec("select code, name from ledger_acts order by name, code"));
}

std::vector<AccountEntry> accounts_of_parent(pqxx::transaction_base& tx, int parent) {
  return entries(tx.exec_params(
      "select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
      "where g.parent = $1 order by a.name, a.code",
      parent));
}

// The inner join leaves out accounts whose type matches no group, and upper() makes the match on
// the group's p_type ignore case.
std::vector<AccountEntry> income_expense_accounts(pqxx::transaction_base& tx) {
  return entries(tx.exec(
      "select a.code, a.name from ledger_acts a join ledger_grps g on g.code = a.type "
      "where a.code > 100 and upper(g.p_type) in ('INCOME', 'EXPENSE') order by a.name, a.code"));
}

// A missing account and a null credit_lmt_days both give 0; the null test is needed because
// as<int>() throws on a null field.
int credit_days(pqxx::transaction_base& tx, int code) {
  auto r = tx.exec_params("select credit_lmt_days from ledger_acts where code = $1", code);
  return r.empty() || r[0][0].is_null() ? 0 : r[0][0].as<int>();
}

}  // namespace pelm::vouchers::lists
