// Products; see product_rows.h.
#include "masters/products/product_rows.h"

#include <algorithm>
#include <cmath>

#include "masters/master_sql.h"
#include "platform/db/db_error.h"
#include "platform/db/retry.h"

namespace pelm::masters {
namespace {

// Reads, checks and writes the `medicines` rows behind the product windows, and keeps an in-memory
// index of names for prefix search. For an add or a change, the typed values are checked before a
// transaction opens; the user's right and the state of the table are tested inside it, through
// write_products. Expected refusals come back in a ProductOutcome with a message and the control
// to focus, while other failures are thrown. This constant must equal the constraint's name in the
// database, because duplicates are recognised by it.
constexpr const char* kUniqueKey = "medicines_mname_manufacturer_packing_key";
constexpr int kAttempts = 5;

ProductRefusal refusal(const QString& title, const QString& text, ProductField focus,
                       Severity severity = Severity::Information) {
  return {Refusal{title, text, severity, Field::None}, focus};
}
ProductRefusal invalid(ProductField focus, const QString& text = "INVALID DATA") {
  return refusal("Pelm : INVALID DATA", text, focus);
}
ProductRefusal refused_by_key() { return refusal("DUPLICATE DATA", kProductRefused, ProductField::Name); }

// A refusal by the product's unique key (and by nothing else).
bool is_product_key_clash(const pqxx::failure& e) {
  // 23505 is PostgreSQL's code for a violation of any unique constraint, so the constraint's name
  // in the message has to tell which one it was. A clash on another key stays an ordinary failure.
  return db::sqlstate_of(e) == "23505" && std::string(e.what()).find(kUniqueKey) != std::string::npos;
}

// The product's unique key refused the write: final, nothing written.
struct KeyClash {};

// Runs a write of the product master in the retry pattern's transaction:
// a clash with another workstation is tried again, a lock another one
// holds is waited for no longer than a save waits (then DbError
// kLockHeldText, nothing written), a lost connection is found again. A
// refusal by the unique key leaves the transaction as KeyClash.
template <class Write>
auto write_products(pqxx::connection& conn, const char* failure_text, Write&& write) {
  // The write may run up to kAttempts times, so it must work everything out afresh from `tx` and
  // change nothing outside the transaction. insert_one, for example, fetches its new code inside
  // the lambda.
  return db::with_retry(conn, {kAttempts, failure_text}, [&](pqxx::work& tx) {
    try {
      return write(tx);
    } catch (const pqxx::failure& e) {
      // KeyClash has no base class, so handlers for pqxx::failure or std::exception do not catch
      // it and it reaches the caller's own handler. Other failures are rethrown unchanged, keeping
      // their type.
      if (is_product_key_clash(e)) throw KeyClash{};
      throw;
    }
  });
}

// The typed texts and numbers, before any of them is converted: the name
// and packing fit their columns, and box and stock levels are numbers an
// integer column takes.
std::optional<ProductRefusal> check_typed(const Product& p) {
  if (!fits(p.name.trimmed(), 50)) return invalid(ProductField::Name);
  if (!fits(p.packing.trimmed(), 50)) return invalid(ProductField::Packing);
  // ProductField has no value for the common code, box or stock boxes, so these refusals show
  // their message and leave the focus alone.
  if (!fits(p.com_code.trimmed(), 20)) return invalid(ProductField::None);
  for (const QString* number : {&p.box, &p.min_stk, &p.max_stk}) {
    const auto v = typed_number(*number);
    if (!v || !fits_integer(*v)) return invalid(ProductField::None);
  }
  return std::nullopt;
}

// The box as written: its whole part when above 0, else 0 (checked by check_typed).
int box_value(const QString& typed) {
  // A box read as 12.7 is written as 12, and 0.5 or -3 as 0. The cast has no upper limit of its
  // own: check_typed must already have refused numbers too large for an integer.
  const double box = leading_number(typed);
  return box > 0 ? static_cast<int>(std::trunc(box)) : 0;
}

// The order of the tests decides which control is reported first when several are unchosen.
// add_product_for_each passes false because its manufacturers come from a separate list, not from
// `p.manufacturer`.
std::optional<ProductRefusal> check_add_lists(const Product& p, bool with_manufacturer) {
  if (p.packing.trimmed().isEmpty()) return invalid(ProductField::Packing);
  if (with_manufacturer && p.manufacturer < 0) return invalid(ProductField::Manufacturer);
  if (p.category < 0) return invalid(ProductField::Category);
  if (p.rack < 0) return invalid(ProductField::Rack);
  return std::nullopt;
}

// One insert in its own transaction: duplicate test, new code, insert.
// `homeo` leaves the columns that prod_homeo does not write at their defaults.
ProductOutcome insert_one(pqxx::connection& conn, const Product& p, int manufacturer, bool homeo) {
  // Both texts are brought to their stored form before the transaction, so the duplicate test
  // compares exactly what the insert writes: " Abc " becomes "ABC" in both.
  const std::string name = std_text(p.name.trimmed().toUpper());
  const std::string packing = std_text(p.packing.trimmed().toUpper());
  try {
    return write_products(conn, "THE PRODUCT COULD NOT BE SAVED.", [&](pqxx::work& tx) -> ProductOutcome {
      if (auto refusal = refuse_without_right(tx, {"mnu_addmed", "mnu_homeo"}))
        return {ProductRefusal{*refusal, ProductField::None}, 0};
      // The lock comes before the duplicate test and next_key because both answers must still hold
      // when the row is inserted. Taken later, two workstations could settle on the same code or
      // the same product.
      lock_master(tx, "medicines");
      if (!tx.exec_params("select 1 from medicines where mname = $1 and packing = $2 and manufacturer = $3 limit 1",
                          name, packing, manufacturer)
               .empty())
        return {refusal("Pelm : DUPLICATE DATA", homeo ? kProductExistsHomeo : kProductExists, ProductField::Name),
                0};
      const long code = next_key(tx, "medicines", "mcode");
      if (homeo) {
        tx.exec_params(
            "insert into medicines (mcode, mname, manufacturer, packing, category, box, disc_app, rack_id) "
            "values ($1, $2, $3, $4, $5, $6, $7, $8)",
            code, name, manufacturer, packing, p.category, box_value(p.box), p.disc_app ? 1 : 0, p.rack);
      } else {
        // An empty common code is stored as "-", here and in modify_product, so load_product
        // brings it back as "-" and not as an empty text.
        const QString com = p.com_code.trimmed();
        tx.exec_params(
            "insert into medicines (mcode, mname, manufacturer, packing, category, box, disc_app, exp_app, rack_id, "
            "com_code, min_stk, max_stk) values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
            code, name, manufacturer, packing, p.category, box_value(p.box), p.disc_app ? 1 : 0, p.exp_app ? 1 : 0,
            p.rack,
            com.isEmpty() ? std::string("-") : std_text(com), stock_level(p.min_stk), stock_level(p.max_stk));
      }
      return {std::nullopt, static_cast<int>(code)};
    });
  } catch (const KeyClash&) {
    // The test under the lock normally finds a duplicate first. This covers a row written without
    // that lock, such as a rename by modify_product, which does not call lock_master.
    return {refused_by_key(), 0};
  }
}

}  // namespace

// 12.9 gives 12, while 0.4 and -5 give 0. Capping at 2147483647 before the cast matters because
// converting a double beyond the range of int is undefined in C++, and callers outside this code
// may pass text that check_typed has not seen.
int stock_level(const QString& typed) {
  const double v = std::trunc(leading_number(typed));
  return v > 0 ? static_cast<int>(std::min(v, 2147483647.0)) : 0;
}

ProductPicks product_picks(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  ProductPicks picks;
  for (const auto& r : tx.exec("select man_name, man_code from manufactures order by man_name"))
    picks.manufacturers.push_back({qtext(r[0]).trimmed().toUpper(), r[1].as<int>()});
  for (const auto& r : tx.exec("select prod_cat_name, prod_cat_code from prod_cat order by prod_cat_name"))
    picks.categories.push_back({qtext(r[0]), r[1].as<int>()});
  for (const auto& r : tx.exec("select name, code from rak order by name")) picks.racks.push_back({qtext(r[0]), r[1].as<int>()});
  // The packings are handed on without trimming here; choose_text trims both sides when it looks
  // one up.
  for (const auto& r : tx.exec("select packing from packing order by packing")) picks.packings.push_back(qtext(r[0]));
  return picks;
}

// "Abc" with packing "10 tab" and " >> " becomes "ABC >> 10 TAB". Discontinued products are
// included, which lets the modify window bring one back into use. Ordering by mcode last gives
// entries with equal name and packing a fixed order.
std::vector<Entry> product_entries(pqxx::connection& conn, const QString& separator) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& r : tx.exec("select mname, mcode, packing from medicines order by mname, packing, mcode"))
    out.push_back({(qtext(r[0]).trimmed() + separator + qtext(r[2]).trimmed()).toUpper(), r[1].as<int>()});
  return out;
}

