// The server function that carries the previous year's open items into a
// data file of the next year: it checks the caller's right to the year-end
// window, refuses a second carry of the same items, takes their numbers from
// the counter row under its lock and writes them, all in the caller's
// transaction. The making of a next year's file puts it into the new file.
#pragma once

#include <string>

namespace pelm::posting {

// Idempotent (create or replace); run by the role that owns the file.
const std::string& carried_items_sql();

}  // namespace pelm::posting
