// The purchase windows as a user works them: lists, a line picked and added
// by keys, closing refused while lines are held, heads and SAVE, a failed
// save that keeps the bill, recovery of unsaved lines at the next start, and
// the summary pop-up acting on the window that filled it; on a 1024x768
// screen, a line typed in keeping every box readable, the rack kept from
// line to line and brought by the product, Enter taking the account heads in the order they stand and
// a refused line naming and marking its box.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "core/shared/type_ahead.h"
#include "core/startup/logon_state.h"
#include "purchase/purchase_grid.h"
#include "purchase/purchase_summary_popup.h"
#include "purchase/purchase_window.h"
#include "support/keyboard.h"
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
  // The window as large as the main window's area of a 1024x768 screen.
  PurchaseWindow* open_full_size(PurchaseKind kind = PurchaseKind::Own) {
    window_ = std::make_unique<PurchaseWindow>(conn(), kind);
    window_->resize(1020, 690);
    show(*window_);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return window_.get();
  }
  std::unique_ptr<PurchaseWindow> window_;

  // Picks PARACIN by typing and Enter and fills its line, not added; the
  // rack as it stands.
  static void type_paracin(QWidget& w, const char* qty = "10") {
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
    QApplication::processEvents();
  }
  // The same line added, on the first rack.
  void add_paracin(PurchaseWindow& w, const char* qty = "10") {
    type_paracin(w, qty);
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

  // The window keeps its lines until they are saved; its message has no icon.
  EXPECT_FALSE(w.close());
  EXPECT_EQ(messages.last()->text, "SAVE PURCHASES");
  EXPECT_EQ(messages.last()->icon, core::Icon::None);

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

// The cleared line panel has no rates to make a margin of: "INVALID
// PARAMETER" stood beside "SCH % ?" from the moment the window opened and
// after every ADD. The label is empty until a rate or a sale rate is typed,
// and no message of the line is left behind.
TEST_F(PurchaseWindowTest, TheMarginAfterAddWaitsForTheNextLinesRates) {
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  EXPECT_EQ(at<QLabel>(w, "profit_sale")->text(), "") << "a window just opened";
  add_paracin(w);
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1);
  EXPECT_EQ(at<QLabel>(w, "profit_sale")->text(), "");
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), at<QLineEdit>(w, "txt_product"));
  type(w, "txt_p_rate", "100");
  type(w, "txt_disc", "10");
  type(w, "txt_p_excise", "5");
  EXPECT_EQ(at<QLabel>(w, "profit_sale")->text(), "INVALID PARAMETER") << "a rate without a sale rate";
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

TEST_F(PurchaseWindowTest, EachWindowOffersItsOwnStockFirstAndTheAgentLineIsTakenAsOffered) {
  // The fault: the agent window offered "1. SALABLE" first and refused it.
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow own(conn(), PurchaseKind::Own);
  EXPECT_EQ(at<QComboBox>(own, "combo_stock_type")->currentText(), "1. SALABLE");
  PurchaseWindow agent(conn(), PurchaseKind::Agent);
  show(agent);
  EXPECT_EQ(at<QComboBox>(agent, "combo_stock_type")->currentText(), "13. C.A.SALABLE");
  type_paracin(agent);
  at<QComboBox>(agent, "combo_rak")->setCurrentIndex(0);
  at<QPushButton>(agent, "cmd_add")->click();
  EXPECT_EQ(agent.lines_grid()->rowCount(), 1) << at<QLabel>(agent, "lbl_msg")->text().toStdString();
  EXPECT_NE(at<QLabel>(agent, "lbl_msg")->text(), "INVALID SELECTION");
  EXPECT_EQ(at<QComboBox>(agent, "combo_stock_type")->currentText(), "13. C.A.SALABLE") << "offered for the next line";
}

