#include "schema/counter_rules.h"

#include "schema/counters.h"

namespace pelm::schema {
namespace {

// The rules' version, kept as the view's comment; written into the text of
// the script below as a literal, so it is one fixed statement.
#define PELM_COUNTER_RULES_VERSION "pelm counters 10"
constexpr const char* kVersion = PELM_COUNTER_RULES_VERSION;

constexpr const char* kSql = R"sql(
-- The counters -----------------------------------------------------------------
-- VNO, line and lot codes come from sequences (vno_seq, bills_code_seq,
-- inv_code_seq): no lock, and a rolled-back save or ADD leaves a gap. VNO
-- only names a document's rows; nothing reads it as an unbroken series.
-- Every gap-free document series is a row of its own in counter_series,
-- held by the save that takes it from there to its commit, so saves of two
-- series never wait for each other. sequences_row keeps the one row that
-- locks every counter at once (a reset of all start numbers, the year-end
-- transfer) and the values a line counter was last set to.
-- `sequences` shows all of them as the single row it always was: VNO as
-- the next number nextval gives, the line counters as the larger of the
-- stored value and the highest code in use (the last id given to a line
-- that exists). Writing a column through the view sets only that counter:
-- a series row, or a sequence (a line counter set below a code in use
-- makes the next ADD fail on that code; written with the value it shows,
-- it still brings a sequence that lags behind up to it).
-- The file's users read the counters and take numbers: nextval on the
-- sequences, a series' number through pelm_take_series_number, a start
-- number through pelm_set_start_number. A write through the view needs
-- the rights on what lies beneath it, which they have not (see
-- kRuleRightsSql); they lock the counters through it.

-- The rules' functions that write what the file's users may only read (the
-- moves of the balances, the series, the server's log) run as this role:
-- it cannot log on, has no powers, and holds only the rights given to it.
do $do$
begin
  if not exists (select 1 from pg_roles where rolname = 'pelm_rule_keeper') then
    create role pelm_rule_keeper nologin;
  end if;
end $do$;

create unlogged table if not exists ledger_moves (acct integer not null, book integer not null, amt numeric not null,
                                                  tx xid8 not null default pg_current_xact_id(),
                                                  lead boolean not null default false);
do $do$
begin
  -- Files from before the moves carried their transaction: a row found
  -- there belongs to no transaction under way (each takes its own away as
  -- it commits), so none is kept.
  if not exists (select 1 from pg_attribute where attrelid = 'ledger_moves'::regclass and attname = 'tx'
                 and not attisdropped) then
    delete from ledger_moves;
    alter table ledger_moves add column tx xid8 not null default pg_current_xact_id();
  end if;
end $do$;
create index if not exists ledger_moves_tx on ledger_moves (tx);
-- The first move of each statement leads it: its check applies the moves.
alter table ledger_moves add column if not exists lead boolean not null default false;

do $do$
declare
  series text[] := array[@SERIES@];
  col text;
  cols text := '';
  joins text := '';
begin
  if exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace
             where n.nspname = current_schema() and c.relname = 'sequences' and c.relkind = 'r') then
    alter table sequences rename to sequences_row;
  end if;
  drop view if exists sequences;
  create sequence if not exists bills_code_seq minvalue 0 start 1;
  create sequence if not exists inv_code_seq minvalue 0 start 1;
  create table if not exists counter_series (name varchar(20) primary key, next_no integer not null default 1);

