// Tax categories: the rows come with the data file; they are only listed,
// loaded and changed (name as typed, rate, notes), never added or deleted.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "masters/master_rows.h"

namespace pelm::masters {

struct TaxCategory {
  QString name;
  QString rate;  // as typed; must be a plain decimal number
  QString notes;
};

std::vector<Entry> tax_category_list(pqxx::connection& conn);  // by name
std::optional<TaxCategory> load_tax_category(pqxx::connection& conn, int code);
// Refusals: blank name (focus Name), empty or non-numeric rate (focus Rate),
// a name used by another category (focus Name).
Outcome modify_tax_category(pqxx::connection& conn, int code, const TaxCategory& t);

// The rate as the box shows it after leaving it ("##0.00"); nullopt when the
// text is not a number the rate column can hold.
std::optional<QString> formatted_rate(const QString& typed);

}  // namespace pelm::masters
