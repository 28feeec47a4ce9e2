// The doctor-wise sales windows: `doc_sales` "Sales - Doctorwise" (doctor,
// parties picked with F12 into "Selected Parties", products, dates; "Show
// ( &1 )" and "Print Previous") and `doc_details` "Sales - Doctorwise (
// Detailed )", shown modally with the detail list ("Val" toggled by a
// click; "Save As Report", "Print Report").
#pragma once

#include <QDialog>
#include <functional>

#include "report_window/report_window.h"
#include "stock_reports/doc_sales.h"

class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace pelm::stock_reports {

class DoctorDetailsWindow : public QDialog {
  Q_OBJECT
 public:
  DoctorDetailsWindow(pqxx::connection& conn, DoctorReport report, const QString& heading,
                      const QString& from_text, const QString& to_text, QWidget* parent = nullptr);
  bool save_report();   // "Save As Report"
  bool print_report();  // "Print Report"
  int report_number() const { return number_; }
  QTableWidget* grid() const { return grid_; }
  // Where reports go (the parent report window's output: preview or PDF).
  std::function<bool(const report_window::ReportRequest&)> print;

 private:
  void toggle(int row, int column);

  pqxx::connection& conn_;
  DoctorReport report_;
  QTableWidget* grid_ = nullptr;
  QLabel* heading_ = nullptr;
  int number_ = 0;
};

class DoctorSalesWindow : public report_window::ReportWindow {
  Q_OBJECT
 public:
  explicit DoctorSalesWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  bool show_details();          // "Show ( &1 )"
  bool print_previous(const QString& typed);  // "Print Previous" with the typed number
  // The detail window is shown through this (modal by default; tests look at it).
  std::function<void(DoctorDetailsWindow&)> show_modal;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void move_entry(QComboBox* from, QListWidget* to);

  QComboBox* doctors_ = nullptr;
  QComboBox* parties_ = nullptr;
  QComboBox* products_ = nullptr;
  QListWidget* chosen_parties_ = nullptr;
  QListWidget* chosen_products_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
};

}  // namespace pelm::stock_reports
