// Pieces of SQL work shared by the master operations (not for windows).
#pragma once

#include <QString>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/text_helpers.h"
#include "masters/master_rows.h"

namespace pelm::masters {

inline constexpr int kSaveAttempts = 5;
inline constexpr const char* kSaveFailure = "DATA CAN NOT BE SAVED. RETRY.";
inline constexpr const char* kDeleteFailure = "DATA CAN NOT BE DELETED. RETRY.";

using core::qtext;
using core::std_text;

// Serialises the duplicate test, the new key and the write of one master
// table between workstations, for the rest of the transaction.
void lock_master(pqxx::work& tx, const std::string& table);

// The largest key plus 1, 1 for an empty table.
long next_key(pqxx::work& tx, const std::string& table, const std::string& key);

// The first reference to row `code` of `table`, if any.
std::optional<Refusal> first_reference(pqxx::transaction_base& tx, const std::string& table, const std::string& key,
                                       const std::string& name, const std::vector<Reference>& refs, int code);

inline Refusal not_traced(const QString& text) {
  return {"Pelm : DATA NOT TRACED", text, Severity::Information, Field::List};
}

}  // namespace pelm::masters
