// The purchase windows as a user works them: lists, a line picked and added
// by keys, closing refused while lines are held, heads and SAVE, a failed
// save that keeps the bill, recovery of unsaved lines at the next start, and
// the summary pop-up acting on the window that filled it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "purchase/purchase_grid.h"
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window.h"
#include "support/window_test.h"

namespace pelm::purchase {
namespace {

class PurchaseWindowTest : public test::WindowTest {
 protected:
  PurchaseWindowTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(QDate::currentDate().year() - 1, 1, 1);
    s.fy_end = QDate(QDate::currentDate().year() + 1, 12, 31);
    s.vat_regime = 1;
  }
  void masters() {
    exec("insert into ledger_grps (code, name, parent, p_type) values (900, 'CREDITORS', 23, 'LIABILITY'), "
         "(901, 'INDIRECT', 0, 'EXPENSE')");
    exec("insert into ledger_acts (code, name, type) values (150, 'Apex Traders', 900), (301, 'Freight', 901)");
    exec("insert into manufactures (man_code, man_name) values (1, 'Maker One')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values (1, 'PARACIN 500', '10 TAB', 1), "
         "(2, 'PARAGON', '1 BTL', 1)");
    exec("insert into rak (code, name) values (5, 'SHELF A')");
  }
  template <typename T>
  static T* at(QWidget& w, const char* name) { return child<T>(w, name); }
  static void type(QWidget& w, const char* name, const QString& text) {
    auto* b = at<QLineEdit>(w, name);
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, text);
  }
  // Picks PARACIN by typing and Enter, fills a line and presses ADD.
  void add_paracin(PurchaseWindow& w, const char* qty = "10") {
    at<QComboBox>(w, "combo_accounts")->setCurrentIndex(0);
    type(w, "txt_product", "PARAC");
    QTest::keyClick(at<QLineEdit>(w, "txt_product"), Qt::Key_Return);
    type(w, "txt_batch", "B7");
    type(w, "tex_exp", "0629");
    type(w, "txt_p_qty", qty);
    type(w, "txt_p_rate", "100");
    type(w, "txt_mrp_in", "157.50");
    type(w, "txt_tax_rate", "5");
    type(w, "txt_s_rate1", "120");
    at<QComboBox>(w, "combo_rak")->setCurrentIndex(0);
    if (w.kind() == PurchaseKind::Agent) at<QComboBox>(w, "combo_stock_type")->setCurrentIndex(12);
    at<QPushButton>(w, "cmd_add")->click();
  }
};

TEST_F(PurchaseWindowTest, AnEmptyDataFileSaysWhatIsMissingOnce) {
  core::MessageRecorder messages;
  PurchaseWindow w(conn(), PurchaseKind::Own);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.last()->title, "Pelm : MISSING DATA INFORMATION");
  EXPECT_EQ(messages.last()->text.toStdString(),
            "NO LEDGER ACCOUNTS FOUND. UNABLE TO INITIALISE PURCHASE INVOICE.\n"
            "MISSING: A SUPPLIER (AN ACCOUNT IN A GROUP UNDER SUNDRY CREDITORS).");
  EXPECT_EQ(at<QComboBox>(w, "combo_rak")->count(), 0);
  EXPECT_EQ(at<QTableWidget>(w, "g1")->columnCount(), 36);
  PurchaseWindow agent(conn(), PurchaseKind::Agent);
  EXPECT_EQ(at<QTableWidget>(agent, "g1")->columnCount(), 35);
  EXPECT_EQ(agent.objectName(), "purchase_CA");
}

