// The users' roles of a data file and the server functions that change
// them; see user_roles.h. The statements are idempotent: run again on a
// file that has them, they change nothing.
#include "schema/user_roles.h"

#include <stdexcept>
#include <string>

#include "schema/rights_sql.h"
#include "schema/sql_text.h"
#include "schema/user_names.h"

namespace pelm::schema {
namespace {

using namespace rights_sql;

// Joins three pieces of SQL in the order the server must run them, then puts values in place of
// the words in capitals. The filling comes after the joining, so it reaches the names' text too,
// and a marker's word used there by chance would be replaced as well. No connection or file name
// is passed in: what depends on the data file goes in as an SQL expression the server works out,
// so one text serves every file. The tables named in the grants at the end (users, protect,
// daybok, inventory, bills, reps) must exist before the script runs.
std::string make_server_functions_sql() {
  // The roles come first because the ownership changes and grants at the end name them. Roles
  // belong to the whole server, not to one database, so another data file may have made them
  // already; CREATE ROLE has no "if not exists" form, hence the tests. pelm_file_group() stands
  // this early because pelm_is_file_login() is an SQL function that calls it, and PostgreSQL by
  // default checks an SQL function's body when it is created. PL/pgSQL functions are freer in
  // their order.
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

)sql";
  // The names' functions (user_names.h) come before the add and the rename,
  // which check a name with them.
  sql += user_names_sql();
  // Inside a SECURITY DEFINER function current_user is the owner, pelm_role_admin, so the checks
  // ask session_user, which stays the connected role. Two offsets hang on prefixes:
  // 'SCRAM-SHA-256$' has 14 characters, so substr(password, 15) begins at the iterations, and
  // 'SCRAM-SHA-256$4096:abc$...' gives '4096:abc'; 'pelm_right:' has 11, so substr(rolname, 12) is
  // the menu item. In pelm_drop_user() the row is deleted before the search for another user of
  // the same role, which would otherwise find the dropped user himself. A new function needs its
  // entry in the closing list, which sets owner and rights.
  sql += R"sql(-- The server role a user of this file signs on as (see user_role_sql()).
-- Two names are one user's exactly when they give one role: the name in
-- small letters, as lower() makes it (so 'Ram', 'RAM' and 'ram' are one
-- user, and so are names that only a fold of case tells apart).
create or replace function public.pelm_user_role(p_name text) returns text
language sql stable set search_path = pg_catalog, pg_temp
as $$ select USER_ROLE_OF_NAME $$;

-- The users row of the connected role in this file (null for any other role).
-- Asked by the grants and the rules' own functions (the books' rule reads
-- the noted row itself, kRuleCaller, and asks it only where the session
-- has noted none): a PL/pgSQL body, whose plans the session
-- keeps (an SQL function's are made again in every statement that calls
-- it), and a search_path of its own. The session makes a kept plan again
-- whenever it is run under another search_path than it was made under,
-- and the rules' functions, which fix theirs, and the user's statements
-- call it in turn; the setting's change at each call costs a fraction of
-- that.
create or replace function public.pelm_caller_id() returns integer
language plpgsql stable set search_path = pg_catalog, pg_temp
as $$
declare
  me integer;
begin
  -- Found once a session (pelm_note_caller), while his users row stands
  -- as it was then.
  if to_regclass('public.pelm_callers') is not null then
    select c.userid into me from public.pelm_callers c join public.users u on u.userid = c.userid
     where c.backend = pg_catalog.pg_backend_pid() and c.role = session_user and u.user1 = c.user1;
    if found then
      return me;
    end if;
  end if;
  me := (select u.userid from public.users u,
           (select d.oid from pg_catalog.pg_database d where d.datname = pg_catalog.current_database()) f
          where USER_ROLE_OF_ROW = session_user order by u.userid limit 1);
  if me is not null and to_regprocedure('public.pelm_note_caller()') is not null
     and pg_catalog.current_setting('transaction_read_only') = 'off' then
    perform public.pelm_note_caller();
  end if;
  return me;
end $$;

-- Whether the connected role holds a menu item's right: his role is a
-- member of the right's role (pelm_take_rights; user 1's through the
-- administrator's right, a member of every right's). Asked of the server's
-- cache of roles; an SQL function, which a query that asks it for many
-- rights (a grant, for each of a window's) takes into its own plan.
create or replace function public.pelm_holds_right(item text) returns boolean
language sql stable
as $$
  select coalesce(pg_catalog.pg_has_role(session_user,
                                         pg_catalog.to_regrole(pg_catalog.quote_ident('pelm_right:' || item)),
                                         'MEMBER'), false)
$$;

-- Whether the connected role may use a menu item: the program's superuser,
-- user 1 always; any other user when he held the item's right when he
-- logged on. A null item asks for user 1.
create or replace function public.pelm_caller_may(item text) returns boolean
language plpgsql stable set search_path = pg_catalog, pg_temp
as $$
begin
  return (item is not null and public.pelm_holds_right(item))
      or public.pelm_caller_id() = 1
      or coalesce((select r.rolsuper from pg_catalog.pg_roles r
                    where r.oid = pg_catalog.to_regrole(pg_catalog.quote_ident(session_user))), false);
end $$;

-- Makes the user's role a member of the roles of the rights his rows allow
-- (user 1: of the administrator's, a member of every right's role), and of
-- no other right:
-- the rights the server asks of his sessions are those he held when he
-- logged on (his log-on calls it, pelm_take_log_on), as his menus are.
-- A right's role missing yet is made. The log-on's own and the rights run's.
create or replace function public.pelm_take_rights(p_userid integer) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  me text;
  r record;
begin
  select public.pelm_user_role(u.user1) into me from public.users u where u.userid = p_userid;
  if me is null or not exists (select 1 from pg_roles where rolname = me) then
    return;
  end if;
  for r in select distinct 'pelm_right:' || p.mnu_name as role, p.mnu_name as item from public.protect p
            where p.user_id = p_userid and p.permit = -1 and p_userid <> 1 and left(p.mnu_name, 1) <> '*'
              and not exists (select 1 from pg_roles ro where ro.rolname = 'pelm_right:' || p.mnu_name) loop
    -- Made at once by another file's log-on, the role is there.
    begin
      execute format('create role %I nologin', r.role);
      execute format('comment on role %I is %L', r.role, 'Pelm right ' || r.item);
    exception when duplicate_object or unique_violation then
      null;
    end;
  end loop;
  for r in
    with wanted as (
      select ro.oid, ro.rolname from pg_roles ro
       where ro.rolname like 'pelm\_right:%' and not ro.rolcanlogin
         and shobj_description(ro.oid, 'pg_authid') = 'Pelm right ' || substr(ro.rolname, 12)
         and (case when p_userid = 1 then ro.rolname = 'pelm_right:*administrator'
                   else exists (select 1 from public.protect p where p.user_id = p_userid and p.permit = -1
                                  and left(p.mnu_name, 1) <> '*' and 'pelm_right:' || p.mnu_name = ro.rolname) end)),
    held as (
      select g.oid, g.rolname from pg_auth_members m join pg_roles g on g.oid = m.roleid
       where m.member = (select oid from pg_roles where rolname = me) and g.rolname like 'pelm\_right:%')
    select w.rolname, true as give from wanted w where w.oid not in (select oid from held)
    union all
    select h.rolname, false from held h where h.oid not in (select oid from wanted)
  loop
    if r.give then
      execute format('grant %I to %I', r.rolname, me);
    else
      execute format('revoke %I from %I', r.rolname, me);
    end if;
  end loop;
end $$;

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
-- plain login role with the password of `p_verifier` and at most
-- USER_SESSIONS sessions at once (one user cannot take the server's
-- connections from the others), marked as his and a member of this file's
-- group and of pelm_file_users alone. A role of that name that is anything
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
    execute format('create role %I login nosuperuser nocreatedb nocreaterole inherit connection limit USER_SESSIONS '
                   'password %L', role_name, p_verifier);
  elsif r.powers then
    raise exception 'the role % exists on the server with powers of its own', role_name using errcode = '42710';
  else
    execute format('alter role %I login connection limit USER_SESSIONS password %L', role_name, p_verifier);
    -- Left by this file before (a user deleted while his role stayed): a
    -- member of nothing but this file's group.
    for r in select g.rolname from pg_auth_members m join pg_roles g on g.oid = m.roleid
             join pg_roles ro on ro.oid = m.member
             where ro.rolname = role_name and g.rolname not in (public.pelm_file_group(), 'pelm_file_users')
               and not (g.rolname like 'pelm\_right:%' and not g.rolcanlogin) loop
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
  perform public.pelm_check_user_name('mnu_usr_add', p_name, null);
  if coalesce(p_verifier, '') not like 'SCRAM-SHA-256$%' then
    raise exception 'a password must come as a SCRAM verifier' using errcode = '22023';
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

-- Whether `p_verifier`, made with the salt pelm_user_salt() tells, is the
-- verifier this file records for the user: the log-on's proof of the typed
-- password, whatever the user's role was given as its password by a
-- session of its own (PostgreSQL lets every role set its own). With the
-- caller's own rights: the log-on asks it as the program's superuser, and
-- no user's role, which cannot read the verifiers, can try passwords with it.
create or replace function public.pelm_password_proved(p_userid integer, p_verifier text) returns boolean
language sql stable set search_path = pg_catalog, pg_temp
as $$ select exists (select 1 from public.users where userid = p_userid and password = p_verifier) $$;

-- Gives every role of this file's users the password the file records for
-- it (the first row's of a role, as the file's rights give it) where a
-- session of the role set another, and returns how many it set. With the
-- caller's own rights: the roles' passwords are the superuser's to read,
-- and the log-on runs it as the program's superuser, so a password a user
-- set on his role by SQL opens nothing after the next log-on of anyone.
create or replace function public.pelm_restore_role_passwords() returns integer
language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  r record;
  n integer := 0;
begin
  perform pg_advisory_xact_lock(1346718736, 1);  -- the roles' passwords, one change at a time
  for r in select f.role_name, f.password
           from (select distinct on (public.pelm_user_role(u.user1)) public.pelm_user_role(u.user1) as role_name,
                        u.password
                 from public.users u where coalesce(u.user1, '') <> ''
                 order by public.pelm_user_role(u.user1), u.userid) f
           join pg_authid a on a.rolname = f.role_name
           where f.password like 'SCRAM-SHA-256$%' and a.rolpassword is distinct from f.password
             and public.pelm_is_file_login(f.role_name) loop
    execute format('alter role %I password %L', r.role_name, r.password);
    n := n + 1;
  end loop;
  return n;
end $$;

-- Ends the sessions on this data file of the role of one of its users: a
-- user whose password another user has just set (who could otherwise, from
-- a session he already holds, set his role's password back to one he
-- knows), a user deleted. pg_terminate_backend asks a role that is no
-- superuser to be a member of the role it ends: the functions' owner takes
-- the role for this moment and gives it back. Never the caller's own role,
-- nor a role that is no login of this file. Waits up to a second for each
-- session to end.
create or replace function public.pelm_end_role_sessions(p_role text) returns void
language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  taken boolean;
  r record;
begin
  if p_role is null or p_role = session_user or not public.pelm_is_file_login(p_role) then
    return;
  end if;
  taken := not pg_has_role('pelm_role_admin', p_role, 'member');
  if taken then
    execute format('grant %I to pelm_role_admin', p_role);
  end if;
  for r in select a.pid from pg_stat_activity a
           where a.usesysid = (select oid from pg_roles where rolname = p_role)
             and a.datid = (select oid from pg_database where datname = current_database())
             and a.pid <> pg_backend_pid() loop
    perform pg_terminate_backend(r.pid, 1000);
  end loop;
  if taken then
    execute format('revoke %I from pelm_role_admin', p_role);
  end if;
end $$;

-- Ends once more, after the change of a user's password has been
-- committed, the sessions of that user: one he opened with his old
-- password while the change was being made outlives the change's own end
-- of his sessions. The caller shows that he set the password by its
-- verifier. False, and nothing ended: the verifier is not the user's.
-- Asks the right of Users > Modify; never ends the caller's own sessions.
create or replace function public.pelm_end_user_sessions(p_userid integer, p_verifier text) returns boolean
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_name text;
begin
  if not public.pelm_caller_may('mnu_usr_mod') then
    raise exception 'permission denied to end users'' sessions' using errcode = '42501';
  end if;
  select user1 into v_name from public.users
  where userid = p_userid and password = p_verifier and p_verifier like 'SCRAM-SHA-256$%';
  if not found then
    return false;
  end if;
  perform public.pelm_end_role_sessions(public.pelm_user_role(v_name));
  return true;
end $$;

-- Sets a user's password on his row and his role. Null: no such user;
-- false: the old verifier (made with the stored salt) does not match. No
-- old verifier: the administrator sets another user's password without it
-- (so he shuts out a user the books name, who cannot be deleted); refused
-- to anybody else, and to him for his own. Another user's password set,
-- the sessions that user holds on this file end.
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
  if p_old_verifier is null then
    if public.pelm_caller_id() is distinct from 1 or public.pelm_user_role(u.user1) = session_user then
      raise exception 'only the administrator sets another user''s password without the old one'
        using errcode = '42501';
    end if;
  elsif u.password is distinct from p_old_verifier then
    return false;
  end if;
  if not public.pelm_is_file_login(public.pelm_user_role(u.user1)) then
    raise exception 'user % has no role of this data file', u.user1 using errcode = '42501';
  end if;
  perform pg_advisory_xact_lock(1346718736, 1);  -- the roles' passwords, one change at a time
  update public.users set password = p_new_verifier where userid = p_userid;
  execute format('alter role %I password %L', public.pelm_user_role(u.user1), p_new_verifier);
  perform public.pelm_end_role_sessions(public.pelm_user_role(u.user1));
  return true;
end $$;

create or replace function public.pelm_rename_user(p_userid integer, p_new_name text) returns boolean
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  old_name text;
begin
  perform public.pelm_check_user_name('mnu_usr_mod', p_new_name, p_userid);
  select user1 into old_name from public.users where userid = p_userid for update;
  if not found then
    return false;
  end if;
  if public.pelm_user_role(p_new_name) <> public.pelm_user_role(old_name)
     and exists (select 1 from pg_roles where rolname = public.pelm_user_role(p_new_name)) then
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

-- Drops a user: his open sessions on this file, his rights rows, his row
-- and his role, with whatever the role owns or was granted in this file (a
-- large object he made, say), so that nothing he did keeps his role alive.
-- Should something of another database still name the role, it stays
-- without a log-on, a password or a membership. A row whose name folds onto
-- another user's (left by an earlier release) goes without the role it
-- shares, which is from then on the first such row's, with his password
-- alone: the log-on and pelm_caller_id() take the first row of a role.
-- False: no such user. Refused for user 1 and for a user the books name.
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
  role_name := public.pelm_user_role(v_name);
  if exists (select 1 from pg_roles where rolname = role_name) and not public.pelm_is_file_login(role_name) then
    raise exception 'user % has no role of this data file', v_name using errcode = '42501';
  end if;
  perform public.pelm_end_role_sessions(role_name);
  delete from public.protect where user_id = p_userid;
  delete from public.users where userid = p_userid;
  select u.user1, u.password into r from public.users u
  where public.pelm_user_role(u.user1) = role_name order by u.userid limit 1;
  if found then
    perform public.pelm_make_user_role(r.user1, case when r.password like 'SCRAM-SHA-256$%' then r.password end);
    return true;
  end if;
  if not exists (select 1 from pg_roles where rolname = role_name) then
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
      'pelm_holds_right(text)', 'pelm_caller_may(text)', 'pelm_caller_id()', 'pelm_is_file_login(text)',
      'pelm_file_group()',
      'pelm_group_mark()', 'pelm_name_reserved(text)', 'pelm_name_well_formed(text)',
      'pelm_check_user_name(text,text,integer)', 'pelm_user_role(text)',
      'pelm_make_user_role(text,text)', 'pelm_name_in_new_set(text)', 'pelm_name_capital_skeleton(text)',
      'pelm_name_small_skeleton(text)', 'pelm_name_refusal(text,integer)', 'pelm_password_proved(integer,text)',
      'pelm_restore_role_passwords()',
      'pelm_end_role_sessions(text)', 'pelm_end_user_sessions(integer,text)', 'pelm_take_rights(integer)'] loop
    execute format('alter function public.%s owner to pelm_role_admin', f);
    execute format('revoke all on function public.%s from public', f);
  end loop;