TEST_F(PurchaseWindowTest, TheSummaryPopUpStaysOnTheScreenAndClearOfTheHeads) {
  // The fault: the pop-up stood over the account heads and, when they were
  // typed, jumped off the screen's left edge.
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  for (PurchaseKind kind : {PurchaseKind::Own, PurchaseKind::Agent}) {
    PurchaseWindow w(conn(), kind);
    w.resize(1020, 690);
    w.move(0, 54);  // below the main window's title and menu bars
    show(w);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    add_paracin(w);
    ASSERT_EQ(w.lines_grid()->rowCount(), 1);
    w.lines_grid()->setCurrentCell(0, 0);
    w.show_line_summary();
    PurchaseSummaryPopup* sum = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == "pur_sum" && t->isVisible()) sum = static_cast<PurchaseSummaryPopup*>(t);
    ASSERT_NE(sum, nullptr);
    auto* heads = at<QFrame>(w, "Picture1");
    const QRect heads_at(heads->mapToGlobal(QPoint(0, 0)), heads->size());
    const QRect screen = w.screen()->availableGeometry();
    const auto placed_well = [&](const char* when) {
      QApplication::processEvents();
      const QRect at = sum->frameGeometry();
      EXPECT_TRUE(screen.contains(at)) << when << ": at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                       << at.height();
      EXPECT_FALSE(at.intersects(heads_at)) << when << ": over the heads from y " << heads_at.y() << ", down to "
                                            << at.bottom();
      EXPECT_GE(sum->height(), sum->minimumSizeHint().height()) << when << ": its rows squeezed";
    };
    placed_well("shown");
    at<QLineEdit>(w, "txt_pur_4")->setFocus();
    placed_well("the heads typed");
    at<QPushButton>(*sum, "Command1")->click();
    placed_well("with the bill's summary");
    at<QLineEdit>(w, "txt_product")->setFocus();
    placed_well("the next line typed");
    sum->close();
  }
}

