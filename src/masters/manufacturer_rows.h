// Manufacturers: unique name and unique short name, city and state lists,
// checked add, modify and delete (refused while a product names the
// manufacturer), and the groups of manufacturers (`group_id`).
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "masters/master_rows.h"

namespace pelm::masters {

// The boxes of the manufacturer windows. Texts are stored trimmed, as typed;
// an empty text leaves its column unset (new row) or unchanged (modify).
struct Manufacturer {
  QString name, addr1, addr2;
  int city = 0;  // city.code, 0 for none
  QString state, pin, phone, contact, lis1, lis2, shortname, e_mail, fax;
};

// Which box a refusal puts the focus on: Field::Name or Field::Second (the short name).
Outcome add_manufacturer(pqxx::connection& conn, const Manufacturer& m);
Outcome modify_manufacturer(pqxx::connection& conn, int code, const Manufacturer& m);
std::optional<Manufacturer> load_manufacturer(pqxx::connection& conn, int code);
// Refused while products name it; deleting a row already gone does nothing.
Outcome delete_manufacturer(pqxx::connection& conn, int code);
std::optional<Refusal> manufacturer_reference(pqxx::connection& conn, int code);

// Live list: name (capitals) and short name (trimmed) of the manufacturers
// whose name begins with the typed text; nullopt for a blank text.
std::optional<std::vector<ListRow>> manufacturer_live_list(pqxx::connection& conn, const QString& typed);
std::vector<Entry> manufacturer_list(pqxx::connection& conn);  // by name
std::vector<Entry> city_list(pqxx::connection& conn);          // by name, code as item data
std::vector<QString> state_list(pqxx::connection& conn);       // distinct stored states

// Groups. Members of one group share a `group_id`; 0 is no group.
int group_of(pqxx::connection& conn, int man_code);
std::vector<Entry> group_members(pqxx::connection& conn, int group_id);  // names in capitals
// Puts `member` into `group_id`, or, when it is 0, makes a new group (the
// highest number plus 1) holding the head and the member. Returns the group.
int add_to_group(pqxx::connection& conn, int group_id, int head, int member);
void remove_from_group(pqxx::connection& conn, int member);

}  // namespace pelm::masters
