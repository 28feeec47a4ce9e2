#include "schema/counter_rules.h"

namespace pelm::schema {
namespace {

// The rules' version, kept as the view's comment; written into the text of
// the script below as a literal, so it is one fixed statement.
#define PELM_COUNTER_RULES_VERSION "pelm counters 2"
constexpr const char* kVersion = PELM_COUNTER_RULES_VERSION;

constexpr const char* kSql = R"sql(
-- The counter row -------------------------------------------------------------
-- The one row of counters moves to sequences_row; `sequences` shows it with
-- the two line counters read as the larger of the stored value and the
-- highest code in use, which is the last id given to a line that exists.
-- Codes themselves come from bills_code_seq and inv_code_seq (gaps allowed:
-- a rolled-back ADD does not give its code back), so no ADD waits on
-- another. Writing a line counter through the view (a start value, a copy
-- of the file) sets its sequence to that value, as the counter was set
-- before: a value below a code in use makes the next ADD fail on that code.
-- Written with the value it shows, it still brings a sequence that lags
-- behind up to it.
do $do$
declare
  cols text;
  sets text;
  grp text;
begin
  if exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace
             where n.nspname = current_schema() and c.relname = 'sequences' and c.relkind = 'r') then
    alter table sequences rename to sequences_row;
  end if;
  create sequence if not exists bills_code_seq minvalue 0 start 1;
  create sequence if not exists inv_code_seq minvalue 0 start 1;
  perform setval('bills_code_seq', greatest(coalesce((select max(bills_code) from sequences_row), 0),
                                            coalesce((select max(code) from bills), 0)), true);
  perform setval('inv_code_seq', greatest(coalesce((select max(inv_code) from sequences_row), 0),
                                          coalesce((select max(code) from inventory), 0)), true);

  select string_agg(case a.attname
                      when 'bills_code' then 'greatest(s.bills_code, coalesce((select max(code) from bills), 0))::'
                                             || format_type(a.atttypid, a.atttypmod) || ' as bills_code'
                      when 'inv_code' then 'greatest(s.inv_code, coalesce((select max(code) from inventory), 0))::'
                                           || format_type(a.atttypid, a.atttypmod) || ' as inv_code'
                      else 's.' || quote_ident(a.attname) end, ', ' order by a.attnum),
         string_agg(format('%1$I = case when new.%1$I is distinct from old.%1$I then new.%1$I else s.%1$I end',
                           a.attname), ', ' order by a.attnum)
    into cols, sets
    from pg_attribute a
   where a.attrelid = 'sequences_row'::regclass and a.attnum > 0 and not a.attisdropped;

  drop view if exists sequences;
  execute 'create view sequences as select ' || cols || ' from sequences_row s';

  -- A write through the view sets only the columns it changes, on the
  -- locked row as it stands: a start number set at one desk never undoes a
  -- number another desk took meanwhile.
  execute format($f$
    create or replace function sequences_write() returns trigger language plpgsql as $b$
    begin
      update sequences_row s set %s;
      if new.bills_code is distinct from old.bills_code
         or new.bills_code > (select last_value from bills_code_seq) then
        perform setval('bills_code_seq', new.bills_code, true);
      end if;
      if new.inv_code is distinct from old.inv_code
         or new.inv_code > (select last_value from inv_code_seq) then
        perform setval('inv_code_seq', new.inv_code, true);
      end if;
      return new;
    end $b$ $f$, sets);
  create trigger sequences_write instead of update on sequences for each row execute function sequences_write();

