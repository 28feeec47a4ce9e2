// The rights of a data file; see file_rights.h. The statements are
// idempotent: run again on a file that has them, they change nothing.
#include "schema/file_rights.h"

#include "schema/counter_rules.h"

#include <stdexcept>

namespace pelm::schema {
namespace {

// Bumped whenever the functions below change, so the upgrade replaces them.
constexpr const char* kRightsVersion = "pelm file rights 5";

// The group's name for the database named by the SQL expression `db`: the
// name inside, or a digest of it where the name would not fit in a role name
// (63 bytes).
std::string group_name_sql(const std::string& db) {
  return "(case when octet_length(" + db + ") <= 52 then 'pelm_' || " + db + " || '_users' "
         "else 'pelm_' || substr(md5(" + db + "), 1, 16) || '_users' end)";
}

// The comment the program leaves on a group it made: the data file's name
// and its database's oid, so that a group left by a dropped file of the
// same name is told apart from the group of this one.
std::string group_mark_sql(const std::string& db, const std::string& oid) {
  return "('Pelm group of data file ' || " + db + " || ', database oid ' || " + oid + ")";
}

// The server role of the user named by the SQL expression `name` in the
// data file whose database oid is the SQL expression `oid`: "pelm_", the
// oid, a full stop and the name in small letters ("pelm_16384.sita"), or,
// for a name too long for a role name, "#" and a digest of it in place of
// the full stop and the name. A role per data file and user: one firm's
// users never meet another's, whatever their names, and no typed name and
// no group of the program (whose names hold no full stop or "#") is such a
// name.
std::string user_role_sql(const std::string& oid, const std::string& name) {
  const std::string plain = "('pelm_' || (" + oid + ")::text || '.' || lower(" + name + "))";
  return "(case when octet_length" + plain + " <= 63 then " + plain + " else 'pelm_' || (" + oid +
         ")::text || '#' || md5(lower(" + name + ")) end)";
}

// The comment on a user's role: whose it is, and the database it serves.
std::string user_mark_sql(const std::string& name, const std::string& db, const std::string& oid) {
  return "('Pelm user ' || " + name + " || ' of data file ' || " + db + " || ', database oid ' || (" + oid + ")::text)";
}

const std::string kOidOfThisFile = "(select oid from pg_database where datname = current_database())";

const std::string kGroupOfThisFile = group_name_sql("current_database()");
const std::string kMarkOfThisFile =
    group_mark_sql("current_database()", "(select oid from pg_database where datname = current_database())");

std::string make_server_functions_sql() {
  std::string sql = R"sql(
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'pelm_role_admin') then
    create role pelm_role_admin nologin createrole;
  end if;
  -- The owner of the counter and posting rules' functions (counter_rules.h).
  if not exists (select 1 from pg_roles where rolname = 'pelm_rule_keeper') then
    create role pelm_rule_keeper nologin;
  end if;
  -- Every user's role of every data file is a member of this role, which
  -- holds no right: the program's own servers refuse its members the
  -- server's own databases (LocalCluster::configure()).
  if not exists (select 1 from pg_roles where rolname = 'pelm_file_users') then
    create role pelm_file_users nologin;
  end if;
end $$;

create or replace function public.pelm_file_group() returns text
language sql stable set search_path = pg_catalog, pg_temp
as $$ select GROUP_OF_THIS_FILE $$;
comment on function public.pelm_file_group() is 'RIGHTS_VERSION';

create or replace function public.pelm_group_mark() returns text
language sql stable set search_path = pg_catalog, pg_temp
as $$ select MARK_OF_THIS_FILE $$;

-- Names kept for the program's own roles, in any case: its groups and job
-- roles (pelm_...), the server's own (pg_...), its superuser SYSTEM and the
-- listing roles brask and BRASK1. No user may take one: a user named like
-- the group of a data file made later would be given that file.
create or replace function public.pelm_name_reserved(p_name text) returns boolean
language sql immutable set search_path = pg_catalog, pg_temp
as $$
  select lower(p_name) like 'pelm\_%' or lower(p_name) like 'pg\_%'
      or upper(p_name) in ('SYSTEM', 'BRASK', 'BRASK1')
$$;

-- A name a user may have: 1 to 50 bytes, no control character, not
-- beginning or ending with a blank (the users window trims what is typed;
-- ' clerk' would be a second 'clerk' that nobody can type at the log-on).
create or replace function public.pelm_name_well_formed(p_name text) returns boolean
language sql immutable set search_path = pg_catalog, pg_temp
as $$
  select coalesce(p_name, '') <> '' and octet_length(p_name) <= 50
     and p_name !~ '[[:cntrl:]]' and p_name !~ '^[[:space:]]' and p_name !~ '[[:space:]]$'
$$;

-- The server role a user of this file signs on as (see user_role_sql()).
-- Two names are one user's exactly when they give one role: the name in
-- small letters, as lower() makes it (so 'Ram', 'RAM' and 'ram' are one
-- user, and so are names that only a fold of case tells apart).
create or replace function public.pelm_user_role(p_name text) returns text
language sql stable set search_path = pg_catalog, pg_temp
as $$ select USER_ROLE_OF_NAME $$;

-- The users row of the connected role in this file (null for any other role).
create or replace function public.pelm_caller_id() returns integer
language sql stable set search_path = pg_catalog, pg_temp
as $$ select userid from public.users where public.pelm_user_role(user1) = session_user order by userid limit 1 $$;

-- Whether the connected role may use a menu item: the program's superuser,
-- user 1 always; any other user when his own row of the item allows it. A
-- null item asks for user 1.
create or replace function public.pelm_caller_may(item text) returns boolean
language sql stable set search_path = pg_catalog, pg_temp
as $$
  select coalesce((select rolsuper from pg_roles where rolname = session_user), false)
      or exists (select 1 from public.users u where u.userid = public.pelm_caller_id()
                 and (u.userid = 1 or (item is not null and exists (
                   select 1 from public.protect p
                   where p.user_id = u.userid and p.mnu_name = item and p.permit = -1))))
$$;

-- Whether `role_name` is a login role of this file that the functions may
-- change: in the file's group, not a superuser, not able to make roles.
create or replace function public.pelm_is_file_login(role_name text) returns boolean
language sql stable set search_path = pg_catalog, pg_temp
as $$
  select exists (select 1 from pg_roles r where r.rolname = role_name and r.rolcanlogin
                 and not r.rolsuper and not r.rolcreaterole
                 and exists (select 1 from pg_auth_members m join pg_roles g on g.oid = m.roleid
                             where m.member = r.oid and g.rolname = public.pelm_file_group()))
$$;

-- Makes (or brings up to date) the role of this file's user `p_name`: a
-- plain login role with the password of `p_verifier`, marked as his and a
-- member of this file's group and of pelm_file_users alone. A role of that name that is anything
-- more is refused (42710). Called by the functions here and by the
-- statements that give a file its rights; with the caller's own rights, so
-- that a user calling it himself can make and change no role.
create or replace function public.pelm_make_user_role(p_name text, p_verifier text) returns text
language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  role_name text := public.pelm_user_role(p_name);
  r record;
begin
  select ro.oid, ro.rolsuper or ro.rolcreaterole or ro.rolcreatedb or ro.rolreplication or ro.rolbypassrls as powers
    into r from pg_roles ro where ro.rolname = role_name;
  if not found then
    execute format('create role %I login nosuperuser nocreatedb nocreaterole inherit password %L', role_name, p_verifier);
  elsif r.powers then
    raise exception 'the role % exists on the server with powers of its own', role_name using errcode = '42710';
  else
    execute format('alter role %I login password %L', role_name, p_verifier);
    -- Left by this file before (a user deleted while his role stayed): a
    -- member of nothing but this file's group.
    for r in select g.rolname from pg_auth_members m join pg_roles g on g.oid = m.roleid
             join pg_roles ro on ro.oid = m.member
             where ro.rolname = role_name and g.rolname not in (public.pelm_file_group(), 'pelm_file_users') loop
      execute format('revoke %I from %I', r.rolname, role_name);
    end loop;
  end if;
  execute format('comment on role %I is %L', role_name, USER_MARK_OF_NAME);
  execute format('grant %I to %I', public.pelm_file_group(), role_name);
  execute format('grant pelm_file_users to %I', role_name);
  return role_name;
end $$;

create or replace function public.pelm_add_user(p_name text, p_verifier text) returns integer
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  new_id integer;
begin
  if not public.pelm_caller_may('mnu_usr_add') then
    raise exception 'permission denied to add users' using errcode = '42501';
  end if;
  if not public.pelm_name_well_formed(p_name) then
    raise exception 'invalid user name' using errcode = '22023';
  end if;
  if public.pelm_name_reserved(p_name) then
    raise exception 'the name % is kept for the program''s own roles', p_name using errcode = '42939';
  end if;
  if coalesce(p_verifier, '') not like 'SCRAM-SHA-256$%' then
    raise exception 'a password must come as a SCRAM verifier' using errcode = '22023';
  end if;
  perform pg_advisory_xact_lock(1346718736, 0);  -- the add of users, one at a time
  if exists (select 1 from public.users where lower(user1) = lower(p_name)) then
    raise exception 'user % exists', p_name using errcode = '23505';
  end if;
  select coalesce(max(userid), 0) + 1 into new_id from public.users;
  -- Rows left by a deleted user of the same id are not this user's rights.
  delete from public.protect where user_id = new_id;
  insert into public.users (userid, user1, password) values (new_id, p_name, p_verifier);
  perform public.pelm_make_user_role(p_name, p_verifier);
  return new_id;
end $$;

-- The "<iterations>:<salt>" of a user's stored verifier, so the caller can
-- prove an old password without sending it; null for no such user or no
-- verifier. A salt is no secret: the server tells it to anyone who logs on.
create or replace function public.pelm_user_salt(p_userid integer) returns text
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select split_part(substr(password, 15), '$', 1) from public.users
  where userid = p_userid and password like 'SCRAM-SHA-256$%'
$$;

-- Sets a user's password on his row and his role. Null: no such user;
-- false: the old verifier (made with the stored salt) does not match.
create or replace function public.pelm_change_password(p_userid integer, p_old_verifier text, p_new_verifier text)
returns boolean
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  u record;
begin
  if not public.pelm_caller_may('mnu_usr_mod') then
    raise exception 'permission denied to change passwords' using errcode = '42501';
  end if;
  if coalesce(p_new_verifier, '') not like 'SCRAM-SHA-256$%' then
    raise exception 'a password must come as a SCRAM verifier' using errcode = '22023';
  end if;
  select user1, password into u from public.users where userid = p_userid for update;
  if not found then
    return null;
  end if;
  if u.password is distinct from p_old_verifier then
    return false;
  end if;
  if not public.pelm_is_file_login(public.pelm_user_role(u.user1)) then
    raise exception 'user % has no role of this data file', u.user1 using errcode = '42501';
  end if;
  update public.users set password = p_new_verifier where userid = p_userid;
  execute format('alter role %I password %L', public.pelm_user_role(u.user1), p_new_verifier);
  return true;
end $$;

create or replace function public.pelm_rename_user(p_userid integer, p_new_name text) returns boolean
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  old_name text;
begin
  if not public.pelm_caller_may('mnu_usr_mod') then
    raise exception 'permission denied to rename users' using errcode = '42501';
  end if;
  if not public.pelm_name_well_formed(p_new_name) then
    raise exception 'invalid user name' using errcode = '22023';
  end if;
  if public.pelm_name_reserved(p_new_name) then
    raise exception 'the name % is kept for the program''s own roles', p_new_name using errcode = '42939';
  end if;
  select user1 into old_name from public.users where userid = p_userid for update;
  if not found then
    return false;
  end if;
  if exists (select 1 from public.users where lower(user1) = lower(p_new_name) and userid <> p_userid)
     or (public.pelm_user_role(p_new_name) <> public.pelm_user_role(old_name)
         and exists (select 1 from pg_roles where rolname = public.pelm_user_role(p_new_name))) then
    raise exception 'name % is in use', p_new_name using errcode = '42710';
  end if;
  if not public.pelm_is_file_login(public.pelm_user_role(old_name)) then
    raise exception 'user % has no role of this data file', old_name using errcode = '42501';
  end if;
  -- The administrator keeps his name.
  if p_userid = 1 then
    raise exception 'user 1 keeps his name' using errcode = '42501';
  end if;
  if public.pelm_user_role(p_new_name) <> public.pelm_user_role(old_name) then
    execute format('alter role %I rename to %I', public.pelm_user_role(old_name), public.pelm_user_role(p_new_name));
    execute format('comment on role %I is %L', public.pelm_user_role(p_new_name), USER_MARK_OF_NEW_NAME);
  end if;
  update public.users set user1 = p_new_name where userid = p_userid;
  return true;
end $$;

-- Drops a user: his rights rows, his row and his role, with whatever the
-- role owns or was granted in this file (a large object he made, say), so
-- that nothing he did keeps his role alive. Should something of another
-- database still name the role, it stays without a log-on, a password or a
-- membership. A row whose name folds onto another user's (left by an
-- earlier release) goes without the role it shares. False: no such user.
-- Refused for user 1 and for a user the books name.
create or replace function public.pelm_drop_user(p_userid integer) returns boolean
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_name text;
  role_name text;
  r record;
begin
  if not public.pelm_caller_may('mnu_usr_mod') then
    raise exception 'permission denied to drop users' using errcode = '42501';
  end if;
  if p_userid = 1 then
    raise exception 'user 1 cannot be dropped' using errcode = '42501';
  end if;
  select user1 into v_name from public.users where userid = p_userid for update;
  if not found then
    return false;
  end if;
  if exists (select 1 from public.daybok where userid = p_userid)
     or exists (select 1 from public.inventory where userid = p_userid)
     or exists (select 1 from public.bills where userid = p_userid) then
    raise exception 'user % is recorded in the books', v_name using errcode = '23503';
  end if;
  if exists (select 1 from pg_roles where rolname = public.pelm_user_role(v_name))
     and not public.pelm_is_file_login(public.pelm_user_role(v_name)) then
    raise exception 'user % has no role of this data file', v_name using errcode = '42501';
  end if;
  delete from public.protect where user_id = p_userid;
  delete from public.users where userid = p_userid;
  role_name := public.pelm_user_role(v_name);
  if exists (select 1 from public.users where lower(user1) = lower(v_name))
     or not exists (select 1 from pg_roles where rolname = role_name) then
    return true;
  end if;
  -- DROP OWNED asks for the rights of the role dropped: the functions'
  -- owner takes them for this moment (the role and the grant go together).
  execute format('grant %I to pelm_role_admin', role_name);
  execute format('drop owned by %I', role_name);
  begin
    execute format('drop role %I', role_name);
  exception when dependent_objects_still_exist then
    execute format('alter role %I nologin password null', role_name);
    for r in select g.rolname from pg_auth_members m join pg_roles g on g.oid = m.roleid
             join pg_roles ro on ro.oid = m.member where ro.rolname = role_name loop
      execute format('revoke %I from %I', r.rolname, role_name);
    end loop;
    execute format('revoke %I from pelm_role_admin', role_name);
  end;
  return true;
end $$;

-- Makes a user's rights rows complete: a denied row for every item without
-- one; existing rows get the given caption, position and level, never a new
-- permit. The user himself (at the start of his main window), user 1 or a
-- holder of "Security Center" may. `p_items`: [{"n","c","o","l"}, ...].
create or replace function public.pelm_make_rights_rows(p_user integer, p_items json) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
begin
  if p_user is distinct from public.pelm_caller_id() and not public.pelm_caller_may('mmsec') then
    raise exception 'permission denied to write rights rows' using errcode = '42501';
  end if;
  insert into public.protect (mnu_name, user_id, permit, control_num, mnu_caption, level)
  select t.n, p_user, 0, t.o, t.c, t.l from json_to_recordset(p_items) as t(n text, c text, o integer, l integer)
  on conflict (user_id, mnu_name) do update set control_num = excluded.control_num,
    mnu_caption = excluded.mnu_caption, level = excluded.level;
end $$;

-- Allows or denies one row of a user (never of user 1). False: no such row.
create or replace function public.pelm_set_permission(p_user integer, p_code integer, p_allowed boolean)
returns boolean
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
begin
  if not public.pelm_caller_may('mmsec') then
    raise exception 'permission denied to change rights' using errcode = '42501';
  end if;
  update public.protect set permit = case when p_allowed then -1 else 0 end
  where user_id = p_user and code = p_code and user_id <> 1;
  return found;
end $$;

create or replace function public.pelm_remove_permissions(p_user integer) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
begin
  if not public.pelm_caller_may('mmsec') then
    raise exception 'permission denied to change rights' using errcode = '42501';
  end if;
  delete from public.protect where user_id = p_user;
end $$;

-- "Reset All Users": user 1 only.
create or replace function public.pelm_reset_logged() returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
begin
  if not public.pelm_caller_may(null) then
    raise exception 'permission denied to reset users' using errcode = '42501';
  end if;
  update public.users set logged = 0;
end $$;

-- Whether a representative has a password (his verifier stays unread).
create or replace function public.pelm_rep_has_password(p_code integer) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$ select pas_wd like 'SCRAM-SHA-256$%' from public.reps where code = p_code $$;

do $$
declare
  f text;
begin
  foreach f in array array['pelm_add_user(text,text)', 'pelm_user_salt(integer)',
      'pelm_change_password(integer,text,text)', 'pelm_rename_user(integer,text)', 'pelm_drop_user(integer)',
      'pelm_make_rights_rows(integer,json)', 'pelm_set_permission(integer,integer,boolean)',
      'pelm_remove_permissions(integer)', 'pelm_reset_logged()', 'pelm_rep_has_password(integer)',
      'pelm_caller_may(text)', 'pelm_caller_id()', 'pelm_is_file_login(text)', 'pelm_file_group()',
      'pelm_group_mark()', 'pelm_name_reserved(text)', 'pelm_name_well_formed(text)', 'pelm_user_role(text)',
      'pelm_make_user_role(text,text)'] loop
    execute format('alter function public.%s owner to pelm_role_admin', f);
    execute format('revoke all on function public.%s from public', f);
  end loop;
end $$;

-- The rules' own functions ask who the caller is, too (counter_rules.h).
grant execute on function public.pelm_user_role(text) to pelm_rule_keeper;

-- What the functions read and write, and nothing more.
grant usage on schema public to pelm_role_admin;
grant select, insert, update, delete on public.users, public.protect to pelm_role_admin;
grant select (userid) on public.daybok, public.inventory, public.bills to pelm_role_admin;
grant select (code, pas_wd) on public.reps to pelm_role_admin;
do $$
begin
  execute format('grant usage on sequence %s to pelm_role_admin', pg_get_serial_sequence('public.protect', 'code'));
end $$;
)sql";
  auto replace = [&](const std::string& from, const std::string& to) {
    for (auto pos = sql.find(from); pos != std::string::npos; pos = sql.find(from, pos + to.size()))
      sql.replace(pos, from.size(), to);
  };
  replace("GROUP_OF_THIS_FILE", kGroupOfThisFile);
  replace("RIGHTS_VERSION", kRightsVersion);
  replace("MARK_OF_THIS_FILE", kMarkOfThisFile);
  replace("USER_ROLE_OF_NAME", user_role_sql(kOidOfThisFile, "p_name"));
  replace("USER_MARK_OF_NAME", user_mark_sql("p_name", "current_database()", kOidOfThisFile));
  replace("USER_MARK_OF_NEW_NAME", user_mark_sql("p_new_name", "current_database()", kOidOfThisFile));
  return sql;
}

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
  -- file this one was copied from.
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
             and not ro.rolsuper loop
    execute format('revoke all on all tables in schema public from %I', r.rolname);
    execute format('revoke all on all sequences in schema public from %I', r.rolname);
    execute format('revoke all on all functions in schema public from %I', r.rolname);
    execute format('revoke all on schema public from %I', r.rolname);
  end loop;

  execute format('grant usage on schema public to %I', grp);
  execute format('grant select, insert, update, delete on all tables in schema public to %I', grp);
  execute format('grant usage, select, update on all sequences in schema public to %I', grp);
  execute format('grant execute on all functions in schema public to %I', grp);
  -- The rights data is read-only to the group, and the password columns
  -- cannot be read.
  execute format('revoke insert, update, delete, truncate on public.users, public.protect from %I', grp);
  execute format('revoke select on public.users, public.reps from %I', grp);
  execute format('grant select (userid, user1, logged, link) on public.users to %I', grp);
  execute format('grant select (code, name, ph_no, company, link, usr_nm) on public.reps to %I', grp);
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

