// Finding the product and the lot of a sale line: the product list as the
// user types (from the third character), the product's salable lots in
// expiry or receipt order with the automatic allotment of the first, the
// customer's earlier rates, the last purchase rates of a product out of
// stock, the substitutes of its category, and the checks of the typed
// quantities with the conversion between a lot's free and sale quantity.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/notice.h"
#include "platform/money/money.h"
#include "stock_out/sale_kind.h"

namespace pelm::sale {

// Fewer characters than this (outer blanks aside) list nothing.
inline constexpr int kSearchFrom = 3;

struct ProductRow {
  int mcode = 0;
  QString name, packing, manufacturer;
  long sqty = 0, fqty = 0;  // salable: status below 6, expiring after the cut
  long eqty = 0;            // sale + free of the other lots
  int box = 0;
  bool disc_app = false;
};

// The lots a trade sells from, as a condition on `inventory i`: the
// distributor's salable stock (status below 6) or, `ca_sale` 1, the agent
// stock (status 13). A fixed text, chosen by the flag.
std::string salable_status(int ca_sale);

// The first day of the invoice date's month, where a kind draws the line
// between lots it sells and lots that expire too soon.
QDate expiry_cut(const QDate& invoice_date);

// Products not discontinued whose name begins with `typed` (any case; the
// text's own %, _ and \ match themselves), of manufacturer `man_code`
// (0: all), by name. `category` > 0 lists that category instead of a name.
// The stock sums count the lots of the trade `ca_sale` (1: the agent stock)
// as `counting` says.
std::vector<ProductRow> search_products(pqxx::transaction_base& tx, const QString& typed,
                                        const QDate& invoice_date, int man_code, int ca_sale = 0,
                                        const StockCounting& counting = {});
std::vector<ProductRow> category_products(pqxx::transaction_base& tx, int mcode, const QDate& invoice_date,
                                          int ca_sale = 0, const StockCounting& counting = {});

struct Lot {
  int code = 0;
  QString batch, bill_no, scheme, packing;
  QDate exp_dt, bill_dt;
  long a_sqty = 0, a_fqty = 0;
  Money s_rate1, s_rate2, mrp, mrp_in, l_cost;
  Percent tax_rate, schm_s_percent;
  int incl = 0, tax_type = 0;
  // Margins shown beside the lot; nullopt where the base is not above 0 ("ERROR").
  std::optional<Percent> dealer_margin() const;  // (s_rate1 - l_cost) / s_rate1
  std::optional<Percent> retail_margin() const;  // (mrp - s_rate1) / mrp
};

// The product's lots with status below 6 (`ca_sale` 1: the agent stock,
// status 13), expiring after the cut (or on it, as `counting` offers), with
// some quantity left and received on or before the invoice date; earliest
// expiry first (`by_receipt`: earliest received first), ties by lot code.
// The first lot is the automatic allotment.
std::vector<Lot> salable_lots(pqxx::transaction_base& tx, int mcode, const QDate& invoice_date, bool by_receipt,
                              int ca_sale = 0, const StockCounting& counting = {});

// Moving off the first lot needs the supervisor password: for users other
// than 1 when `auto_batch` is set, once per line.
bool lot_choice_needs_password(int user_id, int opt_auto_batch, bool unlocked_for_line);

struct EarlierRate {
  Money rate;
  QString batch, type;  // "D.N.", "C.A.", "CR" or empty
  int doc_no = 0;       // 0 with an empty type
  QDate date;
  Percent disc1, disc2;
};
// Every `bills` line of the customer and product, latest document first.
std::vector<EarlierRate> earlier_rates(pqxx::transaction_base& tx, int customer, int mcode);

struct PurchaseRate {
  Money s_rate1, mrp, mrp_in;
  Percent tax_rate;
};
// The five purchase and opening-stock lots of the product last bought.
std::vector<PurchaseRate> last_purchase_rates(pqxx::transaction_base& tx, int mcode);
// The text of the message that lists them.
QString purchase_rates_text(const std::vector<PurchaseRate>& rates);

// The check of a quantity box when it is left. `sale` names the box;
// `typed`/`other` the quantities typed in it and in the other box;
// `avail`/`other_avail` the lot's available quantities of the two kinds.
enum class QtyVerdict {
  Accept,
  Refuse,          // negative: the focus stays, no message
  InvalidLabel,    // "INVALID QUANTITY" in the message line (no conversion allowed)
  InvalidBox,      // "INVALID QUANTIY" in a message box (conversion allowed, not enough in all)
  AskConvert,      // "CONVERT FROM FREE QTY" / "CONVERT FROM SALE QTY"
};
QtyVerdict check_quantity(long typed, long other, long avail, long other_avail, int conv_qty);

// Moves `units` of the lot's free quantity to its sale quantity (negative:
// sale to free) in a short transaction of its own. The server keeps the
// available quantities and refuses a move that would take either below 0.
core::Outcome convert_lot_quantity(pqxx::connection& conn, int lot, long units);

}  // namespace pelm::sale
