// The delivery note window `delivery`, one note per numbered instance
// (1 to 6, "Delivery Note Instance - # n"). A cut-down sale invoice: the
// party with its checks, lines taken from the lots as they are added, the
// totals by VAT class and the note value, and SAVE, which numbers the note
// and posts nothing. The window reads its controls into the operations'
// plain structs and shows what they return; it holds no SQL. Its parts:
// the frame, party, recovery and SAVE (delivery_window.cpp) and the
// products, lots, quantities, ADD and totals (delivery_window_lines.cpp).
//
// Reopening, changing, deleting and printing saved notes come through
// open(OpenMode::Reopen / View, vno), which this window does not take yet.
#pragma once

#include "document/document_window.h"
#include "stock_out/line_panel.h"

class QCheckBox;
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
  // "&Refresh Lists": parties, representatives, salesmen, delivery boys, makers.
  void refresh_lists();

  const std::vector<sale::InvoiceLine>& lines() const { return lines_; }
  const sale::InvoiceTotals& totals() const { return totals_; }
  // The note saved last in this window (the print button prints it).
  int last_saved_vno() const { return last_saved_vno_; }
  int last_saved_dn_no() const { return last_saved_dn_no_; }

 protected:
  bool open_document(document::OpenMode mode, int id) override;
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
  bool check_customer_on_leave();
  bool recover_lines();
  void save();

  // delivery_window_lines.cpp
  void connect_lines();
  void append_line_row(const sale::InvoiceLine& line, bool low_margin);
  void recompute_totals();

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

}  // namespace pelm::delivery
