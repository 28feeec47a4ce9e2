// The sale invoice window driven by keys and clicks on controls found by
// name: a bill from customer to SAVE, the unsaved lines of an instance
// coming back into that instance only, a lot without stock, closing with
// lines refused, and the lists' refusal on a file without customers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "charts/bar_chart.h"
#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/type_ahead.h"
#include "core/startup/logon_state.h"
#include "invoice_window_fixture.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_window.h"
#include "stock_out/line_panel.h"
#include "support/keyboard.h"
#include "support/window_test.h"

namespace pelm::sale::test {
namespace {

class InvoiceWindowTest : public InvoiceWindowFixture {
 protected:
  InvoiceWindowTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    lot(1, 7, "B12", "2027-06-30", 100, 10, "10.00", "5", "14");
    lot(2, 8, "S7", "2027-01-31", 5, 0, "20.00", "14");
  }
  // Types the product, takes the first lot and the quantity, and adds.
  void add(InvoiceWindow& w, const char* product, const char* qty) {
    auto* p = child<QLineEdit>(w, "txt_product");
    p->setFocus();
    QTest::keyClicks(p, product);
    QTest::keyClick(p, Qt::Key_Return);  // the lots
    QTest::keyClick(p, Qt::Key_Return);  // the first lot
    auto* q = child<QLineEdit>(w, "txt_sqty");
    q->setText(qty);
    QTest::mouseClick(child<QPushButton>(w, "cmd_add"), Qt::LeftButton);
  }
};

TEST_F(InvoiceWindowTest, ABillFromCustomerToSave) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  EXPECT_EQ(w->objectName(), "Invoice");
  EXPECT_EQ(child<QLabel>(*w, "lbl_active")->text(), "1");
  EXPECT_TRUE(child<QRadioButton>(*w, "Option1_1")->isChecked());
  choose_customer(*w);
  EXPECT_EQ(child<QLineEdit>(*w, "txt_days")->text(), "30");
  EXPECT_EQ(child<QLineEdit>(*w, "tex1")->text(), "09/06/26");
  EXPECT_EQ(child<QLineEdit>(*w, "txt_dis1")->text(), "10.00");

  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  QTest::keyClicks(p, "co");
  EXPECT_FALSE(child<QTableWidget>(*w, "g")->isVisible());
  QTest::keyClicks(p, "u");
  auto* g = child<QTableWidget>(*w, "g");
  ASSERT_TRUE(g->isVisible());
  EXPECT_EQ(g->item(0, 0)->text(), "COUGH SYRUP");
  g->setCurrentCell(0, 0);
  ASSERT_NE(g->currentItem(), nullptr);
  EXPECT_TRUE(g->currentItem()->font().bold()) << "the list's current cell in bold";
  p->clear();
  add(*w, "parac", "30");
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(g1->item(0, kColAmount)->text(), "300.00");
  QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), g1->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(g1, &tip);
  EXPECT_EQ(g1->toolTip(), "Total No of Item(s) : 1");
  EXPECT_EQ(g1->item(0, kColSalesLow)->text(), "270.00");
  EXPECT_EQ(g1->item(0, kColVatLow)->text(), "13.50");
  EXPECT_EQ(child<QLabel>(*w, "inv_value")->text(), "284.00");
  EXPECT_EQ(child<QLineEdit>(*w, "txt_round")->text(), "0.50");
  EXPECT_EQ(left(1), 70);
  EXPECT_FALSE(child<QComboBox>(*w, "combo_accounts")->isEnabled());

  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(g1->rowCount(), 0);
  EXPECT_EQ(w->saved_bill_no(), 1);
  EXPECT_EQ(value<std::string>("select string_agg(recact || '>' || payact || ' ' || amount, ', ' order by code) "
                               "from daybok"),
            "345>2 300.00, 7>345 30.00, 345>12 13.50, 345>24 0.50");
  EXPECT_EQ(value<std::string>("select dr_amt from outstandings"), "284.00");
  EXPECT_TRUE(child<QComboBox>(*w, "combo_accounts")->isEnabled());
  // The next bill starts blank: the customer's credit days and due date went
  // with him (they stood at "30" and "09/06/26" for the next customer).
  EXPECT_EQ(child<QComboBox>(*w, "combo_accounts")->currentIndex(), -1);
  EXPECT_EQ(child<QLineEdit>(*w, "txt_days")->text(), "");
  EXPECT_EQ(child<QLineEdit>(*w, "tex")->text(), "10/05/26");
  EXPECT_EQ(child<QLineEdit>(*w, "tex1")->text(), "10/05/26") << "due on the bill's own date";
  for (const char* name : {"txt_bill_no", "txt_vno", "txt_lrno", "txt_tag", "txt_debit", "txt_credit", "txt_round"})
    EXPECT_EQ(child<QLineEdit>(*w, name)->text(), "") << name;
}

