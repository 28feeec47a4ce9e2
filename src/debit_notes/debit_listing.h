// The debit note listing `dblist`: the saved debit notes of a period, of
// every party or of one supplier, in detail (with the products of each
// note) or as a summary (one line a note), by note number. Only saved
// debit notes are listed, own and agent alike; the report files read the
// notes themselves, the window hands them the period and the party.
#pragma once

#include <QDate>
#include <pqxx/pqxx>
#include <string>

#include "core/shared/pick_lists.h"

namespace pelm::debit {

struct ListingChoice {
  QDate from, to;      // both days inside
  int supplier = 0;    // 0: " ALL "
  bool detail = false;
};

// Suppliers (accounts of groups under 23) by name.
core::PickList listing_suppliers(pqxx::transaction_base& tx);

// "db_list_no_det" or "db_list_no_sum" in the folder sal_rpts.
std::string listing_layout(const ListingChoice& choice);
// The heading formula hd1.
std::string listing_heading(const ListingChoice& choice);
// The record selection: the period, and the supplier when one is chosen.
std::string listing_selection(const ListingChoice& choice);

}  // namespace pelm::debit
