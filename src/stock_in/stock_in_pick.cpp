/*
 * Reads from the database what a stock-in line needs while its product is chosen, and changes
 * nothing there. A search turns the typed text into an escaped LIKE pattern and returns products
 * with their stock summed per kind of lot. For a chosen product, earlier_lots gathers recent MRPs
 * and, depending on what it finds, the purchase history with margins worked out through
 * live_margin; lot_defaults then reads the values of one lot. The queries run in the caller's
 * transaction, and the trade picks the lots by status in the search and by ca_sale in the lists.
 */
#include "stock_in/stock_in_pick.h"

#include <QString>

#include "platform/money/money_sql.h"
#include "stock_in/stock_in_costing.h"

namespace pelm::stock_in {

namespace {

// A sum over no lots is null in SQL; it and a sum of 0 both come back as nullopt, so callers have
// one case for no stock.
std::optional<long> stock(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  const long v = f.as<long>();
  if (v == 0) return std::nullopt;
  return v;
}

std::string upper(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }

}  // namespace

std::string begins_with_pattern(const std::string& typed) {
  std::string out;
  for (char c : typed) {
    // The backslash is escaped too, as it is the escape character the query names: typed 5%_A
    // becomes 5\%\_A%, where only the last % is a wildcard.
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

std::vector<PickRow> search_products(pqxx::transaction_base& tx, const std::string& typed, int maker, Trade trade,
                                     Discontinued discontinued, OtherStock other_stock) {
  // The salable lots: statuses below 6 for own stock (so every agent lot is
  // among the others), 13 for agent stock (14 the others).
  const bool agent = trade == Trade::Agent;
  const std::string salable = agent ? "i.stk_status = 13" : "i.stk_status < 6";
  // Own stock gives the same condition for either OtherStock value. For agent stock, AnyTrade also
  // takes in status 13, so salable agent lots count here as well as in their own columns.
  const std::string other = agent && other_stock == OtherStock::OfTrade ? "i.stk_status = 14" : "i.stk_status > 5";
  // Stock comes from subqueries, not a join, so a product without lots is still listed. Only the
  // fixed status conditions are joined into the text; the typed name and the maker are bound as
  // parameters, and maker 0 switches its filter off.
  const std::string sql =
      "select upper(m.mname), m.packing, "
      "(select sum(i.a_sqty) from inventory i where i.mcode = m.mcode and " + salable + "), "
      "(select sum(i.a_fqty) from inventory i where i.mcode = m.mcode and " + salable + "), "
      "(select sum(i.a_sqty + i.a_fqty) from inventory i where i.mcode = m.mcode and " + other + "), "
      "m.mcode, m.box, upper(f.man_name), m.exp_app, m.rack_id "
      "from medicines m join manufactures f on m.manufacturer = f.man_code "
      "where upper(m.mname) like $1 escape '\\' and ($2 = 0 or f.man_code = $2) and ($3 or m.discontinue = 0)";
  std::vector<PickRow> out;
  for (const auto& r : tx.exec_params(sql, begins_with_pattern(upper(typed)), maker,
                                      discontinued == Discontinued::Listed)) {
    PickRow p;
    p.name = r[0].c_str();
    p.packing = r[1].c_str();
    p.sqty = stock(r[2]);
    p.fqty = stock(r[3]);
    p.eqty = stock(r[4]);
    p.mcode = r[5].as<int>();
    p.box = r[6].is_null() ? 0 : r[6].as<int>();
    p.maker = r[7].c_str();
    // Null reads as 1, so a product is taken to carry an expiry unless the column says 0.
    p.exp_app = r[8].is_null() ? 1 : r[8].as<int>();
    p.rack = r[9].is_null() ? 0 : r[9].as<int>();
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<MrpEntry> mrp_list(pqxx::transaction_base& tx, int mcode, Trade trade) {
  std::vector<MrpEntry> out;
  // Lots without a date sort last, and the higher code comes first among lots of the same date.
  for (const auto& r : tx.exec_params("select code, mrp, mrp_in from inventory where op < 3 and ca_sale = $1 and "
                                      "mcode = $2 order by vdate desc nulls last, code desc limit 5",
                                      trade == Trade::Agent ? 1 : 0, mcode))
    out.push_back({r[0].as<long>(), r[1].as<Money>(), r[2].as<Money>()});
  return out;
}

std::string mrp_entry_text(const MrpEntry& e) {
  return "MRP: " + e.mrp.to_string(2) + "               MRP IN: " + e.mrp_in.to_string(2);
}

std::vector<HistoryRow> purchase_history(pqxx::transaction_base& tx, int mcode, Trade trade) {
  std::vector<HistoryRow> out;
  for (const auto& r : tx.exec_params(
           "select pur_bill_no, pur_bill_dt, scheme, schm_disc, disc, p_rate, s_rate1, p_excise, tax_rate "
           "from inventory where ca_sale = $1 and op < 3 and p_rate > 0 and mcode = $2 and p_sqty > 0 "
           "order by pur_bill_dt desc nulls last, code desc limit 5",
           trade == Trade::Agent ? 1 : 0, mcode)) {
    HistoryRow h;
    h.bill_no = r[0].c_str();
    // A null date leaves bill_date as an invalid QDate.
    if (!r[1].is_null()) h.bill_date = QDate::fromString(QString::fromStdString(r[1].c_str()), Qt::ISODate);
    h.scheme = r[2].c_str();
    h.scheme_disc = r[3].as<Percent>();
    h.disc = r[4].as<Percent>();
    h.rate = r[5].as<Money>();
    h.s_rate = r[6].as<Money>();
    h.excise = r[7].as<Money>();
    h.vat = r[8].as<Percent>();
    // The margin per unit on the landing cost (rate less discount plus
    // excise), as the line panel's live margin measures it.
    h.s_profit = live_margin(h.rate, h.disc, h.excise, h.s_rate);
    // Rate 100, discount 10 %, excise 5 and sale rate 125 give a landing cost of 95 and a margin
    // of 30: s_profit is 24 %, measured on the sale rate, while p_profit sets the same 30 against
    // the purchase rate.
    if (h.s_profit) {
      const Money landing = (h.rate - h.rate.percent(h.disc) + h.excise).rounded(4);
      const Money margin = (h.s_rate - landing).rounded(4);
      h.p_profit = percent_ratio(margin, h.rate, 2);
    }
    // The two margins are shown together or not at all.
    if (!h.p_profit) h.s_profit.reset();
    out.push_back(std::move(h));
  }
  return out;
}

std::optional<LotDefaults> lot_defaults(pqxx::transaction_base& tx, long lot) {
  auto r = tx.exec_params("select i.mrp, i.mrp_in, i.p_rate, i.s_rate1, i.s_rate2, i.p_tax, i.p_excise, i.scheme, "
                          "i.disc, i.tax_rate, i.schm_disc, m.rack_id, i.incl, i.tax_type, i.stk_status "
                          "from inventory i join medicines m on m.mcode = i.mcode where i.code = $1",
                          lot);
  // The inner join means a lot whose product is not in medicines also ends here.
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  LotDefaults d;
  d.mrp = row[0].as<Money>();
  d.mrp_in = row[1].as<Money>();
  d.rate = row[2].as<Money>();
  d.s_rate1 = row[3].as<Money>();
  d.s_rate2 = row[4].as<Money>();
  d.ptax = row[5].as<Percent>();
  d.excise = row[6].as<Money>();
  d.scheme = row[7].c_str();
  d.disc = row[8].as<Percent>();
  d.tax_rate = row[9].as<Percent>();
  d.scheme_disc = row[10].as<Percent>();
  d.rack = row[11].as<int>();
  d.inclusive = row[12].as<int>() == 1;
  d.tax_type = row[13].as<int>();
  d.stock_status = row[14].as<int>();
  return d;
}

namespace {
std::string trim_zeros(std::string s) {
  // Without a point the zeros are significant, so 100 stays whole; 12.5000 becomes 12.5, 4.0000
  // loses its point too, and -0.0000 ends as 0.
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}
}  // namespace

std::string shortest(Percent p) { return trim_zeros(p.to_string(4)); }
std::string shortest(Money m) { return trim_zeros(m.to_string(4)); }

EarlierLots earlier_lots(pqxx::transaction_base& tx, int mcode, Trade trade, bool history_without_lots) {
  EarlierLots e;
  e.mrps = mrp_list(tx, mcode, trade);
  // The history's filter is that of mrp_list plus a positive rate and paid quantity, so with no
  // MRP row the second query is skipped unless the caller asks for it.
  if (!e.mrps.empty() || history_without_lots) e.history = purchase_history(tx, mcode, trade);
  return e;
}

}  // namespace pelm::stock_in
