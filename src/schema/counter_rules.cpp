/*
 * Builds the one SQL script that installs the counters in a data file, and the query that tells
 * whether a file needs it. counter_rules_sql() fills the markers of a fixed template with the
 * series' names, the numbers given, the rights that may take them and two constants, then appends
 * the ledger rules, the guard on `super` with the version comment, and the rights. The script may
 * meet an older file, a new one or one that already has the rules, so it tests what exists before
 * it moves numbers.
 */
#include "schema/counter_rules.h"

#include "platform/db/retry.h"
#include "schema/access_map.h"
#include "schema/counters.h"
#include "schema/ledger_rules.h"
#include "schema/sql_text.h"

namespace pelm::schema {
namespace {

// The rules' version, kept as the view's comment; written into the text of
// the script below as a literal, so it is one fixed statement.
#define PELM_COUNTER_RULES_VERSION "pelm counters 16"
// The macro feeds both this constant, to be bound as $1 in the query of
// counter_rules_needed_sql(), and the comment written at the end of kSuperRowSql. Raise it with a
// change to the script's text: a file whose comment already equals it counts as up to date and
// would keep the old functions.
constexpr const char* kVersion = PELM_COUNTER_RULES_VERSION;

// The order inside the large block matters. An old `sequences` table is renamed first, which frees
// the name for the view; on a later run the name is a view, dropped and made again with its
// trigger. The column vno of sequences_row marks a file not yet converted: once it is gone the
// moving of numbers is skipped, so counters in use are not set back. A line counter of 40 with a
// highest code of 42 sets its sequence to 42 as called, so 43 comes next; a VNO of 57 is set as
// not called and comes out as 57.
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
-- rule_rights.cpp); they lock the counters through it.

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
  -- desk took meanwhile. It runs as the writer, so it names every table and
  -- sequence with its schema: one of the writer's session of the same name
  -- is never taken for the file's.
  execute format($f$
    create or replace function sequences_write() returns trigger language plpgsql as $b$
    begin
      if new.vno is distinct from old.vno then
        perform setval('public.vno_seq', new.vno, false);
      end if;
      %s
      update public.sequences_row s
         set bills_code = case when new.bills_code is distinct from old.bills_code then new.bills_code else s.bills_code end,
             inv_code = case when new.inv_code is distinct from old.inv_code then new.inv_code else s.inv_code end
       where new.bills_code is distinct from old.bills_code or new.inv_code is distinct from old.inv_code;
      if new.bills_code is distinct from old.bills_code
         or new.bills_code > (select last_value from public.bills_code_seq) then
        perform setval('public.bills_code_seq', new.bills_code, true);
      end if;
      if new.inv_code is distinct from old.inv_code
         or new.inv_code > (select last_value from public.inv_code_seq) then
        perform setval('public.inv_code_seq', new.inv_code, true);
      end if;
      return new;
    end $b$ $f$,
    (select string_agg(format('if new.%1$I is distinct from old.%1$I then '
                              'update public.counter_series set next_no = new.%1$I where name = %1$L; end if;', c), ' ')
       from unnest(series) c));
  create trigger sequences_write instead of update on sequences for each row execute function sequences_write();
end $do$;

-- The next number of a series, for the save that writes its document.
-- Savers of a series queue for it in the order they came, behind an
-- advisory lock of the series taken first: on the row alone, every commit
-- would wake all its waiters at once and any of them could win, again and
-- again. The row stays locked until the caller's transaction ends.
-- Refused (42501) to a user who holds the right of no window that saves
-- the series' documents (schema::series_takers()).
create or replace function public.pelm_take_series_number(p_series text) returns integer
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  n integer;
begin
  -- Only a user who may save the series' documents takes its numbers: a
  -- number taken and thrown away leaves a gap in the printed series.
  if not public.pelm_caller_may_any(case p_series @SERIES_TAKERS@ else array[]::text[] end) then
    raise exception 'permission denied to take a number of the series %', p_series using errcode = '42501';
  end if;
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
-- lock of his connection, taken here and nowhere else; with it, his role
-- takes the rights he holds now (pelm_take_rights). The file's users
-- cannot take advisory locks of this kind themselves (see rule_rights.cpp),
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
  if not pg_try_advisory_lock(@LOG_ON_CLASS@, p_userid) then
    return false;
  end if;
  -- The rights the server asks of his sessions from now on: those he
  -- holds as he logs on.
  if p_userid = public.pelm_caller_id() then
    perform public.pelm_take_rights(p_userid);
  end if;
  return true;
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

)sql";