TEST_F(PurchaseWindowTest, ALineAddedHeadsTypedAndTheBillSaved) {
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  EXPECT_TRUE(messages.seen.empty());
  add_paracin(w);
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(g1->item(0, kProduct)->text(), "PARACIN 500");
  EXPECT_EQ(g1->item(0, kMrpForTax)->text(), "150.00");  // 157.50 inclusive of 5 %
  EXPECT_EQ(g1->item(0, kBasicValue)->text(), "1000.00");
  EXPECT_EQ(g1->item(0, kTotal)->text(), "1000.00");
  EXPECT_FALSE(at<QComboBox>(w, "combo_accounts")->isEnabled());
  const long code = g1->item(0, kInvCode)->text().toLong();
  EXPECT_EQ(value_of("select unsaved from inventory where code = $1", code), 2);
  // Cleared for the next line, the VAT kept.
  EXPECT_EQ(at<QLineEdit>(w, "txt_batch")->text(), "");
  EXPECT_EQ(at<QLineEdit>(w, "txt_tax_rate")->text(), "5");

  // The window keeps its lines until they are saved.
  EXPECT_FALSE(w.close());
  EXPECT_EQ(messages.last()->text, "SAVE PURCHASES");

  type(w, "txt_bill_no", "A-1");
  type(w, "txt_pur_4", "1000");
  type(w, "txt_vat_4", "50");
  type(w, "txt_round", "-0.40");
  at<QLineEdit>(w, "txt_bill_no")->setFocus();  // leaving the round-off totals the bill
  EXPECT_EQ(at<QLineEdit>(w, "txt_tot")->text(), "1049.60");
  at<QPushButton>(w, "cmd_save")->click();
  EXPECT_EQ(g1->rowCount(), 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(value("select count(*) from daybok where v_type = 'PR'"), 3);
  EXPECT_EQ(value<std::string>("select ori_cr_amt::text from outstandings"), "1049.60");
  EXPECT_EQ(value_of("select unsaved from inventory where code = $1", code), 0);
  EXPECT_TRUE(at<QComboBox>(w, "combo_accounts")->isEnabled());
  EXPECT_EQ(at<QLineEdit>(w, "txt_tot")->text(), "0.00");
  // The emptied window says which bill was saved (it said nothing).
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text().toStdString(), "PURCHASE BILL A-1 SAVED.  V. NO 1");
  EXPECT_TRUE(w.close());
}

// The cleared line panel has no rates to make a margin of: the margin label
// reads "INVALID PARAMETER" until a rate and a sale rate are typed, and no
// message of the line is left behind.
TEST_F(PurchaseWindowTest, TheMarginAfterAddWaitsForTheNextLinesRates) {
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  add_paracin(w);
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1);
  EXPECT_EQ(at<QLabel>(w, "profit_sale")->text(), "INVALID PARAMETER");
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), at<QLineEdit>(w, "txt_product"));
  type(w, "txt_p_rate", "100");
  type(w, "txt_disc", "10");
  type(w, "txt_p_excise", "5");
  type(w, "txt_s_rate1", "120");
  EXPECT_EQ(at<QLabel>(w, "profit_sale")->text(), "20.83");
}

TEST_F(PurchaseWindowTest, AFailedSaveKeepsTheLinesAndHeads) {
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  add_paracin(w);
  type(w, "txt_bill_no", "A-2");
  type(w, "txt_pur_4", "1000");
  // Another workstation's hand: the lot is gone before the save.
  exec("delete from inventory");
  at<QPushButton>(w, "cmd_save")->click();
  EXPECT_EQ(messages.last()->text, "DATA CAN NOT BE UPDATED. TRY AGAIN.");
  EXPECT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1);
  EXPECT_EQ(at<QLineEdit>(w, "txt_pur_4")->text(), "1000");
  EXPECT_EQ(value("select vno from sequences"), 1);
  EXPECT_EQ(value("select count(*) from daybok"), 0);
}

