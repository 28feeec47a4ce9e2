// Whether a data file's rights and its users' functions have work to do;
// see file_rights.h.
#include "schema/file_rights.h"

#include "schema/access_map.h"
#include "schema/rights_sql.h"

namespace pelm::schema {
namespace {

using namespace rights_sql;

std::string make_needed_sql() {
  const std::string g = kGroupOfThisFile;
  const std::string users_role = user_role_sql(kOidOfThisFile, "u.user1");
  return "select case when coalesce((select obj_description(p.oid, 'pg_proc') from pg_proc p "
         "join pg_namespace n on n.oid = p.pronamespace where n.nspname = 'public' and p.proname = 'pelm_file_group' "
         "limit 1), '') <> $1 then true "
         "when not exists (select 1 from pg_roles where rolname = " + g + ") then true "
         "else has_database_privilege('public', current_database(), 'connect') "
         "or not has_database_privilege(" + g + ", current_database(), 'connect') "
         "or (" + access_map_differs_sql() + ") "
         "or has_table_privilege(" + g + ", 'public.users', 'update') "
         "or coalesce((select shobj_description(oid, 'pg_authid') from pg_roles where rolname = " + g + "), '') <> " +
         kMarkOfThisFile + " "
         "or exists (select 1 from pg_depend d join pg_extension e on e.oid = d.refobjid "
         "where d.classid = 'pg_proc'::regclass and d.deptype = 'e' and e.extname = 'pgstattuple' "
         "and has_function_privilege(" + g + ", d.objid, 'execute')) "
         "or not exists (select 1 from pg_roles where rolname = 'pelm_rule_keeper') "
         "or exists (select 1 from pg_proc p where p.pronamespace = 'pg_catalog'::regnamespace "
         "and p.proname = 'pg_logical_emit_message' and has_function_privilege(" + g + ", p.oid, 'execute')) "
         "or has_function_privilege(" + g + ", 'pg_catalog.pg_try_advisory_lock(integer, integer)', 'execute') "
         "or has_function_privilege(" + g + ", 'pg_catalog.pg_advisory_lock(bigint)', 'execute') "
         // The accounts are written through the rights' roles: the group
         // changes no column of them (the map's check tells the rest).
         "or (to_regclass('public.ledger_acts') is not null "
         "and has_column_privilege(" + g + ", 'public.ledger_acts', 'clos_bal', 'update')) "
         "or exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
         "where n.nspname = 'public' and ((c.relkind = 'S' and has_sequence_privilege(" + g + ", c.oid, 'update')) "
         "or (c.relname in ('ledger_moves', 'counter_series', 'sequences_row') and c.relkind = 'r' "
         "and has_table_privilege(" + g + ", c.oid, 'insert, update, delete')))) "
         // A user without his role of this file (or whose role lacks its
         // bound of sessions), or a member of the group that is no user's
         // role of this file.
         "or exists (select 1 from public.users u left join pg_roles r on r.rolname = " + users_role + " "
         "where coalesce(u.user1, '') <> '' and (r.oid is null or not r.rolcanlogin or r.rolsuper or r.rolcreaterole "
         "or r.rolconnlimit <> " + std::to_string(kUserRoleSessions) + " "
         "or not pg_has_role(r.oid, " + g + ", 'member'))) "
         "or exists (select 1 from pg_auth_members am join pg_roles gr on gr.oid = am.roleid "
         "join pg_roles m on m.oid = am.member where gr.rolname = " + g + " and m.rolname not in "
         "(select " + users_role + " from public.users u where coalesce(u.user1, '') <> '')) end";
}

}  // namespace

const std::string& file_rights_version() {
  static const std::string version = kRightsVersion;
  return version;
}

const std::string& file_rights_needed_sql() {
  static const std::string sql = make_needed_sql();
  return sql;
}

}  // namespace pelm::schema