end $$;

-- The rules' own functions ask who the caller is, too (counter_rules.h);
-- the log-on's takes the user's rights.
grant execute on function public.pelm_user_role(text) to pelm_rule_keeper;
grant execute on function public.pelm_take_rights(integer) to pelm_rule_keeper;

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
  // The value becomes the whole select list of pelm_file_group(), so it must be one SQL expression
  // giving text. Each of these passes searches the result of the one before: a value that
  // contained the word of a later marker would have that word replaced too. replace_marker() is
  // case-sensitive and also replaces inside SQL comments.
  sql = replace_marker(sql, "GROUP_OF_THIS_FILE", kGroupOfThisFile);
  // This marker stands between apostrophes in the text, unlike the one before, so the value goes
  // in as plain characters and must not contain an apostrophe. The server keeps it as the comment
  // on pelm_file_group(), where obj_description() can read back which version a file's functions
  // were made with.
  sql = replace_marker(sql, "RIGHTS_VERSION", kRightsVersion);
  // CREATE ROLE and ALTER ROLE take no bound parameters, so the limit is written into the
  // statement as digits. It lands in three places: the two format strings of pelm_make_user_role()
  // and the SQL comment above it. A changed limit reaches a role that exists already when
  // pelm_make_user_role() next runs for it, since its ALTER ROLE sets the limit again.
  sql = replace_marker(sql, "USER_SESSIONS", std::to_string(kUserRoleSessions));
  // As with the group, the value is an expression and stands alone after "select" in
  // pelm_group_mark(). It is evaluated when the function is called, in the database the session is
  // connected to, not while this text is made.
  sql = replace_marker(sql, "MARK_OF_THIS_FILE", kMarkOfThisFile);
  // Both arguments are pieces of SQL, not values: the first gives the file's oid, the second the
  // name, here the parameter of pelm_user_role(). user_role() and login_role() below build their
  // queries with the same user_role_sql(), so the program and the server work out the same role
  // for a name. A rule written a second time by hand in either place could drift, and a log-on
  // would then look for a role the server had not made.
  sql = replace_marker(sql, "USER_ROLE_OF_NAME", user_role_sql(kOidOfThisFile, "p_name"));
  // The same rule, written for the query in pelm_caller_id(): f is the subquery's single row for
  // the current database and u the users row, so a change of either alias there must be made here
  // too. The marker is followed directly by "= session_user" with no brackets around it, so the
  // expression has to bind tighter than the equals sign. Where several rows give one role, the
  // query's order by userid takes the lowest id.
  sql = replace_marker(sql, "USER_ROLE_OF_ROW", user_role_sql("f.oid", "u.user1"));
  // This becomes the last argument of a format() call in pelm_make_user_role(), so it must be a
  // single expression with no comma outside brackets. It may yield any text, apostrophes included,
  // because %L quotes the result before it becomes part of the COMMENT statement. The comment is
  // written on both paths, for a role just made and for one brought up to date.
  sql = replace_marker(sql, "USER_MARK_OF_NAME", user_mark_sql("p_name", "current_database()", kOidOfThisFile));
  // pelm_rename_user() has no p_name, so its mark is built from p_new_name. The line before leaves
  // this marker alone, as the two words part at NAME and NEW_NAME. The mark is written after ALTER
  // ROLE ... RENAME because COMMENT ON ROLE finds the role by its new name. A rename from 'Ram' to
  // 'RAM' gives the same role: role and mark stay as they are, and just users.user1 changes. A
  // marker added to the SQL needs a replacement here as well, or its bare word is sent to the
  // server.
  return replace_marker(sql, "USER_MARK_OF_NEW_NAME",
                        user_mark_sql("p_new_name", "current_database()", kOidOfThisFile));
}

}  // namespace

