// The map of what a user's role may do; see access_map.h.
#include "schema/access_map.h"

namespace pelm::schema {

const std::vector<TableAccess>& table_map() {
  using W = Writer;
  static const std::vector<TableAccess> map = {
      // The documents and the day book: every save writes them.
      {"bills", W::Everyone, {}, "the sale documents' saves (invoices, delivery notes, debit notes)"},
      {"inventory", W::Everyone, {}, "the purchases', credit notes' and opening stock's saves; the lots"},
      {"daybok", W::Everyone, {}, "every document's and voucher's posting"},
      {"outstandings", W::Everyone, {}, "the postings' open items, the bill-wise openings, the year's carry"},
      {"payables", W::Everyone, {}, "the open items' view: the sale voucher's LIST mark"},
      {"reopened_lots", W::Everyone, {}, "a credit note reopened for change"},
      {"orders", W::Everyone, {}, "the purchase orders"},
      {"doc_details", W::Everyone, {}, "the doctor-wise sales report's saved lines"},
      {"enquiry", W::Everyone, {}, "the enquiry registration and the service calls"},
      // The masters: their windows' saves.
      {"ledger_acts", W::Everyone, {}, "the accounts' windows; the balances are the rules' alone", {},
       {"clos_bal", "un_clos_bal"}},
      {"ledger_grps", W::Everyone, {}, "the ledger groups' windows"},
      {"medicines", W::Everyone, {}, "the products' windows, the rate changes"},
      {"manufactures", W::Everyone, {}, "the manufacturers' windows"},
      {"prod_cat", W::Everyone, {}, "the product categories' windows"},
      {"tax_category", W::Everyone, {}, "the tax categories' window"},
      {"packing", W::Everyone, {}, "the packings' windows"},
      {"rak", W::Everyone, {}, "the racks' windows"},
      {"city", W::Everyone, {}, "the cities' windows"},
      {"area", W::Everyone, {}, "the areas' windows"},
      {"salesman", W::Everyone, {}, "the salesmen's windows"},
      {"deliveryboy", W::Everyone, {}, "the delivery boys' windows"},
      {"doctors", W::Everyone, {}, "the doctors' windows"},
      // A representative's password is written by his window and proved by
      // the server (pelm_rep_has_password); nobody reads it.
      {"reps", W::Everyone, {}, "the medical representatives' windows", {"pas_wd"}},
      // What governs the others.
      {"datalock", W::Holders, {"mnu_m_lock"}, "Month Lock"},
      {"narrations", W::Holders, {"mmv_def"}, "Voucher Defaults"},
      {"carried_openings", W::Holders, {"mmyrend"}, "Move to New Year: GET PREVIOUS PENDING BILLS and CLOSING BALANCES"},
      {"service_runs", W::Holders, {}, "the service tools' one-off transfers, the administrator's"},
      {"super", W::ByColumn, {}, "Firm Details, Change Rates And Tax, FOR IMS"},
      {"cust_options", W::ByColumn, {}, "Print / Display Options, Taxation Options, Configurations"},
      {"made_from", W::System, {}, "the year end, into the file it makes"},
      {"printers", W::System, {}, "nobody: kept from older files"},
      {"users", W::Rules, {}, "the users' functions (Users > Add New, Modify; the log-on's mark)", {"password"}},
      {"protect", W::Rules, {}, "the rights' functions (Security Center; a user's own missing rows)"},
      {"counter_series", W::Rules, {}, "the series' functions (a save's number, Reset Invoice Numbers)"},
      {"sequences_row", W::Rules, {}, "the counters' view, by the server's superuser"},
      {"ledger_moves", W::Rules, {}, "the day book's rules, as a save commits"},
      {"sequences", W::Rules, {}, "the counters' view: read, and locked by the year-end transfer", {}, {}, true},
      {"all_tables", W::Rules, {}, "the list of the file's tables"},
  };
  return map;
}

const std::vector<FunctionAccess>& function_map() {
  using C = Caller;
  static const std::vector<FunctionAccess> map = {
      // Called by the program on a user's behalf; each asks its own right.
      {"pelm_take_series_number", C::Everyone, "the right of a window that saves the series' documents"},
      {"pelm_set_start_number", C::Everyone, "Reset Invoice Numbers"},
      {"pelm_log_on_disk", C::Everyone, nullptr},
      {"pelm_take_log_on", C::Everyone, "the caller's own log-on alone"},
      {"pelm_add_user", C::Everyone, "Users > Add New"},
      {"pelm_user_salt", C::Everyone, nullptr},
      {"pelm_change_password", C::Everyone, "Users > Modify; without the old password, user 1 alone"},
      {"pelm_rename_user", C::Everyone, "Users > Modify"},
      {"pelm_drop_user", C::Everyone, "Users > Modify"},
      {"pelm_end_user_sessions", C::Everyone, "Users > Modify, and the password he set"},
      // The checks of a name; the users windows' own check asks the refusal.
      {"pelm_name_refusal", C::Everyone, nullptr},
      {"pelm_name_capital_skeleton", C::Everyone, nullptr},
      {"pelm_name_small_skeleton", C::Everyone, nullptr},
      {"pelm_name_reserved", C::Everyone, nullptr},
      {"pelm_name_well_formed", C::Everyone, nullptr},
      {"pelm_check_user_name", C::Everyone, "the right it is given"},
      {"pelm_name_in_new_set", C::Everyone, nullptr},
      {"pelm_make_rights_rows", C::Everyone, "the user's own rows, or Security Center"},
      {"pelm_set_permission", C::Everyone, "Security Center"},
      {"pelm_remove_permissions", C::Everyone, "Security Center"},
      {"pelm_reset_logged", C::Everyone, "user 1"},
      {"pelm_rep_has_password", C::Everyone, nullptr},
      {"pelm_carry_open_items", C::Everyone, "Move to New Year"},
      {"pelm_caller_may", C::Everyone, nullptr},
      {"pelm_caller_id", C::Everyone, nullptr},
      {"pelm_user_role", C::Everyone, nullptr},
      {"pelm_file_group", C::Everyone, nullptr},
      // The users' functions' own.
      {"pelm_group_mark", C::Nobody, nullptr},
      {"pelm_is_file_login", C::Nobody, nullptr},
      {"pelm_make_user_role", C::Nobody, nullptr},
      {"pelm_end_role_sessions", C::Nobody, nullptr},
      // The log-on's own, as the program's superuser.
      {"pelm_password_proved", C::Nobody, nullptr},
      {"pelm_restore_role_passwords", C::Nobody, nullptr},
      // The rules' own: triggers and what they call.
      {"pelm_holders_rule", C::Nobody, nullptr},
      {"pelm_firm_rows_rule", C::Nobody, nullptr},
      {"pelm_firm_rows_guard", C::Nobody, nullptr},
      {"sequences_write", C::Nobody, nullptr},
      {"super_keeps_its_row", C::Nobody, nullptr},
      {"open_item_balance", C::Nobody, nullptr},
      {"open_item_settle", C::Nobody, nullptr},
      {"ledger_balance_apply", C::Nobody, nullptr},
      {"ledger_balance_on_account", C::Nobody, nullptr},
      {"ledger_balance_on_insert", C::Nobody, nullptr},
      {"ledger_balance_on_delete", C::Nobody, nullptr},
      {"ledger_balance_on_update", C::Nobody, nullptr},
      {"ledger_moves_apply", C::Nobody, nullptr},
      {"bill_line_fill", C::Nobody, nullptr},
      {"lot_cost_rule", C::Nobody, nullptr},
      {"lot_stock_on_line", C::Nobody, nullptr},
      {"lot_stock_on_lot_change", C::Nobody, nullptr},
      {"lot_stock_on_new_lot", C::Nobody, nullptr},
  };
  return map;
}

const std::vector<SequenceAccess>& sequence_map() {
  static const std::vector<SequenceAccess> map = {
      {"vno_seq", "the documents' and vouchers' VNO"},
      {"bills_code_seq", "the sale documents' lines"},
      {"inv_code_seq", "the lots and the purchase documents' lines"},
      {"daybok_code_seq", "the day book's rows"},
      {"outstandings_code_seq", "the open items"},
      {"doc_details_code_seq", "the doctor-wise report's lines"},
      {"orders_code_seq", "the purchase orders' lines"},
      {"enquiry_code_seq", "the enquiries"},
      {"area_code_seq", "the areas"},
      {"city_code_seq", "the cities"},
  };
  return map;
}

const std::vector<SeriesTakers>& series_takers() {
  // The sale bills: the invoice windows, the sale voucher, the conversions
  // of delivery notes, and a bill's modification.
  static const std::vector<const char*> kSaleBills = {"mnu_sale", "mnu_cst", "mnu_sr", "mnu_dcconvert", "mnu_sin_dc",
                                                      "mnu_sale_mod"};
  static const std::vector<SeriesTakers> takers = {
      {"cash_bill_no", kSaleBills},
      {"credit_bill_no", kSaleBills},
      {"inv_no_cash_ca", {"mnu_CA_bill", "mnu_CA_sale_mod"}},
      {"inv_no_credit_ca", {"mnu_CA_bill", "mnu_CA_sale_mod"}},
      {"del_note_no", {"mnu_del", "mnu_del_note_mod"}},
      {"credit_note_no", {"mnu_cn_note", "mnu_cr_note_mod"}},
      {"cr_note_no_ca", {"mnu_cr_note_ca", "mnu_CA_cr_mod"}},
      {"debit_note_no", {"mnu_dnote", "mnu_debit_note_CA", "mnu_debit_note_mod"}},
      {"inv_no_debit_ca", {"mnu_debit_note_CA"}},
  };
  return takers;
}

namespace {

std::string json_list(const std::vector<const char*>& names) {
  std::string out = "[";
  for (const char* n : names) out.append(out.size() > 1 ? ", \"" : "\"").append(n).append("\"");
  return out + "]";
}

const char* writer_name(Writer w) {
  switch (w) {
    case Writer::Everyone: return "everyone";
    case Writer::Holders: return "holders";
    case Writer::ByColumn: return "by_column";
    case Writer::Rules: return "rules";
    case Writer::System: return "system";
  }
  return "system";
}

// The map as JSON, for the statements below: the names come from the code
// alone.
std::string map_json() {
  std::string tables;
  for (const TableAccess& t : table_map())
    tables.append(tables.empty() ? "" : ", ")
        .append("{\"t\": \"")
        .append(t.name)
        .append("\", \"w\": \"")
        .append(writer_name(t.writer))
        .append("\", \"rights\": ")
        .append(json_list(t.rights))
        .append(", \"unread\": ")
        .append(json_list(t.unread))
        .append(", \"unwritten\": ")
        .append(json_list(t.unwritten))
        .append(", \"locked\": ")
        .append(t.locked_through ? "true" : "false")
        .append("}");
  std::string functions;
  for (const FunctionAccess& f : function_map())
    if (f.caller == Caller::Everyone) functions.append(functions.empty() ? "\"" : ", \"").append(f.name).append("\"");
  std::string sequences;
  for (const SequenceAccess& s : sequence_map())
    sequences.append(sequences.empty() ? "\"" : ", \"").append(s.name).append("\"");
  return "{\"tables\": [" + tables + "], \"functions\": [" + functions + "], \"sequences\": [" + sequences + "]}";
}

// $map$ in the statements below: the map as a jsonb value.
constexpr const char* kMapSql = R"sql(
-- The rule of a table written by the holders of its window's right alone:
-- tg_argv[0] is ["menu item", ...] (none: user 1 alone). The program's
-- superuser passes; any other role without one of the rights is refused
-- the statement (SQLSTATE 42501).
create or replace function public.pelm_holders_rule() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp
as $$
begin
  if coalesce((select rolsuper from pg_roles where rolname = session_user), false)
     or public.pelm_caller_may(null)
     or exists (select 1 from jsonb_array_elements_text(tg_argv[0]::jsonb) i where public.pelm_caller_may(i)) then
    return null;
  end if;
  raise exception 'permission denied to change %: it is written with the right of its window alone', tg_table_name
    using errcode = '42501';
end $$;
revoke all on function public.pelm_holders_rule() from public;

do $access$
declare
  m jsonb := $map$@MAP@$map$::jsonb;
  grp text;
  t record;
  r record;
  rel regclass;
  cols text;
begin
  if to_regprocedure('public.pelm_file_group()') is null then
    return;
  end if;
  grp := public.pelm_file_group();

