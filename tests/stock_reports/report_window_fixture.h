// A stock-report fixture with its report windows: the log-on of the fixed
// year, controls found by objectName, a window shown with its prints pointed
// at a PDF in a temporary folder, and that PDF read back with pdftotext.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/startup/logon_state.h"
#include "report_window/report_window.h"

namespace pelm::stock_reports::test {

template <typename Fixture>
class ReportWindowTest : public Fixture {
 protected:
  ReportWindowTest(const QDate& fy_start, const QDate& fy_end) {
    auto& s = core::logon_state();
    s.fy_start = fy_start;
    s.fy_end = fy_end;
    s.firm_name = "PELM TEST TRADERS";
    s.cur_user_id = 1;
  }
  ~ReportWindowTest() override { core::logon_state() = core::LogOnState{}; }

  // The control `name` of `w`; a missing control fails the test.
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void prepare(report_window::ReportWindow& w, const char* pdf) {
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.set_reports_dir(PELM_REPORTS_DIR);
    w.set_pdf_target(dir_.filePath(pdf));
    w.show();
    QApplication::processEvents();
  }
  QString pdf_text(const char* pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", dir_.filePath(pdf), "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  static void type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  QTemporaryDir dir_;
};

}  // namespace pelm::stock_reports::test
