// Choosing the product of a stock-in line (purchase and opening-stock
// windows): the products whose name begins with the typed text, with their
// stock; the MRPs of the product's latest lots; its last purchases with
// their margins; the values an earlier lot gives the line panel. The trade
// (own or agent stock) decides which lots count; the window configures it.
#pragma once

#include <QDate>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "platform/money/money.h"
#include "stock_in/trade.h"

namespace pelm::stock_in {


struct PickRow {
  std::string name;  // upper case
  std::string packing;
  std::optional<long> sqty;  // salable sale quantity; nullopt: none
  std::optional<long> fqty;  // salable free quantity
  std::optional<long> eqty;  // the other lots
  int mcode = 0;
  int box = 0;
  std::string maker;  // upper case
  int exp_app = 1;    // 0: the product carries no expiry
  int rack = 0;       // the product's own rack (`medicines.rack_id`), 0 for none
};

// Whether a product pick lists discontinued products: a purchase leaves
// them out; opening stock lists them, so that stock a data file starts with
// can still be entered.
enum class Discontinued { LeftOut, Listed };

// Which lots E. Qty counts: the trade's others (own: status above 5;
// agent: 14), or every lot of a status above 5 whoever's trade it is (what
// a return may come back from).
enum class OtherStock { OfTrade, AnyTrade };

// Products whose upper-case name begins with `typed` (its % _ and \ match
// themselves), of `maker` when above 0, discontinued ones as asked.
std::vector<PickRow> search_products(pqxx::transaction_base& tx, const std::string& typed, int maker, Trade trade,
                                     Discontinued discontinued = Discontinued::LeftOut,
                                     OtherStock other_stock = OtherStock::OfTrade);

// The LIKE pattern for "begins with": the text's wildcards escaped.
std::string begins_with_pattern(const std::string& typed);

struct MrpEntry {
  long lot = 0;
  Money mrp;
  Money mrp_in;
};
// The MRPs of the product's five latest purchase and opening-stock lots.
std::vector<MrpEntry> mrp_list(pqxx::transaction_base& tx, int mcode, Trade trade);
// "MRP: 10.00               MRP IN: 10.50"
std::string mrp_entry_text(const MrpEntry& e);

struct HistoryRow {
  std::optional<Percent> p_profit;  // nullopt: "INVALID PARAMETER"
  std::optional<Percent> s_profit;
  std::string bill_no;
  QDate bill_date;
  std::string scheme;
  Percent scheme_disc, disc;
  Money rate, s_rate, excise;
  Percent vat;
};
// The product's five latest purchases of the trade with a positive rate
// and paid quantity, latest bill date first.
std::vector<HistoryRow> purchase_history(pqxx::transaction_base& tx, int mcode, Trade trade);

// What picking a product reads: its earlier MRPs and its purchase history.
// `history_without_lots`: the history is read even when the product has no
// earlier lot (else it is left empty then).
struct EarlierLots {
  std::vector<MrpEntry> mrps;
  std::vector<HistoryRow> history;
};
EarlierLots earlier_lots(pqxx::transaction_base& tx, int mcode, Trade trade, bool history_without_lots = false);

// What an earlier lot gives the line panel.
struct LotDefaults {
  Money mrp, mrp_in, rate, s_rate1, s_rate2, excise;
  Percent ptax;
  std::string scheme;
  Percent disc, tax_rate, scheme_disc;
  int rack = 0;  // the product's rack (`medicines.rack_id`)
  bool inclusive = true;
  int tax_type = 1;
  int stock_status = 1;
};
std::optional<LotDefaults> lot_defaults(pqxx::transaction_base& tx, long lot);

// The shortest decimal form of a number (12.5, 4, 0).
std::string shortest(Percent p);
std::string shortest(Money m);

}  // namespace pelm::stock_in
