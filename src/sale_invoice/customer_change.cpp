// A saved credit bill saved for another customer; see customer_change.h.
#include "sale_invoice/customer_change.h"

#include "core/shared/text_helpers.h"
#include "posting/open_items.h"
#include "sale_invoice/sale_bill_posting.h"

namespace pelm::sale {

CustomerChange customer_change(pqxx::transaction_base& tx, int vno, int customer) {
  CustomerChange change;
  std::vector<posting::SettlingRow> vouchers;
  // A credit the bill took up in its own window (a credit note, an advance,
  // an opening credit) carries the mark its SAVE set, the one mark SAVE
  // itself goes by when a credit is unticked. Every other row is a
  // voucher's line that settled the bill; so is a credit taken before the
  // mark was kept, which is named to the clerk rather than guessed at.
  for (const auto& row : posting::settled_by_other_parties(tx, vno, kSaleVoucherType, customer)) {
    if (row.taken_whole) change.credits_given_back.push_back(row.code);
    else vouchers.push_back(row);
  }
  if (!vouchers.empty()) {
    change.refusal = core::Notice{"Pelm", core::qtext(posting::party_kept_text("CUSTOMER", vouchers)),
                                  core::NoticeIcon::Critical, "combo_accounts", {}};
    change.credits_given_back.clear();
  }
  return change;
}

}  // namespace pelm::sale
