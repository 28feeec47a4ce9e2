#include "book.h"
#include "clerk_table.h"

namespace pelm::clerks {

std::vector<Row> year_and_upkeep_rows() { return {}; }

}  // namespace pelm::clerks
