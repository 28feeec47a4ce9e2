// The stock-out line panel: what the sale invoice, the delivery note and
// the debit note windows share of their lines. It makes and drives the line
// entry controls (`txt_product` with its product list `g` from the third
// letter, the lot list `g2`, the earlier rates `g6`, the quantities, rate
// and discounts, `combo_man`, `cmd_add` and the help lines `lbl_msg` and
// `lbl_msg1`), the keys of the product, quantity and discount boxes and of
// the lines grid `g1`, the sale-line ADD with its checks, the rows of `g1`,
// the class totals and the party panel shown in `g`.
//
// Each window lays the controls out itself (the three screens differ) and
// tells the panel, by a LinePanelConfig, what its document differs in: the
// trade of its lots, which lists and columns it shows, its keys' small
// variants, the kind its sale lines are written as. A window adds or
// overrides a key with set_key() and joins in through the hooks (the head
// of a line, what it keeps of an added line, a document's own ADD).
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <pqxx/pqxx>
#include <utility>
#include <vector>

#include "core/shared/notice.h"
#include "stock_out/bill_lines.h"
#include "stock_out/customers.h"
#include "stock_out/products.h"

class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace pelm::sale {

// Columns of the line grid `g1`.
enum LineColumn {
  kColProduct,
  kColPacking,
  kColBatch,
  kColQty,
  kColFreeQty,
  kColDisc,
  kColSchemeDisc,
  kColRate,
  kColAmount,
  kColExpiry,
  kColTaxRate,
  kColMrpIn,
  kColMrp,
  kColSalesLow,
  kColVatLow,
  kColSalesHigh,
  kColVatHigh,
  kColSalesExempt,
  kColDiscLow,
  kColDiscHigh,
  kColDiscExempt,
  kColCode,
  kColTaxType,
  kColTaxable,
  kColLandingCost,
  kColNetRate,
  kLineColumnCount
};

// What a document's lines differ in.
struct LinePanelConfig {
  // The kind the sale lines are written as (null: the window adds its own lines).
  const KindConfig* kind = nullptr;
  int ca_sale = 0;                    // the trade of the products and lots listed
  bool earlier_rates = true;          // `g6`: the party's earlier rates beside the lots
  int lot_columns = 19;               // `g2` shows the first columns of the lot list
  bool dealer_rate_column = true;     // `g2`'s last column shows the dealer rate
  bool product_disc_column = true;    // `g`'s last column tells whether discounts apply
  QString other_stock_heading = "Non S. QTY";  // `g`'s column 4, the other stock
  int product_name_width = 270;       // `g`'s first column (0: left as it is)
  QString margin_error = "ERROR";     // a lot's margin where it has no base
  QString expiry_format = "MM/yyyy";  // the lines' expiry in `g1`
  bool align_figures = true;          // figures of `g1` and `g2` stand right-aligned
  // The refusal shown when the supervisor's password to leave the first lot
  // is wrong; empty: any lot may be taken without it.
  QString lot_password_refusal = "INVALID PASSWORD";
  bool counts_other_stock = false;   // Enter lists the lots of a product with non-salable stock only
  bool out_of_stock_rates = true;    // a click on a product without stock offers its purchase rates
  bool out_of_stock_rates_yes = false;  // ... with Yes as the question's default
  bool converts_quantity = true;     // the options' sale/free conversion applies
  bool remembers_discount = true;    // the party's first discount comes back on products that take it
  bool follows_lot_tax_type = true;  // with the options' type 5 the lot's tax type chooses the sale type
  bool plus_needs_keypad = false;    // "+" recalls the last product only from the number pad
  // ADD with the batch box empty only puts the focus there, with nothing
  // said, before the date is checked.
  bool needs_batch_text = false;
};

// Where a line key is pressed.
enum class LineKeyPlace { Product, Quantity, Discount, Lines };

// The head controls ADD checks before a sale line: the party, the date and
// the sale type (index + 1 is the line's tax type).
struct LineHeadControls {
  QComboBox* party = nullptr;
  QLineEdit* date = nullptr;
  QComboBox* sale_type = nullptr;
  // Disabled by the document's first line.
  std::vector<QWidget*> fixed_by_first_line;
};

class LinePanel : public QObject {
  Q_OBJECT
 public:
  // A key handler returns true when it took the key.
  using KeyHandler = std::function<bool(QKeyEvent*)>;

  struct Hooks {
    std::function<QDate()> date;                          // the document's date
    std::function<bool()> date_ok;                        // ADD: a date the document takes
    std::function<LineOwner()> owner;                     // whose unsaved lines
    std::function<int()> vno;                             // ADD: the saved document reopened, else 0
    std::function<int()> rates_party;                     // the party whose earlier rates show (0: none)
    std::function<bool(const QString&)> password_check;   // the supervisor's password
    std::function<void(const core::Notice&)> notice;      // the window shows an outcome
    std::function<Money(const Lot&)> lot_rate;            // the rate a lot proposes (default its sale rate)
    std::function<void(NewLine&)> complete_line;          // ADD: the window's part of a new sale line
    std::function<void(const InvoiceLine&, bool)> added;  // ADD: the window keeps the line (low margin?)
    std::function<void()> add;                            // the window's own ADD instead of the sale line's
    std::function<void()> discount_all;                   // "DIS %" clicked: the first discount on every line
    std::function<void()> cleared;                        // the line being entered was cleared
    // The product list and the lots (default: the salable stock of the trade).
    std::function<std::vector<ProductRow>(pqxx::read_transaction&, const QString&, const QDate&, int)> products;
    std::function<std::vector<Lot>(pqxx::read_transaction&, int, const QDate&)> lots;
  };

