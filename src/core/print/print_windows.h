// The print windows of the main menu: Utility Lists (`lists`), Printer
// Utilities (`Form1`) and About (`pelm`), and the shared steps of printing a
// report from a window: the default printer, and the output to the preview
// or the printer.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <pqxx/pqxx>

#include "platform/report/report_job.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace pelm::core {

// Registers `lists`, `Form1` and `pelm` with the window registry.
void register_print_windows();

// The printer reports print on: the system's default printer. Without one
// the user is told "NO PRINTER FOUND. REPORTS WILL NOT OPEN" (OK only) and
// the empty name comes back: the caller then prints nothing. Only printing
// asks for it; a preview needs no printer.
QString read_default_printer(QWidget* parent = nullptr);

enum class ReportOutput { Preview, Printer };

// Fetches the job on `conn` and shows it in the preview (zoom 114; the
// previous preview closes) or prints one copy on `printer`. Errors of the
// report or the server are shown with show_message; false then.
bool run_report(const report::ReportJob& job, pqxx::connection& conn, ReportOutput output,
                const QString& printer = {}, QWidget* parent = nullptr);

// "Utility Lists": the list to print and the output, then SHO&W.
class UtilityListsWindow : public QWidget {
  Q_OBJECT
 public:
  // `conn` null: the session connection at the time of printing.
  explicit UtilityListsWindow(pqxx::connection* conn = nullptr, QWidget* parent = nullptr);
  void show_report();  // SHO&W

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  pqxx::connection* conn_;
  QRadioButton* lists_[5] = {};
  QRadioButton* screen_ = nullptr;
  QRadioButton* preview_ = nullptr;
  QRadioButton* printer_ = nullptr;
};

// "ADD PRINTER DRIVER FOR TVSE 9 PIN PRINTERS". Printer queues are the
// system's here, so the window says so and its buttons are off.
class PrinterUtilitiesWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PrinterUtilitiesWindow(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// "About Pelm", shown modal; Escape closes it, "Sys Info" starts the
// system's information program when there is one.
class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* parent = nullptr);
  void start_sys_info();
};

}  // namespace pelm::core