std::string make_needed_sql() {
  const std::string g = kGroupOfThisFile;
  const std::string users_role = user_role_sql(kOidOfThisFile, "u.user1");
  return "select case when coalesce((select obj_description(p.oid, 'pg_proc') from pg_proc p "
         "join pg_namespace n on n.oid = p.pronamespace where n.nspname = 'public' and p.proname = 'pelm_file_group' "
         "limit 1), '') <> $1 then true "
         "when not exists (select 1 from pg_roles where rolname = " + g + ") then true "
         "else has_database_privilege('public', current_database(), 'connect') "
         "or not has_database_privilege(" + g + ", current_database(), 'connect') "
         "or exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
         "where n.nspname = 'public' and c.relkind in ('r', 'v', 'S') and c.relname not in ('users', 'reps') "
         "and not has_table_privilege(" + g + ", c.oid, 'select')) "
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
         "or (to_regclass('public.ledger_acts') is not null "
         "and (has_column_privilege(" + g + ", 'public.ledger_acts', 'clos_bal', 'update') "
         "or exists (select 1 from pg_attribute a where a.attrelid = 'public.ledger_acts'::regclass and a.attnum > 0 "
         "and not a.attisdropped and a.attname not in ('clos_bal', 'un_clos_bal') "
         "and not has_column_privilege(" + g + ", a.attrelid, a.attnum, 'update')))) "
         "or exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
         "where n.nspname = 'public' and ((c.relkind = 'S' and has_sequence_privilege(" + g + ", c.oid, 'update')) "
         "or (c.relname in ('ledger_moves', 'counter_series', 'sequences_row') and c.relkind = 'r' "
         "and has_table_privilege(" + g + ", c.oid, 'insert, update, delete')))) "
         // A user without his role of this file, or a member of the group
         // that is no user's role of this file.
         "or exists (select 1 from public.users u left join pg_roles r on r.rolname = " + users_role + " "
         "where coalesce(u.user1, '') <> '' and (r.oid is null or not r.rolcanlogin or r.rolsuper or r.rolcreaterole "
         "or not pg_has_role(r.oid, " + g + ", 'member'))) "
         "or exists (select 1 from pg_auth_members am join pg_roles gr on gr.oid = am.roleid "
         "join pg_roles m on m.oid = am.member where gr.rolname = " + g + " and m.rolname not in "
         "(select " + users_role + " from public.users u where coalesce(u.user1, '') <> '')) end";
}

}  // namespace

