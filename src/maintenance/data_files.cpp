#include "maintenance/data_files.h"

#include <pqxx/pqxx>

namespace pelm::maintenance {

bool database_exists(const db::Target& server, const std::string& name) {
  auto conn = db::open(server);
  pqxx::nontransaction tx(*conn);
  return !tx.exec_params("select 1 from pg_database where datname = $1", name).empty();
}

void drop_database_quietly(const db::Target& server, const std::string& name) {
  try {
    auto conn = db::open(server);
    pqxx::nontransaction tx(*conn);
    tx.exec0("drop database if exists " + tx.quote_name(name) + " with (force)");
  } catch (const std::exception&) {
  }
}

}  // namespace pelm::maintenance