// A product and its lot taken before the customer: choosing the customer
// showed his panel in the product list's place and let go of the products
// listed, while the line kept the index of the one it had taken; ADD then
// read a product no longer held (the program died of the corrupted heap).
TEST_F(InvoiceWindowTest, AProductTakenBeforeTheCustomerIsTheOneAdded) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  QTest::keyClicks(p, "parac");
  QTest::keyClick(p, Qt::Key_Return);  // the lots
  QTest::keyClick(p, Qt::Key_Return);  // the first lot
  child<QLineEdit>(*w, "txt_sqty")->setText("4");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg1")->text(), "INVALID CUSTOMER NAME");
  ASSERT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0);

  choose_customer(*w);
  EXPECT_EQ(child<QLineEdit>(*w, "txt_product")->text(), "PARACETAMOL 500");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(g1->item(0, 0)->text(), "PARACETAMOL 500");
  EXPECT_EQ(value<std::string>("select mcode || ' ' || invt_ref || ' ' || sqty from bills"), "7 1 4");
}

// An L.R. number's date half typed was left behind and the bill saved with
// no date: the box keeps the focus until it holds a date; the invoice date
// box until it holds a day of the financial year.
// A name typed over the chosen customer's, matching no customer, left the
// box showing it while the bill still went to the customer chosen before.
TEST_F(InvoiceWindowTest, ACustomerNameThatMatchesNoneLeavesNoCustomerChosen) {
  core::MessageRecorder messages(core::Answer::Yes);
  core::type_ahead_in_every_list();  // as the main window has it
  auto w = window(1);
  show(*w);
  choose_customer(*w);
  auto* box = child<QComboBox>(*w, "combo_accounts");
  ASSERT_EQ(box->currentData().toInt(), kCustomer);
  box->setFocus();
  QApplication::processEvents();
  box->hidePopup();  // the list drops down as the box takes the focus
  box->lineEdit()->selectAll();
  pelm::test::type_as_keyboard(box, "NOBODY AT ALL");
  QTest::keyClick(box, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(box->currentIndex(), -1) << "the customer chosen before is not kept";
  EXPECT_EQ(box->currentText(), "NOBODY AT ALL") << "the name stays as typed";
  auto* pre_bills = child<QPushButton>(*w, "cmd_bills");
  pre_bills->click();
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg")->text(), "INVALID SELECTION") << "no customer to list bills of";
}

TEST_F(InvoiceWindowTest, TheDatesAreLeftOnlyAsDates) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  auto* day = child<QLineEdit>(*w, "tex");
  for (const char* wrong : {"12/05/2", "01/01/20"}) {
    EXPECT_TRUE(pelm::test::keeps_focus_on_tab(day, wrong)) << wrong;
    EXPECT_EQ(child<QLabel>(*w, "lbl_msg1")->text(), "INVALID DATE") << wrong;
  }
  EXPECT_FALSE(pelm::test::keeps_focus_on_tab(day, "10/05/26"));
  child<QLineEdit>(*w, "txt_lrno")->setText("LR-5");
  auto* date = child<QLineEdit>(*w, "tex_lrdate");
  ASSERT_TRUE(date->isEnabled());
  EXPECT_TRUE(pelm::test::keeps_focus_on_tab(date, "12/05/2"));
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg1")->text(), "INVALID DATE");
  EXPECT_FALSE(pelm::test::keeps_focus_on_tab(date, "12/05/26"));
  // Typed in full, the date moves on by itself with its last digit.
  date->setFocus();
  date->setText("");
  date->setCursorPosition(0);
  QTest::keyClicks(date, "130526");
  QApplication::processEvents();
  EXPECT_EQ(date->text(), "13/05/26");
  EXPECT_FALSE(date->hasFocus());
}

