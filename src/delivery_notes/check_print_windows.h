// `dn_check` "Check Delivery List": the pending notes of a delivery boy (or
// all) dated in a range, a double click marking or unmarking a note, a
// left click showing its lines with who wrote them and when, any other
// button previewing its print (dn_check.h). `Inv_prt_cont` "Continuous
// Invoice Printing": a range of cash or credit invoices or delivery notes
// printed one after another (continuous_print.h).
#pragma once

#include <QString>
#include <functional>
#include <pqxx/pqxx>
#include <QWidget>

#include "platform/report/report_job.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace pelm::core {
class DateBox;
}

namespace pelm::delivery {

// Where a finished job goes; the windows send to the preview or the printer
// unless a test or the export sets another.
using JobSink = std::function<void(report::ReportData data, const QString& printer, int copies)>;

class CheckListWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CheckListWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void set_preview_sink(JobSink sink) { preview_ = std::move(sink); }
  // "&Get Details".
  void list_notes();
  // Double click on row `row` of g1.
  void toggle(int row);
  // Left click: the lines of the note of `row`; other button: its preview.
  void show_lines(int row);
  void preview(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  pqxx::connection& conn_;
  QComboBox* combo_del_boy_ = nullptr;
  core::DateBox *tex_ = nullptr, *tex1_ = nullptr;
  QTableWidget *g1_ = nullptr, *g2_ = nullptr;
  QLabel* label5_ = nullptr;
  JobSink preview_;
};

class ContinuousPrintWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ContinuousPrintWindow(pqxx::connection& conn, QWidget* parent = nullptr);
  void set_sink(JobSink sink) { sink_ = std::move(sink); }
  // "&PRINT": how many documents were printed.
  int print_range();

 private:
  pqxx::connection& conn_;
  QRadioButton *opt1_ = nullptr, *opt2_ = nullptr, *opt3_ = nullptr;
  QLineEdit *text1_ = nullptr, *text2_ = nullptr;
  QComboBox* combo1_ = nullptr;
  JobSink sink_;
};

}  // namespace pelm::delivery