ProductOutcome add_product(pqxx::connection& conn, const Product& p) {
  if (p.name.trimmed().isEmpty()) return {invalid(ProductField::Name), 0};
  if (auto r = check_add_lists(p, true)) return {r, 0};
  if (auto r = check_typed(p)) return {r, 0};
  return insert_one(conn, p, p.manufacturer, false);
}

// The checks that hold for every manufacturer run once, before the loop. If one fails, the result
// is a single outcome with nothing written, so a caller cannot assume that the result is as long
// as `manufacturers`.
std::vector<ProductOutcome> add_product_for_each(pqxx::connection& conn, const Product& p,
                                                 const std::vector<int>& manufacturers) {
  if (p.name.trimmed().isEmpty()) return {{invalid(ProductField::Name), 0}};
  if (auto r = check_add_lists(p, false)) return {{r, 0}};
  if (auto r = check_typed(p)) return {{r, 0}};
  if (manufacturers.empty())
    return {{refusal("Pelm INVALID DATA", "SELECT MANUFACTURER", ProductField::Manufacturer, Severity::Critical), 0}};
  std::vector<ProductOutcome> out;
  // Each insert is committed before the next one starts. A duplicate becomes an outcome and the
  // loop goes on, but a thrown failure at the third manufacturer ends it with the first two rows
  // already stored.
  for (int m : manufacturers) out.push_back(insert_one(conn, p, m, true));
  return out;
}