TEST_F(InvoiceWindowTest, TheChartShowsTheCustomersCreditBillsByMonth) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  choose_customer(*w);
  add(*w, "parac", "30");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  ASSERT_EQ(w->saved_bill_no(), 1);

  choose_customer(*w);
  auto* chart = child<charts::BarChart>(*w, "msc1");
  EXPECT_FALSE(chart->isVisible());
  child<QCheckBox>(*w, "Check2")->setChecked(true);
  ASSERT_TRUE(chart->isVisible());
  ASSERT_EQ(chart->categories().size(), 13);
  EXPECT_EQ(chart->categories().front(), "OP");
  EXPECT_EQ(chart->categories().back(), "MAR");
  Money billed, sales;
  for (int month = 0; month < 13; ++month) {
    billed += chart->figure(0, month);
    sales += chart->figure(2, month);
  }
  EXPECT_EQ(billed, Money::from_paise(28400));
  EXPECT_EQ(sales, Money::from_paise(30000));
  child<QCheckBox>(*w, "Check2")->setChecked(false);
  EXPECT_FALSE(chart->isVisible());
}

TEST_F(InvoiceWindowTest, UnsavedLinesComeBackIntoTheirOwnInstanceOnly) {
  ASSERT_TRUE(add_invoice_line(conn(), kind_config(InvoiceKind::Vat), {1, 3}, line(1, 4, "10.00", "5")).outcome.ok);
  ASSERT_TRUE(add_invoice_line(conn(), kind_config(InvoiceKind::Vat), {1, 3}, line(2, 1, "20.00", "14")).outcome.ok);
  core::MessageRecorder messages;
  auto other = window(2);
  show(*other);
  EXPECT_EQ(child<QTableWidget>(*other, "g1")->rowCount(), 0);
  EXPECT_TRUE(messages.seen.empty());
  auto w = window(3);
  show(*w);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "UN SAVED BILL ITEMS RETREIVED.");
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->rowCount(), 2);
  EXPECT_EQ(g1->item(1, kColSalesHigh)->text(), "20.00");
  EXPECT_EQ(child<QLabel>(*w, "inv_value")->text(), "65.00");  // 40 + 2 + 20 + 2.80, rounded
  EXPECT_EQ(child<QComboBox>(*w, "combo_accounts")->currentData().toInt(), kCustomer);

  // Closing with lines is refused, with the error icon (it once came with
  // none); the lines stay the user's.
  EXPECT_FALSE(w->close());
  EXPECT_EQ(messages.last()->text, "SAVE BEFORE CLOSING.");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);
  EXPECT_EQ(value<long>("select count(*) from bills where unsaved = 2 and instance = 3"), 2);
}

TEST_F(InvoiceWindowTest, ALotSoldOutMeanwhileIsRefusedWithWhatIsLeft) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  choose_customer(*w);
  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  QTest::keyClicks(p, "cough");
  QTest::keyClick(p, Qt::Key_Return);
  QTest::keyClick(p, Qt::Key_Return);
  // Another workstation takes four of the five units.
  ASSERT_TRUE(add_invoice_line(conn(), kind_config(InvoiceKind::Vat), {7, 1}, line(2, 4, "20.00", "14")).outcome.ok);
  child<QLineEdit>(*w, "txt_sqty")->setText("3");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_TRUE(messages.last()->text.contains("NOT ENOUGH STOCK IN BATCH S7: 1 SALE AND 0 FREE QTY LEFT."));
  EXPECT_EQ(left(2), 1);
}

TEST_F(InvoiceWindowTest, ALineTooLargeForTheFileIsRefusedAtItsBoxNotThrown) {
  // The fault: ADD let MoneyOverflow escape into the event loop.
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  choose_customer(*w);
  add(*w, "parac", "9223372036854775000");
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0);
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg")->text(), "INVALID DATA");
  EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(*w, "txt_sqty"));
  EXPECT_EQ(value("select count(*) from bills"), 0);
  EXPECT_EQ(left(1), 100);
}

TEST_F(InvoiceWindowTest, AFileWithoutCustomersCannotStartAnInvoice) {
  exec("delete from ledger_acts where type = 91");
  core::MessageRecorder messages;
  auto w = window(1);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text.toStdString(),
            "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.\n"
            "MISSING: A CUSTOMER (AN ACCOUNT IN A GROUP UNDER SUNDRY DEBTORS).");
  EXPECT_EQ(child<QComboBox>(*w, "combo_srep")->count(), 0);
}

TEST_F(InvoiceWindowTest, AFileWithoutAccountsForWhatABillAddsSaysSo) {
  exec("delete from ledger_acts where code > 100 and type in (29, 30)");
  core::MessageRecorder messages;
  auto w = window(1);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text.toStdString(),
            "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE INVOICE.\n"
            "MISSING: AN INCOME OR EXPENSE ACCOUNT OF YOUR OWN (CODE ABOVE 100) FOR WHAT A BILL ADDS OR DEDUCTS, "
            "E.G. FREIGHT OR CASH DISCOUNT.");
}

}  // namespace
}  // namespace pelm::sale::test
