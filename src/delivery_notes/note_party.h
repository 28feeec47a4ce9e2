// What the delivery-note window reads of a party and a note beyond the
// sale invoice's customer side (stock_out/customers.h): the account's
// default delivery boy, and the number of a saved note whose lines come
// back into a window.
#pragma once

#include <pqxx/pqxx>

namespace pelm::delivery {

// The account's `del_boy` (0: none); 0 for no such account.
int default_delivery_boy(pqxx::transaction_base& tx, int account);

// The `dn_no` a saved note's lines carry; 0 when none does.
int note_number(pqxx::transaction_base& tx, int vno);

}  // namespace pelm::delivery
