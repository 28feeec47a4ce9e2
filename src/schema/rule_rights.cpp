// Who may do what with the counter and posting rules' objects; see
// rule_rights_sql() in counter_rules.h.
#include "schema/counter_rules.h"

#include "schema/access_map.h"
#include "schema/books_rules.h"

namespace pelm::schema {
namespace {

// What the rules' own role may do. The rules' functions belong to
// pelm_rule_keeper, which gets what they read and write; the server's log
// message is the keeper's alone. What the file's group may do with the
// rules' objects (read the counters and the moves, take numbers, lock the
// counters through the view, never write the balances) is the map's
// (access_map.h), which follows. Advisory locks: the file's users take only the transaction locks of one
// bigint key (what the program's own operations use); the session locks
// and the locks of two integer keys, which the series' queue and the
// log-on take, are the keeper's and the user functions' owner's, so no
// user's session holds one to shut others out. Objects that an older file
// lacks yet are passed over.
constexpr const char* kRuleRightsSql = R"sql(
do $rights$
declare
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
  if to_regprocedure('public.pelm_holds_right(text)') is not null then
    grant execute on function public.pelm_holds_right(text) to pelm_rule_keeper;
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

end $rights$;
)sql";

}  // namespace

// Last, once the rights' roles hold what the map gives them: every user's
// role takes the rights his rows allow. Passed over while the users'
// functions cannot read the rights' rows yet (an upgrade that remade the
// table gives them back with the users' functions, and runs this again).
constexpr const char* kUsersRightsSql = R"sql(
do $$
declare
  f regprocedure := to_regprocedure('public.pelm_take_rights(integer)');
  owner oid;
begin
  if f is null then
    return;
  end if;
  select proowner into owner from pg_proc where oid = f;
  if has_table_privilege(owner, 'public.protect', 'select') and has_table_privilege(owner, 'public.users', 'select')
  then
    perform public.pelm_take_rights(u.userid) from public.users u where coalesce(u.user1, '') <> '';
  end if;
end $$;
)sql";

const std::string& rule_rights_sql() {
  static const std::string sql = kRuleRightsSql + access_map_sql() + books_rules_sql() + kUsersRightsSql;
  return sql;
}

}  // namespace pelm::schema
