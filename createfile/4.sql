-- Rights on a data file. Nobody may connect or create objects until the
-- program gives the file its own group role and the server functions that
-- keep its users (schema/file_rights.cpp), right after these scripts.
revoke all on database :"DBNAME" from public;
revoke create on schema public from public;
