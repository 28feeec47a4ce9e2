// `ord_place` "Orders": the lines handed over by the stock statement's
// "Prepare Order" saved as a numbered purchase order of one supplier; a
// supplier's earlier orders listed, shown again, valued at the latest
// purchase rate, deleted by line or whole; the order last saved or shown
// printed (`management/orders`).
#pragma once

#include "report_window/report_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace pelm::stock_reports {

// A line as the statement hands it over: the grid's texts as they stand.
struct PreparedLine {
  QString product, pack, qty, free_qty, mcode;
};

enum OrderColumn { kOrdProduct, kOrdPack, kOrdQty, kOrdFree, kOrdMcode, kOrdCode, kOrdValue, kOrderColumns };

class OrderWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit OrderWindow(pqxx::connection& conn, QWidget* parent = nullptr);

  // Empties the grid and appends the lines (Product, Pack, Qty, F.Qty, mcode).
  void receive_lines(const std::vector<PreparedLine>& lines);

  bool save();
  void previous();
  bool show_order();
  void delete_order();
  void delete_line(int row);
  void show_value();
  bool print_order();
  int current_order_no() const { return current_order_no_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void add_row(const QStringList& cells);

  QComboBox* suppliers_ = nullptr;  // Combo1
  QComboBox* orders_ = nullptr;     // Combo2
  QLineEdit* note_ = nullptr;       // Text1
  QLabel* total_ = nullptr;         // Label2
  QPushButton* save_ = nullptr;
  QTableWidget* grid_ = nullptr;    // g1
  int current_order_no_ = 0;
};

}  // namespace pelm::stock_reports
