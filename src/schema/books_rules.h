// The books' own rule, on the server: what a user's role may do to a row of
// the documents' tables and the day book beyond what the map gives his
// rights (access_map.h), whatever client he uses.
//
// - A user's unsaved lines (`unsaved` marked, `modify` his user id) are his
//   own: no other user's statement writes, moves, takes or deletes them,
//   and nobody writes a line under another user's marks.
// - A saved document (its rows posted: VNO given, no unsaved mark) is
//   changed or deleted only by a holder of a right whose window changes or
//   deletes that kind of document (its modification right, the delivery
//   note's conversions), and by nobody while its month is locked; columns
//   that other windows keep on saved rows (a lot's stock taken, its rates
//   and tax, a delivery note's check mark, a day-book row's clearing) stay
//   free of both.
// - A document's number is one its series gave it (at or below the
//   series' last number) and no other document of the series holds it.
//
// The server's own functions (the rules' owner, the superuser) pass; the
// administrator (user 1), who locks and unlocks the months and sets the
// series' start numbers, passes the months and the numbers.
// Refusals are SQLSTATE 42501 (rights, another's lines), PM001 (a locked
// month, in the program's words) and 23505 (a number). The rule judges a
// statement once, after it, on the rows it wrote; its refusal takes the
// statement's every change away.
//
// The lots' stock, the open items' settling and the bill lines' filling
// from their lots run as their owner (SECURITY DEFINER), so that the sale
// windows' rights write `bills` alone; the log-on's clearing of account 5's
// opening is a function of its own.
#pragma once

#include <string>

namespace pelm::schema {

// Idempotent; run by the server's superuser after the tables, the users'
// functions and the map (rule_rights_sql()).
const std::string& books_rules_sql();

}  // namespace pelm::schema
