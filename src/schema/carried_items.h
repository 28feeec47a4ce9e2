// The server function that carries the previous year's open items into a
// data file of the next year: it checks the caller's right to the year-end
// window, refuses a second carry of the same items under the lock of the
// row of all counters, takes their VNOs from the sequence and writes them,
// all in the caller's transaction. Every data file has it: a new one from its creation scripts
// (createfile/5.sql), an older one from the upgrade at log-on, which runs
// the same script, built into the program. It is one of the file's server
// rules: the layers above (the year end) only call it by name.
#pragma once

#include <string>

namespace pelm::schema {

// The version the function carries, as its comment.
const char* carried_items_version();
// True (as SQL: a query of one boolean, the version bound as $1) while the
// file lacks the function or has an older one.
const char* carried_items_needed_sql();
// Idempotent (create or replace); run by the role that owns the file.
const std::string& carried_items_sql();

}  // namespace pelm::schema
