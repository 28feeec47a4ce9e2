// The program's windows on the sample firm, as after the administrator's
// log-on: every window registered as main() does, the sample data file of
// a first run, the log-on state for the financial year of today (the
// windows open on today's date), and the main window as the log-on opens
// it. The windows hold no lines at the end: they close, and the main
// window with them.
#pragma once

#include <QApplication>
#include <QDate>

#include "all_windows.h"
#include "core/mainwindow/main_window.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "core/startup/sample_data.h"
#include "core/startup/startup_hooks.h"
#include "support/test_server.h"

namespace pelm::test {

class SampleSession : public DataFileTest {
 protected:
  void SetUp() override {
    static const bool registered = (app::register_all_windows(), true);
    (void)registered;
    core::fill_sample_data(system());  // as the first run does, as SYSTEM
    auto& s = core::logon_state();
    s = core::LogOnState{};
    s.cur_user_id = 1;
    s.cur_user_name = "admin";
    s.cur_user_role = QString::fromStdString(file.admin_role());
    s.firm_name = "SAMPLE PHARMA DISTRIBUTORS";
    const QDate today = QDate::currentDate();
    s.fy_start = QDate(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1);
    s.fy_end = s.fy_start.addYears(1).addDays(-1);
    s.vat_regime = 3;
    s.data_file = QString::fromStdString(file.name());
    exec("update cust_options set back_int = 0");
    core::keep_session(file.connect());
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    settle();
    core::end_session();
    core::logon_state() = core::LogOnState{};
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // The main window as the log-on opens it, the active window; null when it did not open.
  static core::MainWindow* open_main() {
    core::open_main_window();
    settle();
    core::MainWindow* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<core::MainWindow*>(w); m && m->isVisible()) main = m;
    if (main) QApplication::setActiveWindow(main);
    settle();
    return main;
  }
};

}  // namespace pelm::test
