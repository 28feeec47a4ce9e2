// Looking at and dropping whole data files on the server, for the
// maintenance operations that make new files (the next year's file, the
// duplicate file), and telling whose firm a data file holds.
#pragma once

#include <optional>
#include <string>

#include "platform/db/connection.h"

namespace pelm::maintenance {

// The firm whose data file `file` is (its super.co_name); nothing when the
// database holds no firm (no super row, or no such table).
std::optional<std::string> firm_of_data_file(const db::Target& file);

// Whether two firm names are one firm's: blanks around them and the letters'
// case aside.
bool same_firm(const std::string& a, const std::string& b);

// Whether the server holds a database named `name`.
bool database_exists(const db::Target& server, const std::string& name);

// Drops `name` (closing its sessions), with its users' roles and its group,
// after a failed making of it. A failure here is reported with the failure
// that brought us here, so it is not thrown; the name stays taken.
void drop_database_quietly(const db::Target& server, const std::string& name);

// Drops the data file `name` and the group the program made for it, at the
// user's word. Nothing is dropped while anyone is connected to it: false
// then (also when someone connects between the look and the drop).
bool drop_unused_data_file(const db::Target& server, const std::string& name);

}  // namespace pelm::maintenance
