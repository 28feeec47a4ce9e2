// Locked calendar months (`datalock`, one row per month 1..12), set by the
// window `month_lock`. Documents dated in a locked month are shown for
// viewing only. Changes need the right to "Month Lock".
#pragma once

#include <pqxx/pqxx>

#include "core/settings/settings_notice.h"

namespace pelm::core::settings {

// The calendar month of entry `index` of the window's list, which starts at
// "APR": 0..8 are April..December, 9..11 January..March; 0 for no entry.
int month_of_list_index(int index);

// LOCK: "LOCKED", or "ALREADY IN LOCKED STATUS" when the month has a row.
Outcome lock_month(pqxx::connection& conn, int actor, int month);
// UNLOCK: "UNLOCKED", whether or not the month was locked.
Outcome unlock_month(pqxx::connection& conn, int actor, int month);

bool month_locked(pqxx::transaction_base& tx, int month);

}  // namespace pelm::core::settings