// After a delete the trigger looks at what is left: deleting one row of two passes, deleting the
// last is refused. A truncate is refused by its operation alone, since before it runs the row is
// still there and the test for rows would pass. The version comment is joined on here because
// dropping a view drops its comment too, so each run must write it again after the template has
// remade the view.
constexpr const char* kSuperRowSql = R"sql(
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

}  // namespace

const char* counter_rules_version() { return kVersion; }

const char* counter_rules_needed_sql() {
  // A missing `sequences`, or one without a comment, gives null; coalesce makes it '', so the
  // query answers true and not null. The test is for difference, not order: any other version
  // text, higher or lower, answers true.
  return "select coalesce(obj_description(to_regclass('sequences'), 'pg_class'), '') <> $1";
}

// Built on the first call and kept, so the reference stays valid; C++ makes other threads wait
// while one builds it. series_takers() is not read again later.
const std::string& counter_rules_sql() {
  // The series' names are those of column_of, in the order of the
  // `sequences` view's columns.
  static const std::string sql = [] {
    // Each entry becomes a row of counter_series, a column of the view and a branch of its write
    // trigger. The view uses inner joins, so one missing row would leave it empty; the script
    // therefore inserts missing rows, starting at 1, before it makes the view. Only document
    // series belong here: for VNO or a line counter series_given_sql() returns an empty string,
    // which would leave a `then` without an expression.
    constexpr Counter kSeries[] = {Counter::CashBillNo,        Counter::CreditBillNo,    Counter::DelNoteNo,
                                   Counter::CreditNoteNo,      Counter::DebitNoteNo,     Counter::CashBillNoAgent,
                                   Counter::CreditBillNoAgent, Counter::DebitNoteNoAgent, Counter::CreditNoteNoAgent};
    std::string names;
    // Gives 'cash_bill_no', 'credit_bill_no' and so on, the inside of array[...]. The names are
    // quoted but not escaped, so column_of() must return none that holds a quote.
    for (Counter c : kSeries) names.append(names.empty() ? "'" : ", '").append(column_of(c)).append("'");
    std::string given;
    // Makes a branch per series for pelm_set_start_number, such as: when 'del_note_no' then
    // coalesce(greatest((select max(dn_no) from public.bills)), 0). If that gives 50, a start
    // number of 50 is refused and 51 is taken.
    for (Counter c : kSeries)
      given.append(" when '").append(column_of(c)).append("' then ").append(series_given_sql(c));
    std::string text = replace_marker(replace_marker(kSql, "@SERIES@", names), "@SERIES_GIVEN@", given);
    std::string takers;
    for (const SeriesTakers& t : series_takers()) {
      // t.series must be spelled as column_of() spells it, because take_number() passes that name
      // as p_series; a name without a branch falls to the empty array of the `else`.
      takers.append(" when '").append(t.series).append("' then array[");
      for (std::size_t i = 0; i < t.rights.size(); ++i) takers.append(i ? ", '" : "'").append(t.rights[i]).append("'");
      // The cast lets an entry with no rights stand: PostgreSQL cannot find the type of a bare
      // array[] by itself.
      takers.append("]::text[]");
    }
    // The rights are checked before the number is touched. With next_no at 12 the update stores
    // 13, and since `returning` sees the new row, next_no - 1 gives 12. The advisory lock and the
    // row lock both last to the end of the transaction, and a rollback puts 12 back.
    text = replace_marker(text, "@SERIES_TAKERS@", takers);
    // Written in decimal, 1346718721, which fits PostgreSQL's integer. A value too large for that
    // would be read as bigint, and pg_try_advisory_lock has no form with two keys that takes one.
    // The lock belongs to the session, so neither a commit nor a rollback releases it; the end of
    // the connection does.
    text = replace_marker(text, "@LOG_ON_CLASS@", std::to_string(kLogOnLockClass));
    // From the largest start, 2147483646, a take stores 2147483647, the highest value an integer
    // holds, and returns 2147483646. One step higher as a start and the first take would already
    // overflow and fail.
    text = replace_marker(text, "@LARGEST_START@", std::to_string(kLargestStartNumber));
    // The order counts: kSuperRowSql comments on the view that the template makes, and rights can
    // be given only on things that exist, so they come last. A function may still call one that a
    // later part creates, because PL/pgSQL looks up the calls in a body when it runs them, not
    // when the function is made.
    return text + ledger_rules_sql() + kSuperRowSql + rule_rights_sql();
  }();
  return sql;
}

void install_counter_rules(pqxx::connection& conn) {
  db::WorkThenSettings tx(conn, {});
  // Does not ask counter_rules_needed_sql() first; a repeated run keeps the series' numbers. The
  // script goes as one string without bound parameters, since PostgreSQL accepts several
  // statements in one string only that way, which is why its values are written in as literals.
  tx.exec(counter_rules_sql());
  tx.commit();
}

}  // namespace pelm::schema
