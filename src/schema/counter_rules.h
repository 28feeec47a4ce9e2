// The server rules that keep workstations from queueing on shared rows:
//   - VNO and the line and lot codes (`bills_code`, `inv_code`) come from
//     PostgreSQL sequences, so no ADD and no save waits for them; each
//     gap-free document series is a row of its own (`counter_series`), so
//     saves of two series never wait for each other; `sequences` is a view
//     that still shows them all as one row and, when written, sets them;
//   - the ledger balances follow the day book once per transaction, as it
//     commits, summed per account and locked in account order;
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
