// `min_stk` "Min Max Stock": the products of the chosen makers below their
// minimum stock, their levels changed in the list, the quantities typed
// saved as a purchase order of one supplier, earlier orders listed and
// deleted, the order just saved printed, and the list itself printed
// through the report engine.
#pragma once

#include "report_window/report_window.h"

class QComboBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace pelm::stock_reports {

class MakerChoice;

// The list's columns (the grid's fixed first column is its row header).
enum MinStockColumn {
  kMsProduct, kMsPack, kMsMin, kMsMax, kMsAQty, kMsAfQty, kMsTQty, kMsShort, kMsOQty, kMsOfQty, kMsMcode,
  kMsNarration, kMinStockColumns
};

class MinStockWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit MinStockWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  bool show_list();
  bool save();
  void previous();
  void delete_order();
  bool print_order();
  bool print_list();
  int current_order_no() const { return current_order_no_; }

 private:
  void level_changed(QTableWidgetItem* item);

  MakerChoice* makers_ = nullptr;
  QComboBox* maker_list_ = nullptr;  // Combo1
  QComboBox* suppliers_ = nullptr;   // combo_accounts
  QComboBox* orders_ = nullptr;      // Combo2
  QTableWidget* grid_ = nullptr;     // Grid1
  int current_order_no_ = 0;
  bool filling_ = false;
};

}  // namespace pelm::stock_reports
