#include "purchase/purchase_lines.h"

#include "document/document_checks.h"
#include "platform/db/db_error.h"

namespace pelm::purchase {

namespace {

bool is_rate(Percent p, const char* rate) { return p == Percent::parse(rate).value(); }

// The columns ADD and MODIFY both write.
document::LineValues line_columns(PurchaseKind kind, int user, const PurchaseLine& line) {
  document::LineValues v;
  v.set("mcode", line.mcode)
      .set("p_sqty", line.qty)
      .set("p_fqty", line.free)
      .set("exp_dt", line.expiry)
      .set("batch", line.batch)
      .set("p_rate", line.rate)
      .set("s_rate1", line.s_rate1)
      .set("s_rate2", line.s_rate2)
      .set("mrp", line.mrp)
      .set("mrp_in", line.mrp_in)
      .set("incl", line.inclusive ? 1 : 0)
      .set("scheme", line.scheme)
      .set("op", 2)
      .set("userid", user)
      .set("p_tax", line.ptax)
      .set("p_excise", line.excise)
      .set("disc", line.disc)
      .set("tax_rate", line.tax_rate);
  const LotAccounts acts = lot_accounts(line.tax_rate, kind);
  if (acts.tax_act) v.set("tax_act", *acts.tax_act);
  if (acts.sale_act) v.set("sale_act", *acts.sale_act);
  v.set("tag", line.note)
      .set("tax_type", line.tax_type)
      .set("stk_status", line.stock_status)
      .set("schm_disc", line.scheme_disc)
      .set("schm_s_percent", line.sale_scheme_percent)
      .set("rak_id", line.rack);
  return v;
}

long as_long(const pqxx::row& row, const char* column) { return row[column].as<long>(); }

}  // namespace

LotAccounts lot_accounts(Percent tax_rate, PurchaseKind kind) {
  const bool agent = kind == PurchaseKind::Agent;
  if (is_rate(tax_rate, "4") || (!agent && is_rate(tax_rate, "5"))) return {12, 2};
  if (is_rate(tax_rate, "12.5") || (!agent && (is_rate(tax_rate, "13.5") || is_rate(tax_rate, "14")))) return {13, 3};
  if (tax_rate.is_zero()) return {std::nullopt, 4};
  return {};
}

std::optional<StockInLineCost> guarded_line_cost(PurchaseKind kind, const PurchaseLine& line) {
  if (line.qty > document::kLargestQuantity || line.free > document::kLargestQuantity) return std::nullopt;
  StockInLineInput in;
  in.tax_type = line.tax_type;
  in.qty = line.qty;
  in.free = line.free;
  in.rate = line.rate;
  in.excise = line.excise;
  in.disc = line.disc;
  in.scheme = line.scheme_disc;
  in.ptax = line.ptax;
  in.mrp = line.mrp;
  in.excise_in_trp_base = kind == PurchaseKind::Own;
  return document::without_overflow([&] {
    StockInLineCost c = cost_stock_in_line(in);
    document::require_storable({c.basic, c.excise, c.sub_total, c.discount, c.tax.value_or(Money{}), c.total,
                                c.tax_col_on.value_or(Money{})});
    return c;
  });
}

const char* oversized_box(const PurchaseLine& line) {
  if (line.qty > document::kLargestQuantity) return "txt_p_qty";
  if (line.free > document::kLargestQuantity) return "txt_p_fqty";
  return "txt_p_rate";
}

namespace {

// Refuses, before anything is written, a line whose money the file cannot hold.
void require_line_fits(PurchaseKind kind, const PurchaseLine& line) {
  if (!guarded_line_cost(kind, line))
    throw db::DbError(document::kInvalidDataText,
                      std::string("the line's figures are too large for the data file (") + oversized_box(line) + ")");
}

}  // namespace

document::LineStorePolicy purchase_line_policy() {
  document::LineStorePolicy p;
  p.table = document::LineTable::Inventory;
  p.add_attempts = 76;
  p.add_failure_text = "DATA CAN NOT BE UPDATED. TRY AGAIN.";
  p.change_attempts = 101;
  p.change_failure_text = "DATA CAN NOT BE UPDATE. RETRY.";
  return p;
}

document::LineHolder purchase_holder(int user, PurchaseKind kind) {
  return {2, user, kind == PurchaseKind::Agent ? 1 : 0, 0};
}

long add_purchase_line(pqxx::connection& conn, PurchaseKind kind, int user, const LotHeader& header,
                       const PurchaseLine& line) {
  require_line_fits(kind, line);
  document::LineValues v = line_columns(kind, user, line);
  v.set("supcode", header.supplier).set("vdate", header.ip_date).set("pur_bill_dt", header.bill_date);
  if (!header.bill_no.empty()) v.set("pur_bill_no", header.bill_no);
  v.set("vno", header.vno);
  return document::add_line(conn, purchase_line_policy(), purchase_holder(user, kind), v);
}

void modify_purchase_line(pqxx::connection& conn, PurchaseKind kind, int user, long code, const PurchaseLine& line) {
  require_line_fits(kind, line);
  const auto check = [&](const pqxx::row& lot) {
    const long received = as_long(lot, "p_sqty") + as_long(lot, "p_fqty");
    const long there = as_long(lot, "a_sqty") + as_long(lot, "a_fqty");
    if (there == received) return;  // a lot that has not moved takes any change
    if (line.mcode != lot["mcode"].as<int>()) throw document::LineRefused(kSoldProductTitle, kSoldProductText);
    const long sold = (as_long(lot, "t_sqty") - as_long(lot, "a_sqty")) + (as_long(lot, "t_fqty") - as_long(lot, "a_fqty"));
    if (sold > line.qty + line.free) throw document::LineRefused(kSoldProductTitle, kNegativeStockText);
  };
  document::modify_line(conn, purchase_line_policy(), code, line_columns(kind, user, line), check);
}

void delete_purchase_line(pqxx::connection& conn, long code) {
  const auto check = [](const pqxx::row& lot) {
    const long received = as_long(lot, "p_sqty") + as_long(lot, "p_fqty");
    const long there =
        as_long(lot, "a_sqty") + as_long(lot, "a_fqty") + as_long(lot, "short_sqty") + as_long(lot, "short_fqty");
    if (there != received) throw document::LineRefused(kSoldDeleteTitle, kSoldDeleteText);
  };
  document::delete_line(conn, purchase_line_policy(), code, check);
}

}  // namespace pelm::purchase
