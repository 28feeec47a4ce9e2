// The credit-note windows: `credit_note` (own stock, F6) and
// `credit_note_CA` (agent stock), one class configured by trade. Each ADD
// writes the returned batch as the user's unsaved lot at once; the grid
// shows the lines the window keeps; SAVE numbers and posts the note;
// PRE NOTES lists the customer's saved notes and Enter reopens one; a line
// recalled with Enter on the grid is what MODIFY changes. The window holds
// no SQL: every read and write is an operation of this library.
#pragma once

#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/notice.h"
#include "credit_notes/credit_note_history.h"
#include "credit_notes/credit_note_reopen.h"
#include "document/document_window.h"
#include "stock_in/stock_in_pick.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSize;
class QTableWidget;
class QWidget;

namespace pelm::core {
class DateBox;
}

namespace pelm::credit_notes {

// Columns of the line grid `g1`.
enum GridColumn {
  kProduct, kPack, kBatch, kExp, kQty, kFreeQty, kRate, kPTax, kExcise, kMrp, kMrpIn, kRate1, kRate2, kDisc,
  kIncl, kPSchDis, kSSchDis, kVat, kTaxType, kStockType, kShortQty, kShortFreeQty, kAvailQty, kAvailFreeQty,
  kNote, kCheck, kMcode, kInvCode, kBasicValue, kExciseValue, kSubTotal, kDiscount, kTax, kTotal, kTaxColOn,
  kGridColumnCount
};

class CreditNoteWindow : public document::DocumentWindow {
  Q_OBJECT
 public:
  CreditNoteWindow(pqxx::connection& conn, Trade trade, QWidget* parent = nullptr);

  Trade trade() const { return trade_; }
  int last_saved_vno() const { return last_saved_vno_; }
  bool modifying_note() const { return vno_ > 0; }

  // The buttons' and keys' work (also reached by tests).
  void refresh_lists();
  void add_line();
  void modify_line();
  void delete_row();
  void save();
  void list_previous_notes();
  void open_previous_note();
  void recall_line(int row);
  void sort_as_fed();
  void sort_on_product();
  // A right click on column `column` of the line grid narrows or widens it.
  void toggle_column_width(int column);
  // The own window fits itself to a screen of this size at load, as it was
  // designed for 1024 x 768: beyond 2 % smaller or 5 % larger its fonts
  // follow the screen (the layouts carry positions and sizes) and it moves
  // to the top left corner. The agent window keeps its design size.
  void fit_to_screen(const QSize& screen);

  // Where the customer's sales history is read (the data files of the firm
  // as the user; tests give their own). The history comes in off the
  // window's thread; `history_shown` tells each arrival. The files it could
  // not read that `named` names (the firm's own of earlier years) are
  // named beneath the line grid (`lbl_history_unread`), never over it.
  void set_history_source(FileConnector connect, std::vector<std::string> files, QString firm,
                          NamedWhenUnread named);

 signals:
  void history_shown(int rows);

 protected:
  void apply_state(document::DocumentState state) override;
  bool open_document(document::OpenMode mode, int id) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Line {
    StoredLine stored;
    QString exp_text;  // as the grid shows it
  };

  void build();
  void set_entry_order();
  QWidget* build_header();
  QWidget* build_line_panel();
  QWidget* build_accounts_panel();
  void connect_rules();
  void adapt_captions();

  // Line panel rules.
  void update_mrp_for_tax();
  void rate_from_mrp();
  void stock_type_chosen();
  void update_margin();
  void update_scheme_percent();
  void step_vat();
  void search_products();
  void move_pick(int step);
  void pick_product();
  void take_lot_defaults();
  void start_history(const HistoryRequest& request);
  void show_history(const std::vector<SaleHistoryRow>& rows, const std::vector<std::string>& unread);
  std::optional<NoteLine> read_line();
  void clear_line_entry();
  void message(const QString& text, QWidget* focus = nullptr, bool mark = false);
  // The chosen customer's details in the pop-up `g`, and (own window) the
  // customer's salesman taken into the note.
  void show_customer_details();
  // `g` made ready for the product pick list again after the details.
  void as_pick_list();
  bool window_keys_on() const;
  void show_refusal(const core::Notice& n);
  // A field left: the checks that keep the focus in it (a number where one
  // is asked, a date of the year, a rack chosen), the customer list's
  // pop-up and product box, the VAT box's hint.
  void field_left(QWidget* field, Qt::FocusReason reason);
  bool check_on_leave(QWidget* field);

