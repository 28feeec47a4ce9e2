/*
 * Costs purchase lines and writes them to inventory. ADD and MODIFY take the same path: the line's
 * figures are tested for size, turned into column values by one shared function, and handed to the
 * document line store with the purchase policy. DELETE runs its own retried transaction instead,
 * because it must lock the lot, apply the sold-stock rule and perhaps take a grant before the row
 * goes. The cost guard reports failure as an empty result, which the writers turn into an
 * exception.
 */
#include "purchase/purchase_lines.h"

#include "document/document_checks.h"
#include "platform/db/db_error.h"
#include "platform/db/retry.h"
#include "posting/grant.h"
#include "stock_in/sold_stock.h"

namespace pelm::purchase {

namespace {

// The columns ADD and MODIFY both write.
document::LineValues line_columns(PurchaseKind kind, int user, const PurchaseLine& line) {
  // Supplier, bill number, dates and vno are absent because only ADD writes them.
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
  // Either account may be missing: a rate of 0 gives a sale account but no tax account, and the
  // column is then left out.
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

}  // namespace

stock_in::StockInLineCost purchase_line_cost(PurchaseKind kind, const PurchaseLine& line) {
  stock_in::StockInLineInput in;
  in.tax_type = line.tax_type;
  in.qty = line.qty;
  in.free = line.free;
  in.rate = line.rate;
  in.excise = line.excise;
  in.disc = line.disc;
  in.scheme = line.scheme_disc;
  in.ptax = line.ptax;
  in.mrp = line.mrp;
  // The one costing input that depends on the kind; the others are copied from the line.
  in.excise_in_trp_base = kind == PurchaseKind::Own;
  return stock_in::cost_stock_in_line(in);
}

std::optional<stock_in::StockInLineCost> guarded_line_cost(PurchaseKind kind, const PurchaseLine& line) {
  // The quantities are tested first because the costing result says nothing about whether they fit
  // the lot's own columns.
  if (line.qty > document::kLargestQuantity || line.free > document::kLargestQuantity) return std::nullopt;
  return document::without_overflow([&] {
    stock_in::StockInLineCost c = purchase_line_cost(kind, line);
    // Each amount is tested, not just the total, since a discount can bring a total back within
    // range. A tax or tax base the costing leaves out counts as 0.
    document::require_storable({c.basic, c.excise, c.sub_total, c.discount, c.tax.value_or(Money{}), c.total,
                                c.tax_col_on.value_or(Money{})});
    return c;
  });
}

// Meaningful only after guarded_line_cost has failed: it also names the rate for a line that fits.
// The quantity is named before the free quantity when both are too large.
const char* oversized_box(const PurchaseLine& line) {
  if (line.qty > document::kLargestQuantity) return "txt_p_qty";
  if (line.free > document::kLargestQuantity) return "txt_p_fqty";
  return "txt_p_rate";
}

namespace {

// Refuses, before anything is written, a line whose money the file cannot hold.
void require_line_fits(PurchaseKind kind, const PurchaseLine& line) {
  // Repeats the guard used by the line checks, so a caller that skips them still cannot write such
  // a line.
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

// The third value separates agent lines (1) from own lines (0), so one user's unsaved lines of the
// two kinds stay apart.
document::LineHolder purchase_holder(int user, PurchaseKind kind) {
  return {2, user, kind == PurchaseKind::Agent ? 1 : 0, 0};
}

long add_purchase_line(pqxx::connection& conn, PurchaseKind kind, int user, const LotHeader& header,
                       const PurchaseLine& line) {
  require_line_fits(kind, line);
  document::LineValues v = line_columns(kind, user, line);
  v.set("supcode", header.supplier).set("vdate", header.ip_date).set("pur_bill_dt", header.bill_date);
  // An empty bill number leaves the column out rather than storing an empty text.
  if (!header.bill_no.empty()) v.set("pur_bill_no", header.bill_no);
  v.set("vno", header.vno);
  return document::add_line(conn, purchase_line_policy(), purchase_holder(user, kind), v);
}

void modify_purchase_line(pqxx::connection& conn, PurchaseKind kind, int user, long code, const PurchaseLine& line) {
  require_line_fits(kind, line);
  // Passed to modify_line to judge the stored lot against the new values. A lot that has moved
  // must pass both rules, the product first and then the quantities.
  const auto check = [&](const pqxx::row& lot) {
    if (stock_in::lot_untouched(lot)) return;  // a lot that has not moved takes any change
    stock_in::refuse_product_change(lot, line.mcode);
    stock_in::refuse_sold_beyond(lot, line.qty, line.free);
  };
  document::modify_line(conn, purchase_line_policy(), code, line_columns(kind, user, line), check);
}

void delete_purchase_line(pqxx::connection& conn, long code) {
  const document::LineStorePolicy policy = purchase_line_policy();
  // Reading, checks and delete all sit inside the retried block, so a new attempt judges the lot
  // afresh instead of relying on an earlier reading. DELETE shares MODIFY's number of attempts and
  // its failure text.
  db::with_retry(conn, {policy.change_attempts, policy.change_failure_text}, [&](pqxx::transaction_base& tx) {
    // The check and the delete see the same locked lot.
    const auto locked = tx.exec_params("select * from inventory where code = $1 for update", code);
    // The lot may have been removed since the window listed it.
    if (locked.empty()) throw document::LineRefused(document::kLineGoneTitle, document::kLineGoneText);
    const pqxx::row lot = locked[0];
    // Must come before the grant and the delete, so a lot with sales is refused before either.
    stock_in::refuse_delete_of_sold(lot);
    // A saved bill's lot (a bill of a locked month is opened with its lots
    // left saved) goes under the bill's grant; the user's own unsaved line
    // needs none.
    if (lot["unsaved"].as<int>() == 0)
      posting::take_grant(tx, "purchase", lot["ca_sale"].as<int>(), {lot["vno"].as<int>()}, posting::How::Delete);
    const auto r = tx.exec_params("delete from inventory where code = $1", code);
    // The code should match exactly the row locked above; any other count is raised as an error
    // instead of passing as a delete.
    if (r.affected_rows() != 1)
      throw db::DbError(policy.change_failure_text,
                        "the deleted line touched " + std::to_string(r.affected_rows()) + " rows instead of one");
  });
}

}  // namespace pelm::purchase