const std::string& server_functions_sql() {
  static const std::string sql = make_server_functions_sql();
  return sql;
}

namespace {

// After the data file `database` (whose oid was `database_oid`) was
// dropped: its users' roles (named after its oid and marked as its own) and
// the group the program made for it. A user's role that something of
// another database still names stays without a log-on or a password, a
// member of nothing once the group goes; should the group stay, the file
// made next under this name takes it over.
void drop_file_roles(pqxx::nontransaction& tx, const std::string& database, unsigned database_oid) {
  const std::string prefix = "pelm_" + std::to_string(database_oid);
  const std::string users = "select rolname from pg_roles where (starts_with(rolname, $1 || '.') "
                            "or starts_with(rolname, $1 || '#')) and starts_with(shobj_description(oid, 'pg_authid'), "
                            "'Pelm user ') and substring(shobj_description(oid, 'pg_authid') from "
                            "', database oid ([0-9]+)$') = $2::text";
  const std::string group = "select rolname from pg_roles where rolname = " + group_name_sql("$3::text") +
                            " and shobj_description(oid, 'pg_authid') = " + group_mark_sql("$3::text", "$2::text");
  for (const auto& row : tx.exec_params("select rolname, rolcanlogin from (" + users + " union all (" + group +
                                            ")) r join pg_roles using (rolname)",
                                        prefix, std::to_string(database_oid), database)) {
    const std::string role = tx.quote_name(row[0].as<std::string>());
    try {
      tx.exec0("drop role " + role);
    } catch (const pqxx::sql_error&) {
      if (row[1].as<bool>()) tx.exec0("alter role " + role + " nologin password null");
    }
  }
}

}  // namespace

