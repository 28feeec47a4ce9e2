// A saved credit bill saved again for another customer. Whatever the old
// customer's documents did to its open item stays his: the credits the
// bill took up in its window (credit notes, advances, opening credits:
// items of their own set against it) go back to his open items, where the
// new customer's own may take their place; a voucher line that settled
// the bill (a receipt, a journal, an account credit note) is money of the
// old customer, so SAVE is refused, naming the vouchers, and writes
// nothing until those lines are deleted. Both run inside SAVE's
// transaction (save_sale_invoice).
#pragma once

#include <optional>
#include <pqxx/pqxx>

#include "core/shared/notice.h"

namespace pelm::sale {

// The refusal when a voucher of another customer settles bill `vno`, or
// nothing. Locks the bill's open item, so no voucher settles it meanwhile.
std::optional<core::Notice> refuse_customer_change(pqxx::transaction_base& tx, int vno, int customer);

// Gives every credit of another customer set against bill `vno` back to
// its own open items; returns how many.
int release_other_customers_credits(pqxx::transaction_base& tx, int vno, int customer);

}  // namespace pelm::sale
