// Repairs of open items that the service tools and the one-off transfers
// make: the posting module stays the one writer of `outstandings`, and the
// callers check the administrator before they come here.
#pragma once

#include <pqxx/pqxx>

#include "platform/money/money.h"

namespace pelm::posting {

// Gives every receipt's open item the settled bill its day-book row names
// (`daybok.adj1`) where the two differ; returns how many items changed.
long relink_receipt_items(pqxx::transaction_base& tx);

// Sets the billed amount of the open item `code`: its debit side for a sale
// bill, its credit side for a purchase bill.
void set_billed_amount(pqxx::transaction_base& tx, int code, bool sale, Money amount);

}  // namespace pelm::posting
