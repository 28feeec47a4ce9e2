// The server functions that judge a user's name; see user_names.h. The
// statements are idempotent, as the rest of server_functions_sql().
#include "schema/user_names.h"

namespace pelm::schema {
namespace {

constexpr const char* kUserNamesSql = R"sql(-- Names kept for the program's own roles, in any case: its groups and job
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
-- ' clerk' would be a second 'clerk' that nobody can type at the log-on),
-- and nowhere a space other than the keyboard's blank or a character shown
-- as nothing (Unicode's default ignorables: zero-width spaces and joiners,
-- the soft hyphen, the byte-order mark, direction marks, variation
-- selectors ...): 'ADMIN' with a no-break space or 'AD' and 'MIN' with a
-- zero-width space between would be another user who looks like 'admin' in
-- every list.
create or replace function public.pelm_name_well_formed(p_name text) returns boolean
language sql immutable set search_path = pg_catalog, pg_temp
as $$
  select coalesce(p_name, '') <> '' and octet_length(p_name) <= 50
     and p_name !~ '[[:cntrl:]]' and p_name !~ '^[[:space:]]' and p_name !~ '[[:space:]]$'
     and p_name !~ '[\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]'
     and p_name !~ '[\u00ad\u034f\u061c\u115f\u1160\u17b4\u17b5\u180b-\u180f\u200b-\u200f\u202a-\u202e]'
     and p_name !~ '[\u2060-\u206f\u3164\ufe00-\ufe0f\ufeff\uffa0\ufff0-\ufff8\U000e0000-\U000e0fff]'
$$;

-- Whether a new name (an add's, a rename's) holds only what shows as itself
-- on every screen and keyboard: ASCII letters and digits, the keyboard's
-- blank inside, and the marks a clerk's name needs (full stop, hyphen,
-- underscore, apostrophe, ampersand, @). The server cannot judge which of
-- Unicode's letters look like others ('АDМIN' in Cyrillic letters, 'admin'
-- with a braille blank or a musical symbol shown as nothing): none is taken.
-- Names stored before stay as they are; nothing refuses them at the log-on
-- or at the file's rights run.
create or replace function public.pelm_name_in_new_set(p_name text) returns boolean
language sql immutable set search_path = pg_catalog, pg_temp
as $$ select coalesce(p_name ~ '^[A-Za-z0-9 ._''&@-]+$', false) $$;

