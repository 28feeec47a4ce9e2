// The stock report windows on the offscreen platform over the fixed stock:
// reports printed to PDF and read back with pdftotext, "&Advanced" and its
// right, the date checks of each window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "report_window_fixture.h"
#include "stock_fixture.h"
#include "stock_reports/product_windows.h"
#include "stock_reports/stock_windows.h"

namespace pelm::stock_reports {
namespace {

class StockWindows : public test::ReportWindowTest<test::StockTest> {
 protected:
  StockWindows() : ReportWindowTest(test::kYearStart, test::kYearEnd) {}
  ~StockWindows() override { core::set_current_rights({}); }
};

TEST_F(StockWindows, CurrentStockPrintsQuantitiesThenValues) {
  StockWindow w(conn(), StockWindow::Kind::Current, Trade::Own);
  prepare(w, "cur.pdf");
  child<QRadioButton>(w, "opt3")->setChecked(true);
  child<QPushButton>(w, "Command1")->click();
  QString text = pdf_text("cur.pdf");
  EXPECT_TRUE(text.contains("PELM TEST TRADERS")) << text.toStdString();
  EXPECT_TRUE(text.contains("Manufacturerwise Shelf Stock Report.")) << text.toStdString();
  EXPECT_TRUE(text.contains("ACME LABS"));
  EXPECT_TRUE(text.contains("ALPHA TAB"));
  EXPECT_FALSE(text.contains("GAMMA CAP"));  // agent stock
  ASSERT_TRUE(w.last_report());
  EXPECT_EQ(w.last_report()->definition.name, "stk_rpts/cstk_man_PPB.report");

  // "&Advanced" shows the valuation; landed cost with tax on the sale quantity.
  auto* advanced = child<QPushButton>(w, "Command2");
  ASSERT_TRUE(advanced->isEnabled());
  advanced->click();
  EXPECT_TRUE(child<QWidget>(w, "right_half")->isVisible());
  child<QCheckBox>(w, "Ex_Fre")->click();
  child<QCheckBox>(w, "In_tax")->click();
  child<QPushButton>(w, "Command1")->click();
  text = pdf_text("cur.pdf");
  EXPECT_TRUE(text.contains("Stock Value Excludes Free Stock And Includes Tax.")) << text.toStdString();
  EXPECT_TRUE(text.contains("560.00"));
  EXPECT_TRUE(text.contains("1285.00"));  // the grand total

  // MRP "With Free" clears the landed-cost boxes.
  child<QCheckBox>(w, "Check2")->click();
  EXPECT_FALSE(child<QCheckBox>(w, "Ex_Fre")->isChecked());
  EXPECT_FALSE(child<QCheckBox>(w, "In_tax")->isChecked());
  EXPECT_EQ(w.choice().valuation, Valuation::AllQtyAtMrp);
}

TEST_F(StockWindows, AReportOfQuantitiesHasNoValueTotalAndAValuedOneHeadsItsValues) {
  // Without a valuation the report printed a total "0.00" at the foot of a
  // value column without a heading.
  for (const auto kind : {StockWindow::Kind::Current, StockWindow::Kind::AsOn}) {
    StockWindow w(conn(), kind, Trade::Own);
    prepare(w, "qty.pdf");
    child<QPushButton>(w, "Command1")->click();
    const QString text = pdf_text("qty.pdf");
    ASSERT_TRUE(text.contains("ALPHA TAB")) << text.toStdString();
    EXPECT_FALSE(text.contains(".00")) << text.toStdString();

    child<QPushButton>(w, "Command2")->click();
    child<QCheckBox>(w, "Ex_Fre")->click();
    child<QPushButton>(w, "Command1")->click();
    const QString valued = pdf_text("qty.pdf");
    EXPECT_TRUE(valued.contains("L Cost")) << valued.toStdString();
    EXPECT_TRUE(valued.contains("Grand Total :")) << valued.toStdString();
  }
}

TEST_F(StockWindows, AdvancedNeedsTheRight) {
  core::logon_state().cur_user_id = 2;
  core::set_current_rights({});
  StockWindow w(conn(), StockWindow::Kind::AsOn, Trade::Own);
  prepare(w, "ason.pdf");
  EXPECT_FALSE(child<QPushButton>(w, "Command2")->isEnabled());
  EXPECT_FALSE(child<QWidget>(w, "right_half")->isVisible());
  core::set_current_rights({"mnu_adv_stk"});
  StockWindow allowed(conn(), StockWindow::Kind::AsOn, Trade::Agent);
  EXPECT_TRUE(child<QPushButton>(allowed, "Command2")->isEnabled());
}

// As on a date, valuing with the free quantity leaves valuing without it
// disabled until it is cleared; the current stock only swaps the two.
TEST_F(StockWindows, ValuingWithFreeQuantityDisablesValuingWithoutAsOnADay) {
  for (const auto kind : {StockWindow::Kind::AsOn, StockWindow::Kind::Current}) {
    StockWindow w(conn(), kind, Trade::Own);
    auto* with_free = child<QCheckBox>(w, "In_Fre");
    auto* without_free = child<QCheckBox>(w, "Ex_Fre");
    // Their group is enabled with the valuation choice; the box's own state is looked at.
    QWidget* group = without_free->parentWidget();
    with_free->setChecked(true);
    EXPECT_EQ(without_free->isEnabledTo(group), kind == StockWindow::Kind::Current);
    with_free->setChecked(false);
    EXPECT_TRUE(without_free->isEnabledTo(group));
  }
}

TEST_F(StockWindows, StockAsOnPrintsTheDay) {
  StockWindow w(conn(), StockWindow::Kind::AsOn, Trade::Own);
  prepare(w, "ason.pdf");
  auto* day = child<QLineEdit>(w, "tex1");
  type(day, "150626");
  child<QPushButton>(w, "Command1")->click();
  const QString text = pdf_text("ason.pdf");
  EXPECT_TRUE(text.contains("Alphabetical Shelf Stock As On 15/06/26")) << text.toStdString();
  ASSERT_TRUE(w.last_report());
  EXPECT_EQ(w.last_report()->formulas.at("hd1").text, "Alphabetical Shelf Stock  As On 15/06/26");
  EXPECT_TRUE(text.contains("ALPHA TAB"));
  EXPECT_TRUE(text.contains("70"));
  EXPECT_FALSE(text.contains("B2"));
}

TEST_F(StockWindows, DateChecksDifferByWindow) {
  // As-on, own: a text that is no date gets the year message in err_msg.
  StockWindow own(conn(), StockWindow::Kind::AsOn, Trade::Own);
  prepare(own, "x.pdf");
  auto* day = child<QLineEdit>(own, "tex1");
  day->clear();
  EXPECT_FALSE(own.show_report());
  QApplication::processEvents();
  EXPECT_EQ(child<QLabel>(own, "err_msg")->text(), report_window::kOutsideYear);

  // Current stock, own: the period's dates are not tested against the year.
  StockWindow cur(conn(), StockWindow::Kind::Current, Trade::Own);
  prepare(cur, "cur.pdf");
  child<QCheckBox>(cur, "In_pur")->setChecked(true);
  type(child<QLineEdit>(cur, "tex1"), "010125");
  type(child<QLineEdit>(cur, "tex2"), "311227");
  EXPECT_TRUE(cur.show_report());
  ASSERT_TRUE(cur.last_report());
  EXPECT_EQ(cur.last_report()->definition.name, "stk_rpts/cstk_alp_PPB_pur.report");

  // Bank: a day outside the year is "INVALID DATE" in err_msg.
  BankStockWindow bank(conn());
  prepare(bank, "bank.pdf");
  type(child<QLineEdit>(bank, "tex1"), "010425");
  EXPECT_FALSE(bank.show_report());
  QApplication::processEvents();
  EXPECT_EQ(child<QLabel>(bank, "err_msg")->text(), report_window::kInvalidDate);
}

TEST_F(StockWindows, BankAndNonSalablePrint) {
  BankStockWindow bank(conn());
  prepare(bank, "bank.pdf");
  type(child<QLineEdit>(bank, "tex1"), "150626");
  child<QPushButton>(bank, "Command1")->click();
  QString text = pdf_text("bank.pdf");
  EXPECT_TRUE(text.contains("Stock Statement As On 15/06/26 With Manufacturer Grouping.")) << text.toStdString();
  ASSERT_TRUE(bank.last_report());
  EXPECT_EQ(bank.last_report()->formulas.at("hd1").text, "Stock Statement As On  15/06/26 With Manufacturer Grouping.");
  EXPECT_TRUE(text.contains("1459.25"));  // (75 x 11.312) + (50 x 12.221) at 1 percent above landing cost
  EXPECT_TRUE(text.contains("ACME LABS"));

  NonSalableWindow ns(conn(), Trade::Agent);
  prepare(ns, "ns.pdf");
  type(child<QLineEdit>(ns, "tex1"), "0227");
  child<QPushButton>(ns, "Command3")->click();
  text = pdf_text("ns.pdf");
  EXPECT_TRUE(text.contains("Non Salable Stock Report With Expiry Date On / Before 02/27")) << text.toStdString();
  EXPECT_TRUE(text.contains("ZETA CARE"));
  EXPECT_TRUE(text.contains("G1"));
}

TEST_F(StockWindows, ProductLedgerTellsAFromWithoutADateInAMessageBoxAndAToInTheLabel) {
  core::MessageRecorder messages;
  ProductLedgerWindow led(conn(), Trade::Own);
  prepare(led, "led.pdf");
  auto* err_msg = child<QLabel>(led, "err_msg");
  auto* from = child<QLineEdit>(led, "tex1");
  from->setFocus();
  from->clear();
  QTest::keyClick(from, Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.last()->title, "Pelm : INVALID DATA.");
  EXPECT_EQ(messages.last()->text, "INVALID DATE.");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);
  EXPECT_TRUE(err_msg->text().isEmpty());
  EXPECT_TRUE(from->hasFocus());

