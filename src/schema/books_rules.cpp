// The books' own rule; see books_rules.h.
#include "schema/books_rules.h"

#include <string>
#include <vector>

#include "schema/sql_text.h"

namespace pelm::schema {
namespace {

using Items = std::vector<const char*>;

// The rights whose windows change or delete a saved document of a kind.
const Items kSaleChangers = {"mnu_sale_mod", "mnu_CA_sale_mod"};
// A delivery note is reopened and changed in its own window; the
// conversions turn its lines into an invoice's.
const Items kDeliveryChangers = {"mnu_del", "mnu_del_note_mod", "mnu_dcconvert", "mnu_sin_dc"};
const Items kDebitNoteChangers = {"mnu_debit_note_mod"};
// The lots: a purchase's, a credit note's return, the opening stock's
// (changed in its own window, which asks the sale modification right).
const Items kPurchaseChangers = {"mnu_pur_mod", "mnu_CA_pur_mod"};
const Items kCreditNoteChangers = {"mnu_cr_note_mod", "mnu_CA_cr_mod"};
const Items kOpeningChangers = {"mnu_sale_mod"};
// The day book's rows are rewritten by the documents' and vouchers'
// changes and by the year-end transfer.
const Items kPostingChangers = {"mnu_sale_mod",  "mnu_CA_sale_mod", "mnu_del_note_mod", "mnu_debit_note_mod",
                                "mnu_pur_mod",   "mnu_CA_pur_mod",  "mnu_cr_note_mod",  "mnu_CA_cr_mod",
                                "mnu_vouc_mod",  "mnu_trapl",       "mnu_dcconvert",    "mnu_sin_dc"};

std::string array_of(const Items& items) {
  std::string out = "array[";
  for (std::size_t i = 0; i < items.size(); ++i) out.append(i ? ", '" : "'").append(items[i]).append("'");
  return out + "]::text[]";
}

constexpr const char* kBooksRulesSql = R"sql(
-- The rule and its checks run for every row a user writes: they keep no
-- search_path of their own (a setting changed at each call costs more than
-- the check) and name every object with its schema.

-- Whether the connected user holds any of the rights (user 1 and the
-- program's superuser always).
create or replace function public.pelm_caller_may_any(items text[]) returns boolean
language plpgsql stable
as $$
begin
  return public.pelm_caller_may(null) or exists (
    select 1 from pg_catalog.pg_auth_members m
     where m.member = (select r.oid from pg_catalog.pg_roles r where r.rolname = session_user)
       and m.roleid in (select r.oid from pg_catalog.pg_roles r
                         where r.rolname in (select 'pelm_right:' || i from pg_catalog.unnest(items) i)));
end $$;

-- Whether the month of `d` is locked (Month Lock).
create or replace function public.pelm_month_locked(d date) returns boolean
language sql stable
as $$ select d is not null and exists (select 1 from public.datalock where month = extract(month from d)) $$;

-- Whether the statement passes the books' rule: the server's own (the
-- rules' functions, the program's superuser), or the administrator's
-- (user 1 holds every right, locks and unlocks the months and sets the
-- series' start numbers).
create or replace function public.pelm_rules_own() returns boolean
language plpgsql stable
as $$
begin
  return current_user = 'pelm_rule_keeper'
      or coalesce((select r.rolsuper from pg_catalog.pg_roles r where r.rolname = current_user), false)
      or (current_user = session_user and public.pelm_caller_id() = 1);
end $$;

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

-- The sale documents' lines.
create or replace function public.pelm_bills_rule() returns trigger
language plpgsql
as $$
declare
  me integer;
  kind text[];
  saved boolean := tg_op <> 'INSERT' and old.unsaved = 0 and old.vno <> 0;
begin
  -- The rules' own, a role that is no user of the file (the superuser,
  -- the file's owner) and the administrator pass.
  if current_user = 'pelm_rule_keeper' then
    return coalesce(new, old);
  end if;
  me := public.pelm_caller_id();
  if me is null or (me = 1 and current_user = session_user) then
    return coalesce(new, old);
  end if;
  -- A user's unsaved lines are his own.
  if (tg_op <> 'INSERT' and old.unsaved <> 0 and old.modify is distinct from me)
     or (tg_op <> 'DELETE' and new.unsaved <> 0 and new.modify is distinct from me) then
    perform public.pelm_refuse('write the unsaved lines of another user');
  end if;
  -- A saved document, or a line written into one.
  if (saved and (tg_op = 'DELETE' or (to_jsonb(old) - 'checked') <> (to_jsonb(new) - 'checked')))
     or (tg_op = 'INSERT' and new.unsaved = 0 and new.vno <> 0) then
    if (tg_op <> 'INSERT' and public.pelm_month_locked(coalesce(old.inv_date, old.dn_date)))
       or (tg_op <> 'DELETE' and public.pelm_month_locked(coalesce(new.inv_date, new.dn_date))) then
      perform public.pelm_refuse('change a document of a locked month');
    end if;
    -- The document's kind, by its lines' `op`: 1 a delivery note's, 4 a
    -- debit note's, else a sale bill's (2 cash, 3 credit).
    kind := case coalesce(old.op, new.op) when 4 then @DEBIT_NOTE@ when 1 then @DELIVERY@ else @SALE@ end;
    if not public.pelm_caller_may_any(kind) then
      perform public.pelm_refuse(format('change the saved document of VNO %s without a right of a window that changes '
                                        'it (%s)', coalesce(old.vno, new.vno), array_to_string(kind, ', ')));
    end if;
  end if;
  -- The numbers: one its series gave (a "No Accounts" bill keeps the
  -- number typed for it); a saved bill's changed number no other
  -- document's of the series. A number stamped as a save takes it is the
  -- series' newest.
  if tg_op = 'DELETE' or new.un_acc <> 0 then
    return coalesce(new, old);
  end if;
  if new.inv_no_cash <> 0 and (tg_op = 'INSERT' or new.inv_no_cash <> old.inv_no_cash) then
    perform public.pelm_number_given(case when new.ca_sale = 1 then 'inv_no_cash_ca' else 'cash_bill_no' end,
                                     new.inv_no_cash);
    if saved and exists (select 1 from public.bills b where b.inv_no_cash = new.inv_no_cash and b.ca_sale = new.ca_sale
                         and b.vno <> new.vno and b.unsaved = 0) then
      raise exception 'the cash bill number % is another bill''s', new.inv_no_cash using errcode = '23505';
    end if;
  end if;
  if new.inv_no_credit <> 0 and (tg_op = 'INSERT' or new.inv_no_credit <> old.inv_no_credit) then
    perform public.pelm_number_given(case when new.ca_sale = 1 then 'inv_no_credit_ca' else 'credit_bill_no' end,
                                     new.inv_no_credit);
    if saved and exists (select 1 from public.bills b where b.inv_no_credit = new.inv_no_credit
                         and b.ca_sale = new.ca_sale and b.vno <> new.vno and b.unsaved = 0) then
      raise exception 'the credit bill number % is another bill''s', new.inv_no_credit using errcode = '23505';
    end if;
  end if;
  if new.dn_no <> 0 and (tg_op = 'INSERT' or new.dn_no <> old.dn_no) then
    perform public.pelm_number_given('del_note_no', new.dn_no);
    if saved and exists (select 1 from public.bills b where b.dn_no = new.dn_no and b.vno <> new.vno
                         and b.unsaved = 0) then
      raise exception 'the delivery note number % is another note''s', new.dn_no using errcode = '23505';
    end if;
  end if;
  -- Both kinds of debit note number from one series.
  if new.inv_no_debit <> 0 and (tg_op = 'INSERT' or new.inv_no_debit <> old.inv_no_debit) then
    perform public.pelm_number_given('debit_note_no', new.inv_no_debit);
    if saved and exists (select 1 from public.bills b where b.inv_no_debit = new.inv_no_debit and b.vno <> new.vno
                         and b.unsaved = 0) then
      raise exception 'the debit note number % is another note''s', new.inv_no_debit using errcode = '23505';
    end if;
  end if;
  return new;
end $$;

-- The lots and the purchase documents' lines. What other windows keep on
-- a saved lot (the stock taken from it, its sale rates, MRP and tax, its
-- marks) is free; the rest is its document's.
create or replace function public.pelm_inventory_rule() returns trigger
language plpgsql
as $$
declare
  me integer;
  saved boolean := tg_op <> 'INSERT' and old.unsaved = 0 and (old.vno <> 0 or old.op = 1);
  free constant text[] := array['a_sqty', 'a_fqty', 't_sqty', 't_fqty', 'short_sqty', 'short_fqty', 'checked',
                                'stk_status', 'rak_id', 'tag', 's_rate1', 's_rate2', 'mrp', 'mrp_in', 'tax_rate',
                                'ori_tax', 'ori_trp', 'l_cost_tax', 'l_cost_no_tax', 'time_stamp', 'link',
                                'out_state', 'm_lock', 'cur_user', 'sale_prod', 'tax_act', 'sale_act'];
begin
  -- The rules' own, a role that is no user of the file (the superuser,
  -- the file's owner) and the administrator pass.
  if current_user = 'pelm_rule_keeper' then
    return coalesce(new, old);
  end if;
  me := public.pelm_caller_id();
  if me is null or (me = 1 and current_user = session_user) then
    return coalesce(new, old);
  end if;
  if (tg_op <> 'INSERT' and old.unsaved <> 0 and old.modify is distinct from me)
     or (tg_op <> 'DELETE' and new.unsaved <> 0 and new.modify is distinct from me) then
    perform public.pelm_refuse('write the unsaved lines of another user');
  end if;
  if saved and (tg_op = 'DELETE' or (to_jsonb(old) - free) <> (to_jsonb(new) - free)) then
    if public.pelm_month_locked(old.vdate) or (tg_op = 'UPDATE' and public.pelm_month_locked(new.vdate)) then
      perform public.pelm_refuse('change a document of a locked month');
    end if;
    -- The lot's document, by its `op`: 1 the opening stock, 3 a credit
    -- note's return, else a purchase (2).
    if not public.pelm_caller_may_any(case old.op when 1 then @OPENING@ when 3 then @CREDIT_NOTE@ else @PURCHASE@ end)
    then
      perform public.pelm_refuse(format('change the saved document of VNO %s without a right of a window that changes '
                                        'it', old.vno));
    end if;
  end if;
  if tg_op <> 'DELETE' and new.cr_note_no <> 0 and (tg_op = 'INSERT' or new.cr_note_no <> old.cr_note_no) then
    perform public.pelm_number_given(case when new.ca_sale = 1 then 'cr_note_no_ca' else 'credit_note_no' end,
                                     new.cr_note_no);
    if saved and exists (select 1 from public.inventory i where i.cr_note_no = new.cr_note_no and i.ca_sale = new.ca_sale
                         and i.vno <> new.vno and i.unsaved = 0) then
      raise exception 'the credit note number % is another note''s', new.cr_note_no using errcode = '23505';
    end if;
  end if;
  return coalesce(new, old);
end $$;

-- The day book: every row is a saved document's or voucher's. A new row
-- (a locked month takes new documents) needs only the map's right; a
-- row's change or delete needs a right that changes documents, and an
-- unlocked month. A row's clearing marks are the bank book's.
create or replace function public.pelm_daybok_rule() returns trigger
language plpgsql
as $$
declare
  free constant text[] := array['recons', 'chq_clr', 'chq_clrd_dt', 'checked'];
begin
  if tg_op = 'INSERT' or public.pelm_rules_own() then
    return coalesce(new, old);
  end if;
  if tg_op = 'UPDATE' and (to_jsonb(old) - free) = (to_jsonb(new) - free) then
    return new;
  end if;
  if (public.pelm_month_locked(old.vdate) or (tg_op = 'UPDATE' and public.pelm_month_locked(new.vdate)))
     then
    perform public.pelm_refuse('change a document of a locked month');
  end if;
  if not public.pelm_caller_may_any(@POSTINGS@) then
    perform public.pelm_refuse(format('change the posting of VNO %s without a right of a window that changes it',
                                      old.vno));
  end if;
  return coalesce(new, old);
end $$;

do $$
begin
  if to_regclass('public.bills') is null then
    return;
  end if;
  drop trigger if exists zz_books_rule on public.bills;
  create trigger zz_books_rule before insert or update or delete on public.bills
    for each row execute function public.pelm_bills_rule();
  drop trigger if exists zz_books_rule on public.inventory;
  create trigger zz_books_rule before insert or update or delete on public.inventory
    for each row execute function public.pelm_inventory_rule();
  drop trigger if exists zz_books_rule on public.daybok;
  create trigger zz_books_rule before update or delete on public.daybok
    for each row execute function public.pelm_daybok_rule();
  -- TRUNCATE is nobody's: the map gives it to no role.
end $$;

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
  -- A master's lock is taken by every master's window (a group's delete
  -- holds its accounts' saves); any other by the writers of what it guards.
  if not coalesce((select rolsuper from pg_roles where rolname = session_user), false)
     and not has_table_privilege(session_user, ('public.' || quote_ident(guarded))::regclass, 'insert, update, delete')
     and not (p_class like 'pelm.masters.%' and exists (
           select 1 from unnest(array['ledger_acts', 'ledger_grps', 'medicines', 'manufactures', 'prod_cat',
                                      'tax_category', 'packing', 'rak', 'city', 'area', 'salesman', 'deliveryboy',
                                      'doctors', 'reps']) m
            where to_regclass('public.' || m) is not null
              and has_table_privilege(session_user, ('public.' || m)::regclass, 'insert, update, delete'))) then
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
  grant select (code, invt_ref, sqty, fqty) on public.bills to pelm_rule_keeper;
  grant select, update (dr_amt) on public.outstandings to pelm_rule_keeper;
  grant update (opbal), select (code, opbal) on public.ledger_acts to pelm_rule_keeper;
  grant select on public.datalock, public.counter_series to pelm_rule_keeper;
  foreach f in array array['bill_line_fill()', 'lot_stock_on_line()', 'open_item_settle()',
                           'pelm_clear_account_five_opening()', 'pelm_take_lock(text,integer)'] loop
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
             and p.proname in ('pelm_caller_may_any', 'pelm_month_locked', 'pelm_rules_own', 'pelm_number_given',
                               'pelm_refuse', 'pelm_bills_rule', 'pelm_inventory_rule', 'pelm_daybok_rule') loop
    execute format('revoke all on function %s from public', r.f);
  end loop;
  -- The rules' functions meet the books' rule too (and it passes them);
  -- the series' numbers ask the same rights (pelm_take_series_number).
  grant execute on function public.pelm_caller_may_any(text[]), public.pelm_rules_own(),
    public.pelm_month_locked(date), public.pelm_number_given(text, integer), public.pelm_refuse(text)
    to pelm_rule_keeper;
end $$;
)sql";

}  // namespace

const std::string& books_rules_sql() {
  static const std::string sql = [] {
    std::string text = kBooksRulesSql;
    text = replace_marker(text, "@SALE@", array_of(kSaleChangers));
    text = replace_marker(text, "@DELIVERY@", array_of(kDeliveryChangers));
    text = replace_marker(text, "@DEBIT_NOTE@", array_of(kDebitNoteChangers));
    text = replace_marker(text, "@PURCHASE@", array_of(kPurchaseChangers));
    text = replace_marker(text, "@CREDIT_NOTE@", array_of(kCreditNoteChangers));
    text = replace_marker(text, "@OPENING@", array_of(kOpeningChangers));
    return replace_marker(text, "@POSTINGS@", array_of(kPostingChangers));
  }();
  return sql;
}

}  // namespace pelm::schema
