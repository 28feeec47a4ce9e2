// The rules of the open items and of the ledger balances; see
// ledger_rules.h.
#include "schema/ledger_rules.h"

#include <algorithm>
#include <vector>

#include "schema/counter_rules.h"
#include "schema/sql_text.h"

namespace pelm::schema {
namespace {

// The rules that run as the writing user (no security definer, no
// search_path of their own) name every table, view and sequence with its
// schema: the writer's session looks first in its own temporary schema,
// where a table of his of the same name would stand in for the file's.

constexpr const char* kOpenItemSql = R"sql(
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
      from public.outstandings where adj_code = new.code and adj_no <> 0;
    if new.vno <> 0 then
      select coalesce(sum(case when credit_taken = 1 then cr_amt else ori_cr_amt end), 0),
             coalesce(sum(case when credit_taken = 1 then dr_amt else ori_dr_amt end), 0) into old_cr, old_dr
        from public.outstandings where adj_no = new.vno and adj_code = 0;
    end if;
    new.dr_amt := new.ori_dr_amt - settled_cr - old_cr;
    new.cr_amt := new.ori_cr_amt - settled_dr - old_dr;
  end if;
  return new;
end $$;

drop trigger if exists open_item_rule on outstandings;
create trigger open_item_rule before insert or update on outstandings
  for each row execute function open_item_balance();

)sql";

// The trigger runs before the insert and edits the row itself, so the four figures are stored with
// it and whatever the insert supplied for them is overwritten. A lot received with p_sqty 100
// whose code already stands on bills lines of 30 and 5 gets t_sqty 100 and a_sqty 65. With no such
// line the sums are null, which coalesce turns into 0, leaving the full quantity. Nothing holds
// the result at zero: lines for more than was received give a negative a_sqty.
constexpr const char* kNewLotSql = R"sql(
-- lot_stock_rule: a new lot's stock -------------------------------------------
-- t_sqty/t_fqty start at the received quantities; a_sqty/a_fqty at what is
-- left of them after every bills line already naming the lot's code,
-- unsaved lines included. (A changed lot and the lines' own changes are
-- the creation scripts' rules, createfile/2.sql.)
create or replace function lot_stock_on_new_lot() returns trigger language plpgsql as $$
declare
  issued_s bigint;
  issued_f bigint;
begin
  new.t_sqty := new.p_sqty;
  new.t_fqty := new.p_fqty;
  select coalesce(sum(sqty), 0), coalesce(sum(fqty), 0) into issued_s, issued_f
    from public.bills where invt_ref = new.code;
  new.a_sqty := new.t_sqty - issued_s;
  new.a_fqty := new.t_fqty - issued_f;
  return new;
end $$;

drop trigger if exists lot_stock_rule on inventory;
create trigger lot_stock_rule before insert on inventory
  for each row execute function lot_stock_on_new_lot();

)sql";

// A template, not yet SQL: its @...@ markers are filled in by ledger_rules_sql(). A day book row
// of 500 with recact 10 and payact 20 notes the moves (10, +500) and (20, -500); changing it to
// 700 nets to +200 and -200. A row with the same account on both sides would cancel out and is
// skipped. The opening rule fires on opbal and un_opbal alone, so the update in
// ledger_balance_apply, which sets the two current balances, does not set it off.
constexpr const char* kLedgerSql = R"sql(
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
-- No balance goes past @LARGEST_BALANCE@ either way (schema::kLargestBalance),
-- away from nothing, whatever order transactions commit in. The statement
-- that notes moves taking one further past it is refused, not a later save
-- (at the end of each rule below, in the statement that notes the moves,
-- so that it sees the balances as they stand whether the moves wait for
-- the commit or are applied at once). Another transaction's commit may
-- have moved the balance since: the apply at the commit refuses the same
-- (SQLSTATE 22003, the account named), so a committed balance never passes
-- the bound, and numeric(15,2) keeps room for one transaction's moves on
-- top of it. A move back towards nothing passes, so a balance past the
-- bound (an earlier release let one stand) can be brought back.
create or replace function ledger_balance_apply(acct integer[], book integer[], amt numeric[])
returns void language plpgsql as $$
declare
  beyond record;
begin
  if acct is null then return; end if;
  -- "no key update": the row locks that the day book's keys take on the
  -- accounts (key share) do not stand in the way.
  perform 1 from public.ledger_acts where code = any(acct) order by code for no key update;
  -- The balances as the update leaves them, held to the bound in the same
  -- statement: the first taken past it, in account order, refuses the
  -- commit.
  with applied as (
    update public.ledger_acts a
       set clos_bal = a.clos_bal + m.books, un_clos_bal = a.un_clos_bal + m.unbooked
      from (select t.acct,
                   sum(case when t.book = 1 then 0 else t.amt end) as books,
                   sum(case when t.book = 1 then t.amt else 0 end) as unbooked
              from unnest(acct, book, amt) as t(acct, book, amt) group by t.acct) m
     where a.code = m.acct and (m.books <> 0 or m.unbooked <> 0)
    returning a.code, a.name, a.clos_bal, a.un_clos_bal, m.books, m.unbooked)
  select p.code as acct, p.name, b.unbooked, b.balance into beyond
    from applied p
    cross join lateral (values (false, p.clos_bal, p.books), (true, p.un_clos_bal, p.unbooked)) b(unbooked, balance, moved)
   where @BEYOND(b.balance, b.moved)@
   order by p.code, b.unbooked limit 1;
  if found then
    @REFUSE(beyond.unbooked, beyond.acct, beyond.name, beyond.balance)@
  end if;
end $$;

@ROWS_RULE(ledger_balance_on_insert, new_rows, amount, -amount)@

@ROWS_RULE(ledger_balance_on_delete, old_rows, -amount, amount)@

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
-- moves are, with the moves the transaction has not applied yet (the apply
-- at its commit holds them to the bound again, on the balance as it then
-- stands; another's commit waits for this row). An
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
      + coalesce((select sum(amount) from public.daybok where recact = new.code and unact <> 1), 0)
      - coalesce((select sum(amount) from public.daybok where payact = new.code and unact <> 1), 0);
    unbooked := new.un_opbal
      + coalesce((select sum(amount) from public.daybok where recact = new.code and unact = 1), 0)
      - coalesce((select sum(amount) from public.daybok where payact = new.code and unact = 1), 0);
    moved := balance;
    moved_unbooked := unbooked;
  else
    moved := new.opbal - old.opbal;
    moved_unbooked := new.un_opbal - old.un_opbal;
    balance := new.clos_bal + moved;
    unbooked := new.un_clos_bal + moved_unbooked;
    select coalesce(sum(m.amt) filter (where m.book <> 1), 0), coalesce(sum(m.amt) filter (where m.book = 1), 0)
      into pending, pending_unbooked
      from public.ledger_moves m where m.tx = pg_current_xact_id() and m.acct = new.code;
  end if;
  if @BEYOND(balance + pending, moved)@ then
    @REFUSE(false, new.code, new.name, balance + pending)@
  end if;
  if @BEYOND(unbooked + pending_unbooked, moved_unbooked)@ then
    @REFUSE(true, new.code, new.name, unbooked + pending_unbooked)@
  end if;
  new.clos_bal := balance;
  new.un_clos_bal := unbooked;
  return new;
end $$;

drop trigger if exists ledger_opening_rule on ledger_acts;
create trigger ledger_opening_rule before insert or update of opbal, un_opbal on ledger_acts
  for each row execute function ledger_balance_on_account();

)sql";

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
   where @BEYOND(b.balance, s.amt)@
   order by s.acct limit 1;
  if found then
    @REFUSE(beyond.unbooked, beyond.acct, beyond.name, beyond.balance)@
  end if;)sql";

