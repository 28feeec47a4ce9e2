// The report window on the offscreen platform: date boxes tested as they
// are left, the output choice, Escape, and a run to PDF, to the preview and
// one whose fill fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <fstream>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "platform/report/preview_window.h"
#include "report_window/report_window.h"
#include "support/window_test.h"
#include "work_report.h"

namespace pelm::report_window {
namespace {

using pelm::test::kWorkReport;

// The smallest report window: two dates, the output choice, SHOW.
class SampleWindow : public ReportWindow {
 public:
  // Both boxes take their default from year() as it stands during construction, which is before
  // make() sets the test's own year; make() therefore writes both texts again.
  SampleWindow(pqxx::connection& conn, bool fail_fill) : ReportWindow(conn, "sample_rpt", "Sample"), fail_(fail_fill) {
    auto* v = new QVBoxLayout(this);
    from_ = add_date_box("tex1", year().start);
    to_ = add_date_box("tex2", year().end);
    v->addWidget(from_);
    v->addWidget(to_);
    v->addWidget(error_label());
    v->addWidget(add_output_choice());
    v->addWidget(progress_bar());
  }
  // checked_period() tests both boxes again, so a wrong date typed just before SHOW stops the run
  // here, before a request is built.
  bool show_report() {
    const auto period = checked_period(from_, to_);
    if (!period) return false;
    ReportRequest r{"annual_rpts", "work", laser()};
    // This text stands in place of 'Work', the layout's own text for hd1; the PDF and preview
    // tests search for it.
    r.formulas = {{"hd1", report::Value::of_text("Sample From " + box_text(period->from).toStdString())}};
    r.tables = {work_table("trial_bal")};
    // The flags are copied, and the fill captures no pointer to the window: a preview can run the
    // fill again long after this method has returned.
    const bool fail = fail_, probe = read_probe_;
    r.fill = [fail, probe](pqxx::work& tx, const Progress& progress) {
      // The two debits make a total of 12.34 + 0.66 = 13.00, the figure the PDF test looks for in
      // the report footer.
      tx.exec_params0("insert into trial_bal (code, debit) values ($1, $2::numeric)", 7, "12.34");
      progress(1, 2);
      // The server raises division by zero when one row is already in, so the run fails in the
      // middle of its fill and not at its start.
      if (fail) tx.exec0("select 1/0");
      tx.exec_params0("insert into trial_bal (code, debit) values ($1, $2::numeric)", 8, "0.66");
      progress(2, 2);
      // Read from a table that lasts between runs, so a second run of the same fill can give
      // another total: 13.00 + 5.00 = 18.00, then 13.00 + 7.25 = 20.25.
      if (probe) tx.exec0("insert into trial_bal (code, debit) select 9, amount from refresh_probe");
    };
    return run_report(r);
  }
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  bool fail_ = false;
  bool read_probe_ = false;  // a line more, read from the table refresh_probe
};

class ReportWindowTest : public pelm::test::WindowTest {
 protected:
  // The folder has to exist first, as an ofstream creates no directories. One layout is stored
  // under two names, so a run must pick between them; the preview test reads report_name() to see
  // that work.report was taken.
  ReportWindowTest() {
    std::filesystem::create_directories(std::filesystem::path(dir_.path().toStdString()) / "annual_rpts");
    std::ofstream(dir_.path().toStdString() + "/annual_rpts/work.report") << kWorkReport;
    std::ofstream(dir_.path().toStdString() + "/annual_rpts/work_s.report") << kWorkReport;
  }
  // Builds a window that the unique_ptr owns. Delete-on-close is switched off because closing
  // would otherwise destroy the window under that pointer, and the Escape test still asks it for
  // isVisible() after the close.
  std::unique_ptr<SampleWindow> make(bool fail_fill = false) {
    auto w = std::make_unique<SampleWindow>(conn(), fail_fill);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->set_year({QDate(2023, 4, 1), QDate(2024, 3, 31)});
    w->set_reports_dir(dir_.path().toStdString());
    w->from_->setText("01/04/23");
    w->to_->setText("31/03/24");
    return w;
  }
  // Holds the layouts and the PDF, and removes the folder with them when the test's fixture is
  // destroyed.
  QTemporaryDir dir_;
};

// The test of a box hangs on focus leaving it, so the focus is set and the events are run before
// the first wrong text goes in. 31/03/23 is a real date one day before the year, 32/03/23 is no
// date at all, and the two give different messages.
TEST_F(ReportWindowTest, DatesDefaultToTheYearAndAreTestedAsTheBoxIsLeft) {
  core::MessageRecorder messages;
  auto w = make();
  show(*w);
  auto* err = child<QLabel>(*w, "err_msg");
  w->from_->setFocus();
  QApplication::processEvents();
  w->from_->setText("31/03/23");
  QTest::keyClick(w->from_, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(err->text(), "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.");
  EXPECT_TRUE(w->from_->hasFocus());
  w->from_->setText("32/03/23");
  QTest::keyClick(w->from_, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(err->text(), "INVALID DATE");
  EXPECT_TRUE(w->from_->hasFocus());
  // The refused text is left selected, so the next typing replaces it.
  EXPECT_EQ(w->from_->selectedText(), w->from_->text());
  // A date on the first day of the year passes and the message goes.
  w->from_->setText("01/04/23");
  QTest::keyClick(w->from_, Qt::Key_Return);  // Enter moves on as Tab
  QApplication::processEvents();
  EXPECT_TRUE(err->text().isEmpty());
  EXPECT_TRUE(w->to_->hasFocus());
  EXPECT_EQ(w->to_->palette().color(QPalette::Base), core::kFocusColour);
  // A wrong date is told in the label alone; no message box comes up.
  EXPECT_TRUE(messages.seen.empty());
  // SHOW refuses a box that holds a wrong date.
  w->to_->setText("01/04/24");
  // The box was not left after the change, so this refusal comes from show_report() itself.
  // 01/04/24 is one day past the end of the year.
  EXPECT_FALSE(w->show_report());
}

// Leaving the first box passes the focus to the second, which is wrong too and could send it on
// again when it loses it. The two texts give different messages, so the label shows which box
// spoke last.
TEST_F(ReportWindowTest, TwoWrongBoxesDoNotPullTheFocusToAndFro) {
  core::MessageRecorder messages;
  auto w = make();
  show(*w);
  w->to_->setText("99/99/99");
  w->from_->setText("31/03/23");
  w->from_->setFocus();
  QApplication::processEvents();
  QTest::keyClick(w->from_, Qt::Key_Tab);
  // Many rounds, so that focus changes queued by earlier ones are played out; a focus still moving
  // to and fro would not have settled on the first box with its own message.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_TRUE(w->from_->hasFocus());
  EXPECT_EQ(child<QLabel>(*w, "err_msg")->text(), "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.");
}

TEST_F(ReportWindowTest, ARunToPdfPrintsTheFilledRows) {
  core::MessageRecorder messages;
  auto w = make();
  show(*w);
  const QString pdf = dir_.filePath("out.pdf");
  w->set_pdf_target(pdf);
  ASSERT_TRUE(w->show_report());
  EXPECT_TRUE(messages.seen.empty());
  QProcess text;
  // pdftotext has to be installed: if it can't start, the wait below returns false and the test
  // fails. "-layout" keeps the columns in place and "-" sends the text to standard output.
  text.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(20000));
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(out.contains("Sample From 01/04/23")) << out.toStdString();
  EXPECT_TRUE(out.contains("12.34")) << out.toStdString();
  EXPECT_TRUE(out.contains("13.00")) << out.toStdString();  // the total
  EXPECT_FALSE(child<QWidget>(*w, "progress")->isVisible());
}

TEST_F(ReportWindowTest, PreviewOpensTheChosenLayoutAndAFailedFillShowsNothing) {
  auto w = make();
  show(*w);
  child<QRadioButton>(*w, "Optprv")->setChecked(true);
  EXPECT_EQ(w->output(), Output::Preview);
  ASSERT_TRUE(w->show_report());
  ASSERT_NE(report::ReportPreview::current(), nullptr);
  EXPECT_EQ(report::ReportPreview::current()->report_name(), "annual_rpts/work.report");
  EXPECT_EQ(report::ReportPreview::current()->zoom(), 114);
  report::ReportPreview::current()->close();
  // Deleted by hand, so that the later check for a null current() speaks of the failed run and not
  // of this preview.
  delete report::ReportPreview::current();

  core::MessageRecorder messages;
  auto failing = make(/*fail_fill=*/true);
  show(*failing);
  // The error does not escape as an exception: show_report() returns false, one message carries
  // the server's words in its details, and neither a preview nor a last report is left.
  EXPECT_FALSE(failing->show_report());
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].title, "Pelm : ERROR");
  EXPECT_EQ(messages.seen[0].text, kReportFailed);
  EXPECT_TRUE(messages.seen[0].details.contains("division by zero"));
  EXPECT_EQ(report::ReportPreview::current(), nullptr);
  EXPECT_FALSE(failing->last_report().has_value());
}

TEST_F(ReportWindowTest, RefreshInThePreviewReadsTheDataFileAgain) {
  exec("create table refresh_probe (amount numeric(15,2)); insert into refresh_probe values (5.00)");
  share_with_users("refresh_probe");
  auto w = make();
  // Set before show_report(), which copies the flag into the fill.
  w->read_probe_ = true;
  show(*w);
  ASSERT_TRUE(w->show_report());
  // A QPointer turns null if the preview is deleted, so the later checks can't follow a dead
  // pointer.
  QPointer<report::ReportPreview> preview = report::ReportPreview::current();
  ASSERT_TRUE(preview);
  auto* refresh = preview->findChild<QPushButton*>("cmd_refresh");
  ASSERT_TRUE(refresh->isEnabled());
  // The later total must be absent now, or finding it after the refresh would prove nothing.
  EXPECT_FALSE(preview->search("20.25"));
  EXPECT_TRUE(preview->search("18.00")) << "12.34 + 0.66 + 5.00";

  {
    // The window was made on this same connection, and libpqxx allows one open transaction on a
    // connection, so the change is committed and its transaction gone before the refresh.
    pqxx::work tx(conn());
    tx.exec0("update refresh_probe set amount = 7.25");
    tx.commit();
  }
  QTest::mouseClick(refresh, Qt::LeftButton);
  EXPECT_EQ(report::ReportPreview::current(), preview.data()) << "the same preview, redrawn";
  EXPECT_TRUE(preview->search("20.25")) << "the total of the data file as it is now";
  EXPECT_TRUE(preview->search("Sample From 01/04/23")) << "the same heading and period";

  // Without its window the report cannot be made again; the rows shown stay.
  w.reset();
  EXPECT_FALSE(preview->refresh());
  EXPECT_TRUE(preview->findChild<QLabel*>("lbl_status")->text().contains("window is closed"));
  EXPECT_TRUE(preview->search("20.25"));
  preview->close();
}

TEST_F(ReportWindowTest, EscapeClosesTheWindow) {
  auto w = make();
  show(*w);
  w->to_->setFocus();
  // The key goes to a date box and not to the window, so this also shows that the box does not
  // keep Escape to itself.
  QTest::keyClick(w->to_, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace pelm::report_window
