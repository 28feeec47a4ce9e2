// A saved credit bill saved for another customer; see customer_change.h.
#include "sale_invoice/customer_change.h"

#include "core/shared/text_helpers.h"
#include "posting/open_items.h"
#include "sale_invoice/sale_bill_posting.h"

namespace pelm::sale {

namespace {

// A credit the bill took up in its own window (a credit note, an advance,
// an opening credit) carries the mark its SAVE set, the one mark SAVE itself
// goes by when a credit is unticked. Every other row is a voucher's line
// that settled the bill; so is a credit taken before the mark was kept,
// which is named to the clerk rather than guessed at.
bool taken_up_by_the_bill(const posting::SettlingRow& row) { return row.taken_whole; }

}  // namespace

std::optional<core::Notice> refuse_customer_change(pqxx::transaction_base& tx, int vno, int customer) {
  std::vector<posting::SettlingRow> vouchers;
  for (const auto& row : posting::settled_by_other_parties(tx, vno, kSaleVoucherType, customer))
    if (!taken_up_by_the_bill(row)) vouchers.push_back(row);
  if (vouchers.empty()) return std::nullopt;
  return core::Notice{"Pelm", core::qtext(posting::party_kept_text("CUSTOMER", vouchers)), core::NoticeIcon::Critical,
                      "combo_accounts", {}};
}

int release_other_customers_credits(pqxx::transaction_base& tx, int vno, int customer) {
  int released = 0;
  for (const auto& row : posting::settled_by_other_parties(tx, vno, kSaleVoucherType, customer))
    if (taken_up_by_the_bill(row)) {
      posting::detach_item(tx, row.code);
      ++released;
    }
  return released;
}

}  // namespace pelm::sale
