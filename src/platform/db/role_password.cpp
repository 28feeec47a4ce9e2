/*
 * Derives SCRAM-SHA-256 verifiers from passwords and puts them into create role and alter role
 * statements. The derivation in make_verifier depends only on password, salt and iteration count.
 * New verifiers get a random salt, while comparisons reuse the salt and count read from existing
 * text, so the same password gives the same text again. The role functions work inside the
 * caller's transaction and leave the commit to it.
 */
#include "platform/db/role_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace pelm::db {
namespace {
using Bytes = std::vector<unsigned char>;

std::string base64(const Bytes& in) {
  // Four characters for each started group of three bytes: a 16-byte salt takes 24, a 32-byte key
  // 44. The NUL that EVP_EncodeBlock adds falls on the string's own terminator.
  std::string out(4 * ((in.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), in.data(), static_cast<int>(in.size()));
  out.resize(n);
  return out;
}

Bytes unbase64(const std::string& in) {
  Bytes out(3 * in.size() / 4 + 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  if (n < 0) return {};
  // EVP_DecodeBlock counts padding as decoded zero bytes, so each '=' is taken off: 24 characters
  // ending in "==" give 18, less 2 leaves the 16 salt bytes.
  std::size_t pad = 0;
  for (auto it = in.rbegin(); it != in.rend() && *it == '='; ++it) ++pad;
  out.resize(n - pad);
  return out;
}

Bytes hmac(const Bytes& key, const std::string& text) {
  Bytes out(SHA256_DIGEST_LENGTH);
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), out.data(), &len);
  return out;
}

Bytes salted_password(const std::string& password, const Bytes& salt, int iterations) {
  Bytes out(SHA256_DIGEST_LENGTH);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                        out.data()) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

std::string make_verifier(const std::string& password, const Bytes& salt, int iterations) {
  const Bytes salted = salted_password(password, salt, iterations);
  const Bytes client_key = hmac(salted, "Client Key");
  // The verifier carries only the hash of the client key, so the key a client proves itself with
  // cannot be read from the stored text.
  Bytes stored_key(SHA256_DIGEST_LENGTH);
  SHA256(client_key.data(), client_key.size(), stored_key.data());
  const Bytes server_key = hmac(salted, "Server Key");
  return "SCRAM-SHA-256$" + std::to_string(iterations) + ":" + base64(salt) + "$" + base64(stored_key) + ":" +
         base64(server_key);
}
}  // namespace

std::string scram_verifier(const std::string& password, int iterations) {
  Bytes salt(16);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) throw std::runtime_error("no random source");
  return make_verifier(password, salt, iterations);
}

std::string scram_verifier_with_salt(const std::string& password, const std::string& iterations_and_salt) {
  const auto colon = iterations_and_salt.find(':');
  if (colon == std::string::npos) return {};
  // Text that does not start with a number gives 0 here, which the check below refuses together
  // with an undecodable salt.
  const int iterations = std::atoi(iterations_and_salt.substr(0, colon).c_str());
  const Bytes salt = unbase64(iterations_and_salt.substr(colon + 1));
  if (iterations <= 0 || salt.empty()) return {};
  return make_verifier(password, salt, iterations);
}

bool verifier_matches(const std::string& verifier, const std::string& password) {
  // SCRAM-SHA-256$<iter>:<salt>$<stored>:<server>
  const std::string prefix = "SCRAM-SHA-256$";
  if (verifier.rfind(prefix, 0) != 0) return false;
  const auto colon1 = verifier.find(':', prefix.size());
  const auto dollar = verifier.find('$', colon1 == std::string::npos ? prefix.size() : colon1);
  if (colon1 == std::string::npos || dollar == std::string::npos) return false;
  const int iterations = std::atoi(verifier.substr(prefix.size(), colon1 - prefix.size()).c_str());
  const Bytes salt = unbase64(verifier.substr(colon1 + 1, dollar - colon1 - 1));
  if (iterations <= 0 || salt.empty()) return false;
  // The whole text is rebuilt and compared, so the count must also be spelled as std::to_string
  // writes it. CRYPTO_memcmp reads one length from both buffers, hence the size test first.
  const std::string expected = make_verifier(password, salt, iterations);
  return expected.size() == verifier.size() && CRYPTO_memcmp(expected.data(), verifier.data(), expected.size()) == 0;
}

bool role_exists(pqxx::transaction_base& tx, const std::string& role) {
  return !tx.exec_params("select 1 from pg_roles where rolname = $1", role).empty();
}

void create_login_role(pqxx::transaction_base& tx, const std::string& role, const std::string& password) {
  // PostgreSQL takes no bound parameters in role statements, so name and verifier are quoted into
  // the text. The attributes are spelled out so that an existing role loses them too.
  const std::string verb = role_exists(tx, role) ? "alter role " : "create role ";
  tx.exec0(verb + tx.quote_name(role) + " with login nosuperuser nocreatedb nocreaterole password " +
           tx.quote(scram_verifier(password)));
}

void set_role_password(pqxx::transaction_base& tx, const std::string& role, const std::string& password) {
  tx.exec0("alter role " + tx.quote_name(role) + " with password " + tx.quote(scram_verifier(password)));
}

}  // namespace pelm::db
