// The report window: what every report window shares, so that a report
// window is its controls, its query and its layouts. It gives
//  - date boxes (dd/MM/yy, defaulting to the financial year) that turn light
//    cyan with their text selected on entry and are tested against the open
//    financial year: in the window's `err_msg` label as the box is left, in
//    a message box when the report is asked for, or silently;
//  - the output choice `Optscr` / `Optprv` / `Optprt` (laser layout to the
//    preview, draft layout to the preview, draft layout to the printer);
//  - Enter as Tab and Escape closing the window;
//  - the run: the report's work tables made and filled in one transaction,
//    its rows read, then sent to the preview (zoom 114, its Refresh running
//    the same request again), the default printer
//    with the report's paper as the page size, or a PDF file; progress shown
//    on long fills; every failure shown through the one message function and
//    nothing shown of a report whose fill failed; a table another
//    workstation holds waited for no longer than a save waits, then told
//    saying that another workstation holds the data file (report_failed).
//
//   class TrialBalanceWindow : public report_window::ReportWindow {
//     ... from_ = add_date_box("tex1", fy.start); to_ = add_date_box("tex2", fy.end);
//     layout->addWidget(add_output_choice());
//     void show_report() {
//       auto period = checked_period(from_, to_); if (!period) return;
//       ReportRequest req{"annual_rpts", "trialbal", laser()}; ... run_report(req);
//     }
//   };
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <map>
#include <optional>
#include <pqxx/pqxx>

#include "core/mainwindow/window_registry.h"
#include "core/startup/logon.h"
#include "report_window/report_period.h"
#include "report_window/report_run.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;

namespace pelm::core {
struct FormKeyOptions;
class FormKeys;
}  // namespace pelm::core
class QLineEdit;
class QRadioButton;

namespace pelm::report_window {

// Screen: the "_s" layout in the preview; Preview: the draft layout in the
// preview; Print: the draft layout on the default printer.
enum class Output { Screen, Preview, Print };

// How a date box tells a wrong date: in `err_msg` as the box is left (and
// the focus stays), in a message box "Pelm : INVALID DATA" when the report
// is asked for, or not at all (the focus goes back to the box).
enum class DateErrors { InLabel, MessageBox, Silent };

// A window's own date messages (the stock windows differ from window to
// window): what a text that is not a date shows, in `err_msg` or (with a
// title) in a message box with the error icon, whether the financial year
// is tested, and what a day outside it shows, in `err_msg` or in a message
// box "Pelm INVALID DATA" with the error icon.
struct DateRule {
  QString not_a_date = "INVALID DATE";
  bool test_year = true;
  QString outside_year = "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.";
  bool outside_year_in_message_box = false;
  QString not_a_date_title;  // empty: `not_a_date` goes to `err_msg`
};
inline constexpr const char* kDateBoxTitle = "Pelm INVALID DATA";

inline constexpr const char* kReportErrorTitle = "Pelm : ERROR";
inline constexpr const char* kReportFailed = "THE REPORT COULD NOT BE MADE. NOTHING WAS PRINTED.";

// Tells a report's failure: kReportFailed with the error as details, or,
// when another workstation held what the report reads past a save's bound,
// db::kReadHeldText.
void report_failed(const std::exception& e, QWidget* window);

class ReportWindow : public QWidget {
  Q_OBJECT
 public:
  ReportWindow(pqxx::connection& conn, const QString& object_name, const QString& caption, QWidget* parent = nullptr);

  // Reports go to this PDF file instead of the chosen output (the export of
  // a report; tests and benchmarks). Empty: the chosen output again.
  void set_pdf_target(const QString& path) { pdf_target_ = path; }
  // The rows of the last report made (empty before the first).
  const std::optional<report::ReportData>& last_report() const { return last_report_; }

  // Where the report files are read from (the folder beside the program unless set).
  void set_reports_dir(const std::filesystem::path& dir) { reports_dir_ = dir; }

  // The open financial year (the log-on state's unless set).
  FinancialYear year() const { return year_; }
  void set_year(const FinancialYear& year) { year_ = year; }

  // The output chosen: the option checked, or in a window without the
  // three options the output last set (Screen at first).
  Output output() const;
  bool laser() const { return output() == Output::Screen; }
  void set_output(Output output);

 protected:
  pqxx::connection& conn() { return conn_; }

  // A date box named `name` holding `initial` as dd/MM/yy.
  QLineEdit* add_date_box(const QString& name, const QDate& initial, DateErrors errors = DateErrors::InLabel);
  // The label `err_msg` of date errors (made on first use; the window lays it out).
  QLabel* error_label();
  // The box's date when it passes its tests; else the box's way of telling
  // (see DateErrors), the focus back in the box with its text selected, and nullopt.
  std::optional<QDate> checked_date(QLineEdit* box);
  // Gives an InLabel box its window's own messages and tests (DateRule).
  void set_date_rule(QLineEdit* box, const DateRule& rule) { date_rules_[box] = rule; }
  // Both boxes checked in turn (each alone: a from date after the to date passes).
  std::optional<Period> checked_period(QLineEdit* from, QLineEdit* to);

  // The three output options in a group box "Display &Mode"; Optscr chosen.
  QGroupBox* add_output_choice(const QStringList& captions = {"Screen / Inkjet / Laser Print", "Draft Print Preview",
                                                              "Draft Print"},
                               const QString& title = "Display &Mode");

  // A bar `progress` under the window's fields; the window lays it out.
  QProgressBar* progress_bar();
  Progress progress();

  // Builds the report (work tables, fill, rows) and sends it to the output;
  // a failure is shown and false returned.
  bool run_report(const ReportRequest& request);
  // Sends rows already made to the output (or the PDF target).
  bool send(report::ReportData data);

  void set_preview_zoom(int percent) { zoom_ = percent; }

  // A window whose keys differ from the shared Enter and Escape (a grid
  // window that keeps Escape, lists that keep Enter).
  void set_key_options(const core::FormKeyOptions& options);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void date_left(QLineEdit* box);
  void tell_date_error(QLineEdit* box, const QString& text);
  // A fault of a DateRule: its text and the title of its message box (empty: `err_msg`).
  using RuleFault = std::pair<QString, QString>;
  void tell_rule_fault(QLineEdit* box, const RuleFault& fault);
  void send_or_throw(report::ReportData data);

  pqxx::connection& conn_;
  core::FormKeys* keys_ = nullptr;
  FinancialYear year_;
  std::map<QLineEdit*, DateErrors> date_boxes_;
  std::map<QLineEdit*, DateRule> date_rules_;
  // The fault of a box with a rule, if any.
  std::optional<RuleFault> rule_fault(QLineEdit* box) const;
  QLabel* err_msg_ = nullptr;
  QButtonGroup* output_ = nullptr;
  Output fixed_output_ = Output::Screen;
  QProgressBar* progress_ = nullptr;
  QString pdf_target_;
  std::filesystem::path reports_dir_ = report::default_reports_dir();
  int zoom_ = 114;
  std::optional<report::ReportData> last_report_;
};

// A window factory that builds the window on the logged-on user's
// connection (the "not available" window without a session).
template <typename Make>
core::WindowRegistry::Factory on_session(Make make) {
  return [make]() -> QWidget* {
    pqxx::connection* conn = core::session_connection();
    return conn ? make(*conn) : nullptr;
  };
}

}  // namespace pelm::report_window
