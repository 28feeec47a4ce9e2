// The stock report windows: current stock and stock as on a day (own and
// agent, one class with a trade), the stock statement for the bank and
// non-salable stock. Each reads its controls, asks stock_reports.h for the
// report and runs it through the report window.
#pragma once

#include <QDate>

#include "report_window/report_window.h"
#include "stock_reports/stock_reports.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QLabel;

namespace pelm::stock_reports {

// `stk_cur`, `stk_cur_CA` (current stock) and `stk_as_on`, `stk_as_on_CA`
// (stock as on a day). The valuation and criteria sit in the right half,
// shown by "&Advanced", which only user 1 and holders of "Closing Stock
// Values In Reports" may press.
class StockWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  enum class Kind { Current, AsOn };
  StockWindow(pqxx::connection& conn, Kind kind, Trade trade, QWidget* parent = nullptr);

  bool show_report();
  void show_advanced();
  // The choices as the controls hold them now.
  StockChoice choice() const;

 private:
  void free_box_changed(QCheckBox* box);
  void mrp_box_changed(QCheckBox* box);

  Kind kind_;
  Trade trade_;
  QLineEdit* as_on_ = nullptr;        // tex1 of the as-on window
  QLineEdit* from_ = nullptr;         // tex1, tex2 of the material input period
  QLineEdit* to_ = nullptr;
  QButtonGroup* format_ = nullptr;
  QRadioButton* by_pack_ = nullptr;   // optPP
  QCheckBox* tree_ = nullptr;
  QCheckBox* all_stock_ = nullptr;
  QCheckBox* ex_free_ = nullptr;
  QCheckBox* in_free_ = nullptr;
  QCheckBox* in_tax_ = nullptr;
  QCheckBox* mrp_without_ = nullptr;  // Check1
  QCheckBox* mrp_with_ = nullptr;     // Check2
  QCheckBox* criteria_ = nullptr;     // stk_cri
  QRadioButton* by_value_ = nullptr;  // Optval
  QRadioButton* by_qty_ = nullptr;    // Optqty
  QComboBox* sign_ = nullptr;         // List1
  QLineEdit* amount_ = nullptr;       // Text1
  QCheckBox* input_ = nullptr;        // In_pur
  QWidget* right_ = nullptr;
  QPushButton* advanced_ = nullptr;
};

// `stk_bnk` "Stock Statement For Bank".
class BankStockWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit BankStockWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report();

 private:
  QLineEdit* as_on_ = nullptr;
  QCheckBox* in_free_ = nullptr;
  QCheckBox* in_tax_ = nullptr;
  QRadioButton* by_product_ = nullptr;
  QLineEdit* markup_ = nullptr;
};

// `stk_non_sal`, `stk_non_sal_ca` "Non Salable Stock Report".
class NonSalableWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  NonSalableWindow(pqxx::connection& conn, Trade trade, QWidget* parent = nullptr);
  bool show_report();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The typed month's first day, or an invalid date ("INVALID DATE" told).
  QDate checked_month();

  Trade trade_;
  QLineEdit* month_ = nullptr;
  QCheckBox* in_free_ = nullptr;
  QCheckBox* in_tax_ = nullptr;
};

void register_windows();
// The statement, orders and minimum-stock windows (statement_registration.cpp).
void register_statement_windows();

}  // namespace pelm::stock_reports
