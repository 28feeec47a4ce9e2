// Document start numbers: the nine document counters of `sequences` that
// the window `max_inv` ("Set Start Number") shows and sets. Each counter
// holds the number the next document of its kind takes. RESET ALL sets
// every counter to one above the largest number already given, counting
// every document that holds such a number. Changes need the right to
// "Reset Invoice Numbers".
#pragma once

#include <array>
#include <optional>
#include <pqxx/pqxx>

#include "core/settings/settings_notice.h"
#include "schema/counters.h"

namespace pelm::core::settings {

// The counters in the order of RESET ALL.
inline constexpr std::array<schema::Counter, 9> kStartNumberCounters = {
    schema::Counter::CashBillNo,      schema::Counter::CreditBillNo,      schema::Counter::DelNoteNo,
    schema::Counter::DebitNoteNo,     schema::Counter::CreditNoteNo,      schema::Counter::CashBillNoAgent,
    schema::Counter::CreditBillNoAgent, schema::Counter::DebitNoteNoAgent, schema::Counter::CreditNoteNoAgent};

using StartNumbers = std::array<long, 9>;  // by position in kStartNumberCounters

// The counters, or nothing when `sequences` has no row.
std::optional<StartNumbers> read_start_numbers(pqxx::connection& conn);

// SET: writes `value` into the counter when it is above 0 and above every
// number the counter has already given (as RESET ALL counts them, every
// writer of the series: the sale vouchers take cash and credit bill numbers
// too): a lower start would give those numbers twice. ok when the counter
// was written, with no message. A value of 0 or less, or a user without the
// right, changes nothing and is told nothing (no notice); a number already
// given is refused with a notice naming the highest one, a number above
// schema::kLargestStartNumber with one naming the largest allowed; a failure on the
// way is told ("START NO. IS NOT SET. TRY AGAIN.", the server's words as
// details). Like a save, it waits for the series' row or a lock another
// workstation holds no longer than the retry pattern's bound, then refuses
// in a save's words (db::kLockHeldText), nothing written. So does RESET ALL.
Outcome set_start_number(pqxx::connection& conn, int actor, schema::Counter counter, long value);

// RESET ALL: each counter = largest number used + 1 (1 when none), under the
// row lock of `sequences` so no document takes a number meanwhile. On
// success `numbers` holds the new values and the notice is the confirmation.
Outcome reset_all_start_numbers(pqxx::connection& conn, int actor, StartNumbers& numbers);

}  // namespace pelm::core::settings
