// Menu rights: one `protect` row per user (other than the administrator) and
// menu item says whether the item is allowed (permit -1) or denied (0).
// The rows are made at the user's start of the main window and read back to
// set the menu. Everything fails closed: an item without a readable row is
// denied, and a denied top menu or submenu denies every item under it.
//
// The fourteen items of "Secured Operations" carry the user's rights to
// sensitive operations; other subsystems ask holds_right().
#pragma once

#include <map>
#include <pqxx/pqxx>
#include <set>
#include <string>
#include <string_view>

namespace pelm::core {

// The fourteen rights, one per item of the hidden menu "Secured Operations".
enum class Right {
  SaleModification,          // mnu_sale_mod
  DeliveryNoteModification,  // mnu_del_note_mod
  CreditNoteModification,    // mnu_cr_note_mod
  DebitNoteModification,     // mnu_debit_note_mod
  PurchaseModification,      // mnu_pur_mod
  VoucherModification,       // mnu_vouc_mod
  ClosingStockValues,        // mnu_adv_stk
  OpeningStockModification,  // mnu_op_mod
  AgentSaleModification,     // mnu_CA_sale_mod
  AgentPurchaseModification, // mnu_CA_pur_mod
  AgentCreditNoteModification,  // mnu_CA_cr_mod
  DiscountInStockOut,        // mnu_lock_dis
  SchemeDiscount,            // mnu_lock_sdis
  RateChanges,               // mnu_rate
};

std::string_view right_item_name(Right right);

// Makes the user's rows complete and up to date, in one transaction: a new
// row with permit 0 for every item that has none; for existing rows only the
// descriptive columns (caption, control number, level) are rewritten, never
// permit. Returns false when the rows could not be written (nothing changed).
// The data file's server function writes them: for the connected user's own
// rows, or any user's for user 1 and holders of "Security Center".
bool make_rights_rows(pqxx::connection& conn, int user_id);

// What the user is allowed, by item name. Items without a row are absent.
// Throws on a database error. In a read of its own that waits for a lock no
// longer than a save does, or in the caller's transaction.
std::map<std::string, bool> read_rights_rows(pqxx::connection& conn, int user_id);
std::map<std::string, bool> read_rights_rows(pqxx::transaction_base& tx, int user_id);

// The menu state of one user: which items are shown and enabled.
struct MenuPermissions {
  bool admin = false;            // user 1: the menu as designed
  // Items the user may reach: own row and every parent allow it; a rights
  // item by its own row alone (its menu is hidden for everyone).
  std::set<std::string> allowed;
  std::set<std::string> rights;   // rights items whose own row allows them

  // Whether the item is shown and can be chosen (for user 1: true; the
  // caller keeps the design state, off-at-start items included).
  bool item_allowed(std::string_view name) const;
};

// Makes and reads the rows of a user and works out the menu state. User 1
// gets the design state without touching `protect`. Any database error leaves
// the user with what could be read, never more: with no rows, nothing. The
// rows held by another workstation past a save's bound are thrown
// (db::is_lock_held), for the caller to tell.
MenuPermissions load_menu_permissions(pqxx::connection& conn, int user_id);

// Pure part: the menu state from the rows read (fail closed).
MenuPermissions menu_permissions_from_rows(const std::map<std::string, bool>& rows);

// The rights of the logged-on user, set once by the main window at start-up
// and read by the windows of every subsystem. User 1 (by logon_state())
// holds every right without looking.
void set_current_rights(const std::set<std::string>& granted_items);
bool holds_right(Right right);
bool holds_right(std::string_view item_name);  // false for a name that is not a rights item

}  // namespace pelm::core
