// The kinds of sale invoice that share one window and one set of operations:
// the VAT invoice `Invoice`, the central-sales-tax invoice `Invoice_cform`
// and the agent invoice `Invoice_CA`. A kind says which lines are its own
// (tax type, agent flag), which lots it offers, which counters number it and
// which accounts its day-book rows name; everything else is common.
#pragma once

#include <QString>

#include "schema/counters.h"

namespace pqxx {
class transaction_base;
}

namespace pelm::sale {

struct LineOwner;
struct NewLine;

// A kind's own test of a line ADD is about to write, run on the server in
// ADD's transaction; it refuses the line by throwing core::Refused (nothing
// is written).
using AddCheck = void (*)(pqxx::transaction_base& tx, const LineOwner& owner, const NewLine& line);

enum class InvoiceKind { Vat, CentralSalesTax, Agent };

// What the product list sums as the other stock of a product ("eqty").
enum class OtherStock {
  NotSalable,    // every lot the list does not count as salable
  None,          // nothing: the column stays blank
  OwnOrExpired,  // own non-salable lots (status 6 to 12) and any lot expired before the cut
};

// How a kind of sale reads the stock as of its date, beyond its trade; the
// cut is the first day of the date's month (products.h). The VAT invoice
// sells a lot expiring after the cut; the central-sales-tax and agent
// invoices also offer one expiring on the cut itself, which the agent
// product list counts as salable and the central-sales-tax list does not.
struct StockCounting {
  bool offers_cut_day = false;  // the lot list offers lots expiring on the cut
  bool counts_cut_day = false;  // the product list counts them as salable stock
  OtherStock other = OtherStock::NotSalable;
};

// The accounts a kind posts its figures to (0: the kind has no such figure).
struct SaleAccounts {
  int sales_low = 0, sales_high = 0, sales_exempt = 0;
  int discount_low = 0, discount_high = 0, discount_exempt = 0;
  int vat_low = 0, vat_high = 0;
  int round_off = 0;
};

struct KindConfig {
  InvoiceKind kind = InvoiceKind::Vat;
  QString window;     // objectName and registry kind: "Invoice"
  QString caption;    // "Invoice"
  int instances = 6;  // numbered instances 1..instances
  int unsaved = 2;    // `unsaved` of the kind's unsaved lines
  int ca_sale = 0;    // 1: agent stock and agent rows
  bool cst_lines = false;  // lines carry tax type 6 ("6. C S T BILLING")
  schema::Counter cash_counter = schema::Counter::CashBillNo;
  schema::Counter credit_counter = schema::Counter::CreditBillNo;
  SaleAccounts accounts;
  AddCheck add_check = nullptr;  // none: every line the stock allows is written
  StockCounting stock;           // the lots offered and the stock the product list counts
  bool cash_takes_credits = false;  // a cash bill lists and takes the customer's open credits too
  // The kind of document its saved lines are, for the books' grant
  // (posting::take_grant): "sale", or "delivery" for the notes.
  const char* grant_doc = "sale";
};

const KindConfig& kind_config(InvoiceKind kind);

// `bill_line_kind` of a saved bill.
inline constexpr int kCashBill = 2;
inline constexpr int kCreditBill = 3;

}  // namespace pelm::sale