  -- From the single counter row of older files: VNO to its sequence, each
  -- series to its row, and the columns go.
  if exists (select 1 from pg_attribute where attrelid = 'sequences_row'::regclass and attname = 'vno'
             and not attisdropped) then
    create sequence if not exists vno_seq minvalue 0 start 1;
    perform setval('vno_seq', greatest((select vno from sequences_row), 0), false);
    foreach col in array series loop
      if exists (select 1 from pg_attribute where attrelid = 'sequences_row'::regclass and attname = col
                 and not attisdropped) then
        execute format('insert into counter_series (name, next_no) select %L, %I from sequences_row '
                       'on conflict (name) do update set next_no = excluded.next_no', col, col);
        execute format('alter table sequences_row drop column %I', col);
      end if;
    end loop;
    alter table sequences_row drop column vno;
    -- The line sequences never go back: a file made before them starts
    -- them past the counter and the codes in use.
    perform setval('bills_code_seq',
                   greatest((select case when is_called then last_value else last_value - 1 end from bills_code_seq),
                            coalesce((select max(bills_code) from sequences_row), 0),
                            coalesce((select max(code) from bills), 0)), true);
    perform setval('inv_code_seq',
                   greatest((select case when is_called then last_value else last_value - 1 end from inv_code_seq),
                            coalesce((select max(inv_code) from sequences_row), 0),
                            coalesce((select max(code) from inventory), 0)), true);
  end if;
  create sequence if not exists vno_seq minvalue 0 start 1;
  insert into counter_series (name) select unnest(series) on conflict (name) do nothing;

  foreach col in array series loop
    cols := cols || format(', %1$I.next_no as %1$I', col);
    joins := joins || format(' join counter_series %1$I on %1$I.name = %1$L', col);
  end loop;
  execute 'create view sequences as select s.one, '
          '(select case when is_called then last_value + 1 else last_value end from vno_seq)::integer as vno, '
          'greatest(s.bills_code, coalesce((select max(code) from bills), 0))::integer as bills_code, '
          'greatest(s.inv_code, coalesce((select max(code) from inventory), 0))::integer as inv_code'
          || cols || ' from sequences_row s' || joins;

