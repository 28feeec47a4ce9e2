// Server login roles and their passwords. A password never travels to the
// server in clear: we compute the SCRAM-SHA-256 verifier here, as libpq
// does, and send only that. Role names are quoted as identifiers.
#pragma once

#include <pqxx/pqxx>
#include <string>

namespace pelm::db {

// "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>", all base64.
std::string scram_verifier(const std::string& password, int iterations = 4096);

// The verifier of `password` with the salt and iterations of another one
// ("<iterations>:<salt>", the part between the first '$' and the second),
// so the two can be compared; empty when that part is malformed.
std::string scram_verifier_with_salt(const std::string& password, const std::string& iterations_and_salt);

// True when `password` matches a verifier made by scram_verifier.
bool verifier_matches(const std::string& verifier, const std::string& password);

// Makes or updates an ordinary login role (no superuser, no create-database,
// no create-role) with the given password.
void create_login_role(pqxx::transaction_base& tx, const std::string& role, const std::string& password);
void set_role_password(pqxx::transaction_base& tx, const std::string& role, const std::string& password);
bool role_exists(pqxx::transaction_base& tx, const std::string& role);

}  // namespace pelm::db
