/*
 * Compares the quantities and statuses stored on the batches with what the bill lines say, and
 * corrects them; it also deletes a manufacturer with its stock, sets a manufacturer's discount and
 * rebuilds the packing list. The repairs take no list from their check: they work out again on the
 * server what has to change, so they act on the rows as they stand at that moment. Two of them
 * call their check first for its refusal. Nothing is committed here; that is left to the owner of
 * the transaction.
 */
#include "maintenance/service_stock.h"

#include <QRegularExpression>

#include "core/shared/notice.h"
#include "maintenance/service_access.h"
#include "maintenance/transfer_csv.h"

namespace pelm::maintenance {
namespace {

// Each batch with the quantities its lines take, in code order.
constexpr const char* kBatchesWithLines =
    "select i.code, i.p_sqty, i.p_fqty, i.t_sqty, i.t_fqty, i.a_sqty, i.a_fqty, "
    "coalesce(b.s, 0), coalesce(b.f, 0) from inventory i "
    "left join (select invt_ref, sum(sqty) as s, sum(fqty) as f from bills group by invt_ref) b "
    "on b.invt_ref = i.code order by i.code";

// Reads by position, so the column order must stay that of kBatchesWithLines.
StockVariation variation_of(const pqxx::row& r, const char* finding) {
  StockVariation v;
  v.code = r[0].as<int>();
  v.p_sqty = r[1].as<long>();
  v.p_fqty = r[2].as<long>();
  v.t_sqty = r[3].as<long>();
  v.t_fqty = r[4].as<long>();
  v.a_sqty = r[5].as<long>();
  v.a_fqty = r[6].as<long>();
  v.lines_s = r[7].as<long>();
  v.lines_f = r[8].as<long>();
  v.finding = finding;
  return v;
}

}  // namespace

// Decided by the exact finding text, which must match the texts given in check_stock_variations.
// With t_sqty 10 and lines_s 12 the result would be -2, so the batch is not repairable; a
// converted variation never is.
bool StockVariation::repairable() const {
  if (finding == "Variation in billed S. qty.") return t_sqty - lines_s >= 0;
  if (finding == "Variation in billed F. qty.") return t_fqty - lines_f >= 0;
  return false;
}

StockVariations check_stock_variations(pqxx::transaction_base& tx) {
  require_administrator(tx);
  StockVariations out;
  const pqxx::result batches = tx.exec(kBatchesWithLines);
  // Lets the caller tell an empty inventory from one where all quantities agree.
  out.no_batches = batches.empty();
  for (const auto& r : batches) {
    const StockVariation v = variation_of(r, "");
    // The sums are compared, so a shift between sale and free quantity is in order: 10 + 2
    // received and 12 + 0 converted agree. The three tests are independent, and one batch can
    // stand in all three lists.
    if (v.t_sqty + v.t_fqty != v.p_sqty + v.p_fqty) out.converted.push_back(variation_of(r, "Variation in converted qty."));
    // With 10 converted and 4 on lines, 6 should be available; any other a_sqty is a variation.
    if (v.t_sqty != v.a_sqty + v.lines_s) out.sale.push_back(variation_of(r, "Variation in billed S. qty."));
    if (v.t_fqty != v.a_fqty + v.lines_f) out.free.push_back(variation_of(r, "Variation in billed F. qty."));
  }
  return out;
}

long repair_stock_variations(pqxx::transaction_base& tx) {
  require_administrator(tx);
  // No line may be added, changed or removed while the sums are taken and
  // written: the lines' own rules move the same columns.
  tx.exec("lock table bills in share mode");
  // Each column is judged by itself: a batch whose sale quantity can be set and whose free
  // quantity would fall below zero gets the first and keeps the second. The where clause leaves
  // out batches with nothing to set, so the row count is the number of batches changed.
  const auto r = tx.exec(
      "with lines as (select invt_ref, sum(sqty) as s, sum(fqty) as f from bills group by invt_ref), "
      "wanted as (select i.code, i.t_sqty - coalesce(l.s, 0) as a_s, i.t_fqty - coalesce(l.f, 0) as a_f, "
      "i.a_sqty, i.a_fqty from inventory i left join lines l on l.invt_ref = i.code) "
      "update inventory i set "
      "a_sqty = case when w.a_s >= 0 then w.a_s else i.a_sqty end, "
      "a_fqty = case when w.a_f >= 0 then w.a_f else i.a_fqty end "
      "from wanted w where w.code = i.code "
      "and ((w.a_s <> w.a_sqty and w.a_s >= 0) or (w.a_f <> w.a_fqty and w.a_f >= 0))");
  return static_cast<long>(r.affected_rows());
}

std::vector<int> check_line_batches(pqxx::transaction_base& tx) {
  return admin_list(tx,
                    "select distinct b.invt_ref from bills b "
                    "where not exists (select 1 from inventory i where i.code = b.invt_ref) order by 1",
                    [](const pqxx::row& r) { return r[0].as<int>(); });
}

long count_lines(pqxx::transaction_base& tx) {
  require_administrator(tx);
  return tx.exec1("select count(*) from bills")[0].as<long>();
}

// Setting modify to its own value still counts as an update of the row in PostgreSQL, so the
// update triggers run for unsaved lines too.
long touch_all_lines(pqxx::transaction_base& tx) {
  // unsaved = 0: a saved line. Unsaved lines keep the user who holds them.
  return admin_change(tx, "update bills set modify = case when unsaved = 0 then 0 else modify end");
}

std::vector<NegativeBatch> check_negative_batches(pqxx::transaction_base& tx) {
  return admin_list(tx,
                    "select code, p_sqty, a_sqty, p_fqty, a_fqty from inventory "
                    "where a_sqty < 0 or a_fqty < 0 order by code",
                    [](const pqxx::row& r) {
                      // The select lists p_ before a_ for each kind because the struct is filled
                      // in that order.
                      return NegativeBatch{r[0].as<int>(), r[1].as<long>(), r[2].as<long>(), r[3].as<long>(),
                                           r[4].as<long>()};
                    });
}

// least(a, 0) is the shortfall as a negative number, or 0 when there is none. With p_sqty 10 and
// a_sqty -3 the received quantity becomes 13; a kind that is not short keeps its value.
long raise_negative_batches(pqxx::transaction_base& tx) {
  // The lot rule moves the converted and available quantities with p_.
  return admin_change(tx,
                      "update inventory set p_sqty = p_sqty - least(a_sqty, 0), p_fqty = p_fqty - least(a_fqty, 0) "
                      "where a_sqty < 0 or a_fqty < 0");
}

namespace {
// The first line of each non-salable or agent batch, when it is a debit-note
// line (op 4) whose status differs from the batch's: what the check lists
// and the repair changes.
constexpr const char* kStatusMismatches =
    "from inventory i "
    "join lateral (select b.code, b.stk_status, b.op from bills b where b.invt_ref = i.code "
    "order by b.code limit 1) f on true "
    "where i.stk_status > 5 and f.op = 4 and f.stk_status <> i.stk_status";
}  // namespace

// The first line is picked before its op is tested, so a batch whose first line is of another kind
// drops out even when a later line is a debit-note line.
std::vector<StatusMismatch> check_debit_line_status(pqxx::transaction_base& tx) {
  return admin_list(tx, std::string("select i.code, f.code, i.stk_status, f.stk_status ") + kStatusMismatches +
                            " order by i.code",
                    [](const pqxx::row& r) {
                      return StatusMismatch{r[0].as<int>(), r[1].as<int>(), r[2].as<int>(), r[3].as<int>()};
                    });
}

// Uses the same joins and tests as the check. Each batch yields at most one line, so a line gets
// one status.
long copy_batch_status_to_debit_line(pqxx::transaction_base& tx) {
  return admin_change(tx, std::string("update bills b set stk_status = m.batch_status from (") +
                              "select f.code as line, i.stk_status as batch_status " + kStatusMismatches +
                              ") m where b.code = m.line");
}

// A line counts when its product or its batch belongs to the manufacturer; one that matches both
// ways counts once.
ManufacturerStock check_manufacturer_stock(pqxx::transaction_base& tx, int man_code) {
  require_administrator(tx);
  const auto r = tx.exec_params1(
      "select (select count(*) from medicines where manufacturer = $1), "
      "(select count(*) from inventory i join medicines m on m.mcode = i.mcode where m.manufacturer = $1), "
      "(select count(*) from bills b where b.mcode in (select mcode from medicines where manufacturer = $1) "
      "or b.invt_ref in (select i.code from inventory i join medicines m on m.mcode = i.mcode "
      "where m.manufacturer = $1))",
      man_code);
  return {r[0].as<long>(), r[1].as<long>(), r[2].as<long>()};
}

void delete_manufacturer_stock(pqxx::transaction_base& tx, int man_code) {
  require_administrator(tx);
  // The products are locked first, so no line can name them between the
  // test and the deletion.
  tx.exec_params("select mcode from medicines where manufacturer = $1 for update", man_code);
  // Counted again under the lock, since lines may have been added after the window showed its
  // figures.
  const ManufacturerStock stock = check_manufacturer_stock(tx, man_code);
  if (stock.lines > 0)
    throw core::Refused(core::Notice{"Pelm", QString("THE STOCK OF THIS MANUFACTURER IS NAMED BY %1 BILL LINES. "
                                                     "NOTHING WAS DELETED.").arg(stock.lines),
                                     core::NoticeIcon::Critical, "combo_man", {}});
  // The batches are found through the products, so they must go before them; the manufacturer goes
  // last.
  tx.exec_params("delete from inventory where mcode in (select mcode from medicines where manufacturer = $1)", man_code);
  tx.exec_params("delete from medicines where manufacturer = $1", man_code);
  tx.exec_params("delete from manufactures where man_code = $1", man_code);
}

// Blanks before the number are dropped and whatever follows it is ignored: " -3abc" gives "-3" and
// ".5x" gives ".5".
QString leading_number(const QString& text) {
  static const QRegularExpression number(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)))");
  const auto m = number.match(text);
  return m.hasMatch() ? m.captured(1) : QString("0");
}