  -- A write through the view sets only the counters it changes, each as it
  -- stands: a start number set at one desk never undoes a number another
  -- desk took meanwhile.
  execute format($f$
    create or replace function sequences_write() returns trigger language plpgsql as $b$
    begin
      if new.vno is distinct from old.vno then
        perform setval('vno_seq', new.vno, false);
      end if;
      %s
      update sequences_row s
         set bills_code = case when new.bills_code is distinct from old.bills_code then new.bills_code else s.bills_code end,
             inv_code = case when new.inv_code is distinct from old.inv_code then new.inv_code else s.inv_code end
       where new.bills_code is distinct from old.bills_code or new.inv_code is distinct from old.inv_code;
      if new.bills_code is distinct from old.bills_code
         or new.bills_code > (select last_value from bills_code_seq) then
        perform setval('bills_code_seq', new.bills_code, true);
      end if;
      if new.inv_code is distinct from old.inv_code
         or new.inv_code > (select last_value from inv_code_seq) then
        perform setval('inv_code_seq', new.inv_code, true);
      end if;
      return new;
    end $b$ $f$,
    (select string_agg(format('if new.%1$I is distinct from old.%1$I then '
                              'update counter_series set next_no = new.%1$I where name = %1$L; end if;', c), ' ')
       from unnest(series) c));
  create trigger sequences_write instead of update on sequences for each row execute function sequences_write();
end $do$;

-- The next number of a series, for the save that writes its document.
-- Savers of a series queue for it in the order they came, behind an
-- advisory lock of the series taken first: on the row alone, every commit
-- would wake all its waiters at once and any of them could win, again and
-- again. The row stays locked until the caller's transaction ends.
create or replace function public.pelm_take_series_number(p_series text) returns integer
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  n integer;
begin
  perform pg_advisory_xact_lock(hashtext('pelm.counter_series'), hashtext(p_series));
  update public.counter_series set next_no = next_no + 1 where name = p_series returning next_no - 1 into n;
  if not found then
    raise exception 'no number series %', p_series using errcode = '22023';
  end if;
  return n;
end $$;

-- A start number: the number the next document of the series takes. For
-- user 1 and the holders of "Reset Invoice Numbers". False: no such series.
-- Never at or below a number the series has given (every writer of it
-- counts, as the start-number window counts them; SQLSTATE 23514): that
-- number would be given twice. Never above @LARGEST_START@ (SQLSTATE 22003,
-- the largest allowed as its detail): the series takes a number by
-- stepping to the one after it, which an integer must still hold, or no
-- document of the series could be saved any more. The series' row is
-- locked first, so a save that took a number has committed it before the
-- numbers given are read.
create or replace function public.pelm_set_start_number(p_series text, p_next integer) returns boolean
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  given integer;
begin
  if not public.pelm_caller_may('mmstart') then
    raise exception 'permission denied to set start numbers' using errcode = '42501';
  end if;
  if p_next is null or p_next < 1 then
    raise exception 'a start number must be 1 or more' using errcode = '22023';
  end if;
  if p_next > @LARGEST_START@ then
    raise exception 'a start number must be % or less: the series goes on from it', @LARGEST_START@
      using errcode = '22003', detail = '@LARGEST_START@';
  end if;
  perform 1 from public.counter_series where name = p_series for update;
  if not found then
    return false;
  end if;
  given := case p_series @SERIES_GIVEN@ else 0 end;
  if p_next <= given then
    raise exception 'numbers up to % of the series % are already given', given, p_series
      using errcode = '23514', detail = given::text;
  end if;
  update public.counter_series set next_no = p_next where name = p_series;
  return true;
end $$;

-- The lock that keeps a user to one log-on of the data file: a session
-- lock of his connection, taken here and nowhere else. The file's users
-- cannot take advisory locks of this kind themselves (see kRuleRightsSql),
-- and this function takes only the caller's own: no user can shut another
-- out. The program's superuser may take any.
create or replace function public.pelm_take_log_on(p_userid integer) returns boolean
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
begin
  if p_userid is distinct from public.pelm_caller_id()
     and not coalesce((select rolsuper from pg_roles where rolname = session_user), false) then
    raise exception 'permission denied to take another user''s log-on' using errcode = '42501';
  end if;
  return pg_try_advisory_lock(@LOG_ON_CLASS@, p_userid);
end $$;

-- A fixed message in the server's log: the statement that writes it
-- commits only once the log is on disk up to it, and so up to every commit
-- before it. The server's own function is closed to the file's users: one
-- call of it writes whatever it is given into the log.
-- Its commit waits for the disk whatever the session, its role or the
-- server set synchronous_commit to: where that is off, it is set on for
-- this transaction alone.
create or replace function public.pelm_log_on_disk() returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
begin
  if current_setting('synchronous_commit') = 'off' then
    perform set_config('synchronous_commit', 'on', true);
  end if;
  perform pg_logical_emit_message(true, 'pelm', 'on disk');
end $$;

-- open_item_rule: only the rows that name the item ----------------------------
-- The rows settling an item name it by its code; rows written before the
-- code was kept name it by its number alone. An item without a number yet
-- has no such rows: it is never matched against every open item.
-- A row settles by what it carries (ori_cr_amt, ori_dr_amt); a credit a bill
-- took whole (credit_taken 1) by what was left of it when it was taken
-- (cr_amt, dr_amt, which this rule keeps as they stood while adj_no is set).
-- An amount written NaN is refused (SQLSTATE 23514): the items it settles
-- would show NaN. A row that holds one from an earlier release keeps it
-- while its other columns change, as the rules touch every item they count.
create or replace function open_item_balance() returns trigger language plpgsql as $$
declare
  settled_cr numeric;
  settled_dr numeric;
  old_cr numeric := 0;
  old_dr numeric := 0;
begin
  if (new.ori_dr_amt = 'NaN' and (tg_op = 'INSERT' or old.ori_dr_amt <> 'NaN'))
     or (new.ori_cr_amt = 'NaN' and (tg_op = 'INSERT' or old.ori_cr_amt <> 'NaN'))
     or (new.dr_amt = 'NaN' and (tg_op = 'INSERT' or old.dr_amt <> 'NaN'))
     or (new.cr_amt = 'NaN' and (tg_op = 'INSERT' or old.cr_amt <> 'NaN')) then
    raise exception 'the amounts of an open item must be numbers' using errcode = '23514';
  end if;
  if new.adj_no = 0 then
    select coalesce(sum(case when credit_taken = 1 then cr_amt else ori_cr_amt end), 0),
           coalesce(sum(case when credit_taken = 1 then dr_amt else ori_dr_amt end), 0) into settled_cr, settled_dr
      from outstandings where adj_code = new.code and adj_no <> 0;
    if new.vno <> 0 then
      select coalesce(sum(case when credit_taken = 1 then cr_amt else ori_cr_amt end), 0),
             coalesce(sum(case when credit_taken = 1 then dr_amt else ori_dr_amt end), 0) into old_cr, old_dr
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

-- ledger_balance_rule: once per transaction, at its commit --------------------
-- clos_bal (un_clos_bal for the "No Accounts" book, rows with unact 1) is the
-- opening balance plus what the day book debits (recact) less what it
-- credits (payact). Every statement on the day book notes what it moves in
-- ledger_moves; at the commit the transaction's moves are summed per
-- account and applied in one update, the accounts locked in code order.
-- The accounts every save moves (sales, output VAT, rounding, cash) are so
-- held only while the transaction commits, never while it still works or
-- waits for the workstation, and two transactions never lock them in
-- opposite orders. ledger_moves (made at the top of this script) holds only
-- the moves of transactions under way, each marked with its transaction
-- and deleting its own as it commits, so it is not logged: a crash leaves
-- nothing in it that counts. A transaction applies the moves it wrote and
-- no others: a row another left there moves no balance and stops no save.
-- The file's users write it only through the day book's triggers, whose
-- functions run as pelm_rule_keeper; the balances are the keeper's to write
-- (the file's group may not update clos_bal and un_clos_bal, nor call
-- ledger_balance_apply).
-- The first move each statement notes leads it and queues a check: at the
-- commit, or at the end of the statement when the check is immediate (set
-- constraints ... immediate), the check applies every move of the
-- transaction still there; the checks after it find none. Nothing else of
-- the session decides whether moves are applied. (A savepoint rolled back
-- takes its moves and their checks with it.)
-- No balance goes past @LARGEST_BALANCE@ either way (schema::kLargestBalance):
-- the statement that notes moves taking one further past it is refused,
-- not a later save (at the end of each rule below, in the statement that
-- notes the moves, so that it sees the balances as they stand whether the
-- moves wait for the commit or are applied at once). A move back towards
-- nothing passes, so a balance past the bound can be brought back. Saves
-- checked meanwhile against the balance as committed still fit in
-- numeric(15,2) as they commit.
create or replace function ledger_balance_apply(acct integer[], book integer[], amt numeric[])
returns void language plpgsql as $$
begin
  if acct is null then return; end if;
  -- "no key update": the row locks that the day book's keys take on the
  -- accounts (key share) do not stand in the way.
  perform 1 from public.ledger_acts where code = any(acct) order by code for no key update;
  update public.ledger_acts a
     set clos_bal = a.clos_bal + m.books, un_clos_bal = a.un_clos_bal + m.unbooked
    from (select t.acct,
                 sum(case when t.book = 1 then 0 else t.amt end) as books,
                 sum(case when t.book = 1 then t.amt else 0 end) as unbooked
            from unnest(acct, book, amt) as t(acct, book, amt) group by t.acct) m
   where a.code = m.acct and (m.books <> 0 or m.unbooked <> 0);
end $$;

create or replace function ledger_balance_on_insert() returns trigger language plpgsql
security definer set search_path = pg_catalog, pg_temp as $$
declare
  beyond record;
begin
  with noted as (
    insert into public.ledger_moves (acct, book, amt, tx, lead)
    select x.acct, x.book, x.amt, pg_current_xact_id(), row_number() over () = 1
       from (select recact as acct, unact as book, amount as amt from new_rows where recact <> payact and amount <> 0
             union all
             select payact, unact, -amount from new_rows where recact <> payact and amount <> 0) x
    returning acct, book, amt),
  @BALANCE_BOUND@
  return null;
end $$;

create or replace function ledger_balance_on_delete() returns trigger language plpgsql
security definer set search_path = pg_catalog, pg_temp as $$
declare
  beyond record;
begin
  with noted as (
    insert into public.ledger_moves (acct, book, amt, tx, lead)
    select x.acct, x.book, x.amt, pg_current_xact_id(), row_number() over () = 1
       from (select recact as acct, unact as book, -amount as amt from old_rows where recact <> payact and amount <> 0
             union all
             select payact, unact, amount from old_rows where recact <> payact and amount <> 0) x
    returning acct, book, amt),
  @BALANCE_BOUND@
  return null;
end $$;

-- Every old row is taken out of the balances and every new row put in,
-- whatever the statement changed of them (their code too, so no pairing
-- of old and new rows is needed); the moves of one account and book are
-- netted, and a row whose accounts, book and amount stayed moves nothing.
create or replace function ledger_balance_on_update() returns trigger language plpgsql
security definer set search_path = pg_catalog, pg_temp as $$
declare
  beyond record;
begin
  with noted as (
    insert into public.ledger_moves (acct, book, amt, tx, lead)
    select x.acct, x.book, x.amt, pg_current_xact_id(), row_number() over () = 1
       from (select m.acct, m.book, sum(m.amt) as amt
               from (select recact as acct, unact as book, -amount as amt from old_rows where recact <> payact
                     union all select payact, unact, amount from old_rows where recact <> payact
                     union all select recact, unact, amount from new_rows where recact <> payact
                     union all select payact, unact, -amount from new_rows where recact <> payact) m
              group by m.acct, m.book having sum(m.amt) <> 0) x
    returning acct, book, amt),
  @BALANCE_BOUND@
  return null;
end $$;

-- At the commit (or at the end of the statement, when the check is
-- immediate): the first check applies every move noted; those after it
-- find none waiting.
create or replace function ledger_moves_apply() returns trigger language plpgsql
security definer set search_path = pg_catalog, pg_temp as $$
declare
  acct integer[];
  book integer[];
  amt numeric[];
begin
  with d as (delete from public.ledger_moves m where m.tx = pg_current_xact_id() returning m.acct, m.book, m.amt)
  select array_agg(d.acct), array_agg(d.book), array_agg(d.amt) into acct, book, amt from d;
  perform public.ledger_balance_apply(acct, book, amt);
  return null;
end $$;

drop trigger if exists ledger_moves_at_commit on ledger_moves;
create constraint trigger ledger_moves_at_commit after insert on ledger_moves deferrable initially deferred
  for each row when (new.lead) execute function ledger_moves_apply();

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

-- ledger_opening_rule: an account starts at its opening balance, and a
-- changed opening moves the current balance by the same amount; debit
-- balances are positive. An opening that would take a balance past
-- @LARGEST_BALANCE@ and further from nothing is refused as the day book's
-- moves are, with the moves the transaction has not applied yet. An
-- opening written NaN is refused (SQLSTATE 23514): the balance would stay
-- NaN whatever moved it after. An account that holds one from an earlier
-- release keeps it until it is written again, and takes its postings.
create or replace function ledger_balance_on_account() returns trigger language plpgsql as $$
declare
  balance numeric;
  unbooked numeric;
  moved numeric;
  moved_unbooked numeric;
  pending numeric := 0;
  pending_unbooked numeric := 0;
begin
  if (new.opbal = 'NaN' and (tg_op = 'INSERT' or old.opbal <> 'NaN'))
     or (new.un_opbal = 'NaN' and (tg_op = 'INSERT' or old.un_opbal <> 'NaN')) then
    raise exception 'the openings of account % (%) must be numbers', new.code, new.name using errcode = '23514';
  end if;
  if tg_op = 'INSERT' then
    balance := new.opbal
      + coalesce((select sum(amount) from daybok where recact = new.code and unact <> 1), 0)
      - coalesce((select sum(amount) from daybok where payact = new.code and unact <> 1), 0);
    unbooked := new.un_opbal
      + coalesce((select sum(amount) from daybok where recact = new.code and unact = 1), 0)
      - coalesce((select sum(amount) from daybok where payact = new.code and unact = 1), 0);
    moved := balance;
    moved_unbooked := unbooked;
  else
    moved := new.opbal - old.opbal;
    moved_unbooked := new.un_opbal - old.un_opbal;
    balance := new.clos_bal + moved;
    unbooked := new.un_clos_bal + moved_unbooked;
    select coalesce(sum(m.amt) filter (where m.book <> 1), 0), coalesce(sum(m.amt) filter (where m.book = 1), 0)
      into pending, pending_unbooked
      from ledger_moves m where m.tx = pg_current_xact_id() and m.acct = new.code;
  end if;
  if balance + pending <> 'NaN' and abs(balance + pending) > @LARGEST_BALANCE@
     and sign(moved) = sign(balance + pending) then
    raise exception 'the balance of account % (%) would come to %, past @LARGEST_BALANCE@ either way',
      new.code, new.name, balance + pending using errcode = '22003';
  end if;
  if unbooked + pending_unbooked <> 'NaN' and abs(unbooked + pending_unbooked) > @LARGEST_BALANCE@
     and sign(moved_unbooked) = sign(unbooked + pending_unbooked) then
    raise exception '"No Accounts": the balance of account % (%) would come to %, past @LARGEST_BALANCE@ either way',
      new.code, new.name, unbooked + pending_unbooked using errcode = '22003';
  end if;
  new.clos_bal := balance;
  new.un_clos_bal := unbooked;
  return new;
end $$;

drop trigger if exists ledger_opening_rule on ledger_acts;
create trigger ledger_opening_rule before insert or update of opbal, un_opbal on ledger_acts
  for each row execute function ledger_balance_on_account();

-- The firm's one row of `super` (its name, year and kind) stays while the
-- file exists: without it nobody can log on.
create or replace function super_keeps_its_row() returns trigger language plpgsql
set search_path = pg_catalog, pg_temp as $$
begin
  if tg_op = 'TRUNCATE' or not exists (select 1 from public.super) then
    raise exception 'the firm''s row of super stays while the data file exists' using errcode = '23000';
  end if;
  return null;
end $$;
drop trigger if exists super_keeps_its_row on super;
drop trigger if exists super_keeps_its_row_truncate on super;
create trigger super_keeps_its_row after delete on super for each statement execute function super_keeps_its_row();
create trigger super_keeps_its_row_truncate before truncate on super
  for each statement execute function super_keeps_its_row();
)sql" "comment on view sequences is '" PELM_COUNTER_RULES_VERSION "';\n";

// The end of each of the day book's statement rules: `noted` holds the
// moves the statement notes (acct, book, amt), and the balance each would
// leave is the one the transaction sees (applied moves included) with the
// moves it noted before and these. The first balance taken past the bound
// and further from nothing, in account order, refuses the statement.
constexpr const char* kBalanceBoundSql = R"sql(moved as (
    select n.acct, n.book = 1 as unbooked, sum(n.amt) as amt from noted n group by n.acct, n.book = 1),
  pending as (
    select m.acct, m.book = 1 as unbooked, sum(m.amt) as amt from public.ledger_moves m
     where m.tx = pg_current_xact_id() group by m.acct, m.book = 1)
  select s.acct, a.name, s.unbooked, b.balance into beyond
    from moved s join public.ledger_acts a on a.code = s.acct
    left join pending p on p.acct = s.acct and p.unbooked = s.unbooked
    cross join lateral (select case when s.unbooked then a.un_clos_bal else a.clos_bal end + s.amt
                               + coalesce(p.amt, 0) as balance) b
   where abs(b.balance) > @LARGEST_BALANCE@ and b.balance <> 'NaN' and sign(s.amt) = sign(b.balance)
   order by s.acct limit 1;
  if found then
    raise exception '%the balance of account % (%) would come to %, past @LARGEST_BALANCE@ either way',
      case when beyond.unbooked then '"No Accounts": ' else '' end, beyond.acct, beyond.name, beyond.balance
      using errcode = '22003';
  end if;)sql";