  if to_regprocedure('public.pelm_file_group()') is not null then
    grp := public.pelm_file_group();
    if exists (select 1 from pg_roles where rolname = grp) then
      execute format('grant select, update on sequences, sequences_row to %I', grp);
      execute format('grant usage, select, update on sequence bills_code_seq, inv_code_seq to %I', grp);
      execute format('grant execute on function sequences_write() to %I', grp);
    end if;
  end if;
end $do$;

-- open_item_rule: only the rows that name the item ----------------------------
-- The rows settling an item name it by its code; rows written before the
-- code was kept name it by its number alone. An item without a number yet
-- has no such rows: it is never matched against every open item.
create or replace function open_item_balance() returns trigger language plpgsql as $$
declare
  settled_cr numeric;
  settled_dr numeric;
  old_cr numeric := 0;
  old_dr numeric := 0;
begin
  if new.adj_no = 0 then
    select coalesce(sum(ori_cr_amt), 0), coalesce(sum(ori_dr_amt), 0) into settled_cr, settled_dr
      from outstandings where adj_code = new.code and adj_no <> 0;
    if new.vno <> 0 then
      select coalesce(sum(ori_cr_amt), 0), coalesce(sum(ori_dr_amt), 0) into old_cr, old_dr
        from outstandings where adj_no = new.vno and adj_code = 0;
    end if;
    new.dr_amt := new.ori_dr_amt - settled_cr - old_cr;
    new.cr_amt := new.ori_cr_amt - settled_dr - old_dr;
  end if;
  return new;
end $$;

drop trigger if exists open_item_rule on outstandings;
create trigger open_item_rule before insert or update on outstandings
  for each row execute function open_item_balance();

-- ledger_balance_rule: once per statement ------------------------------------
-- clos_bal (un_clos_bal for the "No Accounts" book, rows with unact 1) is the
-- opening balance plus what the day book debits (recact) less what it
-- credits (payact). A statement's rows are summed per account and applied
-- in one update, the accounts locked in code order: a SAVE that writes its
-- rows in its last statement holds the account rows only through its
-- commit, and two saves never lock them in opposite orders.
create or replace function ledger_balance_apply(acct integer[], book integer[], amt numeric[])
returns void language plpgsql as $$
begin
  if acct is null then return; end if;
  perform 1 from ledger_acts where code = any(acct) order by code for update;
  update ledger_acts a
     set clos_bal = a.clos_bal + m.books, un_clos_bal = a.un_clos_bal + m.unbooked
    from (select t.acct,
                 sum(case when t.book = 1 then 0 else t.amt end) as books,
                 sum(case when t.book = 1 then t.amt else 0 end) as unbooked
            from unnest(acct, book, amt) as t(acct, book, amt) group by t.acct) m
   where a.code = m.acct and (m.books <> 0 or m.unbooked <> 0);
end $$;

create or replace function ledger_balance_on_insert() returns trigger language plpgsql as $$
begin
  perform ledger_balance_apply(array_agg(x.acct), array_agg(x.book), array_agg(x.amt))
     from (select recact as acct, unact as book, amount as amt from new_rows where recact <> payact and amount <> 0
           union all
           select payact, unact, -amount from new_rows where recact <> payact and amount <> 0) x;
  return null;
end $$;

create or replace function ledger_balance_on_delete() returns trigger language plpgsql as $$
begin
  perform ledger_balance_apply(array_agg(x.acct), array_agg(x.book), array_agg(x.amt))
     from (select recact as acct, unact as book, -amount as amt from old_rows where recact <> payact and amount <> 0
           union all
           select payact, unact, amount from old_rows where recact <> payact and amount <> 0) x;
  return null;
end $$;

create or replace function ledger_balance_on_update() returns trigger language plpgsql as $$
begin
  perform ledger_balance_apply(array_agg(x.acct), array_agg(x.book), array_agg(x.amt))
     from (with changed as (
             select o.recact as o_rec, o.payact as o_pay, o.amount as o_amt, o.unact as o_un,
                    n.recact as n_rec, n.payact as n_pay, n.amount as n_amt, n.unact as n_un
               from old_rows o join new_rows n on n.code = o.code
              where (o.recact, o.payact, o.amount, o.unact) is distinct from (n.recact, n.payact, n.amount, n.unact))
           select o_rec as acct, o_un as book, -o_amt as amt from changed where o_rec <> o_pay
           union all select o_pay, o_un, o_amt from changed where o_rec <> o_pay
           union all select n_rec, n_un, n_amt from changed where n_rec <> n_pay
           union all select n_pay, n_un, -n_amt from changed where n_rec <> n_pay) x;
  return null;
end $$;

drop trigger if exists ledger_balance_rule on daybok;
drop trigger if exists ledger_balance_insert_rule on daybok;
drop trigger if exists ledger_balance_delete_rule on daybok;
drop trigger if exists ledger_balance_update_rule on daybok;
create trigger ledger_balance_insert_rule after insert on daybok referencing new table as new_rows
  for each statement execute function ledger_balance_on_insert();
create trigger ledger_balance_delete_rule after delete on daybok referencing old table as old_rows
  for each statement execute function ledger_balance_on_delete();
create trigger ledger_balance_update_rule after update on daybok referencing old table as old_rows new table as new_rows
  for each statement execute function ledger_balance_on_update();
drop function if exists ledger_balance_on_posting();
drop function if exists ledger_balance_post(integer, integer, numeric, integer);
)sql" "comment on view sequences is '" PELM_COUNTER_RULES_VERSION "';\n";

}  // namespace

const char* counter_rules_version() { return kVersion; }

const char* counter_rules_needed_sql() {
  return "select coalesce(obj_description(to_regclass('sequences'), 'pg_class'), '') <> $1";
}

const std::string& counter_rules_sql() {
  static const std::string sql = kSql;
  return sql;
}

void install_counter_rules(pqxx::connection& conn) {
  pqxx::work tx(conn);
  tx.exec(counter_rules_sql());
  tx.commit();
}

}  // namespace pelm::schema