-- A name is shown in two forms: in capitals (the log-on's list) and in
-- small letters (Modify's list, the Add window's box). Each form has its
-- skeleton, the ASCII characters that look alike in that form folded as
-- Unicode's confusables table folds them; two names of one skeleton in
-- either form look alike. Nothing else does: 'nell' and 'neil' are two
-- names in both forms, and an i is an l in neither.
-- In capitals: 0 as O; 1 and | as I ('RAJ1' is 'RAJI', 'SALES10' 'SALESIO').
create or replace function public.pelm_name_capital_skeleton(p_name text) returns text
language sql immutable set search_path = pg_catalog, pg_temp
as $$ select translate(upper(p_name), '01|', 'OII') $$;

-- In small letters: 0 as o; 1 and | as l; m as rn ('adrnin' is 'admin').
create or replace function public.pelm_name_small_skeleton(p_name text) returns text
language sql immutable set search_path = pg_catalog, pg_temp
as $$ select replace(translate(lower(p_name), '01|', 'oll'), 'm', 'rn') $$;

-- Why user `p_userid` (null: a user to be added) may not take the name
-- `p_name`, as the add window says it, with the SQLSTATE the server's add
-- and rename raise it with; all null when he may. In this order: a
-- character that does not show as itself or a name not well formed
-- (22023, naming the character); a name kept for the program's own roles
-- (42939, saying so); another user's name (23505), and where it only looks
-- like his, `alike` says which user and in which form.
create or replace function public.pelm_name_refusal(p_name text, p_userid integer, out refusal_state text,
                                                    out refusal text, out alike text)
language plpgsql stable set search_path = pg_catalog, pg_temp
as $$
declare
  bad text;
  code text;
  other text;
begin
  if not public.pelm_name_well_formed(p_name) or not public.pelm_name_in_new_set(p_name) then
    refusal_state := '22023';
    refusal := 'NAME NOT ACCEPTED. USE ALTERNATE NAME';
    select c into bad from regexp_split_to_table(p_name, '') with ordinality as t(c, n)
    where c !~ '^[A-Za-z0-9 ._''&@-]$' order by n limit 1;
    if bad is not null then
      code := upper(to_hex(ascii(bad)));
      refusal := refusal || '. THE CHARACTER '
        || case when public.pelm_name_well_formed(bad) then '"' || bad || '" ' else '' end
        || '(U+' || repeat('0', greatest(0, 4 - length(code))) || code || ') IS NOT TAKEN IN A NAME.';
    elsif coalesce(p_name, '') <> '' and octet_length(p_name) > 50 then
      refusal := refusal || '. A NAME HOLDS AT MOST 50 CHARACTERS.';
    elsif coalesce(p_name, '') <> '' then
      refusal := refusal || '. A NAME DOES NOT BEGIN OR END WITH A BLANK.';
    end if;
    return;
  end if;
  if public.pelm_name_reserved(p_name) then
    refusal_state := '42939';
    refusal := 'NAME NOT ACCEPTED. USE ALTERNATE NAME. THE NAME IS KEPT FOR THE PROGRAM''S OWN ROLES.';
    return;
  end if;
  select u.user1 into other from public.users u
  where u.userid is distinct from p_userid and lower(u.user1) = lower(p_name) order by u.userid limit 1;
  if found then
    refusal_state := '23505';
    refusal := 'THIS USER NAME EXISTS.';
    return;
  end if;
  select upper(u.user1) into other from public.users u
  where u.userid is distinct from p_userid
    and public.pelm_name_capital_skeleton(u.user1) = public.pelm_name_capital_skeleton(p_name)
  order by u.userid limit 1;
  if found then
    refusal_state := '23505';
    alike := upper(p_name) || ' LOOKS LIKE THE USER ' || other || '.';
    refusal := 'THIS USER NAME EXISTS. ' || alike;
    return;
  end if;
  select lower(u.user1) into other from public.users u
  where u.userid is distinct from p_userid
    and public.pelm_name_small_skeleton(u.user1) = public.pelm_name_small_skeleton(p_name)
  order by u.userid limit 1;
  if found then
    refusal_state := '23505';
    alike := lower(p_name) || ' LOOKS LIKE THE USER ' || other || '.';
    refusal := 'THIS USER NAME EXISTS. ' || alike;
  end if;
end $$;

-- The start of the add of user `p_name` (`p_userid` null) and of the
-- rename of user `p_userid` to it: refuses a caller without the right to
-- `p_item` (42501), then, with the names held still until the caller's
-- transaction ends (one add or rename at a time), a name he may not take,
-- as pelm_name_refusal() tells it.
create or replace function public.pelm_check_user_name(p_item text, p_name text, p_userid integer) returns void
language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  r record;
begin
  if not public.pelm_caller_may(p_item) then
    raise exception 'permission denied to % users', case when p_userid is null then 'add' else 'rename' end
      using errcode = '42501';
  end if;
  perform pg_advisory_xact_lock(1346718736, 0);
  select * into r from public.pelm_name_refusal(p_name, p_userid);
  if r.refusal is not null then
    raise exception '%', r.refusal using errcode = r.refusal_state;
  end if;
end $$;

-- Left by earlier releases: one skeleton for both forms, and the checks
-- the skeleton and the refusal above replace.
drop function if exists public.pelm_name_skeleton(text);
drop function if exists public.pelm_new_name_allowed(text);
drop function if exists public.pelm_check_user_name(text);

)sql";

}  // namespace

// The pointer is to a constant of the program, so nobody frees it and it stays valid. The text
// cannot do its work alone: pelm_check_user_name() calls pelm_caller_may(), which
// server_functions_sql() creates further on. PostgreSQL accepts that order because it looks up the
// names in a PL/pgSQL body when the function runs, not when it is made. A function added to this
// text also belongs, with its argument types, in the list at the end of server_functions_sql();
// without that it keeps the creating role as owner and PUBLIC may execute it.
const char* user_names_sql() { return kUserNamesSql; }

}  // namespace pelm::schema