// Who may do what with the objects above. The rules' own functions belong
// to pelm_rule_keeper, which gets what they read and write; the file's
// group reads the counters and the moves, takes numbers (USAGE on the
// sequences, pelm_take_series_number), locks the counters through the view
// (UPDATE on it, which writes nothing without the rights beneath it), and
// calls the functions meant for it; the server's log message is the
// keeper's alone. The balances (clos_bal, un_clos_bal) are written by the
// rules alone: the group updates every other column of ledger_acts.
// Advisory locks: the file's users take only the transaction locks of one
// bigint key (what the program's own operations use); the session locks
// and the locks of two integer keys, which the series' queue and the
// log-on take, are the keeper's and the user functions' owner's, so no
// user's session holds one to shut others out. Objects that an older file
// lacks yet are passed over.
constexpr const char* kRuleRightsSql = R"sql(
do $rights$
declare
  grp text;
  r record;
begin
  if not exists (select 1 from pg_roles where rolname = 'pelm_rule_keeper') then
    return;
  end if;
  for r in select p.oid::regprocedure as f from pg_proc p
           where p.pronamespace = 'pg_catalog'::regnamespace and p.proname = 'pg_logical_emit_message' loop
    execute format('revoke execute on function %s from public', r.f);
    execute format('grant execute on function %s to pelm_rule_keeper', r.f);
  end loop;
  for r in select p.oid::regprocedure as f from pg_proc p
           where p.pronamespace = 'pg_catalog'::regnamespace and p.proname like 'pg\_%advisory%'
             and not (p.pronargs = 1 and p.proname in ('pg_advisory_xact_lock', 'pg_advisory_xact_lock_shared',
                                                        'pg_try_advisory_xact_lock',
                                                        'pg_try_advisory_xact_lock_shared')) loop
    execute format('revoke execute on function %s from public', r.f);
    execute format('grant execute on function %s to pelm_rule_keeper', r.f);
    if exists (select 1 from pg_roles where rolname = 'pelm_role_admin') then
      execute format('grant execute on function %s to pelm_role_admin', r.f);
    end if;
  end loop;
  grant usage on schema public to pelm_rule_keeper;
  grant select, update (clos_bal, un_clos_bal) on public.ledger_acts to pelm_rule_keeper;
  grant select (userid, user1) on public.users to pelm_rule_keeper;
  grant select (user_id, mnu_name, permit) on public.protect to pelm_rule_keeper;
  -- What the numbers given of a series are read from (pelm_set_start_number).
  grant select (inv_no_cash, inv_no_credit, inv_no_debit, dn_no, ca_sale) on public.bills to pelm_rule_keeper;
  grant select (cr_note_no, ca_sale) on public.inventory to pelm_rule_keeper;
  grant select (bill_no, v_type, ca_sale, p_act, c_act) on public.daybok to pelm_rule_keeper;
  if to_regclass('public.ledger_moves') is not null then
    grant select, insert, delete on public.ledger_moves to pelm_rule_keeper;
  end if;
  if to_regclass('public.counter_series') is not null then
    grant select, update on public.counter_series to pelm_rule_keeper;
  end if;
  if to_regprocedure('public.pelm_caller_may(text)') is not null then
    grant execute on function public.pelm_caller_may(text) to pelm_rule_keeper;
  end if;
  if to_regprocedure('public.pelm_caller_id()') is not null then
    grant execute on function public.pelm_caller_id() to pelm_rule_keeper;
  end if;
  for r in select p.oid::regprocedure as f from pg_proc p
           where p.pronamespace = 'public'::regnamespace and p.proname in (
             'pelm_take_series_number', 'pelm_set_start_number', 'pelm_log_on_disk', 'pelm_take_log_on',
             'ledger_moves_apply', 'ledger_balance_apply',
             'ledger_balance_on_insert', 'ledger_balance_on_delete', 'ledger_balance_on_update') loop
    execute format('alter function %s owner to pelm_rule_keeper', r.f);
    execute format('revoke all on function %s from public', r.f);
  end loop;

  if to_regprocedure('public.pelm_file_group()') is null then
    return;
  end if;
  grp := public.pelm_file_group();
  if not exists (select 1 from pg_roles where rolname = grp) then
    return;
  end if;
  for r in select p.oid::regprocedure as f, p.proname in ('pelm_take_series_number', 'pelm_set_start_number',
                                                            'pelm_log_on_disk', 'pelm_take_log_on') as called
           from pg_proc p
           where (p.pronamespace = 'public'::regnamespace and p.proname in (
                    'pelm_take_series_number', 'pelm_set_start_number', 'pelm_log_on_disk', 'pelm_take_log_on',
                    'ledger_moves_apply', 'ledger_balance_apply',
                    'ledger_balance_on_insert', 'ledger_balance_on_delete', 'ledger_balance_on_update'))
              or (p.pronamespace = 'pg_catalog'::regnamespace and p.proname = 'pg_logical_emit_message') loop
    if r.called then
      execute format('grant execute on function %s to %I', r.f, grp);
    else
      execute format('revoke execute on function %s from %I', r.f, grp);
    end if;
  end loop;
  if to_regclass('public.ledger_moves') is not null then
    execute format('revoke insert, update, delete, truncate on public.ledger_moves from %I', grp);
    execute format('grant select on public.ledger_moves to %I', grp);
  end if;
  if to_regclass('public.counter_series') is not null then
    execute format('revoke insert, update, delete, truncate on public.counter_series, public.sequences_row from %I',
                   grp);
    execute format('grant select on public.counter_series, public.sequences_row to %I', grp);
    execute format('grant select, update on public.sequences to %I', grp);
  end if;
  if to_regclass('public.ledger_acts') is not null then
    execute format('revoke update on public.ledger_acts from %I', grp);
    execute format('grant update (%s) on public.ledger_acts to %I',
                   (select string_agg(quote_ident(a.attname), ', ' order by a.attnum) from pg_attribute a
                     where a.attrelid = 'public.ledger_acts'::regclass and a.attnum > 0 and not a.attisdropped
                       and a.attname not in ('clos_bal', 'un_clos_bal')), grp);
  end if;
  execute format('revoke update on all sequences in schema public from %I', grp);
  execute format('grant usage, select on all sequences in schema public to %I', grp);
