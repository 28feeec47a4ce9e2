// The opening stock windows: `opening` (own stock, F7) and `opening_CA`
// (agent stock), one class configured by kind. Each ADD stores a finished
// stock batch at once and appends it to the window's lines, which the grid
// `g1` shows; a line is loaded back into the boxes with Enter and changed
// with MODIFY or removed with DELETE. The document lifecycle: open(New)
// clears the window, open(Reopen, mcode) (Enter in the product list
// "PRODUCT ( 5 )") brings back a product's stored opening batches, and
// open(Recover) finds nothing, since nothing is ever pending; so the window
// closes with lines in its grid. The product pick, the earlier MRPs and the
// purchase history are the stock-in pieces, configured by trade.
#pragma once

#include <QStringList>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "document/document_window.h"
#include "opening_stock/opening_batches.h"
#include "opening_stock/opening_kind.h"
#include "stock_in/stock_in_pick.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::opening_stock {

// Columns of the batch grid `g1`.
enum GridColumn {
  kProduct, kPack, kBatch, kExp, kQty, kFreeQty, kRate, kPTax, kExcise, kMrp, kMrpIn, kRate1, kRate2, kDisc,
  kIncl, kPSchDis, kSSchDis, kVat, kTaxType, kStockType, kShortQty, kShortFreeQty, kAvailQty, kAvailFreeQty,
  kNote, kCheck, kMcode, kInvCode, kBasicValue, kExciseValue, kSubTotal, kDiscount, kTax, kTotal, kTaxColOn,
  kInDate, kGridColumnCount
};

// One batch of the window as it keeps it; the grid shows it and is never
// read back.
struct OpeningLine {
  long code = 0;  // the batch (`inventory.code`)
  QString product, pack;
  OpeningBatch batch;
  QString available_qty, available_free;  // as shown
  QString tag, checked;                   // as shown (empty until recalled)
};

class OpeningStockWindow : public document::DocumentWindow {
  Q_OBJECT
 public:
  OpeningStockWindow(pqxx::connection& conn, StockKind kind, QWidget* parent = nullptr);

  StockKind kind() const { return kind_; }

  // The buttons' and keys' work (also reached by tests).
  void refresh_lists();
  void add_batch();
  void modify_batch();
  void delete_batch();
  void recall();
  void load_line(int row);
  void clear_line(bool clear_discount);
  void sort_as_fed();
  void sort_on_product();
  void toggle_column_width(int column);
  const std::vector<OpeningLine>& lines() const { return lines_; }

 protected:
  bool open_document(document::OpenMode mode, int id) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  QWidget* build_line_panel();
  void connect_rules();
  QLabel* clickable(const QString& caption, const char* name);
  void label_clicked(QLabel* label);

  // Line rules as the boxes change and are left.
  void update_margin(bool disc_typed);
  void update_mrp_for_tax();
  void update_scheme_percent();
  void step_vat();
  bool check_on_leave(QLineEdit* box);

  // Product pick (purchase pieces).
  void search_products();
  void move_pick(int step);
  void pick_product();
  void take_lot_defaults();

  // Reading and showing a line.
  OpeningBatch read_batch() const;
  bool run_checks(LineAction action);
  void refuse(const LineRefusal& r);
  void show_line(int row);
  void show_lines();
  void show_notice(const core::Notice& n);
  void show_outcome(const StoreResult& r);
  bool recall_batches(int mcode);
  void select_by_number(QComboBox* list, int number);
  void close_summary();
  int current_line() const;

  pqxx::connection& conn_;
  StockKind kind_;
  stock_in::Trade trade_;
  bool product_search_on_ = false;
  int product_code_ = 0;
  std::vector<stock_in::PickRow> picks_;
  std::vector<stock_in::HistoryRow> history_;
  std::vector<OpeningLine> lines_;

  QLineEdit* tex_ = nullptr;
  QLineEdit* txt_vno_ = nullptr;
  QLineEdit* txt_product_ = nullptr;
  QLineEdit* txt_pack_ = nullptr;
  QComboBox* combo_man_ = nullptr;
  QComboBox* combo_mrp_ = nullptr;
  QComboBox* combo_accounts_ = nullptr;
  QLineEdit* txt_batch_ = nullptr;
  QLineEdit* tex_exp_ = nullptr;
  QLineEdit* txt_p_qty_ = nullptr;
  QLineEdit* txt_p_fqty_ = nullptr;
  QLineEdit* txt_p_rate_ = nullptr;
  QLineEdit* txt_p_tax_ = nullptr;
  QLineEdit* txt_p_excise_ = nullptr;
  QLineEdit* txt_mrp_ = nullptr;
  QLineEdit* txt_mrp_in_ = nullptr;
  QLineEdit* txt_s_rate1_ = nullptr;
  QLineEdit* txt_s_rate2_ = nullptr;
  QLineEdit* txt_disc_ = nullptr;
  QLineEdit* txt_scheme_ = nullptr;
  QLineEdit* txt_schm_percent_ = nullptr;
  QLineEdit* txt_schm_s_percent_ = nullptr;
  QLineEdit* txt_tax_rate_ = nullptr;
  QRadioButton* opt_inclusive_ = nullptr;
  QRadioButton* opt_exclusive_ = nullptr;
  QLabel* profit_sale_ = nullptr;
  QComboBox* combo_inv_type_ = nullptr;
  QComboBox* combo_stock_type_ = nullptr;
  QComboBox* combo_rak_ = nullptr;
  QLineEdit* txt_tag1_ = nullptr;
  QPushButton* cmd_add_ = nullptr;
  QPushButton* cmd_modify_ = nullptr;
  QPushButton* cmd_delete_row_ = nullptr;
  QPushButton* command9_ = nullptr;
  QLabel* lbl_msg_ = nullptr;
  QTableWidget* g1_ = nullptr;
  QTableWidget* g_ = nullptr;   // product pick list
  QTableWidget* g3_ = nullptr;  // purchase history
};

}  // namespace pelm::opening_stock