TEST_F(PurchaseWindowTest, DeleteShowsTheSummaryWithTheBillRecomputedOrClosesItWithTheLastLine) {
  // The fault: DELETE refreshed the pop-up only when it was already shown,
  // and left it closed otherwise.
  masters();
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  add_paracin(w);
  add_paracin(w, "4");
  ASSERT_EQ(w.lines_grid()->rowCount(), 2);
  const auto shown_summary = [] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == "pur_sum" && t->isVisible()) return static_cast<PurchaseSummaryPopup*>(t);
    return static_cast<PurchaseSummaryPopup*>(nullptr);
  };
  ASSERT_EQ(shown_summary(), nullptr);
  w.lines_grid()->setCurrentCell(1, 0);
  at<QPushButton>(w, "cmd_delete_row")->click();
  ASSERT_EQ(w.lines_grid()->rowCount(), 1);
  PurchaseSummaryPopup* sum = shown_summary();
  ASSERT_NE(sum, nullptr) << "DELETE shows the pop-up";
  EXPECT_EQ(sum->figure("basic_cost"), "1000.00");  // the line left
  EXPECT_EQ(sum->figure("tot_4"), "1000.00");       // the bill without the deleted 400.00
  at<QPushButton>(w, "cmd_delete_row")->click();
  EXPECT_EQ(w.lines_grid()->rowCount(), 0);
  EXPECT_EQ(shown_summary(), nullptr) << "no line left: the pop-up closes";
  EXPECT_EQ(value("select count(*) from inventory"), 0);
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

  w.lines_grid()->setCurrentCell(0, 1);
  w.lines_grid()->setCurrentCell(0, 0);
  ASSERT_NE(w.lines_grid()->currentItem(), nullptr);
  EXPECT_TRUE(w.lines_grid()->currentItem()->font().bold()) << "the current cell in bold";
  EXPECT_FALSE(w.lines_grid()->item(0, 1)->font().bold()) << "the cell left is plain again";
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
  // Beside the windows at its normal width, tall enough for its rows; the
  // bill's summary doubles it from the screen's left edge, and the button
  // says how to go back.
  EXPECT_EQ(sum->pos(), QPoint(500, 0));
  EXPECT_EQ(sum->width(), 320);
  EXPECT_GE(sum->height(), sum->minimumSizeHint().height());
  if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
    sum->grab().save(QDir(dir).filePath("pur_sum_line.png"));
  auto* show_summary = at<QPushButton>(*sum, "Command1");
  show_summary->click();
  EXPECT_EQ(show_summary->text(), "Hide Summary");
  EXPECT_EQ(sum->width(), 640);
  EXPECT_LT(sum->x(), 20);
  if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
    sum->grab().save(QDir(dir).filePath("pur_sum.png"));
  show_summary->click();
  EXPECT_EQ(show_summary->text(), "Show Summary");
  EXPECT_EQ(sum->width(), 320);
  // Typing the bill's heads leaves it where it is, clear of them; so does a line.
  at<QLineEdit>(w, "txt_pur_4")->setFocus();
  EXPECT_EQ(sum->pos(), QPoint(500, 0));
  at<QLineEdit>(w, "txt_product")->setFocus();
  EXPECT_EQ(sum->pos(), QPoint(500, 0));
  sum->close();

  // The right button on a column narrows it, again widens it; on the
  // product it gives the others their widths back.
  QTableWidget* g1 = w.lines_grid();
  const auto right_click = [g1](int column) {
    QTest::mouseClick(g1->viewport(), Qt::RightButton, {}, g1->visualRect(g1->model()->index(0, column)).center());
  };
  const int pack = g1->columnWidth(1);
  right_click(1);
  EXPECT_EQ(g1->columnWidth(1), 250 / 15);
  right_click(1);
  EXPECT_EQ(g1->columnWidth(1), 1400 / 15);
  right_click(1);
  right_click(0);
  EXPECT_EQ(g1->columnWidth(1), pack);
  EXPECT_FALSE(sum->isVisible()) << "the right button shows no summary";
  // A click on a line leaves the product being looked for.
  at<QLineEdit>(w, "txt_product")->setText("PARA");
  QTest::mouseClick(g1->viewport(), Qt::LeftButton, {}, g1->visualRect(g1->model()->index(0, 2)).center());
  EXPECT_TRUE(at<QLineEdit>(w, "txt_product")->text().isEmpty());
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