bool drop_data_file(pqxx::nontransaction& tx, const std::string& name, bool force) {
  const auto oid = tx.exec_params("select oid from pg_database where datname = $1", name);
  if (oid.empty()) return false;
  tx.exec0("drop database if exists " + tx.quote_name(name) + (force ? " with (force)" : ""));
  drop_file_roles(tx, name, oid[0][0].as<unsigned>());
  return true;
}

std::optional<TakenRole> taken_role(const pqxx::sql_error& e) {
  if (e.sqlstate() != "42710") return std::nullopt;
  const std::string text = e.what();
  const std::string lead = "the role ", tail = " exists on the server ";
  const auto from = text.find(lead);
  const auto to = from == std::string::npos ? from : text.find(tail, from + lead.size());
  if (to == std::string::npos) return std::nullopt;
  return TakenRole{.role = text.substr(from + lead.size(), to - from - lead.size()),
                   .group = text.compare(to + tail.size(), 10, "but is not") == 0};
}

std::string taken_role_text(const TakenRole& taken, const std::string& data_file) {
  return (taken.group ? "THE NAME OF THE GROUP ROLE OF DATA FILE " + data_file
                      : "THE NAME " + taken.role + " OF THE ROLE OF A USER OF DATA FILE " + data_file) +
         " IS TAKEN BY ANOTHER ROLE ON THE SERVER.";
}

