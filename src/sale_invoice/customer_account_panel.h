// The invoice window's customer account panel `pic_perform`: one grid,
// `g_perform`, that shows the chosen customer's ledger of the year in a
// book ("Ledger"), the open bills with what settled them ("Bills And
// Payments", with "Hide Cleared Bills") or the profit of each bill and
// delivery note ("Profits Billwise"). It covers the window while shown.
// The strip `Picture4` beside it opens the panel ("Performance") and tells
// the profit of the invoice on screen ("Show Profit", and "Profits
// Including Free Qty", which also takes off the free goods' landing cost).
// The panel reads the window's customer box, date box and lines; it writes
// nothing but its own controls, the previous-bills list it empties, and the
// session's work table `ledger_prt`.
#pragma once

#include <QDate>
#include <QFrame>
#include <functional>
#include <pqxx/pqxx>
#include <vector>

#include "sale_invoice/customer_account_ops.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace pelm::sale {

class CustomerAccountPanel : public QFrame {
  Q_OBJECT
 public:
  // What the panel reads from the invoice window.
  struct Sources {
    QComboBox* customers = nullptr;       // `combo_accounts`, item data = account code
    QLineEdit* invoice_date = nullptr;    // `tex`
    QComboBox* previous_bills = nullptr;  // `combo_bills`, emptied by "Bills And Payments"
    std::function<QDate()> today;
  };

  // `window` is the invoice window the panel covers.
  CustomerAccountPanel(pqxx::connection& conn, Sources sources, QWidget* window);

  // "Performance": an empty grid, the panel over the whole window.
  void open();

  // The views (the buttons' clicks).
  void show_ledger();
  void show_bills();
  void show_profits();
  void hide_cleared(bool hide);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int customer() const;
  Book book() const;
  void fit_to_window();
  void reset_grid(const QStringList& headers, const std::vector<int>& twips);

  pqxx::connection& conn_;
  Sources sources_;
  QWidget* window_;
  QTableWidget* g_perform_ = nullptr;
  QCheckBox* chk_zero_ = nullptr;
  QRadioButton *opt_all_ = nullptr, *opt_accounted_ = nullptr, *opt_unaccounted_ = nullptr;
  QLabel* lbl_cls_ = nullptr;
  // The "TOTALS" row of each bill of the bills view, with its group's first row.
  struct BillRows {
    int first = 0, totals = 0;
    bool cleared = false;
  };
  std::vector<BillRows> bill_rows_;
};

// The strip `Picture4` with "Performance" (opens `panel`), "Show Profit"
// and "Profits Including Free Qty" (message boxes with the profit of
// `lines()`; nothing when there is no line). Without `profit_with_free` the
// last is shown but does nothing when clicked.
QWidget* make_performance_strip(QWidget* parent, CustomerAccountPanel* panel,
                                std::function<const std::vector<InvoiceLine>&()> lines, bool profit_with_free);

}  // namespace pelm::sale
