-- Rights on a data file. Application users are ordinary login roles, members
-- of the group role pelm_users, which holds the table rights; nobody else
-- may connect. The schema upgrade at log-on grants the same on what it adds.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'pelm_users') then
    create role pelm_users nologin;
  end if;
end $$;

revoke all on database :"DBNAME" from public;
grant connect, temporary on database :"DBNAME" to pelm_users;
revoke create on schema public from public;
grant usage on schema public to pelm_users;
grant select, insert, update, delete on all tables in schema public to pelm_users;
grant usage, select, update on all sequences in schema public to pelm_users;
