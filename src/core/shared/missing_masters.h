// What a document window names when a list it cannot start without is
// empty. The refusal keeps its own first line ("NO LEDGER ACCOUNTS FOUND.
// UNABLE TO INITIALISE INVOICE.") and gains one of these as its second, so
// the user learns which master to add:
//
//   core::fail(title, core::with_missing(kNoCustomersText, core::kMissingCustomer), {}, this);
#pragma once

#include <QString>

namespace pelm::core {

inline constexpr const char* kMissingCustomer =
    "MISSING: A CUSTOMER (AN ACCOUNT IN A GROUP UNDER SUNDRY DEBTORS).";
inline constexpr const char* kMissingSupplier =
    "MISSING: A SUPPLIER (AN ACCOUNT IN A GROUP UNDER SUNDRY CREDITORS).";
inline constexpr const char* kMissingBillAccount =
    "MISSING: AN INCOME OR EXPENSE ACCOUNT OF YOUR OWN (CODE ABOVE 100) FOR WHAT A BILL ADDS OR DEDUCTS, "
    "E.G. FREIGHT OR CASH DISCOUNT.";

// The refusal's text with what is missing on a line of its own.
inline QString with_missing(const char* refusal, const char* missing) {
  return QString::fromUtf8(refusal) + "\n" + QString::fromUtf8(missing);
}

}  // namespace pelm::core