end $rights$;
)sql";

}  // namespace

const char* counter_rules_version() { return kVersion; }

const char* counter_rules_needed_sql() {
  return "select coalesce(obj_description(to_regclass('sequences'), 'pg_class'), '') <> $1";
}

const std::string& counter_rules_sql() {
  // The series' names are those of column_of, in the order of the
  // `sequences` view's columns.
  static const std::string sql = [] {
    constexpr Counter kSeries[] = {Counter::CashBillNo,        Counter::CreditBillNo,    Counter::DelNoteNo,
                                   Counter::CreditNoteNo,      Counter::DebitNoteNo,     Counter::CashBillNoAgent,
                                   Counter::CreditBillNoAgent, Counter::DebitNoteNoAgent, Counter::CreditNoteNoAgent};
    std::string names;
    for (Counter c : kSeries) names.append(names.empty() ? "'" : ", '").append(column_of(c)).append("'");
    std::string given;
    for (Counter c : kSeries)
      given.append(" when '").append(column_of(c)).append("' then ").append(series_given_sql(c));
    std::string text = kSql;
    auto put = [&text](const std::string& marker, const std::string& value) {
      text.replace(text.find(marker), marker.size(), value);
    };
    // Before the bound itself: the rules' common end names it.
    while (text.find("@BALANCE_BOUND@") != std::string::npos) put("@BALANCE_BOUND@", kBalanceBoundSql);
    put("@SERIES@", names);
    put("@SERIES_GIVEN@", given);
    put("@LOG_ON_CLASS@", std::to_string(kLogOnLockClass));
    while (text.find("@LARGEST_START@") != std::string::npos)
      put("@LARGEST_START@", std::to_string(kLargestStartNumber));
    while (text.find("@LARGEST_BALANCE@") != std::string::npos) put("@LARGEST_BALANCE@", kLargestBalance);
    return text + kRuleRightsSql;
  }();
  return sql;
}

const std::string& rule_rights_sql() {
  static const std::string sql = kRuleRightsSql;
  return sql;
}

void install_counter_rules(pqxx::connection& conn) {
  pqxx::work tx(conn);
  tx.exec(counter_rules_sql());
  tx.commit();
}

}  // namespace pelm::schema