  -- The holders' rule on the tables the map gives to them, and on no other.
  for t in select x.t, x.w, x.rights from jsonb_to_recordset(m -> 'tables') as x(t text, w text, rights jsonb) loop
    rel := to_regclass('public.' || quote_ident(t.t));
    continue when rel is null or (select relkind from pg_class where oid = rel) <> 'r';
    execute format('drop trigger if exists %I on %s', t.t || '_holders', rel);
    if t.w = 'holders' then
      execute format('create trigger %I before insert or update or delete or truncate on %s for each statement '
                     'execute function public.pelm_holders_rule(%L)', t.t || '_holders', rel, t.rights::text);
    end if;
  end loop;

  -- Functions: closed to everyone but the map's.
  for r in select p.oid::regprocedure as f from pg_proc p where p.pronamespace = 'public'::regnamespace
             and not exists (select 1 from pg_depend d where d.objid = p.oid and d.classid = 'pg_proc'::regclass
                             and d.deptype = 'e') loop
    execute format('revoke execute on function %s from public', r.f);
  end loop;

  if grp is null or not exists (select 1 from pg_roles where rolname = grp) then
    return;
  end if;
  -- Nothing but what the map names: every right the group holds goes, the
  -- columns' too.
  execute format('revoke all on all tables in schema public from %I', grp);
  execute format('revoke all on all sequences in schema public from %I', grp);
  execute format('revoke all on all functions in schema public from %I', grp);
  for r in select c.oid::regclass as rel, a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid
           cross join lateral aclexplode(a.attacl) x
           where c.relnamespace = 'public'::regnamespace and not a.attisdropped
             and x.grantee = (select oid from pg_roles where rolname = grp)
           group by 1, 2 loop
    execute format('revoke all (%I) on %s from %I', r.attname, r.rel, grp);
  end loop;