  // Makes the controls as children of `window`, in the order the focus
  // moves through them: the boxes, `combo_man`, `cmd_add`, the lists.
  LinePanel(pqxx::connection& conn, QWidget* window, LinePanelConfig config);
  // The window's lines grid `g1`, once it is made.
  void set_lines(QTableWidget* lines);

  Hooks& hooks() { return hooks_; }
  void set_head(LineHeadControls head) { head_ = std::move(head); }
  // Adds or overrides a key at `place`; the handler runs before the panel's own.
  void set_key(LineKeyPlace place, int key, KeyHandler handler);
  // A window that lays its own captions makes `caption` the "DIS %" one: a
  // click on it runs hooks().discount_all.
  void set_discount_caption(QLabel* caption);

  // The controls, for the window's layout.
  QLineEdit *txt_product = nullptr, *txt_packing = nullptr, *txt_batch = nullptr, *txt_sqty = nullptr,
            *txt_fqty = nullptr, *txt_rate = nullptr, *txt_dis1 = nullptr, *txt_dis2 = nullptr;
  QComboBox* combo_man = nullptr;
  QPushButton* cmd_add = nullptr;
  QTableWidget *g = nullptr, *g2 = nullptr, *g6 = nullptr;
  QLabel *lbl_msg = nullptr, *lbl_msg1 = nullptr;
  QLabel* lbl_dis1 = nullptr;  // "DIS %", made by entry_row or given by set_discount_caption

  // The entry row as the invoice lays it: captions over the boxes from
  // "PRODUCT" to "MANUFACTURER", ADD beside them in column kEntryColumns - 1;
  // packing and batch `code_width` wide. The row's layout is a QGridLayout.
  static constexpr int kEntryColumns = 10;
  QWidget* entry_row(int code_width);

  // The product listed at the current row of `g` (null when `g` shows no product).
  const ProductRow* current_product() const;
  // The product and lot chosen for the line being entered (null before a lot is taken).
  const ProductRow* chosen_product() const;
  const Lot* chosen_lot() const;
  const QString& last_product() const { return last_product_; }

  // Fills `combo_man`: `all` (every maker) first and chosen, then the makers;
  // with no maker in the file it says so and returns false.
  bool fill_makers(const std::vector<ListItem>& makers, const QString& all);
  // The entry as a new document starts it: cleared with the first discount,
  // the options' sale type chosen.
  void reset_entry();
  // Clears the line being entered (with the first discount when asked).
  void clear_line_fields(bool with_trade_discount);
  // The product box was typed in: the list from the third letter.
  void product_changed();
  // Shows the party's panel in `g` (a click there picks nothing).
  void show_party(const QStringList& lines);
  // Hides `g` when it shows the party's panel; `clear` empties it for the products.
  void hide_party(bool clear);
  bool party_shown() const { return party_shown_; }
  // The first discount the party gives (kept for the products that take it).
  void set_party_discount(Percent discount);
  // ADD as the window's button does.
  void add_line();
  // After a line was added: the entry cleared for the next, "+" recalls `product`.
  void line_added(const QString& product);
  // The focus into `g1` at its last line (F8).
  void focus_lines();
  // A row of `g1` for a line; a low margin accepted paints it.
  void append_row(const InvoiceLine& line, bool low_margin = false);
  // The class totals, the rounding and the document's value.
  void show_totals(const InvoiceTotals& totals);
  // Checks the sale (or free) quantity box as it is left; false keeps the focus there.
  bool check_quantity_box(bool sale);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void make_controls(QWidget* window);
  void search_products();
  bool product_key(QKeyEvent* key);
  bool listed() const;
  // A product and one of its lots are chosen for the line, both still held.
  bool line_chosen() const;
  void pick_product(int row);
  void click_product(int row);
  void fill_lot_grid();
  void move_lot(int step);
  void click_lot(int row);
  void choose_lot();
  // The stock left in the lot taken, in `lbl_msg`.
  void show_available(long sale, long free);
  void out_of_stock_rates(int row);
  bool run_key(LineKeyPlace place, QKeyEvent* key);
  void show_notice(const core::Notice& notice);

  pqxx::connection& conn_;
  QWidget* window_;
  QTableWidget* lines_ = nullptr;
  LinePanelConfig config_;
  Hooks hooks_;
  LineHeadControls head_;
  std::map<std::pair<LineKeyPlace, int>, KeyHandler> keys_;

  std::vector<ProductRow> products_;
  std::vector<Lot> lots_;
  bool party_shown_ = false;   // `g` holds the party's panel, not products
  bool lot_unlocked_ = false;  // the supervisor let this line leave the first lot
  Percent party_discount_;
  QString last_product_;
  int chosen_product_ = -1;  // the row of `products_` whose lots are listed
  // The product and lot the line being entered took (copies: the lists they
  // came from are filled again by the next search or the party's panel).
  std::optional<ProductRow> line_product_;
  std::optional<Lot> line_lot_;
};

}  // namespace pelm::sale
