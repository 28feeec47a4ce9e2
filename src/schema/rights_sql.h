// The pieces of SQL that the rights of a data file are written with (see
// file_rights.h and user_roles.h): the names of a file's group and of its
// users' roles, and the comments that mark them as the program's. Shared by
// the statements that set the rights, the users' functions and the check
// whether a file needs its rights run again.
#pragma once

#include <string>

namespace pelm::schema::rights_sql {

// Bumped whenever the functions or the rights change, so the upgrade runs
// them again.
inline constexpr const char* kRightsVersion = "pelm file rights 12";

// The group's name for the database named by the SQL expression `db`: the
// name inside, or a digest of it where the name would not fit in a role name
// (63 bytes).
inline std::string group_name_sql(const std::string& db) {
  return "(case when octet_length(" + db + ") <= 52 then 'pelm_' || " + db + " || '_users' "
         "else 'pelm_' || substr(md5(" + db + "), 1, 16) || '_users' end)";
}

// The comment the program leaves on a group it made: the data file's name
// and its database's oid, so that a group left by a dropped file of the
// same name is told apart from the group of this one.
inline std::string group_mark_sql(const std::string& db, const std::string& oid) {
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
inline std::string user_role_sql(const std::string& oid, const std::string& name) {
  const std::string plain = "('pelm_' || (" + oid + ")::text || '.' || lower(" + name + "))";
  return "(case when octet_length" + plain + " <= 63 then " + plain + " else 'pelm_' || (" + oid +
         ")::text || '#' || md5(lower(" + name + ")) end)";
}

// The comment on a user's role: whose it is, and the database it serves.
inline std::string user_mark_sql(const std::string& name, const std::string& db, const std::string& oid) {
  return "('Pelm user ' || " + name + " || ' of data file ' || " + db + " || ', database oid ' || (" + oid + ")::text)";
}

inline const std::string kOidOfThisFile = "(select oid from pg_database where datname = current_database())";

inline const std::string kGroupOfThisFile = group_name_sql("current_database()");
inline const std::string kMarkOfThisFile =
    group_mark_sql("current_database()", "(select oid from pg_database where datname = current_database())");

}  // namespace pelm::schema::rights_sql
