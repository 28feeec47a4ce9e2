// The sales grid windows: `sales_grid` (a maker's products by month, value
// or quantity, printed through the cross tab tables), `stokist` (products
// against an area's accounts, printed from the grid as shown),
// `mr_grid_sales` (representatives by month and kind of line) and
// `sales_area_graph`. Each reads its controls, asks grid_sales.h and shows
// what comes back.
#pragma once

#include <vector>

#include "report_window/report_window.h"
#include "stock_reports/grid_sales.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::stock_reports {

// `sales_grid` "GRID SQL  - SALES".
class SalesGridWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit SalesGridWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void show_grid();   // "&SHOW"
  bool print_grid();  // "&PRINT": what the grid holds
  const std::vector<CrossTabRow>& rows() const { return rows_; }

 private:
  CrossKind kind() const;
  void lay_out_grid(CrossKind kind);
  void clear_grid();

  QComboBox* makers_ = nullptr;
  QRadioButton* by_qty_ = nullptr;
  QRadioButton* by_value_ = nullptr;
  QTableWidget* grid_ = nullptr;
  std::vector<CrossTabRow> rows_;
  CrossKind shown_ = CrossKind::Value;
};

// `stokist` "Stockistwise Sales - Crosstab".
class StockistWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit StockistWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_grid();   // "&Show"
  bool print_grid();  // "&Print"
  const std::optional<StockistTab>& tab() const { return tab_; }

 protected:
  // The date boxes select their text on focus but keep their colour.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* areas_ = nullptr;
  QComboBox* makers_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QTableWidget* grid_ = nullptr;
  std::optional<StockistTab> tab_;
};

// `mr_grid_sales` (caption "Form3"): on screen only; "&PRINT" does nothing.
class RepresentativeGridWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit RepresentativeGridWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void show_grid();  // "&SHOW"

 protected:
  // A date box left holding no date says so and takes the focus back.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

// `sales_area_graph` "Areawise Sales Graph".
class AreaGraphWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit AreaGraphWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void size_grid();  // "AREAWISE"

 private:
  QTableWidget* grid_ = nullptr;
};

// Registers the four windows by name.
void register_grid_windows();

}  // namespace pelm::stock_reports
