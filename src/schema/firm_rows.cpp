// The rule of the firm's row and the options row; see firm_rows.h. The
// statements are idempotent: run again on a file that has them, they change
// nothing.
#include "schema/firm_rows.h"

#include <vector>

namespace pelm::schema {
namespace {

constexpr const char* kFirmRowsVersion = "pelm firm rows 1";

// The columns a window writes, and the menu item that opens it: its right
// is what the server asks of a user changing them. No item: user 1 alone.
struct ColumnWriter {
  const char* item;
  std::vector<const char*> columns;
};

const std::vector<ColumnWriter> kFirmRowWriters = {
    // Firm Details.
    {"mmaster",
     {"co_name", "kst", "cst", "e_mail", "addr1", "addr2", "city", "pin", "phone", "fax", "jurisdiction", "wish",
      "lis1", "lis2", "web_list"}},
    // Change Rates And Tax: the VAT regime.
    {"mnu_ch_rates", {"package1"}},
    // FOR IMS: the stockist code.
    {"mmims", {"ims_code"}},
};

const std::vector<ColumnWriter> kOptionsRowWriters = {
    // Print / Display Options; "View mode for Modify" is the administrator's.
    {"mnu_cust_prt_opt",
     {"cr_inv_copies", "ca_inv_copies", "dc_copies", "db_no_copies", "cash_printer", "cr_printer", "dc_printer",
      "db_printer", "inkjet_printer", "cash_paper", "cr_paper", "dc_paper", "db_paper", "ask_paper_bef_print",
      "bill_format", "dc_format", "db_format", "disp_pre_sale_rate", "ret_typ_inv", "disp_low_profit_msg",
      "low_profit", "sort_batch", "conv_qty", "no_accounts", "lock_bill", "auto_batch", "p_inv", "d_inv"}},
    {nullptr, {"tot_ban"}},
    // Configurations: the periodic backup.
    {"mnu_conf", {"auto_back", "back_int"}},
    // Taxation Options.
    {"mnu_cust_tax_opt", {"taxation_type"}},
};

// {"column": "item", ...}, null for user 1 alone: the trigger's first argument.
std::string rights_json(const std::vector<ColumnWriter>& writers) {
  std::string out;
  for (const ColumnWriter& w : writers)
    for (const char* column : w.columns)
      out.append(out.empty() ? "{" : ", ")
          .append("\"")
          .append(column)
          .append("\": ")
          .append(w.item ? std::string("\"") + w.item + "\"" : std::string("null"));
  return out + "}";
}

// ["item", ...]: who may make the row where the file has none (its second).
std::string makers_json(const std::vector<ColumnWriter>& writers) {
  std::string out;
  for (const ColumnWriter& w : writers)
    if (w.item) out.append(out.empty() ? "[" : ", ").append("\"").append(w.item).append("\"");
  return out.empty() ? "[]" : out + "]";
}

constexpr const char* kRuleSql = R"sql(
-- tg_argv[0]: {"column": "menu item"} of the columns a user may change,
-- the item's right needed (null: user 1 alone); a column not named is
-- SYSTEM's. tg_argv[1]: ["menu item"], whose holders may make the row
-- where the table has none, as it stands with its columns' defaults (any
-- column that differs from its default needing its right, as above).
-- The program's superuser (SYSTEM, that makes a file, its next year's
-- file and restores one) passes. The statement is refused with SQLSTATE
-- 42501 naming the first column refused.
create or replace function public.pelm_firm_rows_rule() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  rights jsonb := tg_argv[0]::jsonb;
  makers jsonb := tg_argv[1]::jsonb;
  before jsonb;
  has_row boolean;
  c record;
begin
  if coalesce((select rolsuper from pg_roles where rolname = session_user), false) then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if tg_op in ('DELETE', 'TRUNCATE') then
    raise exception 'permission denied to take away the row of %', tg_table_name using errcode = '42501';
  end if;
  if tg_op = 'INSERT' then
    execute format('select exists (select 1 from %s)', tg_relid::regclass) into has_row;
    if has_row or not exists (select 1 from jsonb_array_elements_text(makers) m where public.pelm_caller_may(m)) then
      raise exception 'permission denied to add a row to %', tg_table_name using errcode = '42501';
    end if;
    execute (select 'select to_jsonb(d) from (select '
                    || string_agg(format('%s as %I', coalesce(pg_get_expr(ad.adbin, ad.adrelid), 'null'), a.attname),
                                  ', ' order by a.attnum)
                    || ') d'
               from pg_attribute a left join pg_attrdef ad on ad.adrelid = a.attrelid and ad.adnum = a.attnum
              where a.attrelid = tg_relid and a.attnum > 0 and not a.attisdropped) into before;
  else
    before := to_jsonb(old);
  end if;
  for c in select n.key, rights -> n.key as item from jsonb_each(to_jsonb(new)) n
            where n.value is distinct from before -> n.key order by n.key loop
    if c.item is null or not public.pelm_caller_may(c.item #>> '{}') then
      raise exception 'permission denied to change %.%', tg_table_name, c.key using errcode = '42501';
    end if;
  end loop;
  return new;
end $$;
)sql";

// Puts the rule on one table, its writers and the rule's version given as
// values: format() quotes them into the statements it runs. Only the
// tables' owner (SYSTEM) can; for anyone else CREATE TRIGGER is refused.
constexpr const char* kGuardSql = R"sql(
create or replace function public.pelm_firm_rows_guard(p_table regclass, p_rights jsonb, p_makers jsonb,
                                                       p_version text) returns void
language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  t text := (select c.relname from pg_class c where c.oid = p_table);
begin
  execute format('drop trigger if exists %I on %s', t || '_rights', p_table);
  execute format('drop trigger if exists %I on %s', t || '_rights_truncate', p_table);
  execute format('create trigger %I before insert or update or delete on %s for each row '
                 'execute function public.pelm_firm_rows_rule(%L, %L)', t || '_rights', p_table, p_rights, p_makers);
  execute format('create trigger %I before truncate on %s for each statement '
                 'execute function public.pelm_firm_rows_rule(%L, %L)', t || '_rights_truncate', p_table, p_rights,
                 p_makers);
  execute format('comment on function public.pelm_firm_rows_rule() is %L', p_version);
end $$;
)sql";

}  // namespace

const char* firm_rows_version() { return kFirmRowsVersion; }

const char* firm_rows_needed_sql() {
  return "select coalesce(obj_description(to_regprocedure('public.pelm_firm_rows_rule()'), 'pg_proc'), '') <> $1";
}

const std::string& firm_rows_functions_sql() {
  static const std::string sql = std::string(kRuleSql) + kGuardSql;
  return sql;
}

const char* firm_rows_guard_sql() {
  return "select public.pelm_firm_rows_guard('public.super', $1::jsonb, $2::jsonb, $5), "
         "public.pelm_firm_rows_guard('public.cust_options', $3::jsonb, $4::jsonb, $5)";
}

std::vector<std::string> firm_rows_guard_params() {
  return {rights_json(kFirmRowWriters), makers_json(kFirmRowWriters), rights_json(kOptionsRowWriters),
          makers_json(kOptionsRowWriters), kFirmRowsVersion};
}

void install_firm_rows(pqxx::connection& conn) {
  pqxx::work tx(conn);
  tx.exec(firm_rows_functions_sql());
  tx.exec_params(firm_rows_guard_sql(), pqxx::prepare::make_dynamic_params(firm_rows_guard_params()));
  tx.commit();
}

}  // namespace pelm::schema