  type(from, "010426");
  auto* to = child<QLineEdit>(led, "tex2");
  to->setFocus();
  to->clear();
  QTest::keyClick(to, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(err_msg->text(), "INVALID DATE.");
}

TEST_F(StockWindows, ProductLedgerAndInputs) {
  ProductLedgerWindow led(conn(), Trade::Own);
  prepare(led, "led.pdf");
  auto* product = child<QComboBox>(led, "Combo1");
  ASSERT_EQ(product->count(), 3);
  // Left with no product chosen: said at once, and the box keeps the focus.
  product->setCurrentIndex(-1);
  product->setFocus();
  QTest::keyClick(product, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(child<QLabel>(led, "err_msg")->text(), "INVALID SELECTION");
  EXPECT_TRUE(product->hasFocus());
  child<QLabel>(led, "err_msg")->clear();
  EXPECT_FALSE(led.show_report());  // no product chosen
  EXPECT_EQ(child<QLabel>(led, "err_msg")->text(), "INVALID SELECTION");
  product->setCurrentIndex(0);  // ALPHA TAB >> 10S
  child<QRadioButton>(led, "Opt2")->setChecked(true);
  type(child<QLineEdit>(led, "tex1"), "010626");
  type(child<QLineEdit>(led, "tex2"), "300626");
  ASSERT_TRUE(led.show_report());
  const QString text = pdf_text("led.pdf");
  EXPECT_TRUE(text.contains("Product Ledger, Daywise From 01/06/26 To 30/06/26")) << text.toStdString();
  EXPECT_TRUE(text.contains("Op Stock"));
  EXPECT_TRUE(text.contains("120"));  // in hand after the sale of the 15th

  ProductInputWindow in(conn(), Trade::Own);
  in.setAttribute(Qt::WA_DeleteOnClose, false);
  auto* box = child<QComboBox>(in, "Combo1");
  box->setCurrentIndex(1);  // BETA SYRUP >> 100ML
  ASSERT_TRUE(in.show_inputs());
  auto* grid = child<QTableWidget>(in, "g1");
  ASSERT_TRUE(grid->item(0, 4));
  EXPECT_EQ(grid->item(0, 4)->text(), "B1");
  EXPECT_EQ(grid->item(1, 4)->text(), "B2");
  EXPECT_EQ(grid->item(0, 0)->text(), "DELTA PHARMA");
  EXPECT_FALSE(grid->item(2, 0));
  box->setCurrentIndex(2);  // GAMMA CAP: agent stock only
  ASSERT_TRUE(in.show_inputs());
  EXPECT_EQ(child<QLabel>(in, "Labhlp")->text(), "Product not found in stock");
  EXPECT_FALSE(grid->item(0, 0));
}

}  // namespace
}  // namespace pelm::stock_reports
