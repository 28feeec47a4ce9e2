// The purchase windows: `purchase` (own stock, F5) and `purchase_CA` (agent
// stock), one class in two variants. The header, the line panel with its
// costing and product pick, the lines grid `g1` (each line a stock lot
// written at ADD as the user's unsaved row), the account heads, and SAVE.
// The document base gives the states, keys, focus colours, the refusal to
// close while lines are held and the recovery of unsaved lines at start.
#pragma once

#include <QPointer>
#include <array>
#include <pqxx/pqxx>

#include "document/document_window.h"
#include "purchase/purchase_heads.h"
#include "purchase/purchase_lines.h"
#include "purchase/purchase_lists.h"
#include "purchase/purchase_reopen.h"
#include "purchase/purchase_returns.h"
#include "stock_in/stock_in_pick.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QFrame;

namespace pelm::purchase {

class PurchaseSummaryPopup;
struct PurchaseRefusal;

// One line of the bill as the window keeps it; the grid `g1` shows it and
// is never read back.
struct EnteredLine {
  long code = 0;  // the lot (`inventory.code`)
  QString product, pack;
  PurchaseLine line;
  bool checked = false;                 // CHECK
  std::int64_t a_qty = 0, a_fqty = 0;  // what is still there of the lot
};

class PurchaseWindow : public document::DocumentWindow {
  Q_OBJECT
 public:
  PurchaseWindow(pqxx::connection& conn, PurchaseKind kind, QWidget* parent = nullptr);
  ~PurchaseWindow() override;

  PurchaseKind kind() const { return kind_; }

  // The buttons' work (also reached from the summary pop-up and tests).
  void refresh_lists();
  void add_line();
  void modify_line();
  void delete_line();
  void save();
  // Enter on a grid row: the row's values back into the line panel.
  void take_back_row(int row);
  // Fills the summary pop-up with the current line and the bill's classes.
  void show_line_summary();
  // The part of the screen the summary pop-up may take: above the heads.
  QRect summary_room() const;
  // The own window's rate-wise summary grid `Grid1` over the lines grid.
  void show_rate_summary();
  void hide_rate_summary();
  ClassTotals class_totals() const;
  const std::vector<EnteredLine>& lines() const { return lines_; }
  // The heads as typed.
  PurchaseHeads read_heads() const;
  void focus_heads();
  // Returns netted on the bill (the returns panel `pic_creditnotes`).
  PurchaseReturns read_returns() const;
  void show_returns(bool visible);
  void place_returns_panel();
  QRect lines_grid_rect() const;
  // PREVIOUS BILLS and Enter on a listed bill.
  void list_previous_bills();
  void open_previous_bill();
  // True while a saved bill of a locked month is shown for viewing only.
  bool viewing_only() const { return view_only_; }

 protected:
  void apply_state(document::DocumentState state) override;
  bool open_document(document::OpenMode mode, int id) override;
  void before_close() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  QWidget* build_header();
  QWidget* build_line_panel();
  QWidget* build_heads_panel();
  void build_rate_summary();
  void set_captions_by_regime();
  void connect_live_figures();
  void fill_list(QComboBox* list, const std::vector<ListEntry>& entries, bool all_first = false);

  // Line panel.
  bool check_line(bool adding);
  PurchaseLine read_line() const;
  // Shows lines_[row] in its grid row; show_lines() the whole grid.
  void show_line(int row);
  void show_lines();
  void sort_lines(bool by_product);
  void clear_line_fields();
  void refuse(const PurchaseRefusal& refusal);
  void append_lot(const BillLot& lot);

  // Product pick.
  void search_products();
  void pick_product();
  void take_defaults_from_lot();
  void show_history();
  void update_margin();
  void update_mrp_for_tax();
  void update_sale_scheme();

  // Heads.
  void update_total();
  bool check_head_amount(QLineEdit* box, QComboBox* account, const QString& no_account_text);
  void reset_screen();

  // Returns panel and reopening (purchase_window_returns.cpp,
  // purchase_window_reopen.cpp).
  QWidget* build_returns_panel();
  QWidget* build_returns_toggle();
  void update_returns_total();
  bool check_return_box(QObject* watched);
  void hide_returns_when_left(QObject* left);
  void reset_returns();
  bool recover_lines();
  bool reopen_bill(int vno, bool view_only);
  void apply_reopen_state(document::DocumentState state);
  void show_postings(const BillPostings& postings);
  void load_lots(const std::vector<BillLot>& lots);
  void after_recovery(int vno, int supplier);
  void leave_view();
  void connect_reopening();

  pqxx::connection& conn_;
  PurchaseKind kind_;
  bool is_modification_ = false;
  bool product_typing_ = false;
  int bill_vno_ = 0;
  std::array<std::int64_t, kHeadCount> head_codes_{};

