// What the settings operations tell the window: the shared notice and
// outcome (core/shared/notice.h; the focus is a control's objectName), the
// rights check of the operations that change settings.
#pragma once

#include <QString>
#include <functional>
#include <pqxx/pqxx>
#include <string_view>

#include "core/shared/notice.h"

namespace pelm::core::settings {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;

// The support telephone number that the messages name.
inline constexpr const char* kSupportPhone = "0471-2700000";

// Rights of the operations that change settings. User 1 may do everything;
// any other user needs the menu item that opens the window allowed, with
// every menu above it, in his `protect` rows as they are now (a user without
// rows is allowed nothing). One of the fourteen rights items ("Sale Invoice
// Modification" ...) is allowed by its own row alone, as the windows read it.
bool may_use_item(pqxx::transaction_base& tx, int user_id, std::string_view item_name);

// The same rule for the role the transaction is connected as, asked of the
// server (not taken from the caller) as the server asks it of his
// statements: the rights he held when he logged on (pelm_caller_may), as
// his menus are, the item with every menu above it (a rights item by its
// own alone). The program's own superuser role and user 1 may use every
// item; any other role none. The operations ask this inside the
// transaction that changes the data.
bool connection_may_use_item(pqxx::transaction_base& tx, std::string_view item_name);

// The notice of an operation refused for want of the right.
Notice permission_denied();

// A change of the settings in the retry pattern's transaction: a lock
// another workstation holds is waited for no longer than a save waits, then
// refused in a save's words with nothing written. Any failure is refused as
// `failed` (its text is what the retry pattern gives up with) carrying the
// failure's own words and the server's details.
Outcome change_settings(pqxx::connection& conn, int attempts, const Notice& failed,
                        const std::function<Outcome(pqxx::work&)>& change);

}  // namespace pelm::core::settings
