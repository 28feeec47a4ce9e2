// `stk_stmt_man` "Stock Statement - Manufacturerwise" and its agent twin
// `stk_stmt_man_CA`: the statement of the chosen makers' products in a grid,
// the order quantities typed into it (own stock), "Prepare Order" handing
// the ordered lines to the orders window, and the printed statement.
#pragma once

#include <functional>

#include "report_window/report_window.h"
#include "stock_reports/statement_reports.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::stock_reports {

class MakerChoice;
class OrderWindow;

// The statement grid's columns.
enum StatementColumn {
  kProduct, kPack, kOpq, kOpValue, kPsq, kPfq, kPValue, kSsq, kSfq, kSValue,
  kPrv, kRsq, kRfq, kCq, kCValue, kRol, kOrdS, kOrdF, kMcode, kStatementColumns
};

class StatementWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  StatementWindow(pqxx::connection& conn, Trade trade, QWidget* parent = nullptr);

  bool show_statement();
  bool print_statement();
  void fill_order_quantities();
  void prepare_order();
  // How "Prepare Order" finds the orders window (the main window's unless set).
  void set_order_window_opener(std::function<OrderWindow*()> opener) { open_orders_ = std::move(opener); }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void set_up_grid();
  void cell_entered(int row, int column);
  void place_editor();
  void write_editor(bool as_number);
  void move_editor(int row, int column);

  Trade trade_;
  MakerChoice* makers_ = nullptr;
  QComboBox* maker_list_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLineEdit* factor_ = nullptr;
  QRadioButton* summary_ = nullptr;
  QRadioButton* in_columns_ = nullptr;
  QCheckBox* rol_first_ = nullptr;
  QCheckBox* continuous_ = nullptr;
  QComboBox* firm_ = nullptr;
  QLabel* firm_label_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLineEdit* editor_ = nullptr;  // Text3
  std::string heading_;          // of the last SHOW
  std::function<OrderWindow*()> open_orders_;
};

}  // namespace pelm::stock_reports
