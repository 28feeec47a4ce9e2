// The rights of a data file; see file_rights.h. The statements are
// idempotent: run again on a file that has them, they change nothing.
#include "schema/file_rights.h"

#include "platform/db/retry.h"
#include "schema/counter_rules.h"
#include "schema/rights_sql.h"

namespace pelm::schema {
namespace {

using namespace rights_sql;

// Runs as one block inside the caller's transaction, so the exception for a foreign role undoes
// everything before it. The order matters: the users' loop copies a verifier from an old shared
// role, which the last loop may then drop. Of rows 3 "Clerk" and 7 "CLERK", distinct on keeps row
// 3, the lowest userid. A leftover group is recognised by the digits after left_by in its comment,
// when no database has that oid any more; the limit of ten digits keeps the cast to bigint from
// overflowing. substr(..., 12) skips the 11 characters of "pelm_right:".
const char* const kFileGroupSql = R"sql(
do $$
declare
  grp text := public.pelm_file_group();
  db text := current_database();
  mark text := public.pelm_group_mark();
  left_by text := 'Pelm group of data file ' || current_database() || ', database oid ';
  g record;
  r record;
  why text;
begin
  -- The group is used only when it is the plain NOLOGIN role the program
  -- made for this file. A role of that name made otherwise (a user named
  -- like it, a role with powers) is refused and nothing is changed.
  select ro.oid, ro.rolcanlogin, ro.rolsuper or ro.rolcreaterole or ro.rolcreatedb or ro.rolreplication
           or ro.rolbypassrls or exists (select 1 from pg_auth_members m where m.member = ro.oid) as powers,
         shobj_description(ro.oid, 'pg_authid') as note
    into g from pg_roles ro where ro.rolname = grp;
  if not found then
    execute format('create role %I nologin', grp);
    execute format('comment on role %I is %L', grp, mark);
  else
    if g.rolcanlogin then
      why := 'it can log in';
    elsif g.powers then
      why := 'it has powers or memberships of its own';
    elsif g.note = mark then
      why := null;
    elsif g.note is null and exists (select 1 from pg_database d cross join lateral aclexplode(d.datacl) a
                                     where d.datname = db and a.grantee = g.oid and a.privilege_type = 'CONNECT') then
      -- Made by an older release for this very file, before groups were marked.
      why := null;
    elsif starts_with(coalesce(g.note, ''), left_by) and substr(g.note, length(left_by) + 1) ~ '^[0-9]{1,10}$'
          and not exists (select 1 from pg_database d where d.oid::bigint = substr(g.note, length(left_by) + 1)::bigint) then
      -- Left by a dropped data file of the same name: its users lose it;
      -- this file's users join it below.
      for r in select m.rolname from pg_auth_members am join pg_roles m on m.oid = am.member
               where am.roleid = g.oid loop
        execute format('revoke %I from %I', grp, r.rolname);
      end loop;
      why := null;
    else
      why := 'it was not made by Pelm for this data file';
    end if;
    if why is not null then
      raise exception 'the role % exists on the server but is not the group of data file %: %',
        grp, db, why
        using errcode = '42710',
              hint = 'Nothing was changed. Drop or rename that role, or give the data file another name.';
    end if;
    execute format('comment on role %I is %L', grp, mark);
  end if;

  -- Nobody but the group (and the owner) may connect.
  execute format('revoke all on database %I from public', db);
  for r in select distinct ro.rolname from pg_database d cross join lateral aclexplode(d.datacl) a
           join pg_roles ro on ro.oid = a.grantee
           where d.datname = db and a.grantee <> d.datdba and ro.rolname <> grp and not ro.rolsuper loop
    execute format('revoke all on database %I from %I', db, r.rolname);
  end loop;
  execute format('grant connect, temporary on database %I to %I', db, grp);