// The rule of the rows a statement puts into the day book or takes out:
// @ROWS_RULE(function, rows, debit, credit)@ is the function `function`
// that notes, for each of the transition table `rows` with an amount, the
// move `debit` of its debit account (recact) and `credit` of its credit
// account (payact), both of its book, and holds them to the bound.
constexpr const char* kRowsRuleSql = R"sql(create or replace function $1() returns trigger language plpgsql
security definer set search_path = pg_catalog, pg_temp as $$
declare
  beyond record;
begin
  with noted as (
    insert into public.ledger_moves (acct, book, amt, tx, lead)
    select x.acct, x.book, x.amt, pg_current_xact_id(), row_number() over () = 1
       from (select recact as acct, unact as book, $3 as amt from $2 where recact <> payact and amount <> 0
             union all
             select payact, unact, $4 from $2 where recact <> payact and amount <> 0) x
    returning acct, book, amt),
  @BALANCE_BOUND@
  return null;
end $$;)sql";

// The bound's test and its refusal, one text for every rule that holds a
// balance to it (the day book's statements, the apply at the commit, the
// openings): @BEYOND(balance, moved)@ is true where `balance`, what a move
// of `moved` leaves, is a number past the bound and the move took it
// further from nothing; @REFUSE(unbooked, code, name, balance)@ refuses it
// (SQLSTATE 22003), naming the account and the book ("No Accounts" where
// `unbooked`).
constexpr const char* kBeyondSql =
    "($1 <> 'NaN' and abs($1) > @LARGEST_BALANCE@ and sign($2) = sign($1))";
// The four percent signs take the four values after the text in order: the book's prefix, the
// code, the name and the balance. PL/pgSQL rejects a function whose counts differ, so change both
// together. $1 lands in a "case when" and must be a boolean expression; false gives an empty
// prefix. The form brings its own semicolon, so the places that use it add none.
constexpr const char* kRefuseSql =
    "raise exception '%the balance of account % (%) would come to %, past @LARGEST_BALANCE@ either way',\n"
    "      case when $1 then '\"No Accounts\": ' else '' end, $2, $3, $4 using errcode = '22003';";

