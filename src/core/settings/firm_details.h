// The firm header of the open data file: the single row of `super`, shown
// and saved by the window `master` ("Firm Details"). Saving needs the right
// to "Firm Details" and refreshes the firm name of the log-on state at once.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>

#include "core/settings/settings_notice.h"

namespace pelm::core::settings {

struct FirmDetails {
  QString co_name, kst, cst, addr1, addr2, city, pin, phone, fax, e_mail, lis1, lis2, jurisdiction, wish;
  bool web_list = false;
};

// The row, or nothing when the data file has none.
std::optional<FirmDetails> load_firm_details(pqxx::connection& conn);

// The refusal of an empty firm name (no characters at all); blanks pass.
std::optional<Notice> check_firm_details(const FirmDetails& details);

// Stores the row: each text trimmed, the optional ones "-" when empty. A
// failed write is tried again a few times from a fresh read, then reported.
// A notice whose focus is kCloseWindow (no `super` row) closes the window.
Outcome save_firm_details(pqxx::connection& conn, int actor, const FirmDetails& details);

inline constexpr const char* kCloseWindow = "close";

}  // namespace pelm::core::settings
