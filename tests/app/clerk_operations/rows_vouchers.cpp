#include "book.h"
#include "clerk_table.h"

namespace pelm::clerks {

std::vector<Row> voucher_rows() { return {}; }

}  // namespace pelm::clerks
