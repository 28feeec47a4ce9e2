// The server rules of the books, part of counter_rules_sql() (see
// counter_rules.h):
//   - open_item_rule: an open item sums only the rows that name it by its
//     code or number;
//   - lot_stock_rule: a new lot's stock starts at what it received less
//     what the lines naming it already took;
//   - the ledger balances follow the day book once per transaction, as it
//     commits, summed per account and locked in account order; a statement,
//     an opening or a commit that would take a balance past kLargestBalance
//     is refused, so that no committed balance passes it whatever order
//     transactions commit in.
#pragma once

#include <string>

namespace pelm::schema {

// The rules that run as the writing user name every table with its schema:
// a table of the writer's own session of the same name never stands in.
// The rules' SQL, its values filled in. Idempotent; run by a superuser.
const std::string& ledger_rules_sql();

}  // namespace pelm::schema