TEST_F(PurchaseWindowTest, ALineTypedInKeepsEveryBoxReadableAndALineWithoutARackIsRefused) {
  // Once a line was filled the right-hand column squeezed (EXP "2/28",
  // packing "0ML"). A line without a rack is refused at the rack.
  core::MessageRecorder messages(core::Answer::Yes);
  masters();
  exec("insert into rak (code, name) values (6, 'SHELF B')");
  PurchaseWindow* w = open_full_size();
  const char* right[] = {"txt_pack", "tex_exp", "txt_p_rate", "txt_p_excise", "txt_mrp_in", "txt_mrp", "txt_s_rate1"};
  std::map<std::string, int> before;
  for (const char* name : right) before[name] = at<QWidget>(*w, name)->width();
  auto* rack = at<QComboBox>(*w, "combo_rak");
  rack->setCurrentIndex(1);
  type_paracin(*w);
  ASSERT_NE(at<QLabel>(*w, "profit_sale")->text(), "INVALID PARAMETER");  // the margin shows
  for (const char* name : right) {
    auto* box = at<QLineEdit>(*w, name);
    EXPECT_EQ(box->width(), before[name]) << name << " moved as the line was typed";
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("99999.99")) << name;
  }
  for (const char* name : {"tex_exp", "txt_pack", "txt_mrp"}) {
    auto* box = at<QLineEdit>(*w, name);
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 8)
        << name << " cuts " << box->text().toStdString();
  }

  at<QPushButton>(*w, "cmd_add")->click();
  ASSERT_EQ(w->lines_grid()->rowCount(), 1) << at<QLabel>(*w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(w->lines_grid()->item(0, 20)->text(), "6");
  // A line whose rack was taken away is refused.
  type_paracin(*w);
  rack->setCurrentIndex(-1);
  at<QPushButton>(*w, "cmd_add")->click();
  EXPECT_EQ(w->lines_grid()->rowCount(), 1);
  EXPECT_EQ(at<QLabel>(*w, "lbl_msg")->text(), "INVALID SELECTION");
  rack->setCurrentIndex(1);
  at<QPushButton>(*w, "cmd_add")->click();
  ASSERT_EQ(w->lines_grid()->rowCount(), 2) << at<QLabel>(*w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(value("select count(*) from inventory where rak_id = 6"), 2);
  // The refusal answered, the good ADD leaves no message standing.
  EXPECT_EQ(at<QLabel>(*w, "lbl_msg")->text(), "");
}

// ADD left no rack chosen, so the next line's ADD was refused "INVALID
// SELECTION", and a product never brought its own rack (Z-1): the first line
// was offered the list's first rack. The rack stays over ADD and DELETE ROW,
// and a product picked brings its own; one without a rack keeps the rack.
TEST_F(PurchaseWindowTest, TheRackStaysOverAddAndDeleteRowAndAProductBringsItsOwn) {
  core::MessageRecorder messages(core::Answer::Yes);
  core::type_ahead_in_every_list();  // as the main window has it
  masters();
  exec("insert into rak (code, name) values (6, 'SHELF B'), (7, 'Z-1')");
  exec("update medicines set rack_id = 7 where mname = 'PARACIN 500'");  // PARAGON has no rack of its own
  PurchaseWindow* w = open_full_size();
  auto* rack = at<QComboBox>(*w, "combo_rak");
  auto* msg = at<QLabel>(*w, "lbl_msg");
  auto* g1 = w->lines_grid();
  at<QComboBox>(*w, "combo_accounts")->setCurrentIndex(0);
  // A line as the clerk types it: the product picked by its first letters and Enter.
  const auto line = [&](const char* product, const char* batch) {
    auto* box = at<QLineEdit>(*w, "txt_product");
    box->setFocus();
    pelm::test::type_as_keyboard(box, product);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"txt_batch", batch}, {"tex_exp", "0629"}, {"txt_p_qty", "10"}, {"txt_p_rate", "100"},
             {"txt_mrp_in", "157.50"}, {"txt_tax_rate", "5"}, {"txt_s_rate1", "120"}}) {
      auto* b = at<QLineEdit>(*w, name);
      b->setFocus();
      b->selectAll();
      pelm::test::type_as_keyboard(b, text);
    }
    QApplication::processEvents();
  };
  const auto add = [&] {
    auto* button = at<QPushButton>(*w, "cmd_add");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QApplication::processEvents();
  };

  line("PARAC", "B1");
  EXPECT_EQ(rack->currentText(), "Z-1") << "the product's own rack";
  add();
  ASSERT_EQ(g1->rowCount(), 1) << msg->text().toStdString();
  EXPECT_EQ(rack->currentText(), "Z-1") << "ADD keeps the rack";

  line("PARAG", "B2");
  EXPECT_EQ(rack->currentText(), "Z-1") << "a product without a rack keeps the line's rack";
  add();
  ASSERT_EQ(g1->rowCount(), 2) << msg->text().toStdString();

  g1->setCurrentCell(1, 0);
  auto* delete_row = at<QPushButton>(*w, "cmd_delete_row");
  delete_row->setFocus();
  QTest::keyClick(delete_row, Qt::Key_Return);
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(rack->currentText(), "Z-1") << "DELETE ROW keeps the rack";
  // The bill's summary came up; the clerk closes it and goes on in the window.
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == "pur_sum") t->close();
  w->activateWindow();
  QApplication::processEvents();

  // The clerk chooses another rack for the next line, by typing.
  line("PARAG", "B3");
  rack->setFocus();
  ASSERT_TRUE(rack->hasFocus());
  pelm::test::type_as_keyboard(rack, "SHELF B");
  QTest::keyClick(rack, Qt::Key_Return);
  add();
  ASSERT_EQ(g1->rowCount(), 2) << msg->text().toStdString();
  EXPECT_EQ(msg->text(), "");
  EXPECT_EQ(rack->currentText(), "SHELF B");
  EXPECT_EQ(value<std::string>("select string_agg(batch || ':' || rak_id, ' ' order by code) from inventory"),
            "B1:7 B3:6");
}

