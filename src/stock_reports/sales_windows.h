// The sales report windows: batch-wise and day sales, products sold (also by
// delivery boy), area-wise sales and returns, salesman performance with the
// two salesman and representative choosers, and the profit analyses. Each
// reads its controls, asks sales_reports.h for the report and runs it
// through the report window.
#pragma once

#include <vector>

#include "report_window/report_window.h"
#include "stock_reports/sales_reports.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pelm::stock_reports {

// The frame every sales window shares: its two period boxes, its option
// groups, the output choice and SHOW with err_msg and the progress bar
// under it.
class SalesReportWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  using ReportWindow::ReportWindow;
  virtual bool show_report() = 0;
  // Wide enough for the whole caption in the frame's title bar.
  QSize sizeHint() const override;

 protected:
  struct Choice {
    const char* name;
    const char* caption;
  };
  // A group box `title` of options, the i-th with id i; `checked` chosen.
  QButtonGroup* add_options(QBoxLayout* layout, const QString& title, const std::vector<Choice>& choices,
                            int checked, Qt::Orientation orientation = Qt::Horizontal);
  // The output choice with its draft preview chosen.
  void add_output(QBoxLayout* layout, const QStringList& captions = {"Screen / Inkjet / Laser Print",
                                                                    "Draft Print Preview", "Draft Print"});
  // SHOW (`name`) running show_report.
  void add_show(QBoxLayout* layout, const QString& name);
  // err_msg (when `with_error`), the progress bar (when `with_progress`) and the stretch under the fields.
  void add_foot(QBoxLayout* layout, bool with_error = true, bool with_progress = true);

  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QButtonGroup* format_ = nullptr;
};

// `sales_batch` / `sales_batch_CA` "Stock Out - Batchwise".
class BatchSalesWindow : public SalesReportWindow {
  Q_OBJECT
 public:
  BatchSalesWindow(pqxx::connection& conn, Trade trade, QWidget* parent = nullptr);
  bool show_report() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Trade trade_;
  QComboBox* product_ = nullptr;
};

// `day_sales` "Manufacturerwise Sales".
class DaySalesWindow : public SalesReportWindow {
  Q_OBJECT
 public:
  explicit DaySalesWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* maker_ = nullptr;
};

// `ItemList` "List Of Products Sold" and `ItemList_del_boy` "List Of Sold
// Products - Grouped By Delivery Boy".
class ProductsSoldWindow : public SalesReportWindow {
  Q_OBJECT
 public:
  ProductsSoldWindow(pqxx::connection& conn, bool by_delivery_boy, QWidget* parent = nullptr);
  bool show_report() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void number_left(QLineEdit* box);
  bool holds_number(QLineEdit* box);  // else its refusal shown, the focus on it
  QString hint(QLineEdit* box) const;

  bool by_boy_;
  QButtonGroup* kind_ = nullptr;
  QComboBox* boy_ = nullptr;
};

// `sal_areawise`, `sal_areawise_ca` "Sales - Areawise" and `sal_rtn_areawise`
// "Sales Return - Areawise".
class AreaSalesWindow : public SalesReportWindow {
  Q_OBJECT
 public:
  AreaSalesWindow(pqxx::connection& conn, AreaSource source, QWidget* parent = nullptr);
  bool show_report() override;

 private:
  bool own_dates_checked();

  AreaSource source_;
  QCheckBox* in_tax_ = nullptr;
  QCheckBox* in_free_ = nullptr;
};

// `sal_man_per` "Salesmanwise Performance".
class SalesmanWindow : public SalesReportWindow {
  Q_OBJECT
 public:
  explicit SalesmanWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report() override;
};

// `Sal_man_sales` "Salesmanwise  Sales" and `mr_sale` "M.R. Sales": a
// salesman (or representative), a format and a period are chosen and
// checked; they print nothing.
class SalesChooserWindow : public SalesReportWindow {
  Q_OBJECT
 public:
  enum class Of { Salesman, Representative };
  SalesChooserWindow(pqxx::connection& conn, Of of, QWidget* parent = nullptr);
  // The checks of SHOW, each failure told in turn: true when all passed.
  bool show_report() override;

 private:
  QComboBox* person_ = nullptr;
};

// `profits_billwise` "Profit Analysis Billwise" and `profits_prodwise`
// "Profit Analysis Productwise".
class ProfitWindow : public SalesReportWindow {
  Q_OBJECT
 public:
  ProfitWindow(pqxx::connection& conn, bool by_product, QWidget* parent = nullptr);
  bool show_report() override;

 private:
  bool by_product_;
  QComboBox* list_ = nullptr;
};

// `prof_negetive` "Trace Negetive Profits". Escape does nothing here.
class NegativeProfitWindow : public SalesReportWindow {
  Q_OBJECT
 public:
  explicit NegativeProfitWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_report() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* lower_ = nullptr;
  QLineEdit* upper_ = nullptr;
};

// Registers the sales report windows by their names.
void register_sales_windows();

}  // namespace pelm::stock_reports