// Hands out a reference to one shared text that lives as long as the program, so a caller may keep
// the reference and must not expect a text of its own to change. The text is a script of many
// statements without parameters, to be sent whole and in order: its later parts use the roles and
// functions its earlier parts make.
const std::string& server_functions_sql() {
  // Made at the first call and kept. C++ lets one thread build a local static while others wait,
  // so two log-ons at once do not build it twice. Building it inside the function also means it
  // does not hang on the order in which the source files' own statics are initialised. Should the
  // building throw, nothing is kept and the next call tries again.
  static const std::string sql = make_server_functions_sql();
  // The same object is returned at each call, so the copying done by the eight replacement passes
  // is paid for once in the life of the program.
  return sql;
}

// Reads back from a server error which role name was in the way, so that the user can be told in
// the program's own words. It recognises the message pelm_make_user_role() raises for a role with
// powers of its own, and gives the role's name as the server wrote it. Any error it does not
// recognise gives nullopt, which says nothing about whether the statement succeeded: the caller
// still has the error in hand and must deal with it.
std::optional<TakenRole> taken_role(const pqxx::sql_error& e) {
  // The code is necessary but not enough: pelm_rename_user() raises 42710 too, with 'name ... is
  // in use', and so does PostgreSQL itself for an object that exists already. Those pass this line
  // and fall out below, because their wording lacks the lead or the tail.
  if (e.sqlstate() != "42710") return std::nullopt;
  // A copy of the message, so the positions found below all refer to one string. The words after
  // the severity come from the RAISE in the function and are not translated by the server's
  // language setting, which is what makes searching them workable.
  const std::string text = e.what();
  // These two must match, blanks included, the text 'the role % exists on the server with powers
  // of its own' in pelm_make_user_role(). A change of wording there alone raises no error here:
  // the function would just return nullopt, and the special message would no longer be shown.
  const std::string lead = "the role ", tail = " exists on the server ";
  // Searched for rather than expected at the start, since the server's message may carry a
  // severity such as "ERROR:" in front.
  const auto from = text.find(lead);
  // The test for npos comes before the addition because npos is the largest size_t: npos + 9 wraps
  // round to 8, and the search would then start inside a message that has no lead. Starting after
  // the lead also keeps the tail from being found in front of the name.
  const auto to = from == std::string::npos ? from : text.find(tail, from + lead.size());
  // One test covers both misses, as `to` takes over npos from `from` when the lead is missing.
  if (to == std::string::npos) return std::nullopt;
  // In "the role R7 exists on the server with powers of its own" from is 0, the lead is 9 long and
  // to is 11, so the name is the 11 - 0 - 9 = 2 characters from position 9: "R7". The tail is 22
  // long, so the comparison starts at 33 and sees "with power", which is not "but is not": group
  // is false. The start cannot lie past the end of the text, because the whole tail was found; a
  // shorter remainder simply compares unequal.
  return TakenRole{.role = text.substr(from + lead.size(), to - from - lead.size()),
                   .group = text.compare(to + tail.size(), 10, "but is not") == 0};
}

