// Case-blind order of the master names; see name_order.h.
#include "schema/name_order.h"

namespace pelm::schema {
namespace {

// The name columns of the file whose collation is not yet the case-blind
// one (`und-x-icu`, kNameCollation), as one statement text.
constexpr const char* kColumnsToChange = R"sql(
select c.relname::text as tbl, a.attname::text as col, format_type(a.atttypid, a.atttypmod) as typ
from (values ('ledger_acts', 'name'), ('ledger_grps', 'name'), ('medicines', 'mname'), ('medicines', 'packing'),
             ('packing', 'packing'), ('manufactures', 'man_name'), ('prod_cat', 'prod_cat_name'),
             ('tax_category', 'tax_cat_name'), ('rak', 'name'), ('city', 'name'), ('area', 'name'),
             ('salesman', 'name'), ('reps', 'name'), ('deliveryboy', 'name'), ('doctors', 'name')) as w(tbl, col)
join pg_class c on c.relname = w.tbl and c.relkind = 'r'
join pg_namespace n on n.oid = c.relnamespace and n.nspname = current_schema()
join pg_attribute a on a.attrelid = c.oid and a.attname = w.col and not a.attisdropped
where a.attcollation <> (select oid from pg_collation
                         where collname = 'und-x-icu' and collnamespace = 'pg_catalog'::regnamespace)
)sql";

}  // namespace

const std::string& case_blind_names_sql() {
  static const std::string sql = std::string(R"sql(
do $$
declare r record;
begin
  if not exists (select 1 from pg_collation where collname = 'und-x-icu') then return; end if;
  for r in )sql") + kColumnsToChange + R"sql( loop
    execute format('alter table %I alter column %I type %s collate pg_catalog."und-x-icu"', r.tbl, r.col, r.typ);
  end loop;
end $$)sql";
  return sql;
}

// Without the collation on the server, the subselect in kColumnsToChange yields null, the
// comparison is never true, and the answer is false, so the upgrade skips the step.
const std::string& case_blind_names_needed_sql() {
  // The shared text must stay a bare select with no semicolon, since it is spliced in here and
  // into the loop above.
  static const std::string sql = std::string("select exists (") + kColumnsToChange + ")";
  return sql;
}

}  // namespace pelm::schema
