// The sales report windows: batch-wise and day sales, products sold (also by
// delivery boy), area-wise sales and returns, salesman performance with the
// two salesman and representative choosers, and the profit analyses. Each
// reads its controls, asks sales_reports.h for the report and runs it
// through the report window.
#pragma once

#include "report_window/report_window.h"
#include "stock_reports/sales_reports.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pelm::stock_reports {

// `sales_batch` / `sales_batch_CA` "Stock Out - Batchwise".
class BatchSalesWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  BatchSalesWindow(pqxx::connection& conn, Trade trade, QWidget* parent = nullptr);
  bool show_report();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Trade trade_;
  QComboBox* product_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
};

// `day_sales` "Manufacturerwise Sales".
class DaySalesWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit DaySalesWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* maker_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QButtonGroup* format_ = nullptr;
};

// `ItemList` "List Of Products Sold" and `ItemList_del_boy` "List Of Sold
// Products - Grouped By Delivery Boy".
class ProductsSoldWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  ProductsSoldWindow(pqxx::connection& conn, bool by_delivery_boy, QWidget* parent = nullptr);
  bool show_report();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void number_left(QLineEdit* box);
  QString hint(QLineEdit* box) const;

  bool by_boy_;
  QButtonGroup* kind_ = nullptr;
  QButtonGroup* format_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QComboBox* boy_ = nullptr;
};

// `sal_areawise`, `sal_areawise_ca` "Sales - Areawise" and `sal_rtn_areawise`
// "Sales Return - Areawise".
class AreaSalesWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  AreaSalesWindow(pqxx::connection& conn, AreaSource source, QWidget* parent = nullptr);
  bool show_report();

 private:
  bool own_dates_checked();

  AreaSource source_;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QButtonGroup* format_ = nullptr;
  QCheckBox* in_tax_ = nullptr;
  QCheckBox* in_free_ = nullptr;
};

// `sal_man_per` "Salesmanwise Performance".
class SalesmanWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit SalesmanWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report();

 private:
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QButtonGroup* format_ = nullptr;
};

// `Sal_man_sales` "Salesmanwise  Sales" and `mr_sale` "M.R. Sales": a
// salesman (or representative), a format and a period are chosen and
// checked; they print nothing.
class SalesChooserWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  enum class Of { Salesman, Representative };
  SalesChooserWindow(pqxx::connection& conn, Of of, QWidget* parent = nullptr);
  // The checks of SHOW, each failure told in turn: true when all passed.
  bool show_report();

 private:
  QComboBox* person_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
};

// `profits_billwise` "Profit Analysis Billwise" and `profits_prodwise`
// "Profit Analysis Productwise".
class ProfitWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  ProfitWindow(pqxx::connection& conn, bool by_product, QWidget* parent = nullptr);
  bool show_report();

 private:
  bool by_product_;
  QComboBox* list_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QButtonGroup* form_ = nullptr;
};

// `prof_negetive` "Trace Negetive Profits". Escape does nothing here.
class NegativeProfitWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit NegativeProfitWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* lower_ = nullptr;
  QLineEdit* upper_ = nullptr;
};

// Registers the sales report windows by their names.
void register_sales_windows();

}  // namespace pelm::stock_reports