// A manufacturer without products is refused, while one with products and no batches returns 0.
long check_manufacturer_batches(pqxx::transaction_base& tx, int man_code) {
  require_administrator(tx);
  if (tx.exec_params("select 1 from medicines where manufacturer = $1 limit 1", man_code).empty())
    throw core::Refused("NO PRODUCTS FOUND.", "combo_man");
  return tx
      .exec_params1("select count(*) from inventory where mcode in (select mcode from medicines where manufacturer = $1)",
                    man_code)[0]
      .as<long>();
}

// An empty optional means the text must be refused; a discount of 0 is a valid result, so callers
// have to test the optional and not the value.
std::optional<Percent> typed_discount(const QString& text) {
  static const QRegularExpression number_first(R"(^\s*[+-]?(\d|\.\d))");
  if (!number_first.match(text).hasMatch()) return Percent();
  const auto read = spreadsheet_rate(text);
  // The limit holds on both sides and is itself excluded.
  if (!read || *read >= kRateLimit || *read <= Percent() - kRateLimit) return std::nullopt;
  return read;
}

long apply_manufacturer_discount(pqxx::transaction_base& tx, int man_code, const QString& percent_text) {
  const auto discount = typed_discount(percent_text);
  if (!discount) throw core::Refused(kInvalidDiscountText, "Text2");
  // Called for its refusal; the count is not used.
  check_manufacturer_batches(tx, man_code);
  const auto r = tx.exec_params(
      "update inventory set disc = $1::numeric where mcode in (select mcode from medicines where manufacturer = $2)",
      discount->to_string(4), man_code);
  return static_cast<long>(r.affected_rows());
}

