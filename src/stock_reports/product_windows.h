// The product windows: `prod_input` / `prod_input_CA` (every lot of a
// product in a grid on screen) and `pro_led` / `pro_led_CA` (the product
// ledger report).
#pragma once

#include <QWidget>
#include <pqxx/pqxx>

#include "report_window/report_window.h"
#include "stock_reports/product_reports.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace pelm::stock_reports {

class ProductInputWindow : public QWidget {
  Q_OBJECT
 public:
  ProductInputWindow(pqxx::connection& conn, Trade trade, QWidget* parent = nullptr);
  bool show_inputs();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void blank_grid();

  pqxx::connection& conn_;
  Trade trade_;
  QComboBox* product_ = nullptr;  // Combo1
  QTableWidget* grid_ = nullptr;  // g1
  QLabel* help_ = nullptr;        // Labhlp
};

class ProductLedgerWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  ProductLedgerWindow(pqxx::connection& conn, Trade trade, QWidget* parent = nullptr);
  bool show_report();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Trade trade_;
  QComboBox* product_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QRadioButton* billwise_ = nullptr;
};

}  // namespace pelm::stock_reports
