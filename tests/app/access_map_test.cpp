// The map of what a user's role may do, held to the server's catalogue: as
// a clerk holding no right, and holding each menu item's right alone, every
// table, column, sequence and function he can write or call is one the map
// gives to such a user, and every table of the file is named by the map.
// A table, sequence or function added to a data file without a line in the
// map is closed to every user, and this test names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/mainwindow/main_menu.h"
#include "schema/access_map.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::schema {
namespace {

// What a role can do, one line each: "table t insert", "column t.c update",
// "sequence s usage", "function f execute". A table written by its holders
// alone counts only where the connected user holds one of their rights.
constexpr const char* kWhatICanDo = R"sql(
with me as (select current_user as r),
rel as (select c.oid, c.relname, c.relkind,
               (select convert_from(substring(t.tgargs from 1 for length(t.tgargs) - 1), 'UTF8')::jsonb
                  from pg_trigger t where t.tgrelid = c.oid and t.tgname = c.relname || '_holders') as holders
          from pg_class c where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'v', 'p', 'm', 'f')),
passes as (select rel.*, rel.holders is null or pelm_caller_may(null)
                         or exists (select 1 from jsonb_array_elements_text(rel.holders) i where pelm_caller_may(i))
                         as holds from rel)
select 'table ' || p.relname || ' ' || lower(x.priv) from passes p
  cross join unnest(array['INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER']) as x(priv)
 where has_table_privilege((select r from me), p.oid, x.priv) and p.holds
union all
select 'column ' || p.relname || '.' || a.attname || ' ' || lower(x.priv) from passes p
  join pg_attribute a on a.attrelid = p.oid and a.attnum > 0 and not a.attisdropped
  cross join unnest(array['INSERT', 'UPDATE', 'REFERENCES']) as x(priv)
 where has_column_privilege((select r from me), p.oid, a.attnum, x.priv)
   and not has_table_privilege((select r from me), p.oid, x.priv) and p.holds
union all
select 'sequence ' || c.relname || ' ' || lower(x.priv) from pg_class c
  cross join unnest(array['USAGE', 'UPDATE']) as x(priv)
 where c.relnamespace = 'public'::regnamespace and c.relkind = 'S'
   and has_sequence_privilege((select r from me), c.oid, x.priv)
union all
select distinct 'function ' || p.proname || ' execute' from pg_proc p
 where p.pronamespace = 'public'::regnamespace and has_function_privilege((select r from me), p.oid, 'execute')
order by 1
)sql";

const TableAccess* table_of(const std::string& name) {
  for (const TableAccess& t : table_map())
    if (name == t.name) return &t;
  return nullptr;
}

bool named(const std::vector<const char*>& list, const std::string& what) {
  return std::any_of(list.begin(), list.end(), [&](const char* n) { return what == n; });
}

// Whether the map lets a user holding `right` (empty: none) do `line`.
bool map_allows(const std::string& line, const std::string& right) {
  const auto first = line.find(' '), last = line.rfind(' ');
  const std::string kind = line.substr(0, first), object = line.substr(first + 1, last - first - 1),
                    privilege = line.substr(last + 1);
  if (kind == "function")
    return std::any_of(function_map().begin(), function_map().end(), [&](const FunctionAccess& f) {
      return object == f.name && f.caller == Caller::Everyone;
    });
  if (kind == "sequence")
    return privilege == "usage" && std::any_of(sequence_map().begin(), sequence_map().end(),
                                               [&](const SequenceAccess& s) { return object == s.name; });
  const auto dot = object.find('.');
  const TableAccess* t = table_of(object.substr(0, dot));
  if (!t) return false;
  if (t->locked_through) return privilege == "update" && dot == std::string::npos;
  const bool writes = t->writer == Writer::Everyone || t->writer == Writer::ByColumn ||
                      (t->writer == Writer::Holders && !right.empty() && named(t->rights, right));
  if (!writes || (privilege != "insert" && privilege != "update" && privilege != "delete")) return false;
  return dot == std::string::npos || !named(t->unwritten, object.substr(dot + 1));
}

class AccessMapTest : public test::DataFileTest {};

TEST_F(AccessMapTest, EveryTableOfTheFileIsInTheMap) {
  pqxx::work tx(system());
  for (const auto& row : tx.exec("select c.relname from pg_class c where c.relnamespace = 'public'::regnamespace "
                                 "and c.relkind in ('r', 'v', 'p', 'm', 'f') order by 1")) {
    const auto name = row[0].as<std::string>();
    EXPECT_NE(table_of(name), nullptr) << "the table " << name << " is not in the map: nobody can read it";
  }
}

// As a clerk holding no right, then each menu item's right alone: nothing
// he can write or call is outside the map, and what the map gives every
// user he can.
TEST_F(AccessMapTest, WhatAClerkCanWriteOrCallIsWhatTheMapGivesHim) {
  test::SecondUser clerk(conn(), file);
  auto as_clerk = clerk.connect();
  std::vector<std::string> kinds = {""};
  for (const auto& item : core::main_menu_items()) kinds.emplace_back(item.name);
  std::set<std::string> everyone;  // what he can do holding no right
  for (const std::string& right : kinds) {
    SCOPED_TRACE(right.empty() ? std::string("no right") : "the right " + right + " alone");
    clerk.forbid_all();
    if (!right.empty()) clerk.allow({right});
    pqxx::read_transaction tx(*as_clerk);
    for (const auto& row : tx.exec(kWhatICanDo)) {
      const auto line = row[0].as<std::string>();
      EXPECT_TRUE(map_allows(line, right)) << line << ": the map does not give it";
      if (right.empty()) everyone.insert(line);
    }
  }
  // The map in force: every user writes the documents' tables, takes
  // numbers and calls the functions meant for him.
  for (const TableAccess& t : table_map()) {
    if (t.writer == Writer::Everyone && t.unwritten.empty())
      EXPECT_TRUE(everyone.count(std::string("table ") + t.name + " insert")) << t.name;
  }
  for (const SequenceAccess& s : sequence_map())
    EXPECT_TRUE(everyone.count(std::string("sequence ") + s.name + " usage")) << s.name;
  for (const FunctionAccess& f : function_map()) {
    if (f.caller == Caller::Everyone)
      EXPECT_TRUE(everyone.count(std::string("function ") + f.name + " execute")) << f.name;
  }
}

}  // namespace
}  // namespace pelm::schema
