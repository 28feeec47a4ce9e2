// Storing, changing, deleting and recalling opening stock batches; see
// opening_batches.h.
#include "opening_stock/opening_batches.h"

#include "core/settings/settings_notice.h"
#include "core/shared/text_helpers.h"
#include "document/document_checks.h"
#include "document/line_store.h"
#include "stock_in/batch_accounts.h"
#include "stock_in/line_rules.h"
#include "stock_in/sold_stock.h"
#include "platform/db/db_error.h"
#include "platform/money/money_sql.h"
#include "platform/db/retry.h"
#include "posting/grant.h"

namespace pelm::opening_stock {
namespace {

using core::NoticeIcon;
using core::qtext;
using core::std_text;

// Writes, rewrites, deletes and reads back opening stock rows of `inventory`. The three changing
// operations share one path: test the right, then let the document line store do the work in a
// transaction that starts with the opening grant; ADD and MODIFY also test the cost figures and
// the date in between. Checks that depend on the stored row are passed to the store as callbacks
// and stop the change by throwing LineRefused. Exceptions derived from std::exception are turned
// into a StoreResult, so the window gets a notice or the `gone` mark. The recall functions work in
// the caller's transaction and leave errors to it.
constexpr const char* kUniqueViolation = "23505";
constexpr int kOpeningStock = 1;  // `stock_lot_kind` of an opening batch

// The opening stock is one document of VNO 0 that posts nothing: each
// change of a batch runs under its grant (its windows test no month lock).
document::LineStorePolicy store_policy(posting::How how) {
  // The base policy carries the number of attempts and the failure texts for adding and changing;
  // only its first step is particular to opening stock.
  document::LineStorePolicy p = document::lot_store(kStoreAttempts, kAddFailureText, kChangeFailureText);
  // `how` is captured by value because the policy outlives this call; a reference would dangle by
  // the time the store runs the step.
  p.first = [how](pqxx::transaction_base& tx) { posting::take_grant(tx, "opening", -1, {0}, how); };
  return p;
}

core::Notice stop(const char* title, const char* text) { return {title, text, NoticeIcon::Critical, {}, {}}; }

StoreResult refused(core::Notice notice) { return {false, 0, false, std::move(notice)}; }

// A unique violation gets the counter text only while adding, where a new code is drawn. MODIFY
// and DELETE keep the error's own text. The technical details travel in the last member of the
// notice.
StoreResult failed(const db::DbError& e, bool adding) {
  QString text = qtext(e.user_text());
  if (adding && e.sqlstate() == kUniqueViolation) text = kCounterBehindText;
  return refused({kFailureTitle, text, NoticeIcon::Critical, {}, qtext(e.details())});
}

// The columns ADD and MODIFY both write.
document::LineValues common_values(StockKind kind, const OpeningBatch& b, int user_id) {
  // `vno` and `scheme` are missing here on purpose: only ADD sets `vno`, and the two operations
  // treat an empty scheme differently. A column added here must also be read in batch_of(), or a
  // recalled batch loses it when it is saved again.
  document::LineValues v;
  v.set("vdate", b.vdate).set("mcode", b.mcode).set("p_sqty", b.qty).set("p_fqty", b.free);
  v.set("exp_dt", b.expiry).set("batch", std_text(b.batch.trimmed()));
  v.set("p_rate", b.p_rate).set("s_rate1", b.s_rate1).set("s_rate2", b.s_rate2);
  v.set("mrp", b.mrp).set("mrp_in", b.mrp_in).set("incl", b.inclusive ? 1 : 0);
  v.set("op", kOpeningStock).set("userid", user_id);
  v.set("p_tax", b.p_tax).set("p_excise", b.excise).set("disc", b.disc).set("tax_rate", b.tax_rate);
  // The accounts follow from the tax rate and the kind, so they are worked out again on each save.
  // A column is set only when there is an account for it.
  const stock_in::BatchAccounts accounts = stock_in::batch_accounts(b.tax_rate, kind);
  if (accounts.tax_act) v.set("tax_act", *accounts.tax_act);
  if (accounts.sale_act) v.set("sale_act", *accounts.sale_act);
  v.set("tax_type", b.tax_type).set("stk_status", b.stk_status);
  v.set("schm_disc", b.scheme_disc).set("schm_s_percent", b.scheme_sale_percent);
  // The rack is kept by its code (`rak.code`), which the earlier-MRP list
  // reads back to choose the rack of a new batch.
  v.set("rak_id", b.rack.value_or(0));
  return v;
}

// Both columns must match: an opening batch of the other kind counts as not found, so one window
// cannot change the other's stock.
bool is_opening_batch_of(const pqxx::row& row, StockKind kind) {
  return row["op"].as<int>() == kOpeningStock && row["ca_sale"].as<int>() == ca_sale_of(kind);
}

// Reverses common_values() and reads `scheme` as well. as<int>() and as<long>() throw on a null,
// so the whole number columns read here must be filled in every row.
OpeningBatch batch_of(const pqxx::row& r) {
  OpeningBatch b;
  b.mcode = r["mcode"].as<int>();
  b.vdate = core::date_of(r["vdate"]);
  b.expiry = core::date_of(r["exp_dt"]);
  b.batch = qtext(r["batch"]);
  b.qty = r["p_sqty"].as<long>();
  b.free = r["p_fqty"].as<long>();
  b.p_rate = r["p_rate"].as<Money>();
  b.s_rate1 = r["s_rate1"].as<Money>();
  b.s_rate2 = r["s_rate2"].as<Money>();
  b.mrp = r["mrp"].as<Money>();
  b.mrp_in = r["mrp_in"].as<Money>();
  b.excise = r["p_excise"].as<Money>();
  b.p_tax = r["p_tax"].as<Percent>();
  b.disc = r["disc"].as<Percent>();
  b.tax_rate = r["tax_rate"].as<Percent>();
  b.scheme_disc = r["schm_disc"].as<Percent>();
  b.scheme_sale_percent = r["schm_s_percent"].as<Percent>();
  b.inclusive = r["incl"].as<int>() == 1;
  b.scheme = qtext(r["scheme"]);
  b.tax_type = r["tax_type"].as<int>();
  b.stk_status = r["stk_status"].as<int>();
  b.rack = r["rak_id"].as<int>();
  return b;
}

// What every stored batch must be, whichever way the window was got round:
// figures the file can hold, and an in-date inside the financial year.
std::optional<core::Notice> refused_batch(pqxx::connection& conn, const OpeningBatch& b) {
  // The figures come first because they need no server. The box to focus is worked out from the
  // same cost input that failed, so the notice points at the figure that is too large.
  const stock_in::LineCostInput cost = cost_input_of(b);
  if (!stock_in::guarded_opening_cost(cost))
    return core::Notice{"Pelm : INVALID DATA", document::kInvalidDataText, NoticeIcon::Critical, stock_in::oversized_box(cost), {}};
  db::BoundedRead tx(conn);
  if (!document::inside_financial_year(tx, b.vdate))
    return core::Notice{"Pelm : INVALID DATA", "INVALID DATE", NoticeIcon::Critical, "tex", {}};
  return std::nullopt;
}

}  // namespace

// The read transaction ends with this function. That matters because libpqxx allows one open
// transaction on a connection, and the callers go on to open others.
bool may_change_opening_stock(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  return core::settings::connection_may_use_item(tx, kRightItem);
}

// On success the result carries the new code given by the store. The right and the batch are
// tested before the store is called, so a refusal at that stage has written nothing.
StoreResult add_opening_batch(pqxx::connection& conn, StockKind kind, const OpeningBatch& batch, int user_id) {
  try {
    if (!may_change_opening_stock(conn)) return refused(core::settings::permission_denied());
    if (auto n = refused_batch(conn, batch)) return refused(*n);
    document::LineValues values = common_values(kind, batch, user_id);
    // The scheme is stored trimmed and may stay empty here, unlike in MODIFY, which replaces an
    // empty one for own stock.
    values.set("vno", 0).set("scheme", std_text(batch.scheme.trimmed()));
    // A finished batch: no unsaved mark, no drafting user, no window.
    const document::LineHolder holder{0, 0, ca_sale_of(kind), 0};
    const long code = document::add_line(conn, store_policy(posting::How::Save), holder, values);
    return {true, code, false, std::nullopt};
  } catch (const db::DbError& e) {
    return failed(e, true);
  } catch (const std::exception& e) {
    // Errors that are not yet a DbError are converted first, with the ADD text as the fallback, so
    // both handlers end in the same kind of notice.
    return failed(db::to_db_error(e, kAddFailureText), true);
  }
}

// The values are prepared once, before the store locks the row; what depends on the stored row is
// left to the check below. A LineRefused is caught apart from database errors because its title
// and text are already meant for the user.
StoreResult modify_opening_batch(pqxx::connection& conn, StockKind kind, long code, const OpeningBatch& batch,
                                 int user_id) {
  try {
    if (!may_change_opening_stock(conn)) return refused(core::settings::permission_denied());
    if (auto n = refused_batch(conn, batch)) return refused(*n);
    document::LineValues values = common_values(kind, batch, user_id);
    const QString scheme = batch.scheme.trimmed();
    // For own stock an empty scheme is written as "-", so "  " becomes "-" while " A " becomes
    // "A". For agent stock the empty text is kept.
    values.set("scheme", std_text(kind == StockKind::Own && scheme.isEmpty() ? QString("-") : scheme));
    // Under the row lock: what has left the batch (its lines, unsaved ones
    // included) must stay covered, the sale and the free quantity each on its
    // own, as the server keeps them; a batch something has left keeps its
    // product.
    auto check = [&](const pqxx::row& row) {
      // This test comes before the other two, so that the product and stock rules are applied only
      // to a row known to be an opening batch of this kind.
      if (!is_opening_batch_of(row, kind)) throw document::LineRefused(document::kLineGoneTitle, kBatchGoneText);
      stock_in::refuse_product_change(row, batch.mcode);
      stock_in::refuse_negative_stock(row, batch.qty, batch.free);
    };
    document::modify_line(conn, store_policy(posting::How::Save), code, values, check);
    return {true, code, false, std::nullopt};
  } catch (const document::LineRefused& r) {
    // Two texts mean the same thing to the user: the store's own, and the one thrown above for a
    // row of another sort. Both are shown as kBatchGoneText and set `gone`; any other refusal
    // keeps its wording.
    const bool gone = r.text() == document::kLineGoneText || r.text() == kBatchGoneText;
    StoreResult out = refused({qtext(r.title()), gone ? QString(kBatchGoneText) : qtext(r.text()),
                               NoticeIcon::Critical, {}, {}});
    out.gone = gone;
    return out;
  } catch (const db::DbError& e) {
    return failed(e, false);
  } catch (const std::exception& e) {
    return failed(db::to_db_error(e, kChangeFailureText), false);
  }
}

// Two tests guard the delete: one looks at the figures of the locked row, the other searches the
// bill lines for its code. Either one throws, which ends the delete before the row is removed.
StoreResult delete_opening_batch(pqxx::connection& conn, long code) {
  const char* kSoldText = stock_in::kSoldDeleteText;
  try {
    if (!may_change_opening_stock(conn)) return refused(core::settings::permission_denied());
    // The batch is locked, tested and deleted in one transaction: a sale
    // taking from it meanwhile waits, and then finds no batch.
    auto untouched = [&](const pqxx::row& row) {
      // DELETE is not told the kind of the window, so it tests `op` alone and not `ca_sale`.
      if (row["op"].as<int>() != kOpeningStock) throw document::LineRefused(document::kLineGoneTitle, kBatchGoneText);
      stock_in::refuse_delete_of_sold(row);
    };
    // A bill line that names the batch blocks the delete even when the row's own figures pass,
    // since its `invt_ref` would otherwise point at nothing.
    auto no_line_names_it = [&](pqxx::transaction_base& tx, long c) {
      if (!tx.exec_params("select 1 from bills where invt_ref = $1 limit 1", c).empty())
        throw document::LineRefused("Pelm : INVALID OPERATION", kSoldText);
    };
    document::delete_line(conn, store_policy(posting::How::Delete), code, untouched, no_line_names_it);
    return {true, code, false, std::nullopt};
  } catch (const document::LineRefused& r) {
    // A batch that has gone is reported by `gone` without a notice, so the caller must test that
    // mark before it reads `notice`.
    if (r.text() == document::kLineGoneText || r.text() == kBatchGoneText) return {false, code, true, std::nullopt};
    return refused(stop("Pelm : INVALID OPERATION", kSoldText));
  } catch (const db::DbError& e) {
    return failed(e, false);
  } catch (const std::exception& e) {
    return failed(db::to_db_error(e, kChangeFailureText), false);
  }
}

// Runs in the caller's transaction, so it sees the same data as the caller's other reads there. An
// empty result means that the product has no opening batch of this kind.
std::vector<StoredBatch> recall_opening_batches(pqxx::transaction_base& tx, StockKind kind, int mcode) {
  std::vector<StoredBatch> out;
  // The left join keeps a batch whose product is missing from `medicines`; an inner join would
  // hide its stock. The aliases keep the product's columns apart from those that `i.*` brings in.
  const auto rows = tx.exec_params(
      "select i.*, upper(m.mname) as product_name, m.packing as product_packing from inventory i "
      "left join medicines m on m.mcode = i.mcode where i.ca_sale = $1 and i.op = $2 and i.mcode = $3 order by i.code",
      ca_sale_of(kind), kOpeningStock, mcode);
  for (const auto& r : rows) {
    StoredBatch s;
    s.code = r["code"].as<long>();
    s.product = qtext(r["product_name"]);
    s.packing = qtext(r["product_packing"]);
    s.batch = batch_of(r);
    // What is still available is kept in its own columns, apart from the quantities taken in that
    // batch_of() reads from `p_sqty` and `p_fqty`.
    s.available_qty = r["a_sqty"].as<long>();
    s.available_free = r["a_fqty"].as<long>();
    s.tag = qtext(r["tag"]);
    s.checked = r["checked"].as<int>();
    out.push_back(std::move(s));
  }
  return out;
}

// Sorting uses the name as stored, while the text shows it in upper case. A product "Abc" packed
// "10 TAB" is listed as "ABC > 10 TAB".
std::vector<ProductEntry> recall_products(pqxx::transaction_base& tx) {
  std::vector<ProductEntry> out;
  for (const auto& r : tx.exec("select mcode, upper(mname), packing from medicines order by mname"))
    out.push_back({qtext(r[1]) + " > " + qtext(r[2]), r[0].as<int>()});
  return out;
}

OpeningLists opening_lists(pqxx::transaction_base& tx) {
  OpeningLists l;
  l.products = recall_products(tx);
  // Stopping here leaves the later lists empty too, so the caller must look at them in reading
  // order. With products but no makers, the racks are never read, and their empty list says
  // nothing about the racks stored.
  if (l.products.empty()) return l;
  l.makers = purchase::manufacturer_list(tx);
  if (l.makers.empty()) return l;
  l.racks = purchase::rack_list(tx);
  return l;
}

}  // namespace pelm::opening_stock
