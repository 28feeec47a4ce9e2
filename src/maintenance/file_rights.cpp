/*
 * Sets the rights in one transaction, so a failing statement leaves the earlier rights as they
 * were.
 */
#include "maintenance/file_rights.h"

namespace pelm::maintenance {

// The same rights as the creation scripts give a new data file.
void give_file_rights(pqxx::connection& conn, const std::string& database) {
  pqxx::work tx(conn);
  tx.exec0(
      "do $$ begin "
      "if not exists (select 1 from pg_roles where rolname = 'pelm_users') then create role pelm_users nologin; "
      "end if; end $$");
  const std::string db = tx.quote_name(database);
  tx.exec0("revoke all on database " + db + " from public");
  tx.exec0("grant connect, temporary on database " + db + " to pelm_users");
  tx.exec0("revoke create on schema public from public");
  tx.exec0("grant usage on schema public to pelm_users");
  // Reaches only the tables that exist at this moment, so the restore must have made them first;
  // the same holds for the sequences below.
  tx.exec0("grant select, insert, update, delete on all tables in schema public to pelm_users");
  tx.exec0("grant usage, select, update on all sequences in schema public to pelm_users");
  tx.commit();
}

}  // namespace pelm::maintenance