// Makes no duplicate query of its own: the unique key decides during the update, and the resulting
// KeyClash becomes the duplicate message. Unlike an add, it keeps name and packing in the case
// they were passed in.
ProductOutcome modify_product(pqxx::connection& conn, int mcode, const Product& p) {
  if (p.manufacturer < 0) return {invalid(ProductField::Manufacturer, "INVALID SELECTION"), mcode};
  if (p.category < 0) return {invalid(ProductField::Category, "INVALID SELECTION"), mcode};
  if (p.name.trimmed().isEmpty()) return {invalid(ProductField::Name), mcode};
  if (p.packing.trimmed().isEmpty()) return {invalid(ProductField::Packing, "INVALID SELECTION"), mcode};
  if (p.rack < 0) return {invalid(ProductField::Rack, "INVALID SELECTION"), mcode};
  if (auto r = check_typed(p)) return {r, mcode};
  const QString com = p.com_code.trimmed();
  if (!fits(com, 20)) return {invalid(ProductField::None), mcode};
  try {
    return write_products(conn, "THE PRODUCT COULD NOT BE SAVED.", [&](pqxx::work& tx) -> ProductOutcome {
      if (auto refusal = refuse_without_right(tx, {"mnu_modmed"}))
        return {ProductRefusal{*refusal, ProductField::None}, mcode};
      auto r = tx.exec_params(
          "update medicines set mname = $2, manufacturer = $3, packing = $4, category = $5, box = $6, disc_app = $7, "
          "exp_app = $8, discontinue = $9, rack_id = $10, com_code = $11, min_stk = $12, max_stk = $13 "
          "where mcode = $1",
          mcode, std_text(p.name.trimmed()), p.manufacturer, std_text(p.packing.trimmed()), p.category,
          box_value(p.box), p.disc_app ? 1 : 0, p.exp_app ? 1 : 0,
          p.discontinue ? 1 : 0, p.rack, com.isEmpty() ? std::string("-") : std_text(com), stock_level(p.min_stk),
          stock_level(p.max_stk));
      // PostgreSQL counts matched rows even when no value changes, so saving an unaltered product
      // still counts 1. Zero means that the row has been deleted since the window loaded it.
      if (r.affected_rows() == 0)
        return {refusal("Pelm : DATA NOT TRACED", "DETAILS OF THIS PRODUCT CANNOT BE TRACED.", ProductField::Select),
                mcode};
      return {std::nullopt, mcode};
    });
  } catch (const KeyClash&) {
    return {refused_by_key(), mcode};
  }
}

