// The server rules that keep workstations from queueing on shared rows:
//   - VNO and the line and lot codes (`bills_code`, `inv_code`) come from
//     PostgreSQL sequences, so no ADD and no save waits for them; each
//     gap-free document series is a row of its own (`counter_series`), so
//     saves of two series never wait for each other; `sequences` is a view
//     that still shows them all as one row and, when written, sets them;
//   - the ledger balances follow the day book once per transaction, as it
//     commits, summed per account and locked in account order; a statement
//     or a commit that would take a balance past kLargestBalance is refused;
//   - an open item sums only the rows that name it by its code or number.
// A new file gets them right after its creation scripts; an older file from
// the last step of the upgrade list. Both run the same SQL.
//
// What the file's users may write of them: the functions that write the
// moves of the balances, the document series and the server's log belong
// to the role pelm_rule_keeper (NOLOGIN, no powers), which holds the rights
// they need; the file's group reads the counters and the moves, takes
// numbers (USAGE on the sequences, pelm_take_series_number) and sets a
// start number only through pelm_set_start_number, which checks the
// caller's right and the numbers the series has given. The balances of the
// accounts are the rules' alone. A user's own session takes no advisory
// lock of the kinds the series' queue and the log-on use
// (pelm_take_log_on takes the caller's own). The server's pg_logical_emit_message is closed to all
// but the keeper; pelm_log_on_disk writes the program's fixed message.
#pragma once

#include <pqxx/pqxx>
#include <string>

namespace pelm::schema {

// The first key of the log-on lock (pg_try_advisory_lock(int, int), the
// second key the user's id), taken through pelm_take_log_on.
inline constexpr int kLogOnLockClass = 0x50454c01;

// The largest balance, either way, that an account keeps in either book
// (clos_bal, un_clos_bal), as SQL text: twelve digits of rupees, what the
// accounts window's opening box takes. A day-book statement or an opening
// that would take a balance past it, away from nothing, is refused at that
// statement, and a commit whose moves would, on the balance as another's
// commit left it, at that commit (SQLSTATE 22003, "INVALID DATA" to the
// clerk, the account named in the details): no committed balance passes
// it. What numeric(15,2) holds beyond it, nine times as much, is room for
// one transaction's moves on top of a committed balance.
inline constexpr const char* kLargestBalance = "999999999999.99";

// The version the rules carry, as a comment on the `sequences` view.
const char* counter_rules_version();
// True (as SQL: a query returning one boolean) while the file lacks this
// version of the rules.
const char* counter_rules_needed_sql();
// Idempotent; runs in the caller's transaction.
const std::string& counter_rules_sql();

void install_counter_rules(pqxx::connection& conn);

// The rights above, alone: the last part of counter_rules_sql() and of
// file_group_sql(), so that a file whose group is made or remade after its
// rules (a new file, a restored one, a copy) gets them too. Run by a
// superuser.
const std::string& rule_rights_sql();

}  // namespace pelm::schema
