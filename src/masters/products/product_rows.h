// Products (`medicines`): the pick lists of the product windows, the
// similar-products index of the add windows, and the checked add, modify and
// delete. One product per name, manufacturer and packing: the server's unique
// key decides, and only a refusal by that key is reported as a duplicate;
// any other failure reaches the window as the failure it is (DbError). A
// change waits for a lock another workstation holds (the master's key, the
// table, the row) no longer than a save does, then fails in a save's words
// (db::kLockHeldText), nothing written.
#pragma once

#include <QString>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <vector>

#include "core/shared/text_helpers.h"
#include "masters/master_rows.h"

namespace pelm::masters {

// The control a product refusal puts the focus on.
enum class ProductField { None, Select, Name, Packing, Manufacturer, Category, Rack, ManufacturerList };

struct ProductRefusal {
  Refusal refusal;  // title, text and icon (refusal.focus unused)
  ProductField focus = ProductField::None;
};

struct ProductOutcome {
  std::optional<ProductRefusal> refusal;
  int code = 0;
  bool ok() const { return !refusal; }
};

// What the boxes of a product window hold. -1 / empty: nothing chosen.
struct Product {
  QString name;
  QString packing;  // empty: no packing chosen
  QString box;      // quantity in box as typed
  int manufacturer = -1;
  int category = -1;
  int rack = -1;
  QString com_code;
  QString min_stk, max_stk;
  bool disc_app = true;
  bool exp_app = true;
  bool discontinue = false;
};

// The pick lists: names in the order the windows show them, codes as item data.
struct ProductPicks {
  std::vector<Entry> manufacturers;  // man_name, by name
  std::vector<Entry> categories;     // prod_cat_name, by name
  std::vector<Entry> racks;          // rak.name, by name
  std::vector<QString> packings;     // packing.packing, by text
};
ProductPicks product_picks(pqxx::connection& conn);

// Every product as "NAME<separator>PACKING" in capitals, ordered by name
// (" >> " in the modify window, " > " in the quick view).
std::vector<Entry> product_entries(pqxx::connection& conn, const QString& separator);

// The stock level written for a typed text: its whole part when above 0, else 0.
int stock_level(const QString& typed);

// The checks and messages of the windows, then the insert. The name is
// stored trimmed and in capitals, the packing trimmed and in capitals.
ProductOutcome add_product(pqxx::connection& conn, const Product& p);
// prod_homeo: one row per manufacturer of the list, each on its own; a
// duplicate is reported and the next manufacturer tried. One outcome per entry.
std::vector<ProductOutcome> add_product_for_each(pqxx::connection& conn, const Product& p,
                                                 const std::vector<int>& manufacturers);
// Prod_mod: every column of the row; the name is stored trimmed, as typed.
ProductOutcome modify_product(pqxx::connection& conn, int mcode, const Product& p);
// The stored row; nullopt when it has gone.
std::optional<Product> load_product(pqxx::connection& conn, int mcode);
// Refused while a stock lot names the product.
std::optional<ProductRefusal> product_reference(pqxx::connection& conn, int mcode);
ProductOutcome delete_product(pqxx::connection& conn, int mcode);

// The texts of the messages, for windows and tests.
inline const char* kProductExists = "THIS PRODUCT  ALREADY EXISTS UNDER THIS MANUFACTURER.";
inline const char* kProductExistsHomeo = "THIS PRODUCT  ALREADY EXISTS UNDER SAME MANUFACTURER.";
inline const char* kProductRefused =
    "PRODUCT OF THIS NAME EXISTS UNDER THIS MANUFACTURER WITH SAME PACKING. DUPLICATE CANNOT BE CREATED.";

// The similar-products list of the add windows: every product with its
// packing and manufacturer, held in memory sorted by the name in capitals,
// so that each keystroke is a binary search for the typed prefix.
struct SimilarProduct {
  QString name;  // in capitals
  QString packing;
  QString manufacturer;
};
class ProductPickIndex {
 public:
  void load(pqxx::connection& conn);
  void add(SimilarProduct p);  // keeps the order
  // Products whose name begins with `typed` (in capitals, not trimmed);
  // nullopt when the trimmed text is shorter than 2 characters (the list
  // keeps what it showed).
  std::optional<std::vector<SimilarProduct>> matching(const QString& typed) const;
  size_t size() const { return rows_.size(); }

 private:
  std::vector<SimilarProduct> rows_;
};

}  // namespace pelm::masters