  for t in select x.t, x.w, x.unread, x.unwritten, x.locked
           from jsonb_to_recordset(m -> 'tables') as x(t text, w text, unread jsonb, unwritten jsonb, locked boolean) loop
    rel := to_regclass('public.' || quote_ident(t.t));
    continue when rel is null;
    if jsonb_array_length(t.unread) = 0 then
      execute format('grant select on %s to %I', rel, grp);
    else
      select string_agg(quote_ident(a.attname), ', ' order by a.attnum) into cols from pg_attribute a
       where a.attrelid = rel and a.attnum > 0 and not a.attisdropped and not t.unread ? a.attname;
      execute format('grant select (%s) on %s to %I', cols, rel, grp);
    end if;
    if t.w in ('everyone', 'holders', 'by_column') then
      execute format('grant insert, delete on %s to %I', rel, grp);
      if jsonb_array_length(t.unwritten) = 0 then
        execute format('grant update on %s to %I', rel, grp);
      else
        select string_agg(quote_ident(a.attname), ', ' order by a.attnum) into cols from pg_attribute a
         where a.attrelid = rel and a.attnum > 0 and not a.attisdropped and not t.unwritten ? a.attname;
        execute format('grant update (%s) on %s to %I', cols, rel, grp);
      end if;
    elsif t.locked then
      execute format('grant update on %s to %I', rel, grp);
    end if;
  end loop;

