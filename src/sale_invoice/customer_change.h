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

#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"

namespace pelm::sale {

// What saving bill `vno` for `customer` does to another customer's
// settlements of it: the refusal while a voucher line of his settles it
// (naming the vouchers), else the credits he had taken up on it, which SAVE
// gives back once it has settled the bill's own credits. Locks the bill's
// open item, so no voucher settles it meanwhile.
struct CustomerChange {
  std::optional<core::Notice> refusal;
  std::vector<std::int64_t> credits_given_back;
};
CustomerChange customer_change(pqxx::transaction_base& tx, int vno, int customer);

}  // namespace pelm::sale