// "CITY MEDICALS" typed into the agent purchase's SUPPLIER, where no
// supplier has that name, chose MEDILINE DISTRIBUTORS: the blank opened the
// list and "MEDICALS" found MEDILINE there. It chooses nothing, the box says
// so, and a line is refused for want of a supplier.
TEST_F(PurchaseWindowTest, ASupplierNameThatMatchesNoneChoosesNobody) {
  core::MessageRecorder messages(core::Answer::Yes);
  core::type_ahead_in_every_list();  // as the main window has it
  masters();
  exec("insert into ledger_acts (code, name, type) values (151, 'Mediline Distributors', 900)");
  PurchaseWindow w(conn(), PurchaseKind::Agent);
  show(w);
  auto* supplier = at<QComboBox>(w, "combo_accounts");
  supplier->setFocus();
  pelm::test::type_as_keyboard(supplier, "MEDI");
  QTest::keyClick(supplier, Qt::Key_Return);
  ASSERT_EQ(supplier->currentText(), "MEDILINE DISTRIBUTORS");
  supplier->setFocus();
  QApplication::processEvents();
  pelm::test::type_as_keyboard(supplier, "CITY MEDICALS");
  EXPECT_FALSE(supplier->view()->isVisible()) << "the blank opened the list";
  QTest::keyClick(supplier, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(supplier->currentIndex(), -1) << supplier->currentText().toStdString();
  EXPECT_EQ(supplier->placeholderText(), "NOT IN THE LIST: CITY MEDICALS");
  snapshot(w, "purchase_CA_supplier_not_in_list");
  type_paracin(w);
  supplier->setCurrentIndex(-1);  // as typed: the helper chose the first supplier
  at<QComboBox>(w, "combo_stock_type")->setCurrentIndex(12);
  at<QPushButton>(w, "cmd_add")->click();
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "INVALID CUSTOMER NAME");
  EXPECT_EQ(value("select count(*) from inventory"), 0);
}