TEST_F(PurchaseWindowTest, UnsavedLinesComeBackIntoTheirOwnWindow) {
  masters();
  {
    // A session that added lines and then ended without saving.
    core::MessageRecorder messages(core::Answer::Yes);
    auto other = file.connect();
    PurchaseWindow w(*other, PurchaseKind::Own);
    show(w);
    add_paracin(w, "3");
    add_paracin(w, "4");
    PurchaseWindow agent(*other, PurchaseKind::Agent);
    show(agent);
    add_paracin(agent, "9");
    ASSERT_EQ(value("select count(*) from inventory where unsaved = 2"), 3);
    w.lines_grid()->setRowCount(0);  // let the windows go as a crash would
    agent.lines_grid()->setRowCount(0);
  }
  core::MessageRecorder messages;
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  QApplication::processEvents();
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 2);
  EXPECT_EQ(g1->item(0, kPQty)->text(), "3");
  EXPECT_EQ(g1->item(1, kPQty)->text(), "4");
  EXPECT_EQ(g1->item(1, kBasicValue)->text(), "400.00");
  EXPECT_EQ(at<QComboBox>(w, "combo_accounts")->currentData().toInt(), 150);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "UN SAVED PURCHASE ITEMS RETREIVED.");
  PurchaseWindow agent(conn(), PurchaseKind::Agent);
  show(agent);
  EXPECT_EQ(at<QTableWidget>(agent, "g1")->rowCount(), 1);
}

TEST_F(PurchaseWindowTest, TheSummaryDeletesInTheWindowThatFilledIt) {
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow own(conn(), PurchaseKind::Own);
  PurchaseWindow agent(conn(), PurchaseKind::Agent);
  show(own);
  add_paracin(own);
  show(agent);  // the active window takes the typing
  add_paracin(agent);
  ASSERT_EQ(agent.lines_grid()->rowCount(), 1);
  agent.lines_grid()->setCurrentCell(0, 0);
  agent.show_line_summary();
  PurchaseSummaryPopup* sum = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == "pur_sum") sum = static_cast<PurchaseSummaryPopup*>(t);
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->figure("basic_cost"), "1000.00");
  EXPECT_EQ(sum->figure("tot_4"), "1000.00");
  at<QPushButton>(*sum, "cmd_delete_row")->click();
  EXPECT_EQ(agent.lines_grid()->rowCount(), 0);
  EXPECT_EQ(own.lines_grid()->rowCount(), 1);
}

TEST_F(PurchaseWindowTest, SummaryShowsTheRateWiseGridAndThePopUpFiguresOfTheLine) {
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  // 10 at 100 less 10 %, P.TAX 5 on the trade price and paid quantity.
  at<QComboBox>(w, "combo_accounts")->setCurrentIndex(0);
  type(w, "txt_product", "PARAC");
  QTest::keyClick(at<QLineEdit>(w, "txt_product"), Qt::Key_Return);
  type(w, "txt_batch", "B7");
  type(w, "tex_exp", "0629");
  type(w, "txt_p_qty", "10");
  type(w, "txt_p_rate", "100");
  type(w, "txt_p_tax", "5");
  type(w, "txt_disc", "10");
  type(w, "txt_mrp_in", "157.50");
  type(w, "txt_tax_rate", "5");
  type(w, "txt_s_rate1", "120");
  at<QComboBox>(w, "combo_rak")->setCurrentIndex(0);
  at<QPushButton>(w, "cmd_add")->click();
  ASSERT_EQ(w.lines_grid()->rowCount(), 1);

  auto* picture3 = at<QFrame>(w, "Picture3");
  EXPECT_FALSE(picture3->isVisible());
  QTest::mouseClick(at<QLabel>(w, "Label61"), Qt::LeftButton);
  ASSERT_TRUE(picture3->isVisible());
  auto* grid1 = at<QTableWidget>(w, "Grid1");
  const auto cell = [grid1](int r, int c) { return grid1->item(r, c) ? grid1->item(r, c)->text() : QString(); };
  EXPECT_EQ(cell(0, 1), "Pur Amount");
  EXPECT_EQ(cell(4, 0), "13.5 %");  // regime 1
  EXPECT_EQ(cell(2, 0), "5 %");
  EXPECT_EQ(cell(2, 1), "1000.00");
  EXPECT_EQ(cell(2, 2), "100.00");
  EXPECT_EQ(cell(2, 4), "0.00");
  EXPECT_EQ(cell(2, 5), "900.00");
  EXPECT_EQ(cell(2, 6), "45.00");
  EXPECT_EQ(cell(2, 7), "945.00");
  EXPECT_EQ(cell(6, 7), "945.00");
  if (const char* dir = std::getenv("PELM_SCREENSHOT_DIR")) w.grab().save(QString(dir) + "/purchase_rate_summary.png");
  QTest::keyClick(at<QLineEdit>(w, "txt_product"), Qt::Key_Escape);
  EXPECT_FALSE(picture3->isVisible());

  w.lines_grid()->setCurrentCell(0, 0);
  w.show_line_summary();
  PurchaseSummaryPopup* sum = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == "pur_sum" && t->isVisible()) sum = static_cast<PurchaseSummaryPopup*>(t);
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->figure("basic_cost"), "1000.00");
  EXPECT_EQ(sum->figure("discount"), "100.00");
  EXPECT_EQ(sum->figure("tax_rate_desc"), "5 % ON TRP AND P.QTY");
  EXPECT_EQ(sum->figure("tax_col_on"), "900.00");
  EXPECT_EQ(sum->figure("sales_tax"), "45.00");
  EXPECT_EQ(sum->figure("total"), "945.00");
  EXPECT_EQ(sum->figure("profit"), "33.33");  // (120 - 90) / 90
  sum->close();
}