// Words the result of taken_role() for the user. For a group role the message names the data file
// alone and leaves taken.role out; for a user's role it gives both. The two names are put in
// exactly as passed, without a change of case.
std::string taken_role_text(const TakenRole& taken, const std::string& data_file) {
  // The brackets around the choice are needed: + binds tighter than ?:, so without them the ending
  // would be joined to the second text alone. With group false, role "R7" and file "BOOKS" the
  // result is "THE NAME R7 OF THE ROLE OF A USER OF DATA FILE BOOKS IS TAKEN BY ANOTHER ROLE ON
  // THE SERVER."
  return (taken.group ? "THE NAME OF THE GROUP ROLE OF DATA FILE " + data_file
                      : "THE NAME " + taken.role + " OF THE ROLE OF A USER OF DATA FILE " + data_file) +
         " IS TAKEN BY ANOTHER ROLE ON THE SERVER.";
}

// Has the server work out the role name a user of the given data file signs on as. The file need
// not be the database tx is connected to, because pg_database lists the databases of the whole
// server; this is why the oid comes from a row here and not from the current database, as in
// pelm_user_role(). The answer is a computed name: neither the user nor the role is looked up, so
// a name nobody has gives a role name too.
std::string user_role(pqxx::transaction_base& tx, const std::string& database, const std::string& user_name) {
  // The file's name and the user's are bound as $1 and $2, so an apostrophe in either cannot end
  // the statement; just the expression from user_role_sql() is joined into the text. "d.oid"
  // refers to the alias in this query. The cast in $2::text fixes the parameter's type, which the
  // server might otherwise be unable to settle from the expression alone. $1 is compared with
  // datname as it stands, so capitals count.
  const auto r = tx.exec_params("select " + user_role_sql("d.oid", "$2::text") + " from pg_database d where d.datname = $1",
                                database, user_name);
  // Database names are unique on a server, so the result has one row or none. None means that no
  // database has this name, and it must be caught before r[0][0] is read. It is thrown as
  // invalid_argument, not as a database error, since the query itself succeeded: a handler for
  // pqxx's errors does not see it.
  if (r.empty()) throw std::invalid_argument("no data file " + database + " on the server");
  // Copies the name out of the result, so it stays valid after r is gone.
  return r[0][0].as<std::string>();
}