// The clerk typed the MRP into the list of the product's earlier MRPs,
// where Enter had put him: "NOT IN THE LIST: 22.00" stood in red in the
// emptied list after the line was added, and after SAVE, beside the next
// product's MRPs. The list emptied for the next line says nothing.
TEST_F(PurchaseWindowTest, AnMrpTypedIntoTheListOfEarlierMrpsIsNotShownAfterTheLineIsAdded) {
  core::MessageRecorder messages(core::Answer::Yes);
  core::type_ahead_in_every_list();  // as the main window has it
  masters();
  exec("insert into inventory (code, mcode, p_sqty, op, vdate, p_rate, mrp, mrp_in, s_rate1, tax_rate, tax_type, "
       "stk_status) values (9001, 1, 10, 2, current_date - 30, 90, 150, 157.50, 110, 5, 1, 1)");
  PurchaseWindow* w = open_full_size();
  auto* mrps = at<QComboBox>(*w, "combo_mrp");
  const QColor placeholder = mrps->palette().color(QPalette::PlaceholderText);
  at<QComboBox>(*w, "combo_accounts")->setCurrentIndex(0);
  auto* product = at<QLineEdit>(*w, "txt_product");
  product->setFocus();
  pelm::test::type_as_keyboard(product, "PARAC");
  QTest::keyClick(product, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_TRUE(mrps->hasFocus());
  ASSERT_EQ(mrps->count(), 1);
  pelm::test::type_as_keyboard(mrps, "22.00");
  QTest::keyClick(mrps, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(mrps->currentIndex(), -1);
  ASSERT_EQ(mrps->placeholderText(), "NOT IN THE LIST: 22.00");
  for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
           {"txt_batch", "B7"}, {"tex_exp", "0629"}, {"txt_p_qty", "10"}, {"txt_p_rate", "100"},
           {"txt_mrp_in", "22.00"}, {"txt_tax_rate", "5"}, {"txt_s_rate1", "16.50"}})
    type(*w, name, text);
  at<QComboBox>(*w, "combo_rak")->setCurrentIndex(0);
  EXPECT_EQ(mrps->placeholderText(), "NOT IN THE LIST: 22.00") << "said while the line is typed";
  at<QPushButton>(*w, "cmd_add")->click();
  ASSERT_EQ(w->lines_grid()->rowCount(), 1) << at<QLabel>(*w, "lbl_msg")->text().toStdString();
  auto says_nothing = [&] {
    EXPECT_FALSE(mrps->placeholderText().contains("NOT IN THE LIST")) << mrps->placeholderText().toStdString();
    EXPECT_EQ(mrps->palette().color(QPalette::PlaceholderText).name(), placeholder.name());
  };
  EXPECT_EQ(mrps->count(), 0);
  says_nothing();
  type(*w, "txt_bill_no", "A-1");
  type(*w, "txt_pur_4", "1000");
  type(*w, "txt_vat_4", "50");
  at<QPushButton>(*w, "cmd_save")->click();
  ASSERT_EQ(w->lines_grid()->rowCount(), 0) << at<QLabel>(*w, "lbl_msg")->text().toStdString();
  says_nothing();
  // The next product's MRPs, none chosen yet.
  product->setFocus();
  pelm::test::type_as_keyboard(product, "PARAC");
  QTest::keyClick(product, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(mrps->count(), 2);
  EXPECT_EQ(mrps->currentIndex(), -1);
  says_nothing();
}

// The agent purchase captioned its heads "PURCHASE 4 %", "VAT 4 %" and
// "12.5 %" on a file of 5 % and 14 %: 400.00 for a 5 % lot typed under "4 %"
// went rightly to PURCHASE 5 %, but the caption misled. Its heads and returns
// name the file's rates, as the own window does.
TEST_F(PurchaseWindowTest, TheAgentHeadsAndReturnsNameTheFilesRates) {
  core::MessageRecorder messages;
  masters();
  exec("update super set package1 = 1111");
  core::logon_state().vat_regime = 3;  // as the log-on reads package1 1111
  PurchaseWindow w(conn(), PurchaseKind::Agent);
  show(w);
  const std::map<std::string, std::string> heads = {{"lbl_pur4", " PURCHASE 5 %"}, {"lbl_vat4", " VAT 5 %"},
                                                     {"lbl_mrp4", " MRP TOT 5 %"}, {"lbl_pur12", " PURCHASE 14 %"},
                                                     {"lbl_vat12", " VAT 14 %"}};
  for (const auto& [name, caption] : heads) EXPECT_EQ(at<QLabel>(w, name.c_str())->text().toStdString(), caption);
  // No caption of the heads or the returns names a rate the file has not.
  const QRegularExpression other_rate(R"((^|[^0-9.])(4|12\.5|13\.5)\s*%)");
  for (const char* panel : {"Picture1", "pic_creditnotes"}) {
    int rated = 0;
    for (const QLabel* l : at<QWidget>(w, panel)->findChildren<QLabel*>()) {
      EXPECT_FALSE(other_rate.match(l->text()).hasMatch()) << panel << ": " << l->text().toStdString();
      if (l->text().contains("5%") || l->text().contains("5 %") || l->text().contains("14")) ++rated;
    }
    EXPECT_GE(rated, 4) << panel;
  }
  snapshot(w, "purchase_CA_heads_5_14");
}

TEST_F(PurchaseWindowTest, EnterTakesTheAccountHeadsInTheOrderTheyStand) {
  // Enter went from VAT 5% to PURCHASE 14% and reached MRP TOT 5% only
  // after TAX EXEMPT, while the screen showed it beside VAT 5%: totals typed
  // from a bill landed in the wrong boxes.
  core::MessageRecorder messages;
  masters();
  PurchaseWindow* w = open_full_size();
  const std::vector<std::string> order = {"txt_pur_4old", "txt_vat_4old", "txt_mrp_tot4old", "txt_pur_4",
                                          "txt_vat_4",    "txt_pur_12",   "txt_vat_12",      "txt_pur_0",
                                          "txt_mrp_tot4", "txt_pur_is",   "txt_cst",         "txt_round",
                                          "txt_mrp_tot12", "combo_debit", "txt_debit",       "combo_credit",
                                          "txt_credit",   "txt_tag"};
  at<QLineEdit>(*w, "txt_pur_4old")->setFocus();
  QApplication::processEvents();
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < order.size(); ++i) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    taken.push_back(focused->objectName().toStdString());
    QTest::keyClick(focused, Qt::Key_Return);
    QApplication::processEvents();
  }
  EXPECT_EQ(taken, order);
  // Each box of the run down to the round-off stands after the one before
  // it as the page is read: on its right in the same row, or lower down.
  QPoint last(-1, -1);
  for (std::size_t i = 0; order[i] != "txt_mrp_tot12"; ++i) {
    const QPoint place = at<QWidget>(*w, order[i].c_str())->mapTo(w, QPoint(0, 0));
    const bool same_row = std::abs(place.y() - last.y()) < 4;
    EXPECT_TRUE((same_row && place.x() > last.x()) || (!same_row && place.y() > last.y()))
        << order[i] << " stands before " << (i ? order[i - 1] : "");
    last = place;
  }
}

