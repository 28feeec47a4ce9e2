// The rights of a data file made from a backup. The backup is restored
// without the ownership and rights recorded in it (they name the roles of
// the file it was taken from); this gives the new file the rights every
// data file has: only the users' group may connect, and the group holds
// the table rights. One function, so that the role model lives in one place.
#pragma once

#include <pqxx/pqxx>
#include <string>

namespace pelm::maintenance {

// Runs in the new data file, as the role that owns it.
void give_file_rights(pqxx::connection& conn, const std::string& database);

}  // namespace pelm::maintenance
