// The print windows of the main menu on the offscreen platform: controls by
// objectName, the list printed to the preview, the messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/startup/logon_state.h"
#include "core/shared/messages.h"
#include "core/print/print_windows.h"
#include "platform/print/printers.h"
#include "platform/report/preview_window.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

// Finds a control by type and objectName. EXPECT_NE records a failure but does not stop the test,
// since ASSERT macros cannot be used in a function that returns a value, so a missing control
// still comes back as null to the caller.
template <typename T>
T* child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

class PrintWindowsTest : public test::DataFileTest {
 protected:
  void SetUp() override { logon_state().firm_name = "SUNRISE PHARMA"; }
  void TearDown() override {
    // Windows that the tested window opened itself are not locals of the test, so they are reached
    // through the application's list of top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    // The logon state outlives a single test, so the firm name set in SetUp is cleared here.
    logon_state() = LogOnState{};
  }
  MessageRecorder messages{Answer::Ok};
};

TEST_F(PrintWindowsTest, UtilityListsShowTheChosenListInThePreview) {
  UtilityListsWindow window(&conn());
  window.show();
  EXPECT_EQ(window.objectName(), "lists");
  EXPECT_EQ(window.windowTitle(), "Utility Lists");
  EXPECT_EQ(child<QRadioButton>(window, "Option2")->text(), "Phone No.s / E - mail ");
  // The returned pointers are dropped because the expectation inside child() is the whole check.
  for (const char* name : {"Option1", "Option3", "Option4", "Option5", "Optprv", "Optprt"})
    child<QRadioButton>(window, name);

  // With no list chosen nothing is printed and nothing is said.
  child<QPushButton>(window, "Command1")->click();
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(report::ReportPreview::current(), nullptr);

  child<QRadioButton>(window, "Option2")->setChecked(true);
  // Option2 must stay checked when Optscr is, so the list choice and the output choice have to be
  // separate exclusive groups. The output choice also picks the report: ph_list_s for Optscr,
  // ph_list for Optprv.
  child<QRadioButton>(window, "Optscr")->setChecked(true);
  child<QPushButton>(window, "Command1")->click();
  // ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(report::ReportPreview::current(), nullptr);
  EXPECT_EQ(report::ReportPreview::current()->report_name(), "mas_rpts/ph_list_s.report");
  child<QRadioButton>(window, "Optprv")->setChecked(true);
  child<QPushButton>(window, "Command1")->click();
  EXPECT_EQ(report::ReportPreview::current()->report_name(), "mas_rpts/ph_list.report");

  EXPECT_TRUE(messages.seen.empty()) << "a preview needs no printer";

  // Printing without a default printer: the user is told, OK only, and
  // nothing is printed, as the message says.
  if (print::default_printer_name().isEmpty()) {
    // Remembers the open preview so the refused print can be shown to have neither replaced nor
    // closed it. Where a default printer exists this branch is skipped, so the test sends nothing
    // to paper.
    report::ReportPreview* shown = report::ReportPreview::current();
    child<QRadioButton>(window, "Optprt")->setChecked(true);
    child<QPushButton>(window, "Command1")->click();
    // The recorder was still empty above, so the single entry comes from this click; ASSERT guards
    // the indexing below.
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, "NO PRINTER FOUND. REPORTS WILL NOT OPEN");
    EXPECT_EQ(messages.seen[0].buttons, Buttons::Ok);
    EXPECT_EQ(messages.seen[0].icon, Icon::None);
    EXPECT_EQ(report::ReportPreview::current(), shown);
  }

  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(PrintWindowsTest, PrinterUtilitiesAndAbout) {
  PrinterUtilitiesWindow printers;
  EXPECT_EQ(printers.objectName(), "Form1");
  EXPECT_EQ(printers.windowTitle(), "ADD PRINTER DRIVER FOR TVSE 9 PIN PRINTERS");
  EXPECT_EQ(child<QLabel>(printers, "Label1")->text(), "");
  EXPECT_TRUE(child<QLabel>(printers, "lbl_system")->text().contains("CUPS"));
  const std::pair<const char*, const char*> buttons[] = {{"Command1", "ADD AS 'BILLING' PRINTER"},
                                                         {"Command2", "DELETE 'BILLING' PTINTER"},
                                                         {"Command4", "ADD AS 'DC' PRINTER"},
                                                         {"Command3", "DELETE 'DC' PTINTER"}};
  // Controls are looked up by name, so the order of the pairs does not matter, but captions must
  // match character for character.
  for (const auto& [name, text] : buttons) {
    auto* b = child<QPushButton>(printers, name);
    EXPECT_EQ(b->text(), text);
    EXPECT_FALSE(b->isEnabled());
  }

  AboutWindow about;
  EXPECT_EQ(about.objectName(), "pelm");
  EXPECT_EQ(about.windowTitle(), "About Pelm");
  EXPECT_EQ(child<QPushButton>(about, "Command1")->text(), "Sys Info");
  // Shown first, because a window that was never shown is already invisible and the Escape check
  // would pass without testing anything.
  about.show();
  QTest::keyClick(&about, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace pelm::core
