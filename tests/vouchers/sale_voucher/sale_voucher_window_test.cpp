// The sale voucher window through its controls: SAVE posts once and empties
// the sheet (a second SAVE posts nothing), the bill date's check on leaving,
// typed quotes kept, and the pending-bills grid with its ADJ and LIST marks.
#include <gtest/gtest.h>

#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "platform/report/preview_window.h"
#include "vouchers/journal/voucher_book.h"
#include "vouchers/sale_voucher/sale_voucher_window.h"

namespace pelm::vouchers::sale_voucher {
namespace {

// Runs the window against the fixture's database: each test fills controls found by object name,
// clicks, and reads the outcome from the window and from the tables behind it. The financial year
// travels through the shared logon state, which the constructor sets before a test builds its
// window. The window must be shown and active before focus means anything, so open() comes right
// after construction.
class SaleVoucherWindowTest : public test::VoucherBook {
 protected:
  SaleVoucherWindowTest() {
    core::logon_state().fy_start = fy_start();
    core::logon_state().fy_end = fy_end();
  }
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // A code the box does not hold gives findData -1, and index -1 clears the selection, so
  // choose(box, -1) stands for no customer.
  static void choose(QComboBox* box, int code) { box->setCurrentIndex(box->findData(code)); }
  static void open(QWidget& w) {
    w.show();
    // setFocus only takes effect in the active window; without this the check on leaving a box
    // would not run.
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
};

TEST_F(SaleVoucherWindowTest, SavePostsOnceAndEmptiesTheSheet) {
  core::MessageRecorder messages;
  SaleVoucherWindow w(conn());
  open(w);
  EXPECT_EQ(w.windowTitle(), "SALE VOUCHER");
  EXPECT_TRUE(child<QRadioButton>(w, "Option1_1")->isChecked());
  for (const char* name : {"inv_value", "tot_credits", "tot_payable"})
    EXPECT_EQ(child<QLabel>(w, name)->text(), "0.00") << name;

  choose(child<QComboBox>(w, "combo_accounts"), kCustomer);
  child<QLineEdit>(w, "tex")->setText(day(5, 7).toString("dd/MM/yy"));
  child<QLineEdit>(w, "tex1")->setText(day(4, 8).toString("dd/MM/yy"));
  child<QLineEdit>(w, "tot_vat_sales4")->setText("100");
  child<QLineEdit>(w, "tot_vat4")->setText("4");
  auto* narration = child<QLineEdit>(w, "txt_tag");
  narration->setFocus();
  QTest::keyClicks(narration, "it's \"ok\"");
  EXPECT_EQ(narration->text(), "it's \"ok\"");
  EXPECT_EQ(child<QLabel>(w, "inv_value")->text(), "104.00");
  child<QPushButton>(w, "cmd_save")->click();
  ASSERT_TRUE(messages.seen.empty());
  // One bill makes two rows here, and both carry the narration with its quotes intact; the SQL
  // literal below doubles the single quote.
  EXPECT_EQ(value("select count(*) from daybok where v_type = 'SR'"), 2);
  EXPECT_EQ(value("select count(*) from daybok where narration = 'it''s \"ok\"'"), 2);
  EXPECT_EQ(child<QLineEdit>(w, "txt_bill_no")->text(), "1");
  EXPECT_EQ(child<QComboBox>(w, "combo_accounts")->currentIndex(), -1);
  EXPECT_EQ(child<QLineEdit>(w, "tot_vat_sales4")->text(), "");
  // PRINT shows the bill just posted, on the options' invoice layout.
  if (auto* p = report::ReportPreview::current()) p->close();
  // The option is shared by the whole process, so it is put back straight after the click, ahead
  // of the ASSERT that could leave the test early. An older preview was closed above, so a
  // non-null current() comes from this click.
  const int format = std::exchange(core::cust_opt().bill_format, 1);
  child<QPushButton>(w, "Command1")->click();
  core::cust_opt().bill_format = format;
  ASSERT_NE(report::ReportPreview::current(), nullptr) << "PRINT showed nothing";
  report::ReportPreview::current()->close();

  // The same button again posts nothing: the sheet is empty.
  child<QPushButton>(w, "cmd_save")->click();
  EXPECT_EQ(child<QLabel>(w, "err_msg")->text(), "INVALID SELECTION");
  EXPECT_EQ(value("select count(*) from daybok"), 2);
  // Still 2 after the refused SAVE: a refusal uses up no bill number.
  EXPECT_EQ(value("select credit_bill_no from sequences"), 2);
  expect_trial_balance();
}

TEST_F(SaleVoucherWindowTest, ABillDateOutsideTheYearKeepsTheFocus) {
  SaleVoucherWindow w(conn());
  open(w);
  auto* date = child<QLineEdit>(w, "tex");
  date->setFocus();
  date->setText(fy_end().addDays(1).toString("dd/MM/yy"));
  // Taking the focus away triggers the check; the event loop then runs so that a focus change
  // still queued happens before the expectations.
  child<QLineEdit>(w, "tot_vat_sales4")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(child<QLabel>(w, "err_msg")->text(), "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.");
  EXPECT_EQ(QApplication::focusWidget(), date);
}

TEST_F(SaleVoucherWindowTest, PendingBillsAreMarkedAdjustedAndTakenOffTheList) {
  open_item(800, kCustomer, "11", "100", true, day(1, 7));
  const auto second = open_item(801, kCustomer, "12", "50", true, day(2, 7));
  open_item(802, kCustomer, "13", "70", true, day(6, 7));  // due after the bill date
  SaleVoucherWindow w(conn());
  open(w);
  choose(child<QComboBox>(w, "combo_accounts"), kCustomer);
  child<QLineEdit>(w, "tex")->setText(day(5, 7).toString("dd/MM/yy"));
  auto* grid = child<QTableWidget>(w, "g4");
  // Choosing the customer does not fill the grid, a click in it does, as the row counts of 0 and 1
  // at the end show. Of the bills due 1, 2 and 6 July, the bill date of 5 July lets in the first
  // two.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, SaleVoucherWindow::RefNo)->text(), "11");
  auto click = [&](int row, int column) { emit grid->cellClicked(row, column); };
  click(0, SaleVoucherWindow::Adjust);
  click(1, SaleVoucherWindow::Adjust);
  // 100 + 50; the second click on row 0 takes its 100 off again and leaves 50.
  EXPECT_EQ(child<QLabel>(w, "tot_credits")->text(), "150.00");
  click(0, SaleVoucherWindow::Adjust);
  EXPECT_EQ(child<QLabel>(w, "tot_credits")->text(), "50.00");
  EXPECT_EQ(grid->item(1, SaleVoucherWindow::Adjust)->text(), "ADJ");
  click(1, SaleVoucherWindow::List);
  EXPECT_EQ(grid->item(1, SaleVoucherWindow::List)->text(), "NO");
  EXPECT_EQ(value_of("select not_to_list from outstandings where code = $1", second), 1);
  // Another customer empties the grid; the first one again lists the bill no more.
  choose(child<QComboBox>(w, "combo_accounts"), -1);
  choose(child<QComboBox>(w, "combo_accounts"), kCustomer);
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_EQ(child<QLabel>(w, "tot_credits")->text(), "0.00");
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  // Bill 12 was taken off the list and bill 13 is due too late, which leaves bill 11.
  EXPECT_EQ(grid->rowCount(), 1);
}

}  // namespace
}  // namespace pelm::vouchers::sale_voucher
