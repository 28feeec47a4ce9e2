// Allotment of areas to salesmen and delivery boys: every account of an area
// carries a default salesman (ledger_acts.sales_man) and delivery boy
// (ledger_acts.del_boy); an area is handed from one person to another by
// writing the receiving person's code into all the area's accounts.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "masters/master_rows.h"

namespace pelm::masters::salesforce {

enum class Force { Salesmen, DeliveryBoys };

// The persons of the force in name order (the code-0 row included).
std::vector<Entry> persons(pqxx::connection& conn, Force force);

// The areas of the customer accounts (accounts of a group whose top group is
// 24) that name `person`, in name order. With `with_area_0` the placeholder
// area 0 is listed too. An area code that names no area row is listed as
// "AREA " and its code.
std::vector<Entry> areas_of(pqxx::connection& conn, Force force, int person, bool with_area_0);

// Writes `to_person` (0: unallotted) into the column of every account of
// `area`, of whatever group and whoever it named before, in one transaction:
// either every account moves or none does. Refused when the person has gone.
// Returns the number of accounts moved.
struct MoveResult {
  std::optional<Refusal> refusal;
  long moved = 0;
};
MoveResult move_area(pqxx::connection& conn, Force force, int area, int to_person);

}  // namespace pelm::masters::salesforce
