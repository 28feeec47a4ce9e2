// Reading the columns every stock-out line of `bills` carries, so the
// sale invoice, delivery and debit note read a row alike. For sources only:
// it brings in the money and date conversions of the rows.
#pragma once

#include <pqxx/pqxx>

#include "core/shared/line_amounts.h"
#include "core/shared/text_helpers.h"
#include "platform/money/money_sql.h"

namespace pelm::sale {

// `rate`, `sqty`, `fqty`, `disc1`, `disc2` and `mrp` of the row.
inline core::LineInput line_input_of(const pqxx::row& row) {
  core::LineInput in;
  in.rate = row["rate"].as<Money>();
  in.sqty = row["sqty"].as<long>();
  in.fqty = row["fqty"].as<long>();
  in.disc1 = row["disc1"].as<Percent>();
  in.disc2 = row["disc2"].as<Percent>();
  in.mrp = row["mrp"].as<Money>();
  return in;
}

// The line's own columns (`code`, `mcode`, `invt_ref`, `mname`, `packing`,
// `batch`, `exp_dt`, the input, `tax_rate`, `mrp_in`, `tax_type`) into a
// line of any kind; the caller figures it.
template <class Line>
void read_bill_line(const pqxx::row& row, Line& l) {
  l.code = row["code"].as<int>();
  l.mcode = row["mcode"].as<int>();
  l.lot = row["invt_ref"].as<int>();
  l.product = core::qtext(row["mname"]).toUpper();
  l.packing = core::qtext(row["packing"]);
  l.batch = core::qtext(row["batch"]);
  l.exp_dt = core::date_of(row["exp_dt"]);
  l.input = line_input_of(row);
  l.tax_rate = row["tax_rate"].as<Percent>();
  l.mrp_in = row["mrp_in"].as<Money>();
  l.tax_type = row["tax_type"].as<int>();
}

}  // namespace pelm::sale