// Enter in VAT CLASS went to the header's "Outside State", so that the
// clerk needed the mouse to reach the rates. Enter walks a line as the
// window orders it, from the supplier down to ADD, each box typed as the
// clerk types it, and ADD takes the line; the agent window alike.
TEST_F(PurchaseWindowTest, EnterWalksTheHeaderAndTheLineInTheirOrder) {
  core::MessageRecorder messages(core::Answer::Yes);
  core::type_ahead_in_every_list();  // as the main window has it
  masters();
  // An earlier lot of PARACIN in each trade, so that its MRP list is offered.
  exec("insert into inventory (code, mcode, op, ca_sale, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, incl, "
       "tax_rate, tax_act, sale_act, stk_status) values "
       "(9000, 1, 2, 0, 10, 0, 'B1', '2027-06-01', 90, 150, 157.50, 1, 5, 12, 2, 1), "
       "(9001, 1, 2, 1, 10, 0, 'B1', '2027-06-01', 90, 150, 157.50, 1, 5, 12, 2, 13)");
  // Each stop of Enter, with what the clerk types there before Enter.
  const std::vector<std::pair<std::string, QString>> stops = {
      {"combo_accounts", "APEX"}, {"txt_bill_no", "A-11"}, {"tex1", ""}, {"tex", ""}, {"txt_lrno", ""},
      {"tex_lrdate", ""}, {"Option1", ""}, {"txt_product", "PARAC"}, {"combo_mrp", ""}, {"txt_batch", "B7"},
      {"tex_exp", "0629"}, {"txt_p_qty", "10"}, {"txt_p_fqty", ""}, {"txt_p_rate", "100"}, {"txt_p_tax", ""},
      {"txt_p_excise", ""}, {"txt_disc", ""}, {"txt_mrp_in", "157.50"}, {"txt_tax_rate", "5"}, {"txt_mrp", ""},
      {"opt_inclusive", ""}, {"txt_schm_percent", ""}, {"txt_s_rate1", "120"}, {"txt_s_rate2", ""},
      {"txt_scheme", ""}, {"combo_rak", ""}, {"txt_tag1", ""}, {"combo_inv_type", ""}, {"combo_stock_type", ""},
      {"cmd_add", ""}};
  std::vector<std::string> expected;
  for (const auto& stop : stops) expected.push_back(stop.first);
  for (const PurchaseKind kind : {PurchaseKind::Own, PurchaseKind::Agent}) {
    const int agent = kind == PurchaseKind::Agent ? 1 : 0;
    SCOPED_TRACE(agent);
    PurchaseWindow* w = open_full_size(kind);
    at<QComboBox>(*w, "combo_accounts")->setFocus();
    QApplication::processEvents();
    std::vector<std::string> taken;
    for (const auto& [name, text] : stops) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr) << "after " << (taken.empty() ? "" : taken.back());
      taken.push_back(focused->objectName().toStdString());
      if (taken.back() != name) break;
      if (!text.isEmpty()) pelm::test::type_as_keyboard(focused, text);
      QTest::keyClick(focused, Qt::Key_Return);
      QApplication::processEvents();
    }
    EXPECT_EQ(taken, expected);
    ASSERT_EQ(w->lines_grid()->rowCount(), 1) << at<QLabel>(*w, "lbl_msg")->text().toStdString();
    EXPECT_EQ(value_of<std::string>("select batch || ' ' || p_sqty || ' ' || tax_rate from inventory "
                                    "where code < 9000 and ca_sale = $1",
                                    agent),
              "B7 10 5.000");
    EXPECT_EQ(at<QLineEdit>(*w, "txt_bill_no")->text(), "A-11");
  }
}

