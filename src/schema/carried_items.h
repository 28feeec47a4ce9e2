// The server function that carries the previous year's open items into a
// data file of the next year, the table of what the carried openings hold
// (carried_openings) and the record of the file this one was made from
// (made_from): the function checks the caller's right to the year-end
// window, takes the carry's lock and the lock of the row of all counters,
// brings the items carried before to the previous year's, each paired with
// the row it came from (adds, writes again, removes; never an item already
// settled here) and takes the VNOs of new ones from the sequence, all in the
// caller's transaction. A file an earlier release carried gets no record of
// its openings from the upgrade: the carry judges them against the previous
// year.
// Every data file has them: a new one from its creation scripts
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