std::vector<QString> check_packings(pqxx::transaction_base& tx) {
  auto out = admin_list(tx, "select distinct packing from medicines where packing is not null order by 1",
                        [](const pqxx::row& r) { return QString::fromStdString(r[0].as<std::string>()); });
  if (out.empty()) throw core::Refused("NO PRODUCTS FOUND.", {});
  return out;
}

long rebuild_packing_list(pqxx::transaction_base& tx) {
  // Refuses when no product has a packing, before the old list is deleted.
  check_packings(tx);
  tx.exec("delete from packing");
  // Codes run from 1 in the order of the packings as the products hold them; the quote is replaced
  // after that.
  const auto r = tx.exec(
      "insert into packing (code, packing, link) "
      "select row_number() over (order by p), replace(p, '''', '`'), 1 "
      "from (select distinct packing as p from medicines where packing is not null) d");
  // An existing category 0 keeps its name.
  tx.exec_params("insert into prod_cat (prod_cat_code, prod_cat_name) values (0, $1) on conflict do nothing",
                 "UNDEFINED");
  return static_cast<long>(r.affected_rows());
}

std::vector<ManufacturerEntry> manufacturer_entries(pqxx::transaction_base& tx) {
  std::vector<ManufacturerEntry> out;
  for (const auto& r : tx.exec("select man_code, upper(man_name) from manufactures order by man_name"))
    out.push_back({r[0].as<int>(), QString::fromStdString(r[1].as<std::string>())});
  return out;
}

}  // namespace pelm::maintenance
