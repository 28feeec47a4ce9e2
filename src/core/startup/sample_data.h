// The sample firm of a first run: what the data file made for a single
// workstation holds beyond the fixed rows, so that a new user can bill at
// once. The firm's address, tax and licence numbers; three customers and
// two suppliers with their cities and areas; a bank account; the income and
// expense accounts that invoices and purchases add or deduct (freight, cash
// discount); a salesman, a representative and a delivery boy; three makers,
// categories, packings and racks; and six products with an opening-stock
// lot each at the low, high and exempt VAT class of the file's regime.
// Masters take codes from 1 (accounts from 101), as the master windows
// would give them; lots take theirs from the file's lot counter.
//
// Only the sample file gets these; a firm's own file is a restored copy of
// it, its masters changed or deleted.
#pragma once

#include <pqxx/pqxx>

namespace pelm::core {

// Fills a data file straight after its creation (its masters still empty).
void fill_sample_data(pqxx::connection& conn);

}  // namespace pelm::core
