// The server rules that keep workstations from queueing on shared rows:
//   - line and lot codes (`bills_code`, `inv_code`) come from PostgreSQL
//     sequences, so an ADD locks no counter; the single counter row lives in
//     `sequences_row` and `sequences` is a view over it that still shows
//     (and, when written, resets) both line counters;
//   - the ledger balances follow the day book once per statement, summed per
//     account and locked in account order;
//   - an open item sums only the rows that name it by its code or number.
// A new file gets them right after its creation scripts; an older file from
// the last step of the upgrade list. Both run the same SQL.
#pragma once

#include <pqxx/pqxx>
#include <string>

namespace pelm::schema {

// The version the rules carry, as a comment on the `sequences` view.
const char* counter_rules_version();
// True (as SQL: a query returning one boolean) while the file lacks this
// version of the rules.
const char* counter_rules_needed_sql();
// Idempotent; runs in the caller's transaction.
const std::string& counter_rules_sql();

void install_counter_rules(pqxx::connection& conn);

}  // namespace pelm::schema