std::string user_role(pqxx::transaction_base& tx, const std::string& database, const std::string& user_name) {
  const auto r = tx.exec_params("select " + user_role_sql("d.oid", "$2::text") + " from pg_database d where d.datname = $1",
                                database, user_name);
  if (r.empty()) throw std::invalid_argument("no data file " + database + " on the server");
  return r[0][0].as<std::string>();
}

std::string login_role(pqxx::transaction_base& tx, const std::string& database, const std::string& user_name) {
  const auto r = tx.exec_params("select case when exists (select 1 from pg_roles where rolname = r.own) then r.own "
                                "else $2::text end from (select " + user_role_sql("d.oid", "$2::text") +
                                    " as own from pg_database d where d.datname = $1) r",
                                database, user_name);
  if (r.empty()) throw std::invalid_argument("no data file " + database + " on the server");
  return r[0][0].as<std::string>();
}

const std::string& file_group_sql() {
  // The blanket rights above give the group what the counter and posting
  // rules keep to themselves: their own rights come last.
  static const std::string sql = kFileGroupSql + rule_rights_sql();
  return sql;
}

const std::string& file_rights_version() {
  static const std::string version = kRightsVersion;
  return version;
}

const std::string& file_rights_needed_sql() {
  static const std::string sql = make_needed_sql();
  return sql;
}

void set_file_rights(pqxx::connection& conn) {
  pqxx::work tx(conn);
  tx.exec(server_functions_sql());
  tx.exec(file_group_sql());
  tx.commit();
}

void adopt_file_group(pqxx::connection& conn) {
  pqxx::work tx(conn);
  tx.exec(file_group_sql());
  tx.commit();
}

std::string file_group_role(pqxx::transaction_base& tx) {
  return tx.exec1("select public.pelm_file_group()")[0].as<std::string>();
}

}  // namespace pelm::schema
