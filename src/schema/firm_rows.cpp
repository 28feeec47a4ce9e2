// The rule of the firm's row and the options row; see firm_rows.h. The
// statements are idempotent: run again on a file that has them, they change
// nothing.
#include "schema/firm_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <initializer_list>
#include <vector>

#include "platform/db/retry.h"
#include "schema/access_map.h"

namespace pelm::schema {
namespace {

constexpr const char* kFirmRowsVersion = "pelm firm rows 4";

// What a window can write into a column, as the server holds a user's
// statement to it: a number between two bounds, one of a list (numbers or
// texts), or a text of at most so many characters.
struct Values {
  enum class Kind { Between, OneOf, Text };
  Kind kind = Kind::Text;
  double least = 0, most = 0;       // Between
  std::vector<double> numbers;      // OneOf, compared as numbers
  std::vector<const char*> texts;   // OneOf, compared as texts
  int max_length = 0;               // Text
  bool may_be_blank = false;        // Text
};

Values between(double least, double most) { return {.kind = Values::Kind::Between, .least = least, .most = most}; }
Values one_of(std::initializer_list<double> numbers) { return {.kind = Values::Kind::OneOf, .numbers = numbers}; }
Values one_of_texts(std::initializer_list<const char*> texts) {
  return {.kind = Values::Kind::OneOf, .texts = texts};
}
// A text as a box writes it; a blank one only where the window stores it so.
Values text(int max_length, bool may_be_blank) {
  return {.kind = Values::Kind::Text, .max_length = max_length, .may_be_blank = may_be_blank};
}
// A check box: 1 ticked, 0 not.
Values flag() { return one_of({0, 1}); }

// The paper lists of Print / Display Options, by their paper names.
Values invoice_papers() {
  return one_of_texts(
      {"ten_by_twelve", "ten_by_six", "eight_by_twelve", "eight_by_six", "twelve_by_twelve", "twelve_by_six"});
}
Values debit_papers() { return one_of_texts({"ten_by_twelve", "ten_by_six", "eight_by_twelve", "eight_by_six"}); }
Values delivery_papers() {
  return one_of_texts({"ten_by_three", "ten_by_four", "eight_by_three", "eight_by_four", "twelve_by_four"});
}

struct Column {
  const char* name;
  Values values;
};

// The columns a window writes with what it writes into each, and the menu
// item that opens it: its right is what the server asks of a user changing
// them. No item: user 1 alone. Every column a user may change is named here
// with its values, so that none can be given a writer without them.
struct ColumnWriter {
  const char* item;
  std::vector<Column> columns;
};

// Firm Details writes each box trimmed, "-" for an empty one; the firm's
// name is refused empty but stored empty when it is all blanks.
const std::vector<ColumnWriter> kFirmRowWriters = {
    {"mmaster",
     {{"co_name", text(50, true)},
      {"kst", text(50, false)},
      {"cst", text(50, false)},
      {"e_mail", text(50, false)},
      {"addr1", text(75, false)},
      {"addr2", text(75, false)},
      {"city", text(50, false)},
      {"pin", text(8, false)},
      {"phone", text(50, false)},
      {"fax", text(50, false)},
      {"jurisdiction", text(50, false)},
      {"wish", text(150, false)},
      {"lis1", text(50, false)},
      {"lis2", text(50, false)},
      {"web_list", flag()}}},
    // Change Rates And Tax: the VAT regime, one of the four kinds of data
    // file the program knows (anything else is "NOT A WHOLESALE DATABASE"
    // to every user, and the start-up list drops the firm).
    {"mnu_ch_rates", {{"package1", one_of({1, 11, 111, 1111})}}},
    // FOR IMS: the stockist code, 1 to the window's largest.
    {"mmims", {{"ims_code", between(1, 32767)}}},
};

const std::vector<ColumnWriter> kOptionsRowWriters = {
    // Print / Display Options; "View mode for Modify" is the administrator's.
    // A copies box holds four characters (a text that is no number is 0);
    // a printer is typed or chosen, as long as its column takes; a paper is
    // one of its list; a format one of four buttons; the low-profit margin
    // is 0 with its warning off, else what its box holds, as the column
    // keeps it (a negative margin too: the warning then stands below cost).
    {"mnu_cust_prt_opt",
     {{"cr_inv_copies", between(0, 9999)},
      {"ca_inv_copies", between(0, 9999)},
      {"dc_copies", between(0, 9999)},
      {"db_no_copies", between(0, 9999)},
      {"cash_printer", text(255, true)},
      {"cr_printer", text(255, true)},
      {"dc_printer", text(255, true)},
      {"db_printer", text(255, true)},
      {"inkjet_printer", text(255, true)},
      {"cash_paper", invoice_papers()},
      {"cr_paper", invoice_papers()},
      {"dc_paper", delivery_papers()},
      {"db_paper", debit_papers()},
      {"ask_paper_bef_print", flag()},
      {"bill_format", between(1, 4)},
      {"dc_format", between(1, 4)},
      {"db_format", between(1, 4)},
      {"disp_pre_sale_rate", flag()},
      {"ret_typ_inv", flag()},
      {"disp_low_profit_msg", flag()},
      {"low_profit", between(-9999.999, 9999.999)},
      {"sort_batch", flag()},
      {"conv_qty", flag()},
      {"no_accounts", flag()},
      {"lock_bill", flag()},
      {"auto_batch", flag()},
      {"p_inv", flag()},
      {"d_inv", flag()}}},
    {nullptr, {{"tot_ban", flag()}}},
    // Configurations: the periodic backup. The folder is typed (a line box
    // takes 32767 characters; an empty one stores "-"); the interval is one
    // of the window's list (an interval the list does not offer, stored
    // before, is kept by a save without being written again).
    {"mnu_conf", {{"auto_back", text(32767, false)}, {"back_int", one_of({1, 10, 20, 30, 60, 90, 120})}}},
    // Taxation Options: one of five buttons.
    {"mnu_cust_tax_opt", {{"taxation_type", between(1, 5)}}},
};

std::string compact(const QJsonDocument& json) { return json.toJson(QJsonDocument::Compact).toStdString(); }

// {"column": "item", ...}, null for user 1 alone: the trigger's first argument.
std::string rights_json(const std::vector<ColumnWriter>& writers) {
  QJsonObject rights;
  for (const ColumnWriter& w : writers)
    for (const Column& column : w.columns) rights.insert(column.name, w.item ? QJsonValue(w.item) : QJsonValue());
  return compact(QJsonDocument(rights));
}

// ["item", ...]: who may make the row where the file has none (its second).
std::string makers_json(const std::vector<ColumnWriter>& writers) {
  QJsonArray makers;
  for (const ColumnWriter& w : writers)
    if (w.item) makers.append(w.item);
  return compact(QJsonDocument(makers));
}

// What a column takes, as the rule reads it. A number is written in the
// shortest form that reads back as the same double (-9999.999, never
// -9999.9990000000005), which the server reads as that decimal exactly.
QJsonObject values_json(const Values& v) {
  switch (v.kind) {
    case Values::Kind::Between:
      return {{"min", v.least}, {"max", v.most}};
    case Values::Kind::OneOf: {
      QJsonArray list;
      for (double n : v.numbers) list.append(n);
      for (const char* t : v.texts) list.append(t);
      return {{"in", list}};
    }
    case Values::Kind::Text:
      return {{"length", v.max_length}, {"blank", v.may_be_blank}};
  }
  return {};
}

// {"column": {what it takes}, ...}: the trigger's third argument.
std::string all_values_json(const std::vector<ColumnWriter>& writers) {
  QJsonObject takes;
  for (const ColumnWriter& w : writers)
    for (const Column& column : w.columns) takes.insert(column.name, values_json(column.values));
  return compact(QJsonDocument(takes));
}

constexpr const char* kRuleSql = R"sql(
-- tg_argv[0]: {"column": "menu item"} of the columns a user may change,
-- the item's right needed (null: user 1 alone); a column not named is
-- SYSTEM's. tg_argv[1]: ["menu item"], whose holders may make the row
-- where the table has none, as it stands with its columns' defaults (any
-- column that differs from its default needing its right, as above).
-- tg_argv[2]: {"column": what its window writes}, each one of
--   {"min": n, "max": n}   a number between the two (never NaN),
--   {"in": [v, ...]}        one of the numbers or texts listed,
--   {"length": n, "blank": b}  a text of at most n characters, blank or
--                           empty only where b is true;
-- a column changed that it does not name takes nothing.
-- The program's superuser (SYSTEM, that makes a file, its next year's
-- file and restores one) passes. A statement is refused with SQLSTATE
-- 42501 naming the first column it has no right to change, else with
-- 23514 naming the first column it gives a value its window never writes,
-- or naming the TIN where it changes the VAT regime as its window does not.
-- Only the columns a statement changes are looked at: a value stored
-- before stays until its column is written again.
create or replace function public.pelm_firm_rows_rule() returns trigger
language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  rights jsonb := tg_argv[0]::jsonb;
  makers jsonb := tg_argv[1]::jsonb;
  takes jsonb := case when tg_nargs > 2 then tg_argv[2]::jsonb end;
  before jsonb;
  after jsonb;
  has_row boolean;
  ok boolean;
  c record;
  tin text;
  refusal text;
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
  after := to_jsonb(new);
  for c in select n.key, rights -> n.key as item from jsonb_each(after) n
            where n.value is distinct from before -> n.key order by n.key loop
    if c.item is null or not public.pelm_caller_may(c.item #>> '{}') then
      raise exception 'permission denied to change %.%', tg_table_name, c.key using errcode = '42501';
    end if;
  end loop;
  if takes is null then
    return new;
  end if;
  -- Compared as to_jsonb gives the row: a number as a JSON number (NaN and
  -- Infinity as strings, so no number), a text as a string; nothing is
  -- cast, so a rule of numbers never fails on a text.
  for c in select n.key, n.value, n.value #>> '{}' as v, takes -> n.key as rule from jsonb_each(after) n
            where n.value is distinct from before -> n.key order by n.key loop
    ok := case
      when c.rule is null then false
      when c.rule ? 'min' then
        jsonb_typeof(c.value) = 'number' and c.value >= c.rule -> 'min' and c.value <= c.rule -> 'max'
      when c.rule ? 'in' then
        exists (select 1 from jsonb_array_elements(c.rule -> 'in') e where e = c.value)
      when c.rule ? 'length' then
        jsonb_typeof(c.value) = 'string' and char_length(c.v) <= (c.rule ->> 'length')::int
        and ((c.rule ->> 'blank')::boolean or c.v !~ '^\s*$')
      else false
    end;
    if ok is not true then
      raise exception 'value out of range for %.%: %', tg_table_name, c.key, quote_nullable(c.v)
        using errcode = '23514', table = tg_table_name, column = c.key,
              detail = format('Its window writes %s.', coalesce(c.rule::text, 'nothing'));
    end if;
  end loop;
  -- The VAT regime changes as Change Rates And Tax changes it: only where
  -- the firm's TIN (kst, as the statement leaves it) is an actual one of 11
  -- characters, to Karnataka's (11) only with a TIN of that state (its
  -- first two characters 29), to Maharashtra's (111) only with one of
  -- another (29 not its first two characters past any leading blank).
  if tg_table_name = 'super' and after -> 'package1' is distinct from before -> 'package1' then
    tin := coalesce(after ->> 'kst', '');
    refusal := case
      when char_length(tin) <> 11 then 'an actual TIN has 11 characters'
      when after ->> 'package1' = '11' and left(tin, 2) <> '29' then 'regime 11 is Karnataka''s, whose TINs begin 29'
      when after ->> 'package1' = '111' and tin ~ '^\s*29' then 'regime 111 is for a TIN not beginning 29'
    end;
    if refusal is not null then
      raise exception 'VAT regime % refused for the TIN %.kst %: %', after ->> 'package1', tg_table_name,
        quote_nullable(tin), refusal
        using errcode = '23514', table = tg_table_name, column = 'package1',
              detail = 'Change Rates And Tax sets the VAT regime only for the firm''s actual TIN.';
    end if;
  end if;
  return new;