  -- Rights that other roles hold on the file's tables, columns, sequences
  -- and functions: the shared group of older files, or the group of the
  -- file this one was copied from (the rights' roles are the map's, below).
  for r in select distinct ro.rolname
           from (select c.relacl as acl, c.relowner as owner from pg_class c
                   join pg_namespace n on n.oid = c.relnamespace where n.nspname = 'public'
                 union all
                 select t.attacl, c.relowner from pg_attribute t join pg_class c on c.oid = t.attrelid
                   join pg_namespace n on n.oid = c.relnamespace where n.nspname = 'public' and t.attacl is not null
                 union all
                 select p.proacl, p.proowner from pg_proc p
                   join pg_namespace n on n.oid = p.pronamespace where n.nspname = 'public'
                 union all
                 select n.nspacl, n.nspowner from pg_namespace n where n.nspname = 'public') o
           cross join lateral aclexplode(o.acl) a join pg_roles ro on ro.oid = a.grantee
           where a.grantee <> o.owner and ro.rolname not in (grp, 'pelm_role_admin', 'pelm_rule_keeper')
             and not (ro.rolname like 'pelm\_right:%' and not ro.rolcanlogin
                      and shobj_description(ro.oid, 'pg_authid') = 'Pelm right ' || substr(ro.rolname, 12))
             and not ro.rolsuper loop
    execute format('revoke all on all tables in schema public from %I', r.rolname);
    execute format('revoke all on all sequences in schema public from %I', r.rolname);
    execute format('revoke all on all functions in schema public from %I', r.rolname);
    execute format('revoke all on schema public from %I', r.rolname);
  end loop;

  -- What the group may read, write and call on the file is the map's
  -- (access_map.h), given at the end.
  execute format('grant usage on schema public to %I', grp);
  -- pgstattuple's functions read any relation of the file: they are for the
  -- table maintenance, which runs as the program's superuser, not for users.
  for r in select d.objid::regprocedure as f from pg_depend d join pg_extension e on e.oid = d.refobjid
           where d.classid = 'pg_proc'::regclass and d.deptype = 'e' and e.extname = 'pgstattuple' loop
    execute format('revoke execute on function %s from public, %I', r.f, grp);
  end loop;

  -- Each user of this file signs on as a role of this file's own (a copy,
  -- a restore and the next year's file make theirs here), with the
  -- password of his row. A row of an older release that holds no verifier
  -- keeps the password of the role he signed on as, named like him, and
  -- his row keeps it from now on (that role goes below). Where an earlier
  -- release let two rows fold onto one name, the role is the first user's,
  -- with his password.
  for r in select distinct on (lower(u.user1)) u.userid, u.user1, u.password like 'SCRAM-SHA-256$%' as kept,
                  case when u.password like 'SCRAM-SHA-256$%' then u.password
                       else (select a.rolpassword from pg_authid a where a.rolname = u.user1
                             and a.rolpassword like 'SCRAM-SHA-256$%') end as verifier
           from public.users u where coalesce(u.user1, '') <> '' order by lower(u.user1), u.userid loop
    perform public.pelm_make_user_role(r.user1, r.verifier);
    if not r.kept and r.verifier is not null then
      update public.users set password = r.verifier where userid = r.userid;
    end if;
  end loop;