// Each @NAME(a, b, ...)@ of `text` as `form` with $1, $2 ... its arguments
// (plain SQL expressions, without commas of their own).
void put_form(std::string& text, const std::string& name, const std::string& form) {
  // The parenthesis is part of what is searched for, so a plain marker without arguments, such as
  // @BALANCE_BOUND@, is not matched here and stays for replace_marker.
  const std::string open = "@" + name + "(";
  // The whole text is searched, SQL comments included, so a comment in the scripts must not spell
  // out a call it does not want expanded. The search resumes at `at`, which the body has moved
  // beyond the text it put in.
  for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    // The first ")@" ends the call. An argument may hold parentheses of its own, but not that pair
    // of characters, and each call in the scripts has to be closed by it.
    const auto close = text.find(")@", at);
    // Filled from left to right, so args[0] is what $1 stands for. It is made anew for each call,
    // so no argument carries over to the next one.
    std::vector<std::string> args;
    // The test is "<=" so that an empty last argument still counts: in "(a,)@" `from` equals
    // `close` after the comma, and one more, empty, argument is taken.
    for (auto from = at + open.size(); from <= close;) {
      // After the last argument the next comma, if there is one, belongs to the SQL behind the
      // call. Taking the smaller position stops the argument at the closing parenthesis in both
      // cases.
      auto to = std::min(text.find(',', from), close);
      auto arg = text.substr(from, to - from);
      // Drops the blank written after a comma, so " new_rows" becomes "new_rows". An argument of
      // blanks alone becomes empty, as the search then gives npos and erase takes the whole
      // string. Trailing blanks stay.
      arg.erase(0, arg.find_first_not_of(' '));
      args.push_back(arg);
      // Steps over the comma. After the last argument `to` is `close`, so `from` passes it and the
      // loop ends.
      from = to + 1;
    }
    std::string value = form;
    // The highest number goes first, since replacing "$1" early would also hit the start of a
    // "$10". replace_marker has to replace all occurrences: kBeyondSql names $1 three times.
    // Arguments go in as bare text without added parentheses, so "balance + pending" works before
    // "<>" because + binds tighter, while an argument with a looser operator such as "or" needs
    // parentheses of its own. A placeholder without an argument stays in the text.
    for (size_t i = args.size(); i > 0; --i) value = replace_marker(value, "$" + std::to_string(i), args[i - 1]);
    // The replaced stretch runs from the opening "@" through the two characters of ")@", hence the
    // 2.
    text.replace(at, close + 2 - at, value);
    // Passing over the inserted text means a form that named its own marker could not expand
    // without end. It also means markers of other names inside the form are left for a later pass,
    // which is why the order of the calls in ledger_rules_sql() matters.
    at += value.size();
  }
}

}  // namespace

// Joins the three scripts and expands their markers, from the forms that contain others down to
// the plain value. The functions are made with "create or replace" and the triggers dropped before
// they are created, so the text can be run again on a file that has them. It creates no table:
// outstandings, inventory, ledger_moves, daybok and ledger_acts must exist when it runs, as it
// puts triggers on them.
const std::string& ledger_rules_sql() {
  // Built on the first call and kept for the life of the program, so the reference returned stays
  // valid. C++ lets one thread do the building while others wait.
  static const std::string sql = [] {
    std::string text = std::string(kOpenItemSql) + kNewLotSql + kLedgerSql;
    // Before the rules' common end, which the insert's and the delete's rule
    // end with; before the bound itself: the common end, the test and the
    // refusal name it.
    put_form(text, "ROWS_RULE", kRowsRuleSql);
    // The text continues the "with" list that `noted` opens, so each rule must leave a comma
    // before the marker. All parts of one such statement read the tables as they stood at its
    // start, so `pending` does not see the rows `noted` is inserting. With a balance of 100, 50
    // noted earlier and 25 now, the result is 175; the 25 is not counted twice.
    text = replace_marker(text, "@BALANCE_BOUND@", kBalanceBoundSql);
    // Were the bound 1000, a move of +300 leaving 1200 would be beyond it, and so would -50
    // leaving -1200; a move of -100 leaving 1200 passes, its sign being opposite. PostgreSQL holds
    // NaN equal to itself and above all numbers, so without the NaN test a NaN balance moved by
    // NaN would count as beyond.
    put_form(text, "BEYOND", kBeyondSql);
    put_form(text, "REFUSE", kRefuseSql);
    // Comes last because the test and the refusal bring this marker in with them. The same text
    // serves as a number in the comparison and as words inside the message's format string, so it
    // has to be a plain numeral: a percent sign or a quote in it would change the statement.
    return replace_marker(text, "@LARGEST_BALANCE@", kLargestBalance);
  }();
  return sql;
}

}  // namespace pelm::schema