end $$;
)sql";

// Puts the rule on one table, its writers, what they write and the rule's
// version given as values: format() quotes them into the statements it
// runs. Only the tables' owner (SYSTEM) can; for anyone else CREATE TRIGGER
// is refused. The form of the rule's first version, without the values,
// goes.
constexpr const char* kGuardSql = R"sql(
drop function if exists public.pelm_firm_rows_guard(regclass, jsonb, jsonb, text);
create or replace function public.pelm_firm_rows_guard(p_table regclass, p_rights jsonb, p_makers jsonb,
                                                       p_takes jsonb, p_version text) returns void
language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  t text := (select c.relname from pg_class c where c.oid = p_table);
begin
  execute format('drop trigger if exists %I on %s', t || '_rights', p_table);
  execute format('drop trigger if exists %I on %s', t || '_rights_truncate', p_table);
  execute format('create trigger %I before insert or update or delete on %s for each row '
                 'execute function public.pelm_firm_rows_rule(%L, %L, %L)', t || '_rights', p_table, p_rights,
                 p_makers, p_takes);
  execute format('create trigger %I before truncate on %s for each statement '
                 'execute function public.pelm_firm_rows_rule(%L, %L, %L)', t || '_rights_truncate', p_table,
                 p_rights, p_makers, p_takes);
  execute format('comment on function public.pelm_firm_rows_rule() is %L', p_version);
