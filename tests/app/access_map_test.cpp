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
#include "schema/firm_rows.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::schema {
namespace {

// What a role can do, one line each: "table t insert", "column t.c update",
// "sequence s usage", "function f execute", "role r" (a role he may SET
// ROLE to).
constexpr const char* kWhatICanDo = R"sql(
with me as (select current_user as r),
rel as (select c.oid, c.relname, c.relkind
          from pg_class c where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'v', 'p', 'm', 'f'))
select 'table ' || p.relname || ' ' || lower(x.priv) from rel p
  cross join unnest(array['INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER']) as x(priv)
 where has_table_privilege((select r from me), p.oid, x.priv)
union all
select 'column ' || p.relname || '.' || a.attname || ' ' || lower(x.priv) from rel p
  join pg_attribute a on a.attrelid = p.oid and a.attnum > 0 and not a.attisdropped
  cross join unnest(array['INSERT', 'UPDATE', 'REFERENCES']) as x(priv)
 where has_column_privilege((select r from me), p.oid, a.attnum, x.priv)
   and not has_table_privilege((select r from me), p.oid, x.priv)
union all
select 'sequence ' || c.relname || ' ' || lower(x.priv) from pg_class c
  cross join unnest(array['USAGE', 'UPDATE']) as x(priv)
 where c.relnamespace = 'public'::regnamespace and c.relkind = 'S'
   and has_sequence_privilege((select r from me), c.oid, x.priv)
union all
select distinct 'function ' || p.proname || ' execute' from pg_proc p
 where p.pronamespace = 'public'::regnamespace and has_function_privilege((select r from me), p.oid, 'execute')
union all
select 'role ' || r.rolname from pg_roles r
 where r.rolname <> (select r from me) and pg_has_role((select r from me), r.oid, 'member')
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

// Whether `items` give `right` the column `column` (empty: the whole
// table): an item alone, or "item:c1,c2" for those columns alone.
bool gives(const std::vector<const char*>& items, const std::string& right, const std::string& column) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& item) {
    const auto colon = item.find(':');
    if (colon == std::string::npos) return item == right;
    if (item.substr(0, colon) != right || column.empty()) return false;
    const std::string cols = "," + item.substr(colon + 1) + ",";
    return cols.find("," + column + ",") != std::string::npos;
  });
}

// Whether the map lets a user holding `right` (empty: none) do `line`.
bool map_allows(const std::string& line, const std::string& right) {
  const auto first = line.find(' '), last = line.rfind(' ');
  const std::string kind = line.substr(0, first);
  if (kind == "role") {
    const std::string role = line.substr(first + 1);
    return role == "pelm_file_users" || role.rfind("pelm_", 0) == 0 && role.size() > 6 &&
                                            role.compare(role.size() - 6, 6, "_users") == 0 ||
           (!right.empty() && role == right_role(right));
  }
  const std::string object = line.substr(first + 1, last - first - 1), privilege = line.substr(last + 1);
  if (kind == "function")
    return std::any_of(function_map().begin(), function_map().end(), [&](const FunctionAccess& f) {
      return object == f.name && f.caller == Caller::Everyone;
    });
  if (kind == "sequence")
    return privilege == "usage" && std::any_of(sequence_map().begin(), sequence_map().end(), [&](const SequenceAccess& s) {
             return object == s.name && std::any_of(s.tables.begin(), s.tables.end(), [&](const char* t) {
                      const TableAccess* table = table_of(t);
                      return table && gives(table->rights.adds, right, "");
                    });
           });
  const auto dot = object.find('.');
  const TableAccess* t = table_of(object.substr(0, dot));
  if (!t || right.empty()) return false;
  const std::string column = dot == std::string::npos ? "" : object.substr(dot + 1);
  // A row written by column is made, where the file has none, by its writers.
  if (privilege == "insert")
    return dot == std::string::npos && (gives(t->rights.adds, right, "") ||
                                        (t->writer == Writer::ByColumn && named(firm_row_writers(t->name), right)));
  if (privilege == "delete") return gives(t->rights.deletes, right, "");
  if (privilege != "update") return false;
  if (t->writer == Writer::ByColumn) return named(firm_row_writers(t->name), right);
  if (!gives(t->rights.changes, right, column)) return false;
  return column.empty() || !named(t->unwritten, column);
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
// he can write, call or become is outside the map, and what the map gives
// that right he can. A user with no right writes nothing of the file.
TEST_F(AccessMapTest, WhatAClerkCanWriteOrCallIsWhatTheMapGivesHisRights) {
  test::SecondUser clerk(conn(), file);
  auto as_clerk = clerk.connect();
  std::vector<std::string> kinds = {""};
  for (const auto& item : core::main_menu_items()) kinds.emplace_back(item.name);
  for (const std::string& right : kinds) {
    SCOPED_TRACE(right.empty() ? std::string("no right") : "the right " + right + " alone");
    clerk.forbid_all();
    if (!right.empty()) clerk.allow({right});
    std::set<std::string> can;
    {
      pqxx::read_transaction tx(*as_clerk);
      for (const auto& row : tx.exec(kWhatICanDo)) can.insert(row[0].as<std::string>());
    }
    for (const std::string& line : can) EXPECT_TRUE(map_allows(line, right)) << line << ": the map does not give it";
    if (right.empty()) {
      for (const std::string& line : can)
        EXPECT_TRUE(line.rfind("function ", 0) == 0 || line.rfind("role ", 0) == 0) << line << ": with no right";
      for (const FunctionAccess& f : function_map())
        if (f.caller == Caller::Everyone) EXPECT_TRUE(can.count(std::string("function ") + f.name + " execute")) << f.name;
      continue;
    }
    // What the map gives the right, he can.
    for (const TableAccess& t : table_map()) {
      if (named(t.rights.adds, right)) EXPECT_TRUE(can.count(std::string("table ") + t.name + " insert")) << t.name;
      if (named(t.rights.deletes, right)) EXPECT_TRUE(can.count(std::string("table ") + t.name + " delete")) << t.name;
      if (named(t.rights.changes, right) && t.unwritten.empty())
        EXPECT_TRUE(can.count(std::string("table ") + t.name + " update")) << t.name;
    }
  }
}

}  // namespace
}  // namespace pelm::schema
