// Posting a sale bill: its figures through the sale posting map into the
// day book as one "SR" voucher and, for a credit bill, its open item. The
// sale invoice and the sale voucher (and the delivery note turned into an
// invoice) call this one routine; a new bill takes its numbers in the same
// statement (posting/numbered_post.h).
#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "posting/day_book.h"
#include "posting/numbered_post.h"
#include "posting/open_items.h"
#include "stock_out/sale_kind.h"
#include "sale_invoice/sale_posting_map.h"

namespace pelm::sale {

inline constexpr const char* kSaleVoucherType = "SR";

struct SaleBillPosting {
  SaleFigures figures;
  SaleAccounts accounts;
  QDate bill_date, due_date;
  std::string narration;     // "-" when empty
  bool no_accounts = false;  // the "No Accounts" book
  bool agent = false;        // ca_sale 1
  // The books' grant the bill is saved under: a sale bill's, or the sale
  // voucher's.
  const char* grant_doc = "sale";
  bool inter_state = false;  // a central-sales-tax bill: is_sale 1 on its rows
  // The rows the map marks carry the bill number in pur_bill_no too.
  bool bill_no_in_reference = true;
  // A credit bill opens an item for what the customer owes.
  bool open_item = true;
  Money discount;            // the item's dis_amt
};

// What the debtor owes on the bill: its value plus the other debit less
// the other credit (and, on a cash bill, less the customer's credits it takes).
Money amount_owed(const SaleFigures& figures);

// The bill's day-book rows under `vno` and `bill_no`; the number columns
// are marked, so that a new bill's numbers fill them where they are taken.
posting::PostingMap sale_bill_rows(const SaleBillPosting& bill, int vno, int bill_no);
// The credit bill's open item; nothing for a cash bill or without one.
std::optional<posting::OpenItem> sale_open_item(const SaleBillPosting& bill, int vno, int bill_no);

// A new bill: checks that the rows move what the customer owes, then takes
// VNO and the bill number (`series`, or `fixed_number` for a typed one) and
// writes the rows, the open item and the lines' numbers (`stamp`) in one
// statement.
posting::Numbered post_new_sale_bill(pqxx::transaction_base& tx, const SaleBillPosting& bill,
                                     std::optional<schema::Counter> series, int fixed_number,
                                     std::optional<posting::NumberStamp> stamp);

}  // namespace pelm::sale
