// The delivery note window `delivery`, one note per numbered instance
// (1 to 6, "Delivery Note Instance - # n"). A cut-down sale invoice: the
// party with its checks, lines taken from the lots as they are added, the
// totals by VAT class and the note value, and SAVE, which numbers the note
// and posts nothing. The window reads its controls into the operations'
// plain structs and shows what they return; it holds no SQL. Its parts:
// the frame, party, recovery and SAVE (delivery_window.cpp) and the
// products, lots, quantities, ADD and totals (delivery_window_lines.cpp).
//
// Saved notes ("Pre. DC", reopening through open(OpenMode::Reopen / View,
// vno), the pending-notes panel, DELETE), the line keys, "DIS %", the
// "Super User" unlock and the print of the note saved last are in
// delivery_window_saved.cpp over the operations of note_reopen.h,
// note_changes.h and note_print.h.
#pragma once

#include "document/document_window.h"
#include <functional>

#include "platform/report/report_job.h"
#include "stock_out/line_panel.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QPushButton;
class QTableWidget;

namespace pelm::core {
class DateBox;
}

namespace pelm::delivery {

// Columns of the line grid `g1`: the stock-out line panel's.
using enum sale::LineColumn;
inline constexpr int kNoteColumnCount = sale::kLineColumnCount;

class DeliveryWindow : public document::DocumentWindow {
  Q_OBJECT
 public:
  using PasswordCheck = std::function<bool(const QString&)>;

  DeliveryWindow(pqxx::connection& conn, int instance, QWidget* parent = nullptr);

  // Tests: the supervisor's password check (default: the server's) and the
  // day taken as today.
  void set_password_check(PasswordCheck check) { password_check_ = std::move(check); }
  void set_today(const QDate& today);

  // A blank new note.
  void set_invoice();
  // "Refresh &Lists": parties, representatives, salesmen, delivery boys, makers.
  void refresh_lists();

  const std::vector<sale::InvoiceLine>& lines() const { return lines_; }
  const sale::InvoiceTotals& totals() const { return totals_; }
  // The note saved last in this window (the print button prints it).
  int last_saved_vno() const { return last_saved_vno_; }
  int last_saved_dn_no() const { return last_saved_dn_no_; }

 protected:
  bool open_document(document::OpenMode mode, int id) override;
  bool release_document() override;
  void before_close() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // delivery_window.cpp
  void build();
  QWidget* build_head();
  QWidget* build_entry();
  QWidget* build_foot();
  void apply_rights();
  void show_notice(const core::Notice& notice);
  void open_instance(int n);
  sale::LineOwner owner() const;
  QDate note_date() const;
  void choose_customer();
  void open_customer_box();
  bool check_customer_on_leave();
  bool recover_lines();
  void save();

  // delivery_window_lines.cpp
  void connect_lines();
  void append_line_row(const sale::InvoiceLine& line, bool low_margin);
  void recompute_totals();

  // delivery_window_saved.cpp
 public:
  // Where the print buttons send a job: the preview, or the printer named
  // (the delivery-note printer of the options; a missing one is reported).
  // Tests and the export set another.
  using PrintSink = std::function<void(report::ReportData data, bool preview, const QString& printer, int copies)>;
  void set_print_sink(PrintSink sink) { print_sink_ = std::move(sink); }
  // "PRINT (F12)" (false) and "&Print Preview" (true): the note saved last.
  bool print_last_note(bool preview);
  // Line keys of g1: F11, F12, Shift+F12 and Delete on the current row.
  bool line_key(QKeyEvent* key);
  // "DIS %", "Pre. DC", the panel and DELETE.
  void rediscount_lines();
  void list_saved_notes();
  void show_pending_notes();
  bool delete_saved_note();

 private:
  void build_saved_note_controls();
  bool open_saved_note(int vno, bool view);
  void fill_pending_notes();
  bool line_changeable(int row) const;
  void redraw_line(int row, const sale::InvoiceLine& line);
  void super_user();
  bool saved_filter(QObject* watched, QEvent* event);

  QPushButton *cmd_bills_ = nullptr, *cmd_delete_ = nullptr, *cmd_print1_ = nullptr, *cmd_print_ = nullptr,
              *cmd_super_ = nullptr;
  QLineEdit* txt_password_ = nullptr;  // the supervisor's password, after "Super User "
  QComboBox *combo_bills_ = nullptr, *combo_printer_delivery_ = nullptr;
  QTableWidget* g3_ = nullptr;
  bool notes_wide_ = false;  // the "D.Notes" panel widened by a click, over its neighbours
  void place_notes_panel(bool wide);
  int saved_line_count_ = 0;
  bool note_read_only_ = false;
  PrintSink print_sink_;

  pqxx::connection& conn_;
  PasswordCheck password_check_;
  QDate today_;

  std::vector<sale::InvoiceLine> lines_;
  sale::InvoiceTotals totals_;
  std::optional<sale::Customer> customer_;
  std::vector<sale::OverdueBill> overdue_;
  bool party_stopped_ = false;
  bool refused_leave_ = false;  // the party check sends the focus back to the box
  bool editing_saved_note_ = false;
  int note_vno_ = 0, note_dn_no_ = 0;
  int last_saved_vno_ = 0, last_saved_dn_no_ = 0;

  sale::LinePanel* panel_ = nullptr;
  QLabel* lbl_active_ = nullptr;
  QLineEdit *txt_bill_no_ = nullptr, *txt_vno_ = nullptr;
  core::DateBox* tex_ = nullptr;
  QComboBox *combo_accounts_ = nullptr, *combo_inv_type_ = nullptr, *combo_mrep_ = nullptr, *combo_srep_ = nullptr,
            *combo_del_boy_ = nullptr;
  QCheckBox *chk_account_ = nullptr, *chk_pre_rates_ = nullptr, *check1_ = nullptr;
  QPushButton *cmd_save_ = nullptr, *cmd_refresh_ = nullptr;
  QTableWidget* g5_ = nullptr;
  QLabel *tot_vat_sales4_ = nullptr, *tot_vat_sales12_ = nullptr, *tot_te_sales_ = nullptr, *tot_dis4_ = nullptr,
         *tot_dis12_ = nullptr, *tot_dis0_ = nullptr, *tot_vat4_ = nullptr, *tot_vat12_ = nullptr,
         *tot_mrp_4_ = nullptr, *tot_mrp_12_ = nullptr, *txt_round_ = nullptr, *inv_value_ = nullptr,
         *tot_debits_ = nullptr, *tot_payable_ = nullptr;
};

// Registers `delivery` (six instances), `convert_dnotes` and `convert_single`.
void register_windows();
// `qty_convert`, `Qty_conv_list`, `dn_check`, `dnlist` and `Inv_prt_cont`.
void register_note_tools();

}  // namespace pelm::delivery