TEST_F(PurchaseWindowTest, SoldStockRefusesDeleteAndEscapeNeverClosesTheWindow) {
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  add_paracin(w);
  const long code = w.lines_grid()->item(0, kInvCode)->text().toLong();
  exec_params("insert into bills (code, mcode, invt_ref, sqty, rate) values (1, 1, $1, 3, 5)", code);
  w.lines_grid()->setCurrentCell(0, 0);
  at<QPushButton>(w, "cmd_delete_row")->click();
  EXPECT_EQ(messages.last()->text, "ROW CANNOT BE DELETED AS PRODUCT FROM THIS ENTRY IS SOLD.");
  EXPECT_EQ(w.lines_grid()->rowCount(), 1);
  at<QLineEdit>(w, "txt_batch")->setFocus();
  QTest::keyClick(at<QLineEdit>(w, "txt_batch"), Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  // Enter on the line takes it back; MODIFY below the sold quantity is refused.
  w.take_back_row(0);
  EXPECT_EQ(at<QLineEdit>(w, "txt_p_qty")->text(), "10");
  type(w, "txt_p_qty", "2");
  at<QPushButton>(w, "cmd_modify")->click();
  EXPECT_EQ(messages.last()->text, "YOUR MODIFICATION LEADS TO NEGATIVE STOCK OF THE RECORD, HENCE NOT PERMITTED.");
  EXPECT_EQ(value_of("select p_sqty from inventory where code = $1", code), 10);
}

TEST_F(PurchaseWindowTest, DatesOutsideTheYearAreRefusedWhereTheyAreTyped) {
  masters();
  core::logon_state().fy_end = QDate(2027, 3, 31);
  core::logon_state().fy_start = QDate(2026, 4, 1);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  auto* msg = at<QLabel>(w, "lbl_msg");
  type(w, "tex1", "010427");  // a bill date need not lie in the year
  at<QLineEdit>(w, "tex")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(msg->text(), "");
  type(w, "tex", "010427");
  at<QLineEdit>(w, "txt_lrno")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(msg->text(), "INVALID DATE");
  EXPECT_TRUE(at<QLineEdit>(w, "tex")->hasFocus());
  // Enter runs down the header into the line panel.
  type(w, "tex", "310327");
  QTest::keyClick(at<QLineEdit>(w, "tex"), Qt::Key_Return);
  EXPECT_TRUE(at<QLineEdit>(w, "txt_lrno")->hasFocus());
}

}  // namespace
}  // namespace pelm::purchase
