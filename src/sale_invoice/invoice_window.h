// The sale invoice window `Invoice` (and, configured by kind, its central-
// sales-tax and agent variants): one bill per numbered instance. The window
// reads its controls into the operations' plain structs and shows what they
// return; it holds no SQL. Its parts: this window's frame, lists and keys
// (invoice_window.cpp), its controls and layout (invoice_window_build.cpp),
// the customer, totals and SAVE (invoice_window_bill.cpp), its part of the
// line panel (invoice_window_lines.cpp), and the saved bills
// (invoice_window_reopen.cpp).
#pragma once

#include <QDate>
#include <functional>
#include <map>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "document/document_window.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_saving.h"
#include "stock_out/bill_lines.h"
#include "stock_out/customers.h"
#include "stock_out/sale_kind.h"

class QCheckBox;
class QColor;
class QComboBox;
class QFocusEvent;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::charts {
class BarChart;
}

namespace pelm::sale {

class CustomerAccountPanel;
class LinePanel;
class SideGridWidth;

class InvoiceWindow : public document::DocumentWindow {
  Q_OBJECT
 public:
  using PasswordCheck = std::function<bool(const QString&)>;

  InvoiceWindow(pqxx::connection& conn, const KindConfig& kind, int instance, QWidget* parent = nullptr);

  // Tests: the supervisor's password check (default: the server's) and the
  // day taken as today.
  void set_password_check(PasswordCheck check) { password_check_ = std::move(check); }
  void set_today(const QDate& today) { today_ = today; }

  // The lines as the window holds them, in grid order.
  const std::vector<InvoiceLine>& lines() const { return lines_; }
  const InvoiceTotals& totals() const { return totals_; }
  // The last bill saved in this window (printing reads it).
  int saved_vno() const { return saved_vno_; }
  int saved_bill_no() const { return saved_bill_no_; }

  // Resets the window to a blank new bill.
  void set_invoice();
  void refresh_lists();

 protected:
  bool open_document(document::OpenMode mode, int id) override;
  bool release_document() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // invoice_window_build.cpp: the controls and their layout
  void build();
  QWidget* build_head();
  QWidget* build_entry();
  QWidget* build_popups();
  QWidget* build_side();
  QWidget* build_foot();

  // invoice_window.cpp: the frame
  void apply_rights(bool with_delete);
  // Which fields take the focus colour, and the colour each turns when left.
  void set_focus_colours();
  bool cst() const { return kind_.kind == InvoiceKind::CentralSalesTax; }
  // The right that reopens, changes and deletes this kind's saved bills.
  bool holds_modification_right() const;
  // The CST % box: open while the bill has no line, then fixed at the lines' rate.
  void show_cst_rate();
  void show_notice(const core::Notice& notice);
  void focus_control(const QString& name);
  void open_instance(int n);
  void super_user();
  // The "Date" caption turns blue while the invoice date has the focus.
  void mark_date_caption(bool focused);
  int instance_no() const;
  LineOwner owner() const;
  QDate invoice_date() const;
  bool recover_lines();

  // invoice_window_bill.cpp: the controls connected, the customer, the
  // colours of cash and credit, totals and SAVE
  void connect_controls();
  void paint_kind();
  void paint_back_all(const QColor& colour);
  void choose_customer();
  void preset_salesman();
  CreditVerdict overdue_verdict(const QDate& invoice_date) const;
  bool check_customer_on_leave();
  // Entering the customer box drops its list down; Enter there chooses and
  // moves on, typing goes into the box.
  void drop_customers_down(const QFocusEvent* event);
  bool customer_list_key(const QKeyEvent* key);
  void leave_customer();
  void cash_or_credit(bool credit);
  void update_due_date();
  void show_delivery_notes();
  // The window comes to the front again: notes converted or saved in another
  // window meanwhile show in the D.Notes panel once it has been filled.
  void delivery_notes_may_have_changed();
  void fill_chart();
  void recompute_totals();
  void update_receivable();
  void show_open_credits(bool reload);
  void toggle_credit(int row);
  // The bill as the credits see it: customer, date, trade, book, VNO.
  posting::TakingBill taking_bill() const;
  // The date or the book changed: the credits listed become those the bill may take now.
  void refit_credits();
  void save();
  SaleBill bill_head() const;

  // invoice_window_lines.cpp: the line panel's part of this window, the
  // substitutes, removing a line and the bill discount
  void connect_lines();
  QWidget* batch_captions(QWidget* parent);  // `Picture1` and `Picture3` over the batch list
  void list_substitutes();
  void line_added(const InvoiceLine& line, bool low_margin);
  void append_line_row(const InvoiceLine& line, bool low_margin);
  void delete_line();
  void agent_lines_key(const QKeyEvent* key);
  void bill_discount();
  void clear_line_fields(bool with_trade_discount);
  // The lines of a bill brought back, after those held: shown, fixing the
  // tax type and the date, with the totals.
  void take_bill_lines(const std::vector<InvoiceLine>& lines);

