// The small masters as declarations: table, columns, what is stored in
// capitals, how names are compared and the exact texts of their refusals.
#pragma once

#include <QString>

#include "masters/master_rows.h"

namespace pelm::masters {

const SimpleMaster& rack_master();              // rak
const SimpleMaster& city_master();              // city (server key)
const SimpleMaster& area_master();              // area (server key)
const SimpleMaster& packing_master();           // packing
const SimpleMaster& product_category_master();  // prod_cat

// The support telephone number that "not traced" messages end with.
QString support_phone();

}  // namespace pelm::masters