  -- Nobody else is a member of the group: not the roles that older
  -- releases shared between the data files of a server (one user name, one
  -- role, one password for every firm), nor a namesake of a restored
  -- file's user. Such a role, named like a user of this file, that no
  -- group holds any more is dropped (one that owns something stays, a
  -- member of nothing); any other role only leaves the group.
  for r in select m.oid, m.rolname,
                  m.rolcanlogin and not (m.rolsuper or m.rolcreatedb or m.rolreplication or m.rolbypassrls)
                  and m.rolname in (select u.user1 from public.users u) as users_role
           from pg_auth_members am join pg_roles m on m.oid = am.member join pg_roles gr on gr.oid = am.roleid
           where gr.rolname = grp
             and m.rolname not in (select public.pelm_user_role(u.user1) from public.users u
                                   where coalesce(u.user1, '') <> '') loop
    execute format('revoke %I from %I', grp, r.rolname);
    if r.users_role and not r.rolname like 'pelm\_%' and not r.rolname like 'pg\_%'
       and not exists (select 1 from pg_auth_members am where am.member = r.oid) then
      begin
        execute format('drop role %I', r.rolname);
      exception when dependent_objects_still_exist then
        null;
      end;
    end if;
  end loop;
end $$;
)sql";

// After the data file `database` (whose oid was `database_oid`) was
// dropped: its users' roles (named after its oid and marked as its own) and
// the group the program made for it. A user's role that something of
// another database still names stays without a log-on or a password, a
// member of nothing once the group goes; should the group stay, the file
// made next under this name takes it over.
void drop_file_roles(pqxx::nontransaction& tx, const std::string& database, unsigned database_oid) {
  // The database is gone by now, and its pelm_ functions with it, so the names are worked out here
  // from the oid and name the caller kept. Oid 16412 gives "pelm_16412", which must be followed by
  // '.' or '#', so a role of database 164123 does not match. starts_with() is used because '_'
  // would be a wildcard in LIKE.
  const std::string prefix = "pelm_" + std::to_string(database_oid);
  // The name alone is not enough: the role's comment must begin with 'Pelm user ' and end in this
  // database's oid. A role without a comment yields null, which matches nothing, so a role that
  // merely has a similar name is left alone.
  const std::string users = "select rolname from pg_roles where (starts_with(rolname, $1 || '.') "
                            "or starts_with(rolname, $1 || '#')) and starts_with(shobj_description(oid, 'pg_authid'), "
                            "'Pelm user ') and substring(shobj_description(oid, 'pg_authid') from "
                            "', database oid ([0-9]+)$') = $2::text";
  // The group is taken only when its comment is exactly the mark for this name and oid. A group
  // marked for another database, or not marked at all, stays.
  const std::string group = "select rolname from pg_roles where rolname = " + group_name_sql("$3::text") +
                            " and shobj_description(oid, 'pg_authid') = " + group_mark_sql("$3::text", "$2::text");
  // The whole result is in memory before the loop starts, so dropping roles does not disturb it.
  // The join back to pg_roles adds rolcanlogin, which the handler below uses to tell a user's role
  // from the group.
  for (const auto& row : tx.exec_params("select rolname, rolcanlogin from (" + users + " union all (" + group +
                                            ")) r join pg_roles using (rolname)",
                                        prefix, std::to_string(database_oid), database)) {
    // Quoting is needed: '.' and '#' cannot stand in a plain SQL identifier.
    const std::string role = tx.quote_name(row[0].as<std::string>());
    try {
      // Outside a transaction block each statement stands by itself, so one refused drop neither
      // undoes the others nor blocks the ALTER ROLE that follows it. Only errors reported by the
      // server are caught; a lost connection ends the loop.
      tx.exec0("drop role " + role);
    } catch (const pqxx::sql_error&) {
      // PostgreSQL refuses to drop a role that objects or rights still refer to. A role that can
      // log in is then shut out instead; the group has no login to take away. An error here is
      // passed on to the caller, and the remaining roles are not tried.
      if (row[1].as<bool>()) tx.exec0("alter role " + role + " nologin password null");
    }
  }
}

}  // namespace

// The order is fixed: oid, database, roles. The roles hold rights on the database and on what is
// in it, and PostgreSQL would refuse to drop them while those rights exist. It also refuses DROP
// DATABASE inside a transaction block, hence the nontransaction.
bool drop_data_file(pqxx::nontransaction& tx, const std::string& name, bool force) {
  // Read before the drop, because the row in pg_database goes with the database and the roles can
  // be found only by this oid.
  const auto oid = tx.exec_params("select oid from pg_database where datname = $1", name);
  if (oid.empty()) return false;
  // Without force, PostgreSQL refuses while another session is connected. The error leaves the
  // function here, before any role has been touched.
  tx.exec0("drop database if exists " + tx.quote_name(name) + (force ? " with (force)" : ""));
  drop_file_roles(tx, name, oid[0][0].as<unsigned>());
  return true;
}

// Built on the first call and kept, so the reference stays valid. The text takes no parameters and
// finds its file through current_database(): it must be run on a connection to the data file
// itself.
const std::string& file_group_sql() {
  // Last: the rules' own role, and what the map gives the group.
  static const std::string sql = kFileGroupSql + rule_rights_sql();
  return sql;
}

// The functions come first because the group's block calls them. Sharing one transaction also
// means that a refused group takes the new functions back with it, along with their version mark,
// so file_rights_needed_sql() goes on reporting work to do.
void set_file_rights(pqxx::connection& conn) {
  db::WorkThenSettings tx(conn, {});
  tx.exec(server_functions_sql());
  tx.exec(file_group_sql());
  tx.commit();
}

// Relies on the functions having come over with the copied database; without pelm_file_group() the
// block fails at its first declaration. As that function runs in the copy, the group is the copy's
// own, and the rights of the source file's group are revoked.
void adopt_file_group(pqxx::connection& conn) {
  db::WorkThenSettings tx(conn, {});
  tx.exec(file_group_sql());
  tx.commit();
}

// Gives the name only and does not check that the role exists. exec1() throws unless exactly one
// row comes back, and the server reports an error if the file does not have the function yet.
std::string file_group_role(pqxx::transaction_base& tx) {
  return tx.exec1("select public.pelm_file_group()")[0].as<std::string>();
}

}  // namespace pelm::schema
