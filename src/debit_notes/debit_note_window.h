// The debit note window `debit_note` (own stock) and, configured by kind,
// `debit_note_CA` (agent stock): one note per numbered instance 1 to 6. The
// window reads its controls into the operations' plain structs and shows
// what they return; it holds no SQL. Its parts are in two files: the frame,
// lists, keys, SAVE and the saved notes (debit_note_window.cpp), and the
// product and batch pick, lines, FILL, DIS % and totals
// (debit_note_window_lines.cpp).
#pragma once

#include "debit_notes/debit_lines.h"
#include "debit_notes/debit_stock.h"
#include "document/document_window.h"
#include "stock_out/line_panel.h"

class QCheckBox;

namespace pelm::core {
class DateBox;
class Picker;
}  // namespace pelm::core

namespace pelm::debit {

// Columns of the line grid `g1`: the stock-out line panel's.
using enum sale::LineColumn;

// What a debit note of `kind` asks of the line panel.
sale::LinePanelConfig line_panel_config(const DebitKind& kind);

class DebitNoteWindow : public document::DocumentWindow {
  Q_OBJECT
 public:
  DebitNoteWindow(pqxx::connection& conn, const DebitKind& kind, int instance, QWidget* parent = nullptr);

  const std::vector<DebitLine>& lines() const { return lines_; }
  // The note saved last in this window (the print buttons print it).
  int last_saved_vno() const { return last_saved_vno_; }
  void set_today(const QDate& today) { today_ = today; }

  // Resets the window to a blank new note.
  void set_invoice();
  void refresh_lists();

 protected:
  bool open_document(document::OpenMode mode, int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void apply_state(document::DocumentState state) override;

 private:
  // debit_note_window.cpp
  void build();
  QWidget* build_head();
  QWidget* build_entry();
  QWidget* build_foot();
  void show_notice(const core::Notice& notice);
  void open_instance(int n);
  NoteOwner owner() const;
  int class_regime() const;  // the regime whose rates the class captions name
  QDate note_date() const;
  void choose_party();
  void save();
  void list_saved_notes();
  bool reopen_saved_note();  // false: refused (told why)
  void delete_note();
  bool recover_lines();
  void show_loaded(const std::vector<DebitLine>& lines);
  void print_note(bool preview);

  // debit_note_window_lines.cpp
  void connect_lines();
  void add_line();
  void append_line_row(const DebitLine& line);
  void delete_line();
  void fill_non_salable_lines();
  void note_discount();
  void recompute_totals();

  pqxx::connection& conn_;
  const DebitKind& kind_;
  QDate today_;
  std::vector<DebitLine> lines_;
  bool saved_note_open_ = false;
  int note_vno_ = 0, note_no_ = 0;
  int last_saved_vno_ = 0;

  sale::LinePanel* panel_ = nullptr;
  QLabel* lbl_active_ = nullptr;
  core::Picker* combo_accounts_ = nullptr;
  core::DateBox* tex_ = nullptr;
  QLineEdit *txt_bill_no_ = nullptr, *txt_vno_ = nullptr;
  QComboBox *combo_inv_type_ = nullptr, *combo_bills_ = nullptr;
  QComboBox *combo_mrep_ = nullptr, *combo_srep_ = nullptr, *combo_del_boy_ = nullptr;
  QPushButton *cmd_bills_ = nullptr, *cmd_save_ = nullptr, *cmd_delete_ = nullptr, *cmd_refresh_ = nullptr,
              *cmd_fill_ = nullptr, *cmd_print_ = nullptr, *cmd_print1_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QLineEdit* txt_round_ = nullptr;
  QLabel* lbl_customer_ = nullptr;
  QLabel *tot_vat_sales4_ = nullptr, *tot_vat_sales12_ = nullptr, *tot_te_sales_ = nullptr, *tot_vat4_ = nullptr,
         *tot_vat12_ = nullptr, *tot_dis4_ = nullptr, *tot_dis12_ = nullptr, *tot_dis0_ = nullptr,
         *tot_mrp_4_ = nullptr, *tot_mrp_12_ = nullptr, *inv_value_ = nullptr, *tot_debits_ = nullptr,
         *tot_payable_ = nullptr;
};

// Registers `debit_note` and `debit_note_CA` (six instances each) and the
// listing `dblist` with the main window.
void register_windows();

}  // namespace pelm::debit