  // The grid, the totals and the panel.
  void redraw_lines();
  // A click on the line grid empties the product box (and, while the
  // lookup is armed, what the product chose).
  void grid_clicked();
  void show_totals();
  void show_heads();
  std::vector<NoteLine> note_lines() const;
  void load(const LoadedNote& loaded);
  void reset_screen();
  // Closing a reopened note: false keeps the window (the user said No, or
  // the note could not be given back); true lets the closing go on, the
  // note given back when it may no longer be saved.
  bool give_back_barred_note();
  CreditNote current_note() const;
  int customer() const;

  pqxx::connection& conn_;
  Trade trade_;
  int vat_regime_ = 0;
  int user_ = 1;
  int vno_ = 0;
  int last_saved_vno_ = 0;
  bool lookup_armed_ = false;
  int product_code_ = 0;
  long recalled_code_ = 0;  // the lot of the line recalled with Enter; 0: none
  std::vector<Line> lines_;
  NoteHeads heads_;
  std::array<std::int64_t, kHeadCount> head_codes_{};
  std::vector<stock_in::PickRow> picks_;

  QLabel* label20_ = nullptr;
  QLabel* label24_ = nullptr;  // "&4": a click enables the product box
  QLabel* label25_ = nullptr;  // "&3": the manufacturer list
  QLabel* label26_ = nullptr;  // the customer list
  QComboBox* combo_accounts_ = nullptr;
  QLineEdit* txt_bill_no_ = nullptr;
  core::DateBox* tex1_ = nullptr;
  core::DateBox* tex_ = nullptr;
  QLineEdit* txt_lrno_ = nullptr;
  core::DateBox* tex_lrdate_ = nullptr;
  QPushButton* pre_bills_ = nullptr;
  QComboBox* combo_bills_ = nullptr;
  QLabel* lbl_adj_ = nullptr;
  QLineEdit* txt_vno_ = nullptr;

  QComboBox* combo_man_ = nullptr;
  QLineEdit* txt_product_ = nullptr;
  QLineEdit* txt_pack_ = nullptr;
  QComboBox* combo_mrp_ = nullptr;
  QComboBox* combo_inv_type_ = nullptr;
  QComboBox* combo_stock_type_ = nullptr;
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
  QLineEdit* txt_schm_s_percent_ = nullptr;
  QLineEdit* txt_s_rate1_ = nullptr;
  QLineEdit* txt_s_rate2_ = nullptr;
  QLineEdit* txt_scheme_ = nullptr;
  QComboBox* combo_rak_ = nullptr;
  QPushButton* cmd_add_ = nullptr;
  QPushButton* cmd_modify_ = nullptr;
  QPushButton* cmd_delete_row_ = nullptr;
  QComboBox* combo_srep_ = nullptr;
  QPushButton* cmd_save_ = nullptr;
  QPushButton* cmd_print_ = nullptr;
  QPushButton* cmd_print1_ = nullptr;
  QPushButton* command9_ = nullptr;
  QLabel* profit_sale_ = nullptr;
  QLabel* lbl_msg_ = nullptr;

  QWidget* picture1_ = nullptr;
  std::array<QLineEdit*, kHeadCount> head_boxes_{};  // txt_pur_4 ... txt_credit, in Head order
  QLineEdit* txt_mrp_tot4_ = nullptr;
  QLineEdit* txt_mrp_tot12_ = nullptr;
  QLineEdit* txt_tot_ = nullptr;
  QComboBox* combo_debit_ = nullptr;
  QComboBox* combo_credit_ = nullptr;
  QLineEdit* txt_tag_ = nullptr;
  core::DateBox* tex_due_ = nullptr;
  QCheckBox* chk1_ = nullptr;
  QCheckBox* chk_account_ = nullptr;
  std::array<QLabel*, 8> regime_labels_{};

  QTableWidget* g1_ = nullptr;
  QTableWidget* g_ = nullptr;   // product pick list, or the customer's details
  bool g_shows_customer_ = false;
  QTableWidget* g3_ = nullptr;  // the customer's sales history
  QLabel* history_unread_ = nullptr;  // the files the history could not read
  std::shared_ptr<HistoryReader> history_;  // shared with the read under way
  int history_generation_ = 0;  // a history of an earlier pick is dropped
};

}  // namespace pelm::credit_notes
