// The windows of the ledgers: the interactive ledger `ledger` (with the
// drill-down into vouchers), ledger printing `ledger_prt`, cash and bank
// books `daybok`, the bill-to-bill statement `bill_to_bill`, opening bills
// `outstanding`, the payables and receivables lists, the credit-note and
// invoice adjustment lists and the missing open items `mis_bill`. Each reads
// its controls, calls the ledgers' operations and shows what they return.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "account_reports/ledgers/bill_statement.h"
#include "account_reports/ledgers/ledger_lines.h"
#include "account_reports/ledgers/ledger_pages.h"
#include "account_reports/ledgers/missing_open_items.h"
#include "account_reports/ledgers/opening_bills.h"
#include "account_reports/ledgers/payables_lists.h"
#include "core/shared/pick_lists.h"
#include "report_window/report_window.h"

class QAbstractTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace pelm::ledgers {

// Opens a window of the program by name (the main window's registry) and
// returns its widget; the ledger opens voucher windows through it.
using WindowOpener = std::function<QWidget*(const QString& name, const QString& caption)>;

// Fills an account combo box: the names as listed, codes as item data.
void fill_accounts(QComboBox* box, const core::PickList& accounts);
// Shows an account card in a one-column grid (nothing for a missing account).
bool show_card(QTableWidget* card, pqxx::connection& conn, int account, bool with_discount = true);

class LedgerWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit LedgerWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  void set_window_opener(WindowOpener opener) { opener_ = std::move(opener); }
  // The ledger shown: opening, totals and closing, and its lines (those of
  // pages not read yet are empty until the fill behind the screen reaches
  // them, or they are shown).
  const Ledger& ledger() const { return paged_.ledger; }
  bool all_lines_read() const { return paged_.complete(); }
  QTableView* grid() const { return g1_; }

  void show_lines();               // SHOW
  void scroll_to_month(int month);  // a month button; 0 is HOME
  void open_voucher_at(int row);   // a double click on a grid row

 protected:
  // F8 moves between the account box and the grid, F10 is swallowed
  // outside the grid; while the grid has the focus the window's Enter and
  // Escape are off.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void account_chosen();
  // The account or voucher-type box losing the focus: the card goes, and a
  // box left empty by the user is refused and keeps the focus.
  void choice_left(QComboBox* box, Qt::FocusReason reason);
  void focus_grid();  // F8 outside the grid
  Book book() const;
  // Reads the lines of pages first..last not read yet; false (and the
  // ledger emptied, the error shown) when that failed.
  bool read_pages(int first, int last);
  bool read_line(int index);  // the page of line `index`
  void read_rest();           // the next block of unread pages, then again later

  QComboBox* combo1_;
  QComboBox* combo2_;
  QTableWidget* card_;
  QLineEdit* tex1_;
  QLineEdit* tex2_;
  QRadioButton* book_[3];
  QTableView* g1_;
  QAbstractTableModel* model_;
  QLabel* label4_;
  PagedLedger paged_;
  bool broken_ = false;  // a page failed to read: nothing more is read until SHOW
  int run_ = 0;  // counts SHOW, so that a fill behind the screen stops when a new one starts
  WindowOpener opener_;
};

class LedgerPrintWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit LedgerPrintWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void show_report();
  void exclude_chosen();       // Delete in the account box
  void include_back(int row);  // double click in the exclude list

 private:
  QRadioButton* scope_[3];
  QCheckBox* one_per_page_;
  QComboBox* combo1_;
  QComboBox* combo2_;
  QTableWidget* card_;
  QTableWidget* excluded_;
  std::vector<QCheckBox*> kinds_;
  QRadioButton* book_[3];
  QLineEdit* tex1_;
  QLineEdit* tex2_;
};

class CashBookWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit CashBookWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void show_report();

 private:
  QComboBox* combo1_;
  std::vector<QCheckBox*> kinds_;
  QRadioButton* book_[3];
  QLineEdit* tex1_;
  QLineEdit* tex2_;
};

class BillToBillWindow : public QWidget {
  Q_OBJECT
 public:
  explicit BillToBillWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void show_statement();
  void apply_hiding();

 private:
  pqxx::connection& conn_;
  QComboBox* combo1_;
  QCheckBox* check2_;
  QCheckBox* check1_;
  QTableWidget* card_;
  QTableWidget* g1_;
  QLabel* label1_;
  BillStatement statement_;
};

class OpeningBillsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit OpeningBillsWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void list_bills();
  void add_bill();
  void open_bill();
  void modify_bill();
  void delete_bill();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<OpeningBill> typed() const;
  void focus(const QString& name);

  pqxx::connection& conn_;
  QComboBox* combo_act_;
  QLineEdit* bill_no_;
  QLineEdit* tex1_;
  QLineEdit* tex2_;
  QLineEdit* dr_;
  QLineEdit* cr_;
  QComboBox* kind_;
  QTableWidget* g1_;
  long opened_code_ = 0;
};

class PayablesWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  PayablesWindow(pqxx::connection& conn, bool receivables, QWidget* parent = nullptr);
  void show_report();

 private:
  bool receivables_;
  QCheckBox* check_[3] = {};
  QLineEdit* tex1_;
  QLineEdit* tex2_;
  QLineEdit* days_ = nullptr;
  std::vector<QRadioButton*> grouping_;
  QRadioButton* summary_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QTableWidget* card_ = nullptr;
};

class AdjustmentListWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  AdjustmentListWindow(pqxx::connection& conn, bool invoices, QWidget* parent = nullptr);
  void show_report();

 private:
  bool invoices_;
  QComboBox* combo1_;
  QLineEdit* tex1_;
  QLineEdit* tex2_;
  QRadioButton* notes_[3] = {};
};

class MissingItemsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MissingItemsWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void check(OpenItemSide side);

 private:
  pqxx::connection& conn_;
  QTableWidget* g1_;
};

// Makes the windows known to the main window by their names.
void register_ledger_windows();

}  // namespace pelm::ledgers
