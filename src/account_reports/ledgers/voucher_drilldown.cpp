// The entry windows the ledger opens vouchers in; see voucher_drilldown.h.
#include "account_reports/ledgers/voucher_drilldown.h"

namespace pelm::ledgers {

std::optional<VoucherWindowName> voucher_window_for(const QString& v_type) {
  if (v_type == "RV") return VoucherWindowName{"Receipts", "RECEIPT"};
  if (v_type == "PV") return VoucherWindowName{"payments", "PAYMENT"};
  if (v_type == "CE") return VoucherWindowName{"contra", "CONTRA ENTRY"};
  if (v_type == "JV") return VoucherWindowName{"Journal", "Journal"};
  if (v_type == "DN") return VoucherWindowName{"debit", "DEBIT NOTE"};
  return std::nullopt;
}

}  // namespace pelm::ledgers
