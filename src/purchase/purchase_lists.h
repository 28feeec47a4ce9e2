// The lists of the purchase windows, read from the data file: suppliers
// (accounts of the groups under 23), accounts for additions and deductions
// (user accounts of income and expense groups), manufacturers and racks.
// Each list keeps the server's order; names are in upper case except racks.
#pragma once

#include <pqxx/pqxx>
#include <string>
#include <vector>

namespace pelm::purchase {

struct ListEntry {
  std::string name;
  int code = 0;
};

std::vector<ListEntry> supplier_list(pqxx::transaction_base& tx);
std::vector<ListEntry> head_account_list(pqxx::transaction_base& tx);
std::vector<ListEntry> manufacturer_list(pqxx::transaction_base& tx);
std::vector<ListEntry> rack_list(pqxx::transaction_base& tx);

// The four lists of a purchase window, read in this order; the reading
// stops at the first empty list, whose refusal the window shows (the lists
// after it stay empty).
struct PurchaseLists {
  std::vector<ListEntry> suppliers, accounts, makers, racks;
};
PurchaseLists purchase_lists(pqxx::transaction_base& tx);

// The texts of the empty-list refusals, title "Pelm : MISSING DATA INFORMATION".
inline constexpr const char* kMissingDataTitle = "Pelm : MISSING DATA INFORMATION";
inline constexpr const char* kNoSuppliersText = "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.";
inline constexpr const char* kNoHeadAccountsText = "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.";
inline constexpr const char* kNoMakersText = "NO MANUFACTURERS  FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.";
inline constexpr const char* kNoRacksText = "NO RACK IDS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.";

}  // namespace pelm::purchase
