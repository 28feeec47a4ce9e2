// The server function that carries the previous year's open items into a
// data file of the next year: it checks the caller's right to the year-end
// window, refuses a second carry of the same items, takes their numbers from
// the counter row under its lock and writes them, all in the caller's
// transaction. Made in every data file by the upgrade list and by the making
// of a next year's file.
#pragma once

#include <string>

namespace pelm::schema {

// Idempotent (create or replace).
const std::string& year_carry_sql();

// A query answering whether year_carry_sql() still has work to do.
const std::string& year_carry_needed_sql();

}  // namespace pelm::schema
