// Checks of what the master windows read from their boxes, made before
// anything is converted or written. Every master operation tests its texts
// with fits(), reads whole numbers with leading_number() and tests them with
// fits_integer(), and reads amounts and percentages into the money types; a
// value that fails is refused as INVALID DATA at its box. (The retry pattern turns a
// value the server still refuses into the same text: see db::to_db_error.)
#pragma once

#include "core/shared/text_helpers.h"

#include <QString>
#include <optional>
#include <string>

namespace pelm::masters {

// The one check of typed texts (core/shared/text_helpers.h), which the
// documents' operations use too.
using core::fits;
using core::has_control_characters;

// Numbers are read by the one reader of typed numbers (core/shared/text_helpers.h).
using core::leading_number;
using core::typed_number;

// Amounts and percentages are read into the money types (core/shared/money_text.h),
// whose operations test them against their columns.
// A value whose whole part an integer column takes.
bool fits_integer(double value);

}  // namespace pelm::masters
