// The books' own rule; see books_rules.h.
#include "schema/books_rules.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schema/access_map.h"
#include "schema/rights_sql.h"
#include "schema/sql_text.h"

namespace pelm::schema {
namespace {

// The rule names the administrator's right by its role.
static_assert(std::string_view(kAdministratorItem) == "*administrator");

// When the rule's triggers run: not for the rules' owner (the rules' own
// functions) nor for the administrator in his own role (user 1's role is
// the one member of the administrator's right, pelm_take_rights). Written
// with the server's own functions alone: the server readies a trigger's
// condition at each run of a statement (a line's stock taken from its lot
// is one for each line), and would read an SQL function's text again each
// time to take it in.
constexpr const char* kRuleWhen =
    "current_user <> 'pelm_rule_keeper' and not (current_user = session_user and coalesce(pg_catalog.pg_has_role("
    "session_user, pg_catalog.to_regrole('pelm_right:*administrator'), 'MEMBER'), false))";

// How each run of the rule finds the user it judges, or passes: none for
// a role that is no user of the file (the superuser, the file's owner) nor
// for user 1 in his own role. The users row his session noted
// (pelm_callers) is read here rather than through pelm_caller_id, which
// asks it first the same way: a function with a search_path of its own
// costs more to call than the read, and the rule runs at every statement.
constexpr const char* kRuleCaller =
    "  select noted.userid into me from public.pelm_callers noted join public.users usr on usr.userid = noted.userid\n"
    "   where noted.backend = pg_catalog.pg_backend_pid() and noted.role = session_user and usr.user1 = noted.user1;\n"
    "  if not found then\n"
    "    me := public.pelm_caller_id();\n"
    "  end if;\n"
    "  if me is null or me = 1 and current_user = session_user then\n"
    "    return null;\n"
    "  end if;\n";

// The tables the rule keeps, and the condition that makes a row of one
// a user's own scratch (`$` its row), which the rule leaves alone: his
// unsaved lines, before and after.
struct RuledTable {
  // The table's bare name in the schema public, from which the other names are made: for `bills`,
  // the row type `public.bills`, the triggers on `public.bills` and the function they call,
  // `public.pelm_bills_rule()`. That function is written by hand in kBooksRulesSql, so a name
  // changed here needs the same change there, or `create trigger` finds no function to call.
  const char* name;
  // A boolean SQL expression with `$` wherever the row's alias belongs. It reads `me`, a variable
  // of the rule's function and not a column, so it has a value only after kRuleCaller has run;
  // rule_opens() keeps that order. A line with `unsaved` 1 and `modify` 7 is scratch to user 7 and
  // is judged when user 8 writes it. A row passed over here reaches none of the checks in the
  // rule's loop, so a wider condition frees that much more of the table from them.
  const char* scratch;  // nullptr: every row is a document's
  // When true, rule_opens() also reads `datalock` and writes `into grants, months`, so the table's
  // function must declare `months smallint[]`, as those of bills, inventory and daybok do.
  // pelm_outstandings_rule declares none and passes a plain false as `locked` to pelm_grant_check.
  // Turning the flag on for a table therefore needs the variable and the date test in its function
  // as well; without the variable the function does not compile.
  bool dated;           // its rows meet the month lock
  // The marker stands right after `begin` in the table's function, and books_rules_sql() puts the
  // text of rule_opens() in its place. That text begins a `loop` it does not end: the body that
  // follows ends it with `end loop` and then closes the cursor `written`. Changing one half alone
  // leaves the function unbalanced. The body may use `continue` to pass to the next row, since it
  // is already inside the loop.
  const char* marker;   // where its rule finds its caller and opens the rows it judges
};
// The one list behind both the triggers and the rules' heads, so a table added here gets both. Its
// function must then exist as `pelm_<name>_rule`, hold the marker, and declare `me`, `written`,
// `r`, `o`, `n` and `grants`; the table needs a column `code`, by which an update's rows before
// and after are paired. The day book and the open items have no scratch: a user the rule judges
// needs a grant of the row's VNO there, except for the few columns their functions let through,
// such as `recons` or `not_to_list`.
constexpr RuledTable kRuledTables[] = {
    {"bills", "$.unsaved <> 0 and $.modify = me", true, "@RULE_OPENS_BILLS@"},
    {"inventory", "$.unsaved <> 0 and $.modify = me", true, "@RULE_OPENS_INVENTORY@"},
    {"daybok", nullptr, true, "@RULE_OPENS_DAYBOK@"},
    {"outstandings", nullptr, false, "@RULE_OPENS_OUTSTANDINGS@"},
};

// Writes the scratch condition for one alias: for bills and `w_new` it gives `w_new.unsaved <> 0
// and w_new.modify = me`. The same text serves the old and the new row, so both sides are held to
// one definition of scratch. The result is two terms joined by `and` without parentheses around
// them. A caller that negates it has to add them, since `not a and b` negates the first term alone
// and would pick out a different set of rows.
std::string scratch_of(const RuledTable& t, const char* alias) {
  std::string out;
  // A table without scratch gives an empty string, so that no null pointer is read. The case does
  // occur: rule_opens() builds its conditions, such as `not ()`, before its helper `where` looks
  // at `scratch` and throws them away. Every `$` is taken for the alias, so the condition cannot
  // hold a `$` meant for anything else, such as a dollar-quoted string.
  for (const char* c = t.scratch ? t.scratch : ""; *c; ++c)
    if (*c == '$') out += alias; else out += *c;
  return out;
}

// The head of a table's rule: its caller found (kRuleCaller), `written`
// opened on the rows the statement wrote that the rule judges, and the
// loop over them begun, each as `o` and `n`, the row before and the row
// after (a row of nulls where there is none). The transaction's grants
// (and the locked months, for dated rows) are read at the first row.
std::string rule_opens(const RuledTable& t) {
  // Named with its schema because the rule's functions set no search_path and run under the
  // writer's. The name serves as a row type: the transition tables' rows are cast to it so that
  // `r.o` and `r.n` can be assigned to the variables `o` and `n` of that type, and
  // `null::public.bills` stands for the side an insert or a delete lacks. The bodies tell a
  // missing side by `o.code is null` or `n.code is null`, so they rely on `code` being filled in
  // the table's rows.
  const std::string row = std::string("public.") + t.name;
  // Without scratch the whole clause falls away and every row the statement wrote is judged. With
  // it, an update's row is passed over only when it is scratch both before and after: user 7
  // saving his line takes it from `unsaved` 1 and `modify` 7 to 0 and 0, the second test is false,
  // and the line is judged. A side the full join leaves empty counts as scratch through
  // `coalesce(..., true)`, so the side that exists decides alone.
  auto where = [&](const std::string& condition) { return t.scratch ? " where " + condition : std::string(); };
  // The branches on `tg_op` are needed since an insert has no pelm_old and a delete no pelm_new,
  // and PL/pgSQL plans a query only when it first reaches it. `array(select ...)` yields an empty
  // array, not null, when nothing is found, so `grants is null` holds at the first row alone, and
  // a transaction without grants meets the checks with an empty list. `order by h.hold_only` puts
  // false before true: where one VNO has a grant to hold and another to write, pelm_grant_in()
  // returns the writing one.
  return std::string(kRuleCaller) +
         "  if tg_op = 'INSERT' then\n"
         "    open written for select null::" + row + " as o, w_new::" + row + " as n from pelm_new w_new" +
         where("not (" + scratch_of(t, "w_new") + ")") + ";\n" +
         "  elsif tg_op = 'DELETE' then\n"
         "    open written for select w_old::" + row + " as o, null::" + row + " as n from pelm_old w_old" +
         where("not (" + scratch_of(t, "w_old") + ")") + ";\n" +
         "  else\n"
         "    open written for select w_old::" + row + " as o, w_new::" + row + " as n\n"
         "      from pelm_old w_old full join pelm_new w_new on w_new.code = w_old.code" +
         where("not (coalesce(" + scratch_of(t, "w_old") + ", true) and coalesce(" + scratch_of(t, "w_new") +
               ", true))") +
         ";\n"
         "  end if;\n"
         "  loop\n"
         "    fetch written into r;\n"
         "    exit when not found;\n"
         "    o := r.o;\n"
         "    n := r.n;\n"
         "    if grants is null then\n"
         "      select array(select h from public.pelm_grants h\n"
         "                    where h.backend = pg_catalog.pg_backend_pid() and h.xact = pg_catalog.pg_current_xact_id()\n"
         "                    order by h.hold_only)" +
         (t.dated ? ",\n             array(select l.month from public.datalock l)\n        into grants, months;\n"
                  : "\n        into grants;\n") +
         "    end if;\n";
}

// The rule's triggers: after each kind of statement on each table it keeps.
std::string rule_triggers() {
  struct Kind {
    // Used twice in the text below: as the suffix of the trigger's name and as the event it fires
    // on, so `delete` makes `zz_books_rule_delete` fire after a delete. rule_opens() branches on
    // the same event through `tg_op`, which PostgreSQL gives in capitals, and treats whatever is
    // neither INSERT nor DELETE as an update.
    const char* event;
    // What follows `referencing`: the names by which the rule reads the statement's rows.
    // rule_opens() spells the same `pelm_old` and `pelm_new` in its queries, so a name changed
    // here has to change there too. A mismatch would not show when the script runs, only when a
    // statement of that kind first reaches its query.
    const char* tables;
  };
  // Each kind names just the tables PostgreSQL offers it: asking for an old table on insert, or a
  // new one on delete, makes `create trigger` fail. Only the update has both, and rule_opens()
  // joins them by `code`.
  constexpr Kind kinds[] = {{"insert", "new table as pelm_new"},
                            {"update", "old table as pelm_old new table as pelm_new"},
                            {"delete", "old table as pelm_old"}};
  // These statements run inside a `do $$` block, after its test that `public.bills` exists, so
  // each must end in a semicolon and none may hold `$$`, which would end the block. Once bills is
  // there, `create trigger` needs the other three tables as well. The block has to come after the
  // rules' functions in the script, since `create trigger` looks its function up at once.
  std::string out;
  // A table leaves this loop with one trigger for each kind of statement. A trigger fires once a
  // statement even where no row was written: the rule then opens an empty cursor, leaves its loop
  // at the first fetch and reads neither the grants nor the locked months. An `insert ... on
  // conflict do update` fires both the insert's trigger and the update's, each with its own rows.
  for (const RuledTable& t : kRuledTables) {
    // A trigger of the plain name would stay in force beside the three made below, so it is taken
    // away first; `if exists` lets the block run on a file that has none. PostgreSQL fires
    // triggers of the same kind and event in the order of their names, so `zz_` puts the rule
    // after those whose names sort before it. A new name has to keep that place if the order is to
    // stay.
    out.append("  drop trigger if exists zz_books_rule on public.").append(t.name).append(";\n");
    // Dropped and made again, so that a second run replaces the condition and the tables rather
    // than failing on a name in use. For daybok and `delete` this gives a trigger with `old table
    // as pelm_old` that calls `public.pelm_daybok_rule()`; the function's name comes from the
    // table alone, so the three kinds share it. kRuleWhen is tested before the function is
    // entered. If the administrator's role does not exist, `to_regrole` gives null, `coalesce`
    // turns the membership test to false, and the rule runs for a user in his own role.
    for (const Kind& k : kinds)
      out.append("  drop trigger if exists zz_books_rule_").append(k.event).append(" on public.").append(t.name)
          .append(";\n  create trigger zz_books_rule_").append(k.event).append(" after ").append(k.event)
          .append(" on public.").append(t.name).append(" referencing ").append(k.tables)
          .append("\n    for each statement when (").append(kRuleWhen).append(")\n    execute function public.pelm_")
          .append(t.name).append("_rule();\n");
  }
  return out;
}

// The masters' save locks and their takers as the rows of a VALUES list:
// (table, item).
std::string master_locker_rows() {
  // Fills the list in pelm_take_lock() by which a master's lock finds its takers. `pelm.masters.`
  // is 13 characters long, so `substr(p_class, 14)` there begins at the table's name, and
  // `split_part` cuts off what follows a further dot; the rows made here whose first value is that
  // name give the rights to ask. The list stands in `(values ...)`, which PostgreSQL rejects when
  // it is empty, so the map must yield at least one row.
  std::string out;
  for (const TableAccess& t : table_map()) {
    // For a table of any other kind no row is written. A lock of the class `pelm.masters.<table>`
    // on such a table then finds an empty list, pelm_caller_may_any() matches no item, and only a
    // caller whom pelm_caller_may(null) lets through may take it.
    if (t.writer != Writer::Rights) continue;
    // The comma goes before each row but the first, told by `out` still being empty, so it comes
    // out right even where earlier tables gave no row. Names are put between quotes just as they
    // stand, so neither a table's name nor an item may hold an apostrophe. One item may stand
    // under several tables: the pair is what counts, as the lock looks only at the rows of its own
    // table.
    for (const std::string& item : master_lockers(t.name))
      out.append(out.empty() ? "" : ", ").append("('").append(t.name).append("', '").append(item).append("')");
  }
  return out;
}

// The grant map as the branches of a CASE on "<doc> <how>", each
// returning the rows of its own VALUES list: (trade, item, rows_free,
// documents_free): whether the rows it writes are free of the month lock,
// and whether a saved document of a locked month is. (One list of the
// whole map, scanned at each grant, cost the grant more than all its other
// checks.)
std::string grant_cases() {
  // A list searched from the front, so the branches come out in the order in which the map first
  // names them. The rows of one key have to be gathered in one place because a CASE takes the
  // first branch that matches: a second branch with the same key would never be reached, and the
  // rights in it would grant nothing.
  std::vector<std::pair<std::string, std::string>> cases;  // key, rows; in the map's order
  // Entries may share a document and a `how` while they differ in trade, items or month lock. They
  // end in one branch; the trade and the lock's two flags travel with each row, so nothing that
  // tells the entries apart is lost by joining them.
  for (const DocumentGrant& g : grant_map()) {
    // Must be spelled just as pelm_grant_rights() joins its arguments, `p_doc || ' ' || p_how`:
    // `sale` and `save` give `sale save`. A kind or `how` that no key matches reaches the ELSE and
    // returns no rows, so pelm_grant() finds no right for it. Whatever is asked, pelm_grant() also
    // looks up the document's `delete` key to learn whether the caller may delete saved lines; a
    // document without that entry gives nobody that permission along with a save.
    const std::string key = std::string(g.doc) + " " + g.how;
    auto at = std::find_if(cases.begin(), cases.end(), [&](const auto& c) { return c.first == key; });
    // `insert` may move the vector's elements, so `at` is set to the iterator it returns and the
    // old one is not used again. The rows start empty and are filled from the items below. A key
    // whose entries name no item at all would leave `values` without a row, which is not valid
    // SQL, so each key needs at least one item.
    if (at == cases.end()) at = cases.insert(cases.end(), {key, ""});
    // The two flags follow the month lock: Tested gives false and false, SavedDocuments true and
    // false, None true and true. pelm_grant() takes `bool_or` over the rights the caller holds, so
    // the freest of them counts. With March locked and SavedDocuments, a new bill dated in March
    // has no saved rows under its VNO, so it is granted and its rows pass, while a saved bill of
    // March is stopped at the grant by the second flag. Under Tested the new bill is granted too,
    // but pelm_grant_check() refuses its rows.
    for (const char* item : g.items)
      at->second.append(at->second.empty() ? "" : ", ")
          .append("(").append(std::to_string(g.trade)).append(", '").append(item).append("', ")
          .append(g.month != MonthLock::Tested ? "true" : "false").append(", ")
          .append(g.month == MonthLock::None ? "true" : "false").append(")");
  }
  // The result is put in front of the function's `else`, inside `case ... end case`, so each
  // branch has to end its statement with a semicolon. An empty map would leave a CASE without a
  // WHEN, which PL/pgSQL does not accept. The map is compiled into the program and copied into the
  // function's text here, so a change to it reaches a data file only when the script is run on
  // that file again.
  std::string out;
  // The columns are written with `g.` because pelm_grant_rights() returns a table whose columns
  // have the same names: a bare `item` could mean either, and PL/pgSQL refuses it as ambiguous.
  // The trade is matched when the grant is asked: a row of trade 0 answers a grant for trade 0
  // alone, a row of -1 answers both 0 and 1. The function only lists the rights that would do;
  // whether the caller holds one is asked by pelm_grant() through pelm_holds_right().
  for (const auto& [key, rows] : cases)
    out.append("    when '").append(key).append("' then\n")
        .append("      return query select g.item, g.month_free, g.document_free from (values ").append(rows)
        .append(") g(trade, item, month_free, document_free) where g.trade = -1 or g.trade = p_trade;\n");
  return out;
}

// The script can be run again on a file that has it: functions are replaced, tables made where
// they are missing, triggers dropped first. Its order counts. `pelm_grants` comes before the
// functions that take or return its row type, the rules' functions before the triggers that call
// them, and pelm_is_administrator() goes only after the triggers are made anew. In use, an
// operation calls pelm_grant() or pelm_take_document() and writes in the same transaction. The
// rule finds the grant by backend and transaction id, so one taken before a commit does not cover
// a write after it.
constexpr const char* kBooksRulesSql = R"sql(
-- The rule runs at every statement a user writes the books with, and its
-- checks for each row it judges: they keep no search_path of their own (a
-- setting changed at each call costs more than the check), save those the
-- grants and the user's own statements both call (the session would make
-- their plans again at each change of search_path), and name every object
-- with its schema.

-- Whether the connected user holds any of the rights (user 1 and the
-- program's superuser always).
create or replace function public.pelm_caller_may_any(items text[]) returns boolean
language plpgsql stable
as $$
begin
  return exists (select 1 from pg_catalog.unnest(items) i where public.pelm_holds_right(i))
      or public.pelm_caller_may(null);
end $$;

-- Whether the month of `d` is locked (Month Lock). Asked by the grants
-- (the rule reads the locked months once a statement, pelm_locked_in).
create or replace function public.pelm_month_locked(d date) returns boolean
language plpgsql stable
as $$
begin
  return d is not null and exists (select 1 from public.datalock where month = extract(month from d));
end $$;

-- Gone with the grants: the administrator's and the rules' own pass the
-- rule's triggers' condition.
drop function if exists public.pelm_rules_own();

-- A document's number: at or below the last its series gave, and held by
-- no other document (another VNO) of the series.
create or replace function public.pelm_number_given(p_series text, p_number integer) returns void
language plpgsql stable
as $$
begin
  if p_number > coalesce((select next_no - 1 from public.counter_series where name = p_series), 0) then
    raise exception 'the number % was not given by the series %', p_number, p_series using errcode = '23505';
  end if;
end $$;

create or replace function public.pelm_refuse(what text) returns void
language plpgsql immutable
as $$
begin
  raise exception 'permission denied to %', what using errcode = '42501';
end $$;

-- A document of a locked month, refused in the program's words.
create or replace function public.pelm_refuse_locked(p_vno integer) returns void
language plpgsql immutable
as $$
begin
  raise exception 'MONTH LOCKED. DATA CAN NOT BE CHANGED.' using errcode = 'PM001',
    detail = format('the document of VNO %s is of a locked month', p_vno);
end $$;

-- The grants: what the books' rule lets this transaction write, one row a
-- document. Written by the grant's functions alone, kept for the
-- transaction that took them (its end takes them away), read by the rule.
create unlogged table if not exists public.pelm_grants (
  backend integer not null,
  xact xid8 not null,
  userid integer not null,
  doc text not null,
  trade integer not null,
  vno integer not null,
  -- Only its holder's marks change: a document claimed for a window, or
  -- given back.
  hold_only boolean not null,
  month_free boolean not null,
  may_delete boolean not null,
  -- The number the grant took of the document's series (0: none).
  number integer not null default 0,
  primary key (backend, xact, vno, doc));

-- A grant is its transaction's alone: the rule reads only the grants of
-- the running transaction, and a session's next grant takes away those
-- of its transactions before. (No trigger ends them at the commit: SET
-- CONSTRAINTS would end them at once.)
drop trigger if exists pelm_grant_ends on public.pelm_grants;
drop function if exists public.pelm_grant_ends();

-- The users row each session signs on as (pelm_caller_id), kept from its
-- first statement that may write, so that the rules ask it once a
-- session: written by pelm_note_caller alone, and read only while the
-- users row of that id keeps that name (a user deleted is found again).
create unlogged table if not exists public.pelm_callers (
  backend integer primary key,
  role name not null,
  userid integer not null,
  user1 text not null);
create or replace function public.pelm_note_caller() returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  me integer;
  name text;
begin
  select u.userid, u.user1 into me, name from public.users u,
         (select d.oid from pg_database d where d.datname = current_database()) f
   where @USER_ROLE_OF_ROW@ = session_user order by u.userid limit 1;
  delete from public.pelm_callers where backend = pg_backend_pid();
  if me is not null then
    insert into public.pelm_callers (backend, role, userid, user1)
    values (pg_backend_pid(), session_user, me, name);
  end if;
end $$;

-- Which rights grant what: the map (schema::grant_map()).
create or replace function public.pelm_grant_rights(p_doc text, p_trade integer, p_how text)
returns table (item text, month_free boolean, document_free boolean)
language plpgsql immutable
as $$
begin
  case p_doc || ' ' || p_how
@GRANT_CASES@    else
      null;
  end case;
end $$;

-- The checks of a grant, each a query of its own for each kind of
-- document: a query is readied whole at each run, every subquery of it
-- that the run never reaches too.

-- The rows of a document (its lines and lots) held by another user's
-- window.
create or replace function public.pelm_held_by_other(p_doc text, p_vno integer, p_me integer) returns boolean
language plpgsql stable
as $$
begin
  if p_vno = 0 then
    return false;
  elsif p_doc in ('sale', 'delivery', 'debit_note') then
    return exists (select 1 from public.bills b where b.vno = p_vno and b.unsaved <> 0 and b.modify <> p_me);
  elsif p_doc in ('purchase', 'credit_note') then
    return exists (select 1 from public.inventory i where i.vno = p_vno and i.unsaved <> 0 and i.modify <> p_me);
  end if;
  return false;
end $$;

-- Whether every line or lot of a document is the caller's, claimed.
create or replace function public.pelm_held_by(p_doc text, p_vno integer, p_me integer) returns boolean
language plpgsql stable
as $$
begin
  if p_doc in ('sale', 'delivery', 'debit_note') then
    return exists (select 1 from public.bills b where b.vno = p_vno)
       and not exists (select 1 from public.bills b where b.vno = p_vno and (b.unsaved = 0 or b.modify <> p_me));
  elsif p_doc in ('purchase', 'credit_note') then
    return exists (select 1 from public.inventory i where i.vno = p_vno)
       and not exists (select 1 from public.inventory i where i.vno = p_vno and (i.unsaved = 0 or i.modify <> p_me));
  end if;
  return false;
end $$;

-- Whether a saved document lies in a locked month: a saved line, lot or
-- day-book row of its VNO dated in one.
create or replace function public.pelm_document_locked(p_doc text, p_vno integer) returns boolean
language plpgsql stable
as $$
begin
  if p_vno = 0 or not exists (select 1 from public.datalock) then
    return false;
  end if;
  if p_doc in ('sale', 'delivery', 'debit_note') and exists (
       select 1 from public.bills b where b.vno = p_vno and b.unsaved = 0
          and case b.op when 4 then 'debit_note' when 1 then 'delivery' else 'sale' end = p_doc
          and public.pelm_month_locked(coalesce(b.inv_date, b.dn_date))) then
    return true;
  end if;
  if p_doc in ('purchase', 'credit_note') and exists (
       select 1 from public.inventory i where i.vno = p_vno and i.unsaved = 0
          and case i.op when 3 then 'credit_note' else 'purchase' end = p_doc
          and public.pelm_month_locked(i.vdate)) then
    return true;
  end if;
  return exists (select 1 from public.daybok d where d.vno = p_vno and public.pelm_month_locked(d.vdate));
end $$;

-- Grants this transaction the documents `p_vnos` of kind `p_doc` and
-- trade `p_trade` for `p_how` (schema::DocumentGrant): refused (42501)
-- unless the caller holds a right of a window that does it, or where
-- another user's window holds the document. A second grant of a document
-- adds to the first. The server's own roles need none.
create or replace function public.pelm_grant(p_doc text, p_trade integer, p_vnos integer[], p_how text)
returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  me integer := public.pelm_caller_id();
  free boolean;
  document_free boolean;
  deletes boolean;
  v integer;
begin
  -- The administrator and the server's own roles pass the rule: they
  -- need no grant.
  if me is null or me = 1 then
    return;
  end if;
  -- The rights of the windows that do it, and of those that delete the
  -- document's saved lines, that the caller holds (neither user 1 nor the
  -- superuser, who need no grant).
  select bool_or(r.month_free) filter (where r.how = p_how), bool_or(r.document_free) filter (where r.how = p_how),
         coalesce(bool_or(r.how = 'delete'), false)
    into free, document_free, deletes
    from (select p_how as how, d.* from public.pelm_grant_rights(p_doc, p_trade, p_how) d
          union all
          select 'delete', d.* from public.pelm_grant_rights(p_doc, p_trade, 'delete') d) r
   where public.pelm_holds_right(r.item);
  -- A document held by the caller alone is his to give back, whatever
  -- his rights are now (a bill brought back at his log-on after a right
  -- was taken away).
  if free is null and p_how = 'hold' and not exists (
       select 1 from unnest(p_vnos) x(vno)
        where x.vno = 0 or public.pelm_held_by_other(p_doc, x.vno, me)
           or not public.pelm_held_by(p_doc, x.vno, me)) then
    free := false;
  end if;
  if free is null then
    raise exception 'permission denied to % the % of VNO %: it is the right of a window that does it', p_how, p_doc,
      array_to_string(p_vnos, ', ') using errcode = '42501';
  end if;
  deletes := deletes or p_how = 'delete';
  -- Grants of another transaction of this session are gone.
  delete from public.pelm_grants g where g.backend = pg_backend_pid() and g.xact <> pg_current_xact_id();
  foreach v in array coalesce(p_vnos, '{}') loop
    if p_how <> 'hold' and public.pelm_held_by_other(p_doc, v, me) then
      raise exception 'permission denied to % the % of VNO %: another user''s window holds it', p_how, p_doc, v
        using errcode = '42501';
    end if;
    -- A saved document of a locked month is written only by a window that
    -- tests no lock.
    if p_how <> 'hold' and not coalesce(document_free, false) and public.pelm_document_locked(p_doc, v) then
      perform public.pelm_refuse_locked(v);
    end if;
    insert into public.pelm_grants as g (backend, xact, userid, doc, trade, vno, hold_only, month_free, may_delete)
    values (pg_backend_pid(), pg_current_xact_id(), me, p_doc, p_trade, v, p_how = 'hold',
            p_how <> 'hold' and free, deletes)
    on conflict (backend, xact, vno, doc) do update
      set hold_only = g.hold_only and excluded.hold_only,
          month_free = case when g.hold_only then excluded.month_free
                            when excluded.hold_only then g.month_free
                            else g.month_free and excluded.month_free end,
          may_delete = g.may_delete or excluded.may_delete;
  end loop;
end $$;

-- Gives back a sale-side document its caller holds (a bill, a delivery or
-- debit note reopened in his window and left unchanged): its lines of his
-- window's marks become saved rows again, whatever rights he
-- holds now (a bill brought back at his log-on after a right was taken
-- away). Returns how many lines were given back.
create or replace function public.pelm_give_back(p_doc text, p_vno integer, p_trade integer, p_unsaved integer,
                                                 p_user integer, p_instance integer) returns integer
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  me integer := public.pelm_caller_id();
  n integer;
begin
  -- Only the holder gives back his lines (the administrator any
  -- holder's); a document nobody holds any more gives back nothing.
  if p_doc not in ('sale', 'delivery', 'debit_note') or me is null or (p_user <> me and me <> 1) then
    raise exception 'permission denied to give back the % of VNO %: it is not the caller''s', p_doc, p_vno
      using errcode = '42501';
  end if;
  update public.bills set unsaved = 0, modify = 0
   where vno = p_vno and ca_sale = p_trade and unsaved = p_unsaved and modify = p_user and instance = p_instance;
  get diagnostics n = row_count;
  return n;
end $$;

-- A new document's save, in the statement that writes it: grants the
-- document under `p_vno` and takes its series' number (none: 0), kept in
-- the grant as the number its rows are saved with.
create or replace function public.pelm_take_document(p_doc text, p_trade integer, p_series text, p_vno integer)
returns integer
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  n integer := 0;
begin
  perform public.pelm_grant(p_doc, p_trade, array[p_vno], 'save');
  if p_series is not null then
    n := public.pelm_take_series_number(p_series);
    update public.pelm_grants g set number = n
     where g.backend = pg_backend_pid() and g.xact = pg_current_xact_id() and g.vno = p_vno and g.doc = p_doc;
  end if;
  return n;
end $$;

-- The grants of this transaction, read once a statement by the rule, and
-- the grant among them of a document's row: one not only to hold it
-- first. (A function without queries: the rule asks it for each row.)
drop function if exists public.pelm_granted(text, integer, integer);
create or replace function public.pelm_grant_in(grants public.pelm_grants[], p_doc text, p_trade integer,
                                                p_vno integer)
returns public.pelm_grants
language plpgsql immutable
as $$
declare
  g public.pelm_grants;
begin
  foreach g in array grants loop
    if g.vno = p_vno and (p_doc is null or g.doc = p_doc) and (p_trade is null or g.trade = p_trade) then
      return g;
    end if;
  end loop;
  return null;
end $$;

-- Whether a date lies in one of the locked months, read once a statement
-- by the rule (an SQL function, taken into the rule's expression where it
-- is asked).
create or replace function public.pelm_locked_in(d date, months smallint[]) returns boolean
language sql immutable
as $$ select coalesce(extract(month from d)::smallint = any(months), false) $$;

-- A grant's check of one side of a row (its old or its new values):
-- refused without a grant of the row's document, with a grant to hold it
-- where more than its holder's marks change, in a locked month (`locked`:
-- the row's date lies in one) where the grant's window tests the lock,
-- and a saved row's delete without the right to delete.
drop function if exists public.pelm_grant_check(public.pelm_grants, text, integer, date, boolean, boolean);
create or replace function public.pelm_grant_check(g public.pelm_grants, p_doc text, p_vno integer, locked boolean,
                                                   holder_only boolean, deleting boolean) returns void
language plpgsql immutable
as $$
begin
  if g.vno is null then
    perform public.pelm_refuse(format('write the %s of VNO %s: no window''s operation was granted it', p_doc, p_vno));
  end if;
  if g.hold_only and not holder_only then
    perform public.pelm_refuse(format('change the %s of VNO %s: it was granted to be held only', p_doc, p_vno));
  end if;
  if deleting and not g.may_delete then
    perform public.pelm_refuse(format('delete saved lines of the %s of VNO %s without the right to delete them',
                                      p_doc, p_vno));
  end if;
  if not g.hold_only and not g.month_free and locked then
    perform public.pelm_refuse_locked(p_vno);
  end if;
end $$;

-- The numbers: one its series gave, and no other document's of the
-- series; the number the grant took is both. A "No Accounts" bill keeps
-- the number typed for it.
create or replace function public.pelm_number_held(p_table text, p_column text, p_series text, p_number integer,
                                                   p_vno integer, p_trade integer, p_granted integer) returns void
language plpgsql stable
as $$
begin
  if p_number = 0 or p_number = p_granted then
    return;
  end if;
  perform public.pelm_number_given(p_series, p_number);
  if p_table = 'bills' and p_column = 'inv_no_cash' and exists (
       select 1 from public.bills b where b.inv_no_cash = p_number and b.ca_sale = p_trade and b.vno <> p_vno
          and b.unsaved = 0)
     or p_table = 'bills' and p_column = 'inv_no_credit' and exists (
       select 1 from public.bills b where b.inv_no_credit = p_number and b.ca_sale = p_trade and b.vno <> p_vno
          and b.unsaved = 0)
     or p_table = 'bills' and p_column = 'dn_no' and exists (
       select 1 from public.bills b where b.dn_no = p_number and b.vno <> p_vno and b.unsaved = 0)
     or p_table = 'bills' and p_column = 'inv_no_debit' and exists (
       select 1 from public.bills b where b.inv_no_debit = p_number and b.vno <> p_vno and b.unsaved = 0)
     or p_table = 'inventory' and p_column = 'cr_note_no' and exists (
       select 1 from public.inventory i where i.cr_note_no = p_number and i.ca_sale = p_trade and i.vno <> p_vno
          and i.unsaved = 0) then
    raise exception 'the number % of % is another document''s', p_number, p_series using errcode = '23505';
  end if;
end $$;

-- Gone: the rule finds its caller itself (kRuleCaller).
drop function if exists public.pelm_judged_user();

-- The books' rule runs once a statement, after it, on the rows the
-- statement wrote (its transition tables, pelm_old and pelm_new, which no
-- table of the user's can stand for): the caller, the grants and the
-- locked months are found once, and the rows are judged one by one. Its
-- refusal takes the statement's every change away. A row is paired with
-- its row before by its code, which no operation changes: a row whose
-- code changed is judged as one deleted and one written.

-- Whether a row's change is of some columns alone (a document's holder's
-- marks, a lot's stock) is asked by comparing the new row with a copy of
-- the old one that takes those columns' new values: the record's own
-- equality, column by column, two nulls equal (every column's type has one).
-- A row's text (to_jsonb) would cost each row many times the rule's other
-- checks.
drop function if exists public.pelm_marks_only(jsonb, jsonb, text[]);

-- The sale documents' lines. A user's own unsaved lines are his scratch;
-- every other write is a document's, under its grant.
create or replace function public.pelm_bills_rule() returns trigger
language plpgsql
as $$
declare
  me integer;
  written refcursor;
  r record;
  o public.bills;
  n public.bills;
  c public.bills;
  grants public.pelm_grants[];
  months smallint[];
  g public.pelm_grants;
  old_doc text;
  new_doc text;
  holder_only boolean;
  numbers text;
  numbers_held text;
begin
@RULE_OPENS_BILLS@
    holder_only := false;
    old_doc := null;
    -- Whether the line's holder's marks alone change (a document claimed or
    -- given back), and before that, whether its check mark alone does: a
    -- delivery note's check mark is the check list's. Neither where its
    -- document or its numbers change (a line saved into its bill), which a
    -- few columns tell without a copy of the row.
    if o.code is not null and n.code is not null and o.vno = n.vno and o.inv_no_cash = n.inv_no_cash
       and o.inv_no_credit = n.inv_no_credit and o.dn_no = n.dn_no and o.inv_no_debit = n.inv_no_debit then
      c := o;
      c.checked := n.checked;
      continue when c = n;
      c.unsaved := n.unsaved;
      c.modify := n.modify;
      c.instance := n.instance;
      holder_only := c = n;
    end if;
    -- The document's kind, by its lines' `op`: 1 a delivery note's, 4 a
    -- debit note's, else a sale bill's (2 cash, 3 credit). A line of his
    -- own scratch is written into a document under the document's grant
    -- alone.
    if o.code is not null and not (o.unsaved <> 0 and o.modify = me) then
      old_doc := case o.op when 4 then 'debit_note' when 1 then 'delivery' else 'sale' end;
      g := public.pelm_grant_in(grants, old_doc, o.ca_sale, o.vno);
      -- A delivery note's lines made an invoice's are the conversion's.
      if g.vno is null and old_doc = 'delivery' then
        g := public.pelm_grant_in(grants, 'delivery', null, o.vno);
      end if;
      perform public.pelm_grant_check(g, old_doc, o.vno, public.pelm_locked_in(coalesce(o.inv_date, o.dn_date), months),
                                      holder_only, n.code is null and o.unsaved = 0);
    end if;
    continue when n.code is null;
    new_doc := case n.op when 4 then 'debit_note' when 1 then 'delivery' else 'sale' end;
    if old_doc is null or new_doc <> old_doc or n.vno <> o.vno or n.ca_sale <> o.ca_sale then
      g := public.pelm_grant_in(grants, new_doc, n.ca_sale, n.vno);
      perform public.pelm_grant_check(g, new_doc, n.vno, public.pelm_locked_in(coalesce(n.inv_date, n.dn_date), months),
                                      holder_only, false);
    elsif not g.hold_only and not g.month_free
          and public.pelm_locked_in(coalesce(n.inv_date, n.dn_date), months) then
      perform public.pelm_refuse_locked(n.vno);
    end if;
    -- A line written under another user's marks is refused, and a saved
    -- line keeps no user's mark.
    if n.unsaved <> 0 and n.modify <> me and not holder_only then
      perform public.pelm_refuse('write the unsaved lines of another user');
    end if;
    if n.unsaved = 0 and n.modify <> 0 then
      perform public.pelm_refuse('save a line under a user''s mark');
    end if;
    -- A number is judged where it is written: on a new saved line, a line
    -- being saved, or a number changed (a delivery note's number stays on
    -- the invoice its lines are converted into). The lines of a document
    -- carry the same numbers: judged once for them all.
    if n.unsaved = 0 and n.un_acc = 0 and (o.code is null or o.unsaved <> 0
        or (n.inv_no_cash, n.inv_no_credit, n.dn_no, n.inv_no_debit)
           is distinct from (o.inv_no_cash, o.inv_no_credit, o.dn_no, o.inv_no_debit)) then
      numbers := pg_catalog.concat_ws(' ', n.vno, n.ca_sale, g.number, n.inv_no_cash, n.inv_no_credit, n.inv_no_debit,
                                      case when o.code is null or o.unsaved <> 0 or n.dn_no <> o.dn_no
                                           then n.dn_no else 0 end);
      continue when numbers = numbers_held;
      perform public.pelm_number_held('bills', 'inv_no_cash',
                                      case when n.ca_sale = 1 then 'inv_no_cash_ca' else 'cash_bill_no' end,
                                      n.inv_no_cash, n.vno, n.ca_sale, g.number);
      perform public.pelm_number_held('bills', 'inv_no_credit',
                                      case when n.ca_sale = 1 then 'inv_no_credit_ca' else 'credit_bill_no' end,
                                      n.inv_no_credit, n.vno, n.ca_sale, g.number);
      if o.code is null or o.unsaved <> 0 or n.dn_no <> o.dn_no then
        perform public.pelm_number_held('bills', 'dn_no', 'del_note_no', n.dn_no, n.vno, n.ca_sale, g.number);
      end if;
      perform public.pelm_number_held('bills', 'inv_no_debit', 'debit_note_no', n.inv_no_debit, n.vno,
                                      n.ca_sale, g.number);
      numbers_held := numbers;
    end if;
  end loop;
  close written;
  return null;
end $$;

-- The lots and the purchase documents' lines. What other windows keep on
-- a saved lot (the stock taken from it, its sale rates, MRP and tax, its
-- marks) is free; the rest is its document's, under its grant.
create or replace function public.pelm_inventory_rule() returns trigger
language plpgsql
as $$
declare
  me integer;
  written refcursor;
  r record;
  o public.inventory;
  n public.inventory;
  c public.inventory;
  grants public.pelm_grants[];
  months smallint[];
  g public.pelm_grants;
  old_doc text;
  new_doc text;
  holder_only boolean;
  numbers text;
  numbers_held text;
begin
@RULE_OPENS_INVENTORY@
    holder_only := false;
    old_doc := null;
    if o.code is not null and n.code is not null then
      -- The stock other windows take from a saved lot, convert between its
      -- sale and free quantities, or give back through their lines (the
      -- rules' owner's): never raised by a user's own statement. The rest
      -- of what they keep on a saved lot is free too: its sale rates, MRP
      -- and tax, its marks.
      if o.unsaved = 0 and n.unsaved = 0 and n.a_sqty + n.a_fqty <= o.a_sqty + o.a_fqty then
        c := o;
        c.a_sqty := n.a_sqty;  c.a_fqty := n.a_fqty;  c.t_sqty := n.t_sqty;  c.t_fqty := n.t_fqty;
        c.short_sqty := n.short_sqty;  c.short_fqty := n.short_fqty;  c.checked := n.checked;
        c.stk_status := n.stk_status;  c.rak_id := n.rak_id;  c.tag := n.tag;  c.s_rate1 := n.s_rate1;
        c.s_rate2 := n.s_rate2;  c.mrp := n.mrp;  c.mrp_in := n.mrp_in;  c.tax_rate := n.tax_rate;
        c.ori_tax := n.ori_tax;  c.ori_trp := n.ori_trp;  c.l_cost_tax := n.l_cost_tax;
        c.l_cost_no_tax := n.l_cost_no_tax;  c.time_stamp := n.time_stamp;  c.link := n.link;
        c.out_state := n.out_state;  c.m_lock := n.m_lock;  c.cur_user := n.cur_user;
        c.sale_prod := n.sale_prod;  c.tax_act := n.tax_act;  c.sale_act := n.sale_act;
        continue when c = n;
      end if;
      -- Whether the lot's holder's marks alone change: not where its
      -- document or its number does.
      if o.vno = n.vno and o.cr_note_no = n.cr_note_no then
        c := o;
        c.unsaved := n.unsaved;  c.modify := n.modify;  c.instance := n.instance;  c.checked := n.checked;
        c.cur_user := n.cur_user;
        holder_only := c = n;
      end if;
    end if;
    -- The lot's document, by its `op`: 1 the opening stock (VNO 0), 3 a
    -- credit note's return, else a purchase (2).
    if o.code is not null and not (o.unsaved <> 0 and o.modify = me) then
      old_doc := case o.op when 1 then 'opening' when 3 then 'credit_note' else 'purchase' end;
      g := public.pelm_grant_in(grants, old_doc, case when old_doc = 'opening' then null else o.ca_sale end, o.vno);
      perform public.pelm_grant_check(g, old_doc, o.vno, public.pelm_locked_in(o.vdate, months), holder_only,
                                      n.code is null and o.unsaved = 0);
    end if;
    continue when n.code is null;
    new_doc := case n.op when 1 then 'opening' when 3 then 'credit_note' else 'purchase' end;
    if old_doc is null or new_doc <> old_doc or n.vno <> o.vno or n.ca_sale <> o.ca_sale then
      g := public.pelm_grant_in(grants, new_doc, case when new_doc = 'opening' then null else n.ca_sale end, n.vno);
      perform public.pelm_grant_check(g, new_doc, n.vno, public.pelm_locked_in(n.vdate, months), holder_only, false);
    elsif not g.hold_only and not g.month_free and public.pelm_locked_in(n.vdate, months) then
      perform public.pelm_refuse_locked(n.vno);
    end if;
    if n.unsaved <> 0 and n.modify <> me and not holder_only then
      perform public.pelm_refuse('write the unsaved lines of another user');
    end if;
    if n.unsaved = 0 and n.modify <> 0 then
      perform public.pelm_refuse('save a lot under a user''s mark');
    end if;
    -- A note's lots carry its number: judged once for them all.
    if n.unsaved = 0 and (o.code is null or o.unsaved <> 0 or n.cr_note_no <> o.cr_note_no) then
      numbers := pg_catalog.concat_ws(' ', n.vno, n.ca_sale, g.number, n.cr_note_no);
      continue when numbers = numbers_held;
      perform public.pelm_number_held('inventory', 'cr_note_no',
                                      case when n.ca_sale = 1 then 'cr_note_no_ca' else 'credit_note_no' end,
                                      n.cr_note_no, n.vno, n.ca_sale, g.number);
      numbers_held := numbers;
    end if;
  end loop;
  close written;
  return null;
end $$;

-- The day book: every row is a saved document's or voucher's, written
-- under the grant of its VNO; a row's clearing marks are the bank book's.
create or replace function public.pelm_daybok_rule() returns trigger
language plpgsql
as $$
declare
  me integer;
  written refcursor;
  r record;
  o public.daybok;
  n public.daybok;
  c public.daybok;
  grants public.pelm_grants[];
  months smallint[];
  g public.pelm_grants;
begin
@RULE_OPENS_DAYBOK@
    if o.code is not null and n.code is not null then
      c := o;
      c.recons := n.recons;  c.chq_clr := n.chq_clr;  c.chq_clrd_dt := n.chq_clrd_dt;  c.checked := n.checked;
      continue when c = n;
    end if;
    if o.code is not null then
      g := public.pelm_grant_in(grants, null, null, o.vno);
      perform public.pelm_grant_check(g, 'posting', o.vno, public.pelm_locked_in(o.vdate, months), false, false);
    end if;
    continue when n.code is null;
    if o.code is null or n.vno <> o.vno then
      g := public.pelm_grant_in(grants, null, null, n.vno);
    end if;
    perform public.pelm_grant_check(g, 'posting', n.vno, public.pelm_locked_in(n.vdate, months), false, false);
    -- A row is nobody's (0) or its writer's, never another user's.
    if n.userid is distinct from o.userid and n.userid not in (0, me) then
      perform public.pelm_refuse(format('write a posting as user %s', n.userid));
    end if;
  end loop;
  close written;
  return null;
end $$;

-- The open items: each written under the grant of its VNO (a settling
-- row's, the settled item following it by the rules' owner). The LIST
-- mark is the lists' own. No month is tested: an open item is settled
-- whenever its bill is.
create or replace function public.pelm_outstandings_rule() returns trigger
language plpgsql
as $$
declare
  me integer;
  written refcursor;
  r record;
  o public.outstandings;
  n public.outstandings;
  c public.outstandings;
  grants public.pelm_grants[];
begin
@RULE_OPENS_OUTSTANDINGS@
    if o.code is not null and n.code is not null then
      c := o;
      c.not_to_list := n.not_to_list;
      continue when c = n;
    end if;
    if o.code is not null then
      perform public.pelm_grant_check(public.pelm_grant_in(grants, null, null, o.vno), 'open item', o.vno, false,
                                      false, false);
    end if;
    if n.code is not null and (o.code is null or n.vno <> o.vno) then
      perform public.pelm_grant_check(public.pelm_grant_in(grants, null, null, n.vno), 'open item', n.vno, false,
                                      false, false);
    end if;
  end loop;
  close written;
  return null;
end $$;

do $$
begin
  if to_regclass('public.bills') is null then
    return;
  end if;
  -- The rule once a statement, where it was once a row (three triggers a
  -- table: a trigger with transition tables answers one kind of
  -- statement). The administrator in his own role passes without the
  -- rule's being run at all (user 1's role alone is a member of the
  -- administrator's right, pelm_take_rights), and so do the rules' own
  -- functions, run as their owner: a rule run from inside them would be
  -- run under their search_path, and the session's plans of the rule's
  -- checks, made for the user's, made again at each statement. TRUNCATE
  -- is nobody's: the map gives it to no role.
@RULE_TRIGGERS@end $$;
-- The administrator's right is asked in the triggers' condition itself
-- (dropped once no trigger names the function any more).
drop function if exists public.pelm_is_administrator();

-- Account 5's opening, cleared at every log-on (the account is the
-- program's own; its opening is always nothing).
create or replace function public.pelm_clear_account_five_opening() returns void
language sql security definer set search_path = pg_catalog, pg_temp
as $$ update public.ledger_acts set opbal = 0 where code = 5 and opbal <> 0 $$;
-- The advisory locks the windows' operations take, in the user's
-- transaction: each taken only by a user whose rights write what it
-- guards (the table named for its class), so that no user holds another
-- window's save. The server's own advisory functions are closed to users.
create or replace function public.pelm_take_lock(p_class text, p_key integer) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  guarded text := case when p_class like 'pelm.masters.%' then split_part(substr(p_class, 14), '.', 1)
                       when p_class like 'pelm.voucher.%' then 'daybok'
                       when p_class = 'pelm.supplier_bills' then 'inventory'
                       when p_class = 'pelm.year_carry' then 'carried_openings'
                       when p_class = 'pelm.month_lock' then 'datalock'
                       when p_class = 'pelm.doc_details' then 'doc_details'
                  end;
begin
  if guarded is null or to_regclass('public.' || quote_ident(guarded)) is null then
    raise exception 'no lock of the class %', p_class using errcode = '22023';
  end if;
  -- A master's lock is taken by the holders of the rights whose windows
  -- write that master or hold its saves (the map's); any other by the
  -- writers of what it guards.
  if p_class like 'pelm.masters.%' then
    if not public.pelm_caller_may_any(array(select l.item from (values @MASTER_LOCKERS@) l(t, item)
                                             where l.t = guarded)) then
      perform public.pelm_refuse('take the lock ' || p_class || ': it is taken with the right of a window that '
                                 || 'writes ' || guarded);
    end if;
  elsif not coalesce((select rolsuper from pg_roles where rolname = session_user), false)
     and not has_table_privilege(session_user, ('public.' || quote_ident(guarded))::regclass,
                                 'insert, update, delete') then
    perform public.pelm_refuse('take the lock ' || p_class || ': it is taken with the right of a window that writes '
                               || guarded);
  end if;
  perform pg_advisory_xact_lock((hashtext(p_class)::bigint << 32) | (p_key::bigint & 4294967295));
end $$;
-- The medical representatives' GENERATE keeps the bills from naming a
-- representative while the unnamed ones go: a share lock of the bills,
-- which its window's right alone may take (the function is the file
-- owner's, who may lock it).
create or replace function public.pelm_hold_bills_for_reps() returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
begin
  if not public.pelm_caller_may_any(array['repsmm', 'mmm']) then
    perform public.pelm_refuse('hold the bills: it is the medical representatives'' window''s');
  end if;
  lock table public.bills in share mode;
end $$;
revoke all on function public.pelm_hold_bills_for_reps() from public;

-- Who owns and calls them: once the rules' owner and the users' functions'
-- owner are there (a file's first rules are made before them).
do $$
declare
  f text;
  r record;
begin
  if not exists (select 1 from pg_roles where rolname = 'pelm_rule_keeper')
     or not exists (select 1 from pg_roles where rolname = 'pelm_role_admin') then
    return;
  end if;
  -- The rules that write another table than their own run as the rules'
  -- owner, with what they read and write: a sale line takes its lot's
  -- stock, a settling row touches the item it settles.
  grant select, update (a_sqty, a_fqty) on public.inventory to pelm_rule_keeper;
  grant select (code, invt_ref, sqty, fqty, vno, unsaved, modify, inv_date, dn_date) on public.bills
    to pelm_rule_keeper;
  grant select (vno, vdate) on public.daybok to pelm_rule_keeper;
  grant select (ca_sale, instance, op), update (unsaved, modify) on public.bills to pelm_rule_keeper;
  grant select, update (dr_amt) on public.outstandings to pelm_rule_keeper;
  grant update (opbal), select (code, opbal) on public.ledger_acts to pelm_rule_keeper;
  grant select on public.datalock, public.counter_series to pelm_rule_keeper;
  alter table public.pelm_grants owner to pelm_rule_keeper;
  alter table public.pelm_callers owner to pelm_rule_keeper;
  -- The users' functions ask the caller too (their owner's).
  grant select on public.pelm_callers to pelm_role_admin;
  grant select (userid, user1) on public.users to pelm_rule_keeper;
  foreach f in array array['bill_line_fill()', 'lot_stock_on_line()', 'open_item_settle()',
                           'pelm_clear_account_five_opening()', 'pelm_take_lock(text,integer)',
                           'pelm_grant(text,integer,integer[],text)',
                           'pelm_take_document(text,integer,text,integer)', 'pelm_note_caller()',
                           'pelm_give_back(text,integer,integer,integer,integer,integer)'] loop
    continue when to_regprocedure('public.' || f) is null;
    if f in ('bill_line_fill()', 'lot_stock_on_line()', 'open_item_settle()') then
      execute format('alter function public.%s security definer set search_path = pg_catalog, public, pg_temp', f);
    end if;
    execute format('alter function public.%s owner to pelm_rule_keeper', f);
    execute format('revoke all on function public.%s from public', f);
  end loop;
  -- The server's advisory functions: the rules' and the users' functions'
  -- owners alone.
  for r in select p.oid::regprocedure as f from pg_proc p
           where p.pronamespace = 'pg_catalog'::regnamespace and p.proname like 'pg\_%advisory%' loop
    execute format('revoke execute on function %s from public', r.f);
    execute format('grant execute on function %s to pelm_rule_keeper, pelm_role_admin', r.f);
  end loop;
  for r in select p.oid::regprocedure as f from pg_proc p where p.pronamespace = 'public'::regnamespace
             and p.proname in ('pelm_caller_may_any', 'pelm_month_locked', 'pelm_number_given',
                               'pelm_refuse', 'pelm_refuse_locked', 'pelm_bills_rule', 'pelm_inventory_rule',
                               'pelm_daybok_rule', 'pelm_outstandings_rule', 'pelm_grant_rights',
                               'pelm_held_by_other', 'pelm_held_by', 'pelm_grant_in', 'pelm_locked_in',
                               'pelm_grant_check',
                               'pelm_number_held', 'pelm_document_locked') loop
    execute format('revoke all on function %s from public', r.f);
  end loop;
  -- The rules' functions meet the books' rule too (and it passes them);
  -- the series' numbers ask the same rights (pelm_take_series_number).
  grant execute on function public.pelm_caller_may_any(text[]),
    public.pelm_month_locked(date), public.pelm_number_given(text, integer), public.pelm_refuse(text),
    public.pelm_refuse_locked(integer), public.pelm_grant_rights(text, integer, text),
    public.pelm_held_by_other(text, integer, integer), public.pelm_held_by(text, integer, integer),
    public.pelm_document_locked(text, integer),
    public.pelm_grant_in(public.pelm_grants[], text, integer, integer), public.pelm_locked_in(date, smallint[]),
    public.pelm_grant_check(public.pelm_grants, text, integer, boolean, boolean, boolean),
    public.pelm_number_held(text, text, text, integer, integer, integer, integer)
    to pelm_rule_keeper;
  foreach f in array array['pelm_take_series_number(text)', 'pelm_caller_id()', 'pelm_caller_may(text)',
                           'pelm_holds_right(text)'] loop
    continue when to_regprocedure('public.' || f) is null;
    execute format('grant execute on function public.%s to pelm_rule_keeper', f);
  end loop;
  grant execute on function public.pelm_note_caller() to pelm_role_admin;
  -- What the rule reads as the writer (the map gives the same; a file's
  -- first rules come after its map's run).
  if to_regprocedure('public.pelm_file_group()') is null then
    return;
  end if;
  if exists (select 1 from pg_roles where rolname = public.pelm_file_group()) then
    execute format('grant select on public.pelm_grants, public.pelm_callers to %I', public.pelm_file_group());
    for r in select p.oid::regprocedure as f from pg_proc p where p.pronamespace = 'public'::regnamespace
               and p.proname in ('pelm_refuse_locked', 'pelm_grant_rights', 'pelm_held_by_other', 'pelm_held_by',
                                 'pelm_give_back', 'pelm_grant_in', 'pelm_locked_in', 'pelm_document_locked',
                                 'pelm_note_caller',
                                 'pelm_grant_check', 'pelm_number_held', 'pelm_grant', 'pelm_take_document') loop
      execute format('grant execute on function %s to %I', r.f, public.pelm_file_group());
    end loop;
  end if;
end $$;
)sql";

}  // namespace

// Returns a reference to one string that lives as long as the program, so a caller can use it
// without a copy. The function takes no argument because the text is the same for every data file:
// the database, the roles and the file's group are looked up by the server while the script and
// its functions run.
const std::string& books_rules_sql() {
  // Built at the first call and kept. C++ lets one thread run the initialiser while others wait
  // for it, and if it throws, the next call tries again. The table map and the grant map are read
  // at that moment and not at later calls.
  static const std::string sql = [] {
    // Works on a copy, since kBooksRulesSql is only a template: its `@...@` markers are not SQL,
    // and the script cannot be run until each has been replaced. A marker added to the template
    // needs its own replacement in this function.
    std::string text = kBooksRulesSql;
    // The expression is given the aliases used in pelm_note_caller(), `f` for the database's row
    // and `u` for the users row, so they can only be renamed in both places. The function compares
    // the result with `session_user` to find the users row the connection signed on as. Should
    // several rows match, the lowest `userid` is taken. When none does, the session's noted row is
    // deleted and no other written, and the rule then asks pelm_caller_id().
    text = replace_marker(text, "@USER_ROLE_OF_ROW@", rights_sql::user_role_sql("f.oid", "u.user1"));
    // The list serves the masters' branch of pelm_take_lock(); the other classes go by the
    // caller's table privileges. The lock's key is made of two halves, the hash of the class in
    // the upper 32 bits and `p_key` in the lower. The mask 4294967295 keeps a negative key in its
    // own half: -1 becomes 4294967295, while without the mask its sign bits would fill the upper
    // half too and -1 would be one and the same lock for every class.
    text = replace_marker(text, "@MASTER_LOCKERS@", master_locker_rows());
    // The `do` block that receives this text is one statement, so its drops and creates take
    // effect together, and another session does not find a table between the two, without its
    // rule. If one `create trigger` fails, the drops made before it in the block are undone as
    // well.
    text = replace_marker(text, "@RULE_TRIGGERS@", rule_triggers());
    // Each table has a marker of its own, so the head built for one row type cannot land in
    // another table's function. The bodies behind the heads let some columns through by copying
    // the old row into `c`, giving it the new values of those columns and skipping the row when `c
    // = n`. A day-book row whose `chq_clr` alone changes is skipped that way; if its `vdate`
    // changes too, `c` and `n` differ and a grant of its VNO is needed.
    for (const RuledTable& t : kRuledTables)
      text = replace_marker(text, t.marker, rule_opens(t));
    // The branches become the body of pelm_grant_rights(), which can be declared `immutable`
    // because the map stands in its text and it reads no table. What pelm_grant() makes of the
    // rows is kept in `pelm_grants`, where two grants of one document in a transaction are merged:
    // a hold after a save leaves it a save, since `hold_only` stays true only if both are holds;
    // two writing grants are free of the month lock only if both were; and the right to delete is
    // kept once either grant had it.
    return replace_marker(text, "@GRANT_CASES@", grant_cases());
  }();
  return sql;
}

}  // namespace pelm::schema
