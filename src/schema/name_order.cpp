// Case-blind order of the master names; see name_order.h.
#include "schema/name_order.h"

namespace pelm::schema {
namespace {

// table.column of every name a list or a report sorts by.
constexpr const char* kNameColumns =
    "('ledger_acts', 'name'), ('ledger_grps', 'name'), ('medicines', 'mname'), ('medicines', 'packing'), "
    "('packing', 'packing'), ('manufactures', 'man_name'), ('prod_cat', 'prod_cat_name'), "
    "('tax_category', 'tax_cat_name'), ('rak', 'name'), ('city', 'name'), ('area', 'name'), "
    "('salesman', 'name'), ('reps', 'name'), ('deliveryboy', 'name'), ('doctors', 'name')";

// The name columns of the file whose collation is not yet the case-blind one.
std::string columns_to_change() {
  return std::string("select c.relname::text as tbl, a.attname::text as col, "
                     "format_type(a.atttypid, a.atttypmod) as typ "
                     "from (values ") +
         kNameColumns +
         ") as w(tbl, col) "
         "join pg_class c on c.relname = w.tbl and c.relkind = 'r' "
         "join pg_namespace n on n.oid = c.relnamespace and n.nspname = current_schema() "
         "join pg_attribute a on a.attrelid = c.oid and a.attname = w.col and not a.attisdropped "
         "where a.attcollation <> (select oid from pg_collation where collname = '" +
         kNameCollation + "' and collnamespace = 'pg_catalog'::regnamespace)";
}

}  // namespace

const std::string& case_blind_names_sql() {
  static const std::string sql = std::string("do $$\ndeclare r record;\nbegin\n") +
                                 "  if not exists (select 1 from pg_collation where collname = '" + kNameCollation +
                                 "') then return; end if;\n"
                                 "  for r in " +
                                 columns_to_change() +
                                 " loop\n"
                                 "    execute format('alter table %I alter column %I type %s collate pg_catalog.%I', "
                                 "r.tbl, r.col, r.typ, '" +
                                 kNameCollation +
                                 "');\n"
                                 "  end loop;\n"
                                 "end $$";
  return sql;
}

const std::string& case_blind_names_needed_sql() {
  static const std::string sql = "select exists (" + columns_to_change() + ")";
  return sql;
}

}  // namespace pelm::schema