  // invoice_window_reopen.cpp: previous bills, reopening, deleting, and the
  // saved parts of a reopened bill brought back at start-up
  void connect_reopen();
  bool reopen_event(QObject* watched, QEvent* event);
  void list_previous_bills();
  bool reopen_bill(int vno, bool view);
  void watch_bill_edits();
  void delete_bill();
  // The reopened bill let go (released or deleted): a blank new bill.
  void leave_saved_bill();
  void change_customer();
  void show_saved_bill(const ReopenedBill& bill, bool with_lines);
  void recover_saved_parts();

  pqxx::connection& conn_;
  const KindConfig& kind_;
  PasswordCheck password_check_;
  QDate today_;

  std::vector<InvoiceLine> lines_;
  InvoiceTotals totals_;
  std::vector<OpenCredit> credits_;
  // The reopened bill's customer and what was set against it when reopened:
  // choosing him again shows them as they stand.
  int saved_customer_ = 0;
  std::vector<OpenCredit> saved_credits_;
  std::optional<Customer> customer_;
  std::vector<OverdueBill> overdue_;
  bool credit_stopped_ = false;
  bool activation_watched_ = false;    // the frame's activation is connected
  bool deactivated_to_modal_ = false;  // a message box of this window took the activation
  bool editing_saved_invoice_ = false;
  int saved_line_count_ = 0;
  bool sale_mod_right_ = false;
  QString previous_product_stem_;
  int saved_vno_ = 0, saved_bill_no_ = 0;
  int bill_vno_ = 0;
  PostedRows posted_;  // the reopened bill's day-book rows by head

  // Head
  QRadioButton *opt_cash_ = nullptr, *opt_credit_ = nullptr;
  QComboBox *combo_accounts_ = nullptr, *combo_inv_type_ = nullptr, *combo_bills_ = nullptr;
  QLineEdit *txt_bill_no_ = nullptr, *tex_ = nullptr, *txt_vno_ = nullptr, *txt_days_ = nullptr, *tex1_ = nullptr;
  QLineEdit* txt_cst_ = nullptr;    // the central-sales-tax window's CST %
  QLineEdit* txt_power_ = nullptr;  // the central-sales-tax window's product power
  std::map<int, QString> powers_;   // the power typed for each line added (by line code)
  QCheckBox *check1_ = nullptr, *chk_dealer_ = nullptr, *chk_pre_rates_ = nullptr, *check2_ = nullptr;
  QPushButton* cmd_bills_ = nullptr;
  QLabel* lbl_active_ = nullptr;
  QLabel* date_caption_ = nullptr;  // "Date", beside `tex`
  QGroupBox *frame2_ = nullptr, *frame3_ = nullptr, *frame4_ = nullptr;
  // Line entry: the panel's controls
  LinePanel* panel_ = nullptr;
  QTableWidget* fg1_ = nullptr;
  // Side
  QTableWidget *g3_ = nullptr, *g4_ = nullptr, *g5_ = nullptr;
  SideGridWidth *g4_width_ = nullptr, *g5_width_ = nullptr;
  charts::BarChart* msc1_ = nullptr;
  // Foot
  QComboBox *combo_srep_ = nullptr, *combo_mrep_ = nullptr, *combo_del_boy_ = nullptr, *combo_debit_ = nullptr,
            *combo_credit_ = nullptr;
  QLineEdit *txt_lrno_ = nullptr, *tex_lrdate_ = nullptr, *txt_transporter_ = nullptr, *txt_tag_ = nullptr,
            *txt_debit_ = nullptr, *txt_credit_ = nullptr, *txt_round_ = nullptr, *txt_password_ = nullptr;
  QCheckBox* chk_account_ = nullptr;
  QLabel *tot_vat_sales4_ = nullptr, *tot_vat_sales12_ = nullptr, *tot_te_sales_ = nullptr, *tot_dis4_ = nullptr,
         *tot_dis12_ = nullptr, *tot_dis0_ = nullptr, *tot_vat4_ = nullptr, *tot_vat12_ = nullptr,
         *tot_mrp_4_ = nullptr, *tot_mrp_12_ = nullptr, *inv_value_ = nullptr, *tot_credits_ = nullptr,
         *tot_debits_ = nullptr, *tot_payable_ = nullptr;
  QWidget* buttons_ = nullptr;
  QHBoxLayout* printer_row_ = nullptr;  // the print buttons' printer lists
  QPushButton *cmd_save_ = nullptr, *cmd_delete_ = nullptr, *cmd_refresh_ = nullptr, *cmd_super_ = nullptr;
  CustomerAccountPanel* account_panel_ = nullptr;
};

// Registers `Invoice` and `Invoice_cform` (six instances each) and
// `Invoice_CA` (three) with the main window.
void register_windows();

}  // namespace pelm::sale
