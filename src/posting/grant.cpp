/*
 * Asks the database, inside the caller's transaction, to grant a set of documents for one kind of
 * operation, and builds the kind string for vouchers.
 */
#include "posting/grant.h"

#include <string>

namespace pelm::posting {

namespace {

const char* how_name(How how) {
  switch (how) {
    case How::Hold: return "hold";
    case How::Save: return "save";
    case How::Delete: return "delete";
    case How::Convert: return "convert";
  }
  return "save";
}

}  // namespace

void take_grant(pqxx::transaction_base& tx, std::string_view doc, int trade, const std::vector<int>& vnos, How how) {
  // Vouchers 4 and 9 become {4,9}, bound as one array parameter.
  std::string list = "{";
  for (std::size_t i = 0; i < vnos.size(); ++i) list += (i ? "," : "") + std::to_string(vnos[i]);
  list += "}";
  tx.exec_params("select public.pelm_grant($1, $2, $3::integer[], $4)", std::string(doc), trade, list,
                  how_name(how));
}

std::string voucher_doc(std::string_view v_type) { return "voucher:" + std::string(v_type); }

}  // namespace pelm::posting
