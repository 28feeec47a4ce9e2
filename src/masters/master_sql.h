// Pieces of SQL work shared by the master operations (not for windows).
#pragma once

#include <QString>
#include <initializer_list>
#include <pqxx/pqxx>
#include <string>
#include <string_view>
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
// `key` tells apart what one table's savers number: 0 its rows' codes.
void lock_master(pqxx::work& tx, const std::string& table, int key = 0);

// The largest key plus 1, 1 for an empty table.
long next_key(pqxx::work& tx, const std::string& table, const std::string& key);

// The first reference to row `code` of `table`, if any.
std::optional<Refusal> first_reference(pqxx::transaction_base& tx, const std::string& table, const std::string& key,
                                       const std::string& name, const std::vector<Reference>& refs, int code);

// Rights of the operations that change master data: the connected user must
// be allowed one of `items`, the menu items of the windows that make the
// change (the program's own roles and user 1 may use every item). Asked
// first inside the changing transaction, so a refusal changes nothing.
std::optional<Refusal> refuse_without_right(pqxx::transaction_base& tx, std::initializer_list<std::string_view> items);
// The same for operations whose result has no refusal: throws DbError.
void require_right(pqxx::transaction_base& tx, std::initializer_list<std::string_view> items);

inline Refusal not_traced(const QString& text) {
  return {"Pelm : DATA NOT TRACED", text, Severity::Information, Field::List};
}

}  // namespace pelm::masters
