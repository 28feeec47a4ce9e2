// The service commands of the main window that do work of their own: the
// access codes that guard them, the change of the 4 % VAT class to 5 % and
// the reset of the users' log-on marks. No widgets here; the menu items and
// the questions are wired in service_commands_ui.cpp.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "core/shared/notice.h"
#include "platform/system/server_settings.h"

namespace pelm::core {

// The access codes, kept as settings (defaults in sys::Secrets).
enum class AccessCode { MakersMenu, TaxChange, RateChange, ServiceTools };
const char* access_code_key(AccessCode code);  // "code.makers_menu", ...

// Whether the typed text is the code, exactly (letter case included). A
// prompt that failed or was cancelled (nullopt) never matches.
bool access_code_accepted(const sys::Secrets& secrets, AccessCode code, const std::optional<QString>& typed);

// The change of the 4 % VAT class to 5 %, in one transaction: every lot with
// tax_rate 4 gets the sale rate s_rate1 times 0.9903315 and tax_rate 5; a lot
// entered INCLUSIVE (incl = 1) also gets its MRP without tax worked out again
// from the MRP with tax, mrp = mrp_in / 1.05 (2 places). A lot entered
// EXCLUSIVE keeps its mrp: its price before tax does not change with the tax.
// Either every 4 % lot changes or none does.
// Asks the right to its menu item, "Change Tax from 4 to 5", on the server
// inside the transaction (user 1 always has it): a user without it is
// refused and nothing changes.
inline constexpr const char* kTaxChangeItem = "mnu_four";
struct TaxChangeResult {
  bool ok = false;
  long lots = 0;        // lots changed
  std::string details;  // the server's words when !ok
  std::optional<Notice> refusal;  // refused before anything was written (the right)
};
TaxChangeResult change_tax_four_to_five(pqxx::connection& conn);

// Clears the log-on mark `logged` of every user. Only the administrator
// (user 1) may: for anyone else nothing happens and false is returned.
// Throws on a database error (nothing changed).
bool reset_all_users(pqxx::connection& conn, int cur_user_id);

}  // namespace pelm::core