TEST_F(PurchaseWindowTest, ARefusedLineNamesAndMarksTheBoxAtFault) {
  core::MessageRecorder messages(core::Answer::Yes);
  masters();
  PurchaseWindow* w = open_full_size();
  auto* msg = at<QLabel>(*w, "lbl_msg");
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* text;
    const char* box;
  } cases[] = {
      // Regime 1 knows no 14 %: the refusal said nothing, an older message stood.
      {"a rate the regime lacks", [&] { type(*w, "txt_tax_rate", "14"); }, "INVALID TAX RATE", "txt_tax_rate"},
      {"no rack", [&] { at<QComboBox>(*w, "combo_rak")->setCurrentIndex(-1); }, "INVALID SELECTION", "combo_rak"},
      {"no stock type", [&] { at<QComboBox>(*w, "combo_stock_type")->setCurrentIndex(-1); }, "INVALID SELECTION",
       "combo_stock_type"},
  };
  for (const Case& c : cases) {
    type_paracin(*w);
    at<QComboBox>(*w, "combo_rak")->setCurrentIndex(0);
    at<QComboBox>(*w, "combo_stock_type")->setCurrentIndex(0);
    msg->setText("INVALID BATCH NO.");  // what an earlier refusal left
    c.spoil();
    at<QPushButton>(*w, "cmd_add")->click();
    QApplication::processEvents();
    EXPECT_EQ(msg->text().toStdString(), c.text) << c.what;
    auto* box = at<QWidget>(*w, c.box);
    EXPECT_TRUE(box->hasFocus()) << c.what;
    EXPECT_NE(box->findChild<QObject*>("field_mark", Qt::FindDirectChildrenOnly), nullptr) << c.what << " not marked";
    EXPECT_EQ(w->lines_grid()->rowCount(), 0) << c.what;
    EXPECT_EQ(value("select count(*) from inventory"), 0) << c.what;
  }
}

}  // namespace
}  // namespace pelm::purchase