// Only `box` may be null, and is then shown as "0". For the other numeric columns as<>() throws on
// a null, so a new column that can be null needs the same test as `box`.
std::optional<Product> load_product(pqxx::connection& conn, int mcode) {
  db::BoundedRead tx(conn);
  auto r = tx.exec_params(
      "select mname, packing, box, manufacturer, category, rack_id, com_code, min_stk, max_stk, disc_app, exp_app, "
      "discontinue from medicines where mcode = $1",
      mcode);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  Product p;
  p.name = qtext(row[0]).trimmed().toUpper();
  p.packing = qtext(row[1]).trimmed();
  p.box = row[2].is_null() ? "0" : QString::number(row[2].as<long>());
  p.manufacturer = row[3].as<int>();
  p.category = row[4].as<int>();
  p.rack = row[5].as<int>();
  p.com_code = qtext(row[6]).trimmed();
  p.min_stk = QString::number(row[7].as<long>());
  p.max_stk = QString::number(row[8].as<long>());
  // Any value other than 0 counts as yes here, while the next two flags need exactly 1. The writes
  // above store only 0 or 1, so the difference shows only for other stored values.
  p.disc_app = row[9].as<int>() != 0;
  p.exp_app = row[10].as<int>() == 1;
  p.discontinue = row[11].as<int>() == 1;
  return p;
}

// Takes no lock, so the answer serves as an early warning for the window. delete_product repeats
// the same query in its own transaction before it deletes.
std::optional<ProductRefusal> product_reference(pqxx::connection& conn, int mcode) {
  db::BoundedRead tx(conn);
  if (tx.exec_params("select 1 from inventory where mcode = $1 limit 1", mcode).empty()) return std::nullopt;
  return refusal("Pelm : REGRET", "REFERENCE TO  THIS PRODUCT EXISTS. HENCE CANNOT BE DELETED.", ProductField::Select);
}

ProductOutcome delete_product(pqxx::connection& conn, int mcode) {
  return write_products(conn, kDeleteFailure, [&](pqxx::work& tx) -> ProductOutcome {
    if (auto refusal = refuse_without_right(tx, {"mnu_modmed"})) return {ProductRefusal{*refusal, ProductField::None}, mcode};
    tx.exec_params("select 1 from medicines where mcode = $1 for update", mcode);
    // Tested again under the row lock: a lot received meanwhile still blocks.
    if (!tx.exec_params("select 1 from inventory where mcode = $1 limit 1", mcode).empty())
      return {refusal("Pelm : REGRET", "REFERENCE TO  THIS PRODUCT EXISTS. HENCE CANNOT BE DELETED.",
                      ProductField::Select),
              mcode};
    // A product that is already gone matches no row here or in the locking select, and the outcome
    // is still a success. No KeyClash handler is needed, since a delete cannot break a unique key.
    tx.exec_params("delete from medicines where mcode = $1", mcode);
    return {std::nullopt, mcode};
  });
}

namespace {
// load() sorts and add() inserts by this comparison, and matching() searches by the same QString
// order. The database may collate names differently, so sorting in SQL instead could make the
// binary search miss entries.
bool name_less(const SimilarProduct& a, const SimilarProduct& b) { return a.name < b.name; }
}  // namespace

// Builds and sorts the new rows aside and replaces the index in the last step, so a failed read
// leaves the former index usable. The left join keeps products whose manufacturer is not found,
// with an empty manufacturer name.
void ProductPickIndex::load(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  auto r = tx.exec(
      "select upper(m.mname), m.packing, coalesce(f.man_name, '') from medicines m "
      "left join manufactures f on f.man_code = m.manufacturer");
  std::vector<SimilarProduct> rows;
  rows.reserve(r.size());
  for (const auto& row : r) rows.push_back({qtext(row[0]), qtext(row[1]), qtext(row[2])});
  std::stable_sort(rows.begin(), rows.end(), name_less);
  rows_ = std::move(rows);
}

void ProductPickIndex::add(SimilarProduct p) {
  p.name = p.name.toUpper();
  // std::move is only a cast and insert takes a reference, so `p` is still whole while upper_bound
  // reads it, whichever argument is evaluated first. A name equal to existing ones goes after
  // them.
  rows_.insert(std::upper_bound(rows_.begin(), rows_.end(), p, name_less), std::move(p));
}

// Typing "pa" searches for "PA": lower_bound finds the first name not below it, and the walk stops
// at the first name without that prefix. The length test uses the trimmed text but the search does
// not, so "AB " finds "AB PLUS" and not "ABC", while "A " gives nullopt. An empty vector means
// that nothing matches.
std::optional<std::vector<SimilarProduct>> ProductPickIndex::matching(const QString& typed) const {
  if (typed.trimmed().size() < 2) return std::nullopt;
  const QString prefix = typed.toUpper();
  auto first = std::lower_bound(rows_.begin(), rows_.end(), prefix,
                                [](const SimilarProduct& p, const QString& t) { return p.name < t; });
  std::vector<SimilarProduct> out;
  for (auto it = first; it != rows_.end() && it->name.startsWith(prefix); ++it) out.push_back(*it);
  return out;
}

}  // namespace pelm::masters