// Chooses the role to connect as: the user's own role for this data file where the server has one,
// otherwise the name as it was given, with its capitals. The second case lets a name that is
// itself a server role be used, one that has no role made for this file. The returned string does
// not tell which case applied; a caller who needs to know can compare it with user_role().
std::string login_role(pqxx::transaction_base& tx, const std::string& database, const std::string& user_name) {
  // The inner select works out the file's role name once, as r.own, and the outer CASE both tests
  // it against pg_roles and returns it, so the name tested and the name returned cannot differ. $2
  // stands in the text more than once but is one bound value. The cast in the ELSE branch gives
  // both branches the type text.
  const auto r = tx.exec_params("select case when exists (select 1 from pg_roles where rolname = r.own) then r.own "
                                "else $2::text end from (select " + user_role_sql("d.oid", "$2::text") +
                                    " as own from pg_database d where d.datname = $1) r",
                                database, user_name);
  // A missing file does not fall back to the name as given: with no row from pg_database the inner
  // select is empty, the CASE is not evaluated for anything, and the result has no rows. The
  // fallback is for a missing role in a file that exists.
  if (r.empty()) throw std::invalid_argument("no data file " + database + " on the server");
  // One row and one column at this point: pg_database holds at most one row of that name, and the
  // line above has ruled out none.
  return r[0][0].as<std::string>();
}

}  // namespace pelm::schema