  // Header.
  QComboBox* combo_accounts_ = nullptr;
  QLineEdit* txt_bill_no_ = nullptr;
  QLineEdit* tex1_ = nullptr;
  QLineEdit* tex_ = nullptr;
  QLineEdit* txt_lrno_ = nullptr;
  QLineEdit* tex_lrdate_ = nullptr;
  QRadioButton* option1_ = nullptr;
  QRadioButton* out_state_ = nullptr;
  QPushButton* pre_bills_ = nullptr;
  QComboBox* combo_bills_ = nullptr;
  QLineEdit* txt_vno_ = nullptr;
  QLabel* supplier_label_ = nullptr;

  // Line panel.
  QComboBox* combo_man_ = nullptr;
  QLineEdit* txt_product_ = nullptr;
  QLineEdit* txt_pack_ = nullptr;
  QComboBox* combo_mrp_ = nullptr;
  QLineEdit* txt_batch_ = nullptr;
  QLineEdit* tex_exp_ = nullptr;
  QLineEdit* txt_p_qty_ = nullptr;
  QLineEdit* txt_p_fqty_ = nullptr;
  QLineEdit* txt_p_rate_ = nullptr;
  QLineEdit* txt_p_tax_ = nullptr;
  QLineEdit* txt_p_excise_ = nullptr;
  QLineEdit* txt_disc_ = nullptr;
  QLineEdit* txt_mrp_in_ = nullptr;
  QLineEdit* txt_tax_rate_ = nullptr;
  QLineEdit* txt_mrp_ = nullptr;
  QRadioButton* opt_inclusive_ = nullptr;
  QRadioButton* opt_exclusive_ = nullptr;
  QLineEdit* txt_schm_percent_ = nullptr;
  QLineEdit* txt_s_rate1_ = nullptr;
  QLineEdit* txt_s_rate2_ = nullptr;
  QLineEdit* txt_scheme_ = nullptr;
  QComboBox* combo_rak_ = nullptr;
  QLineEdit* txt_tag1_ = nullptr;
  QComboBox* combo_inv_type_ = nullptr;
  QComboBox* combo_stock_type_ = nullptr;
  QLineEdit* txt_schm_s_percent_ = nullptr;
  QPushButton* cmd_add_ = nullptr;
  QPushButton* cmd_modify_ = nullptr;
  QPushButton* cmd_delete_row_ = nullptr;
  QLabel* profit_sale_ = nullptr;
  QLabel* lbl_msg_ = nullptr;
  QPushButton* cmd_save_ = nullptr;
  QPushButton* command9_ = nullptr;
  QPushButton* cmd_print_ = nullptr;
  QTableWidget* g_ = nullptr;   // product pick list
  QTableWidget* g3_ = nullptr;  // purchase history
  std::vector<stock_in::PickRow> picks_;
  std::vector<stock_in::HistoryRow> history_;

  // Heads panel.
  QFrame* picture1_ = nullptr;
  std::array<QLineEdit*, kHeadCount> head_boxes_{};
  QLineEdit* txt_mrp_tot4old_ = nullptr;
  QLineEdit* txt_mrp_tot4_ = nullptr;
  QLineEdit* txt_mrp_tot12_ = nullptr;
  QLineEdit* txt_tot_ = nullptr;
  QComboBox* combo_debit_ = nullptr;
  QComboBox* combo_credit_ = nullptr;
  QLineEdit* txt_tag_ = nullptr;
  QLineEdit* tex_due_ = nullptr;
  QCheckBox* chk_account_ = nullptr;
  QCheckBox* chk1_ = nullptr;

  QPointer<PurchaseSummaryPopup> pur_sum_;
  QFrame* picture3_ = nullptr;       // the rate-wise summary, laid over g1
  QTableWidget* grid1_ = nullptr;

  std::vector<EnteredLine> lines_;

  // Returns panel.
  QFrame* pic_creditnotes_ = nullptr;
  std::array<QLineEdit*, kReturnHeadCount> return_boxes_{};
  std::array<std::int64_t, kReturnHeadCount> return_codes_{};
  QLineEdit* txt_mrp_rtn_tot4_ = nullptr;
  QLineEdit* txt_mrp_rtn_tot12_ = nullptr;
  QLineEdit* txt_rtn_tot_ = nullptr;
  QLineEdit* txt_note_no_ = nullptr;
  QComboBox* combo_rtn_debit_ = nullptr;
  QComboBox* combo_rtn_credit_ = nullptr;
  QLabel* show_notes_ = nullptr;
  QLineEdit* text1_ = nullptr;
  bool view_only_ = false;
};

}  // namespace pelm::purchase