  for r in select s.name from jsonb_array_elements_text(m -> 'sequences') s(name) loop
    rel := to_regclass('public.' || quote_ident(r.name));
    continue when rel is null;
    execute format('grant usage, select on sequence %s to %I', rel, grp);
  end loop;

  for r in select p.oid::regprocedure as f from pg_proc p
           where p.pronamespace = 'public'::regnamespace and p.proname in (
             select n from jsonb_array_elements_text(m -> 'functions') n) loop
    execute format('grant execute on function %s to %I', r.f, grp);
  end loop;
end $access$;
)sql";

std::string with_map(const char* sql) {
  std::string text = sql;
  const std::string marker = "@MAP@";
  const std::string json = map_json();
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + json.size()))
    text.replace(at, marker.size(), json);
  return text;
}

// Where the group's rights differ from the map (see access_map_differs_sql).
constexpr const char* kDiffersSql = R"sql(
with m as (select $map$@MAP@$map$::jsonb as m),
g as (select public.pelm_file_group() as g),
t as (select x.t, x.w, x.unread, x.unwritten, x.locked, to_regclass('public.' || quote_ident(x.t)) as rel
        from m cross join jsonb_to_recordset(m.m -> 'tables')
             as x(t text, w text, unread jsonb, unwritten jsonb, locked boolean))
select not exists (select 1 from pg_roles where rolname = (select g from g))
    or exists (select 1 from pg_class c where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'v', 'p')
               and c.oid not in (select rel from t where rel is not null)
               and (has_any_column_privilege((select g from g), c.oid, 'select, insert, update')
                    or has_table_privilege((select g from g), c.oid, 'delete, truncate')))
    or exists (select 1 from t where t.rel is not null and (
                 not has_any_column_privilege((select g from g), t.rel, 'select')
                 or has_table_privilege((select g from g), t.rel, 'insert')
                    <> (t.w in ('everyone', 'holders', 'by_column'))
                 or has_table_privilege((select g from g), t.rel, 'truncate')
                 or ((t.w = 'holders') <> exists (select 1 from pg_trigger tr where tr.tgrelid = t.rel
                                                   and tr.tgname = t.t || '_holders'))))
    or exists (select 1 from pg_class c where c.relnamespace = 'public'::regnamespace and c.relkind = 'S'
               and has_sequence_privilege((select g from g), c.oid, 'update'))
    or exists (select 1 from pg_proc p where p.pronamespace = 'public'::regnamespace
               and has_function_privilege((select g from g), p.oid, 'execute')
               and p.proname not in (select n from m cross join jsonb_array_elements_text(m.m -> 'functions') n))
)sql";

}  // namespace

const std::string& access_map_sql() {
  static const std::string sql = with_map(kMapSql);
  return sql;
}

const std::string& access_map_differs_sql() {
  static const std::string sql = with_map(kDiffersSql);
  return sql;
}

}  // namespace pelm::schema
