/*
 * Serves the built-in SQL script of the carry function and reads the version from the script's own
 * text, so the comment stored in a data file and the upgrade check cannot drift apart.
 */
#include "schema/carried_items.h"

#include <regex>
#include <stdexcept>

namespace pelm::schema {

// createfile/5.sql, built into the program (carried_items_script.cpp.in).
extern const char* const kCarriedItemsScript;

namespace {

// The version is the function's comment, the script's last statement.
std::string version_of(const std::string& script) {
  static const std::regex comment(R"(comment on function public\.pelm_carry_open_items\([^)]*\) is '([^']+)')");
  std::smatch m;
  if (!std::regex_search(script, m, comment))
    throw std::logic_error("the carry function's script names no version in its comment");
  return m[1].str();
}

}  // namespace

const char* carried_items_version() {
  static const std::string version = version_of(carried_items_sql());
  return version.c_str();
}

const char* carried_items_needed_sql() {
  // to_regprocedure gives null for a missing function and coalesce turns that into '', so a
  // missing function and any other version text both answer true.
  return "select coalesce(obj_description(to_regprocedure('public.pelm_carry_open_items(json, boolean)'), 'pg_proc'), '') "
         "<> $1";
}

const std::string& carried_items_sql() {
  static const std::string sql = kCarriedItemsScript;
  return sql;
}

}  // namespace pelm::schema