end $$;
)sql";

const Values* values_of(std::string_view table, std::string_view column) {
  const std::vector<ColumnWriter>* writers = table == "super"          ? &kFirmRowWriters
                                             : table == "cust_options" ? &kOptionsRowWriters
                                                                       : nullptr;
  if (!writers) return nullptr;
  for (const ColumnWriter& w : *writers)
    for (const Column& c : w.columns)
      if (column == c.name) return &c.values;
  return nullptr;
}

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
  return "select public.pelm_firm_rows_guard('public.super', $1::jsonb, $2::jsonb, $6::jsonb, $5), "
         "public.pelm_firm_rows_guard('public.cust_options', $3::jsonb, $4::jsonb, $7::jsonb, $5)";
}

std::vector<const char*> firm_row_writers(std::string_view table) {
  const std::vector<ColumnWriter>* writers = table == "super"          ? &kFirmRowWriters
                                             : table == "cust_options" ? &kOptionsRowWriters
                                                                       : nullptr;
  std::vector<const char*> items;
  if (!writers) return items;
  for (const ColumnWriter& w : *writers) items.push_back(w.item ? w.item : kAdministratorItem);
  return items;
}

std::vector<std::string> firm_rows_guard_params() {
  return {rights_json(kFirmRowWriters), makers_json(kFirmRowWriters), rights_json(kOptionsRowWriters),
          makers_json(kOptionsRowWriters), kFirmRowsVersion, all_values_json(kFirmRowWriters),
          all_values_json(kOptionsRowWriters)};
}

std::optional<NumberBounds> firm_rows_bounds(std::string_view table, std::string_view column) {
  const Values* v = values_of(table, column);
  if (!v || v->kind != Values::Kind::Between) return std::nullopt;
  return NumberBounds{v->least, v->most};
}

void install_firm_rows(pqxx::connection& conn) {
  db::WorkThenSettings tx(conn, {});
  tx.exec(firm_rows_functions_sql());
  tx.exec_params(firm_rows_guard_sql(), pqxx::prepare::make_dynamic_params(firm_rows_guard_params()));
  tx.commit();
}

}  // namespace pelm::schema
