// How the names of the masters sort: case-blind, as a clerk reads a list
// ("apollo", "Bharat", "CIPLA"), never capitals first. The name columns of
// the masters (accounts and groups, products and their packings, makers,
// categories, tax categories, racks, cities, areas, salesmen, representatives,
// delivery boys, doctors) carry the server's root linguistic collation, so
// every ORDER BY on them, in the lists of the windows and in the reports,
// sorts alphabetically without regard to case, with no change to any query.
// The collation is deterministic: equality, uniqueness and LIKE keep their
// exact, case-sensitive meaning.
//
// A new data file gets it right after its creation scripts; an older file
// gets it from the upgrade at log-on. A server built without ICU keeps the
// byte order it has.
#pragma once

#include <string>

namespace pelm::schema {

// The collation of the name columns, as the statements name it.
inline constexpr const char* kNameCollation = "und-x-icu";

// Gives every name column the collation where it has another; does nothing
// on a server without it. Idempotent.
const std::string& case_blind_names_sql();

// Answers whether some name column still lacks the collation (and the
// server has it).
const std::string& case_blind_names_needed_sql();

}  // namespace pelm::schema
