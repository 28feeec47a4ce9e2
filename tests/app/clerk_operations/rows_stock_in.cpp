#include "book.h"
#include "clerk_table.h"

namespace pelm::clerks {

std::vector<Row> stock_in_rows() { return {}; }

}  // namespace pelm::clerks
