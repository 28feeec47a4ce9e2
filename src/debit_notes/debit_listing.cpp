// The debit note listing's choices; see debit_listing.h.
#include "debit_notes/debit_listing.h"

namespace pelm::debit {

namespace {

// Turns a listing choice into what a report run needs: layout name, heading and record selection,
// and reads the suppliers to choose from. The period goes into the selection as date literals
// without padding: 5 April 2024 is written date(2024,4,5).
std::string date_literal(const QDate& d) {
  return "date(" + std::to_string(d.year()) + "," + std::to_string(d.month()) + "," + std::to_string(d.day()) + ")";
}

}  // namespace

core::PickList listing_suppliers(pqxx::transaction_base& tx) {
  return core::account_list(tx, {{core::kSuppliersGroup}, false, true});
}

std::string listing_layout(const ListingChoice& choice) {
  return choice.detail ? "db_list_no_det" : "db_list_no_sum";
}

std::string listing_heading(const ListingChoice& choice) {
  return choice.detail ? "List Of Debit Notes ( With Product Details ) Ordered By Debit Note No."
                       : "List Of Debit Notes ( Without Product Details ) Ordered By Debit Note No.";
}

std::string listing_selection(const ListingChoice& choice) {
  std::string s = "{bills.inv_date} in " + date_literal(choice.from) + " to " + date_literal(choice.to);
  // Supplier 0 adds no condition, so the period alone selects; 57 adds " and
  // {ledger_acts.code}=57".
  if (choice.supplier > 0) s += " and {ledger_acts.code}=" + std::to_string(choice.supplier);
  return s;
}

}  // namespace pelm::debit
