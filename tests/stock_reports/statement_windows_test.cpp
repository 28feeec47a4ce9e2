// The statement, orders and minimum-stock windows on the offscreen
// platform over the fixed stock: SHOW fills the grid, the order editor and
// its keys, "Prepare Order" into the orders window and its Save, a stored
// order shown again, the statement and the lists printed to PDF.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "report_window_fixture.h"
#include "statement_fixture.h"
#include "stock_reports/min_stock_window.h"
#include "stock_reports/order_window.h"
#include "stock_reports/statement_window.h"

namespace pelm::stock_reports {
namespace {

// Fixture for the window tests: the report window helpers (child, type, pdf_text, the PDF folder)
// laid over the statement's fixed stock, with the logon year set to the fixture's year. Each test
// makes its own windows on conn(), so nothing on screen carries over from one test to the next.
class StatementWindows : public test::ReportWindowTest<test::StatementTest> {
 protected:
  StatementWindows() : ReportWindowTest(test::kYearStart, test::kYearEnd) {}

  // Shown at a set size as the active window.
  void prepare(report_window::ReportWindow& w, const char* pdf) {
    // A fixed size keeps the grid's geometry the same from run to run; the order editor's place is
    // later compared with a cell's rectangle.
    w.resize(1000, 700);
    // The qualified name is needed: this prepare hides the base's, and a plain call would find
    // itself again and recurse without end.
    ReportWindowTest::prepare(w, pdf);
    // Qt gives keyboard focus only inside the active window. Without this, moving the focus out of
    // the order editor would send no focus-out event, and the check that leaving the box keeps its
    // number would fail.
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
  static QString cell(QTableWidget* g, int row, int column) {
    auto* item = g->item(row, column);
    return item ? item->text() : QString("<none>");
  }
  // ASSERT_GE can stand only in a function returning void, and it leaves just this function: after
  // a failed lookup the test runs on with the old selection. findText matches the whole text,
  // upper and lower case apart.
  static void choose(QComboBox* list, const QString& text) {
    const int at = list->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    list->setCurrentIndex(at);
  }
};

TEST_F(StatementWindows, ShowFillsTheGridAndTheEditorTakesOrders) {
  StatementWindow w(conn(), Trade::Own);
  prepare(w, "stmt.pdf");
  auto* makers = child<QComboBox>(w, "Combo1");
  ASSERT_EQ(makers->count(), 4);  // ALL, ACME LABS, NOVA, ZETA CARE
  EXPECT_EQ(makers->currentIndex(), -1);
  // No maker chosen yet.
  child<QPushButton>(w, "Command1")->click();
  EXPECT_EQ(child<QLabel>(w, "err_msg")->text(), "INVALID SELECTION");

  child<QLineEdit>(w, "tex1")->setText("01/06/26");
  child<QLineEdit>(w, "tex2")->setText("30/06/26");
  child<QLineEdit>(w, "Text1")->clear();  // an empty factor becomes 0
  choose(makers, "ACME LABS");
  child<QPushButton>(w, "Command1")->click();
  auto* g = child<QTableWidget>(w, "g2");
  ASSERT_EQ(g->rowCount(), 3);
  EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), "0");
  // One text for each column, in column order. The loop below runs to kStatementColumns, so a
  // column added to the statement needs an entry here too, or the loop reads past the end of the
  // array.
  const QString alpha[] = {"ALPHA TAB", "10S", "151", "1467.00", "0", "0", "0.00", "30", "5", "300.00",
                           "6", "10", "0", "106", "1057.00", "0", "", "", "101"};
  for (int c = 0; c < kStatementColumns; ++c) EXPECT_EQ(cell(g, 0, c), alpha[c]) << c;
  EXPECT_EQ(g->horizontalHeaderItem(kOrdS)->text(), "ORD S");
  EXPECT_NE(g->item(1, 0)->background().color(), g->item(0, 0)->background().color());  // every second line shaded

  // The editor lies over row 1, ORD S, with the focus.
  auto* editor = child<QLineEdit>(w, "Text3");
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(g->currentRow(), 0);
  EXPECT_EQ(g->currentColumn(), kOrdS);
  // A widget's geometry is relative to its parent and visualItemRect to the grid's viewport, so
  // they agree only while the editor is a child of that viewport and covers the cell exactly.
  EXPECT_EQ(editor->geometry(), g->visualItemRect(g->item(0, kOrdS)));
  QTest::keyClicks(editor, "12");
  // An arrow key first writes the typed text to the cell being left and then moves the editor. The
  // keys here go from ORD S to ORD F on row 0, down to ORD F on row 1, and left to ORD S on row 1.
  QTest::keyClick(editor, Qt::Key_Right);  // to ORD F of the same line
  EXPECT_EQ(cell(g, 0, kOrdS), "12");
  QTest::keyClicks(editor, "2");
  QTest::keyClick(editor, Qt::Key_Down);
  EXPECT_EQ(cell(g, 0, kOrdF), "2");
  EXPECT_EQ(g->currentRow(), 1);
  QTest::keyClicks(editor, "abc");
  QTest::keyClick(editor, Qt::Key_Left);  // moved by an arrow: kept as typed
  EXPECT_EQ(cell(g, 1, kOrdF), "abc");
  QTest::keyClicks(editor, "xy");
  // Losing the focus takes another path than an arrow key: the text is reduced to its number, so
  // "xy" ends as "0", while the "abc" left by an arrow stays in ORD F.
  child<QLineEdit>(w, "tex1")->setFocus();  // leaving the box keeps its number
  QApplication::processEvents();
  EXPECT_EQ(cell(g, 1, kOrdS), "0");

  // Prepare Order hands the lines with a quantity to the orders window.
  OrderWindow orders(conn());
  // The window lives on the stack, so Qt must not delete it when it closes.
  orders.setAttribute(Qt::WA_DeleteOnClose, false);
  orders.set_reports_dir(PELM_REPORTS_DIR);
  orders.set_pdf_target(dir_.filePath("order.pdf"));
  orders.show();
  QApplication::processEvents();
  // The statement asks this function for the window to fill. It hands back the one made above, so
  // the test can look into it; the lambda holds a reference, so orders must be alive whenever
  // Prepare Order is clicked.
  w.set_order_window_opener([&orders] { return &orders; });
  child<QPushButton>(w, "Command3")->click();
  auto* lines = child<QTableWidget>(orders, "g1");
  // Only row 0 goes over. Row 1 holds "0" in ORD S and "abc" in ORD F, and neither counts as a
  // quantity.
  ASSERT_EQ(lines->rowCount(), 1);
  EXPECT_EQ(cell(lines, 0, kOrdProduct), "ALPHA TAB");
  EXPECT_EQ(cell(lines, 0, kOrdQty), "12");
  EXPECT_EQ(cell(lines, 0, kOrdFree), "2");
  EXPECT_EQ(cell(lines, 0, kOrdMcode), "101");

  // Saved for a supplier with a note, then printed.
  core::MessageRecorder answers;
  // Without a supplier the Save is refused and the lines stay in the grid, ready for the second
  // try.
  child<QPushButton>(orders, "Command2")->click();  // no supplier yet
  EXPECT_EQ(lines->rowCount(), 1);
  choose(child<QComboBox>(orders, "Combo1"), "DELTA PHARMA");
  type(child<QLineEdit>(orders, "Text1"), "urgent");
  child<QPushButton>(orders, "Command2")->click();
  EXPECT_EQ(orders.current_order_no(), 1);
  EXPECT_EQ(lines->rowCount(), 0);
  // The query has no condition because the table should hold just this one line: product 101, 12
  // to order, 2 free, and the note kept in tag.
  EXPECT_EQ(value<std::string>("select mcode || ':' || qty1 || ':' || qty2 || ':' || tag from orders"),
            "101:12:2:urgent");
  // Save has already emptied the grid, so the printed lines can't come from it; the window must
  // still know the order it has just stored.
  child<QPushButton>(orders, "Command4")->click();
  const QString printed = pdf_text("order.pdf");
  EXPECT_TRUE(printed.contains("DELTA PHARMA")) << printed.toStdString();
  EXPECT_TRUE(printed.contains("ALPHA TAB"));

  // Fill Ord Qty copies ROL (factor 3.3: 10 for ALPHA) into ORD S.
  child<QLineEdit>(w, "Text1")->setText("3.3");
  // Fill Ord Qty copies what the ROL column holds, so the grid is filled again with the new factor
  // first.
  child<QPushButton>(w, "Command1")->click();
  child<QPushButton>(w, "Command5")->click();
  EXPECT_EQ(cell(g, 0, kOrdS), "10");
  EXPECT_EQ(cell(g, 1, kOrdS), "0");
  // Covers everything since the recorder was made: the refused Save, the good one, the print and
  // the fill raise no message box.
  EXPECT_TRUE(answers.seen.empty());
}

// This test goes without prepare, which would set a size of its own and so hide the size the
// window opens at.
TEST_F(StatementWindows, TheStatementOpensFillingTheScreenWithTheProductInView) {
  // The statement opened small, and SHOW's order editor on ORD S scrolled
  // the product column out of view.
  QMdiArea area;
  area.resize(1024, 700);  // the main window's area on a 1024 x 768 screen
  area.show();
  auto* w = new StatementWindow(conn(), Trade::Own);
  QMdiSubWindow* frame = core::add_framed(&area, w);
  frame->show();
  QApplication::processEvents();
  EXPECT_GE(frame->width(), 1000);
  EXPECT_GE(frame->height(), 600);
  child<QLineEdit>(*w, "tex1")->setText("01/06/26");
  child<QLineEdit>(*w, "tex2")->setText("30/06/26");
  choose(child<QComboBox>(*w, "Combo1"), "ALL");
  child<QPushButton>(*w, "Command1")->click();
  QApplication::processEvents();

  auto* g = child<QTableWidget>(*w, "g2");
  ASSERT_GT(g->rowCount(), 1);
  // Checked first because the move to this column is what could scroll the grid; the visibility
  // checks below mean little unless it took place.
  EXPECT_EQ(g->currentColumn(), kOrdS);
  auto* scroll = qobject_cast<QAbstractScrollArea*>(frame->widget());
  ASSERT_NE(scroll, nullptr);
  // A scroll bar whose maximum is 0 has nowhere to go, so the whole width fits. The frame and the
  // grid scroll separately, and each is checked.
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the frame scrolls sideways";
  EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "the statement's columns run out of view";
  const QRect seen = g->viewport()->rect();
  // These cells stand at the left end, at the order editor and at the right end. contains() wants
  // each rectangle wholly inside the viewport, so a cell cut off at the edge fails too.
  for (int c : {int(kProduct), int(kOrdS), int(kMcode)})
    EXPECT_TRUE(seen.contains(g->visualItemRect(g->item(0, c)))) << c;
  const QFontMetrics metrics(g->font());
  for (int r = 0; r < g->rowCount(); ++r)
    EXPECT_LT(metrics.horizontalAdvance(cell(g, r, kProduct)), g->columnWidth(kProduct)) << r;
  // The headings are measured in the header's own font, which may differ from the cells'. They may
  // fill their column exactly, while a product name must leave at least a pixel.
  const QFontMetrics heading(g->horizontalHeader()->font());
  for (int c = 0; c < kStatementColumns; ++c)
    EXPECT_LE(heading.horizontalAdvance(g->horizontalHeaderItem(c)->text()), g->columnWidth(c)) << c;
}

TEST_F(StatementWindows, StatementPrintsAndTheGroupFilterNarrowsTheList) {
  StatementWindow w(conn(), Trade::Own);
  prepare(w, "stmt.pdf");
  auto* makers = child<QComboBox>(w, "Combo1");
  choose(makers, "ZETA CARE");
  auto* filter = child<QPushButton>(w, "Command4");
  // The button is a toggle: the first click narrows the list to the chosen maker's group, the
  // second brings back all four entries and leaves ALL selected. SHOW further down relies on that
  // selection.
  filter->click();
  EXPECT_EQ(filter->text(), "Fill All");
  ASSERT_EQ(makers->count(), 3);
  EXPECT_EQ(makers->itemText(0), "ALL - ZETA CARE");
  filter->click();
  EXPECT_EQ(makers->count(), 4);
  EXPECT_EQ(makers->currentIndex(), 0);
  EXPECT_EQ(makers->itemText(1), "ACME LABS");

  child<QLineEdit>(w, "tex1")->setText("01/06/26");
  child<QLineEdit>(w, "tex2")->setText("30/06/26");
  child<QPushButton>(w, "Command1")->click();  // ALL: ACME's three and ZETA's one in one name order
  auto* g = child<QTableWidget>(w, "g2");
  ASSERT_EQ(g->rowCount(), 4);
  EXPECT_EQ(cell(g, 2, kProduct), "GAMMA CAP");  // agent stock only: in use, with no own figures
  EXPECT_EQ(cell(g, 2, kCq), "0");
  child<QRadioButton>(w, "Optscr")->setChecked(true);
  child<QPushButton>(w, "Command2")->click();
  const QString text = pdf_text("stmt.pdf");
  EXPECT_TRUE(text.contains("Stock and Sales Report From 01/06/26 To 30/06/26")) << text.toStdString();
  EXPECT_TRUE(text.contains("ACME LABS"));
  EXPECT_TRUE(text.contains("1165.00"));
  // The paper doesn't appear in the text read back from the PDF, so it is taken from the report's
  // definition.
  EXPECT_EQ(w.last_report()->definition.paper, "eight_by_thirteen");
}

TEST_F(StatementWindows, TheAgentStatementHasNoOrdering) {
  StatementWindow w(conn(), Trade::Agent);
  prepare(w, "agent.pdf");
  EXPECT_EQ(w.objectName(), "stk_stmt_man_CA");
  // findChild gives null for a widget that doesn't exist, so these checks prove the order controls
  // are never made, not merely hidden.
  EXPECT_EQ(w.findChild<QLineEdit*>("Text3"), nullptr);
  EXPECT_EQ(w.findChild<QPushButton*>("Command3"), nullptr);
  EXPECT_EQ(w.findChild<QComboBox*>("Combo2"), nullptr);
  child<QLineEdit>(w, "tex1")->setText("01/06/26");
  child<QLineEdit>(w, "tex2")->setText("30/06/26");
  choose(child<QComboBox>(w, "Combo1"), "ZETA CARE");
  child<QPushButton>(w, "Command1")->click();
  auto* g = child<QTableWidget>(w, "g2");
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(cell(g, 0, kProduct), "GAMMA CAP");
  EXPECT_EQ(cell(g, 0, kCq), "25");
  // The agent statement uses this column position for something else: the heading is "ORD 3" and
  // no product code is written there. Code reading kMcode must know which trade it has.
  EXPECT_EQ(cell(g, 0, kMcode), "");
  EXPECT_EQ(g->horizontalHeaderItem(kMcode)->text(), "ORD 3");
  child<QPushButton>(w, "Command2")->click();
  EXPECT_TRUE(pdf_text("agent.pdf").contains("GAMMA CAP"));
}

TEST_F(StatementWindows, AStoredOrderShownAgainCannotBeSavedTwice) {
  // Two lines under one number, both with the note. Number 4 instead of 1 shows that the window
  // takes over the stored number and doesn't count afresh.
  exec("insert into orders (ord_no, supcode, mcode, qty1, qty2, tag) values "
       "(4, 301, 101, 12, 2, 'urgent'), (4, 301, 102, 3, 0, 'urgent')");
  exec("update inventory set op = 2");  // the fixed lots as purchases
  OrderWindow orders(conn());
  prepare(orders, "order.pdf");
  core::MessageRecorder answers(core::Answer::Yes);
  auto* suppliers = child<QComboBox>(orders, "Combo1");
  choose(suppliers, "OMEGA DRUGS");
  child<QPushButton>(orders, "Command1")->click();
  ASSERT_NE(answers.last(), nullptr);
  EXPECT_EQ(answers.last()->text, "NO ORDERS FOUND");
  choose(suppliers, "DELTA PHARMA");
  child<QPushButton>(orders, "Command1")->click();
  auto* numbers = child<QComboBox>(orders, "Combo2");
  // The order has two lines but is listed once.
  ASSERT_EQ(numbers->count(), 1);
  EXPECT_TRUE(numbers->isEnabled());
  numbers->setCurrentIndex(0);
  QTest::keyClick(numbers, Qt::Key_Return);
  auto* g = child<QTableWidget>(orders, "g1");
  ASSERT_EQ(g->rowCount(), 2);
  EXPECT_EQ(child<QLineEdit>(orders, "Text1")->text(), "urgent");
  // With Save disabled, an order read back can't be stored a second time.
  EXPECT_FALSE(child<QPushButton>(orders, "Command2")->isEnabled());
  EXPECT_EQ(orders.current_order_no(), 4);

  child<QPushButton>(orders, "Command5")->click();  // Show Value: 12 x 11.00 and 3 x 3.00
  // Only the 12 ordered units are valued; with the 2 free ones it would be 154.00. The label's
  // total adds the other line: 132.00 + 9.00 = 141.00.
  EXPECT_EQ(cell(g, 0, kOrdValue), "132.00");
  EXPECT_EQ(child<QLabel>(orders, "Label2")->text(), "141.00");

  g->setFocus();
  // Delete acts on the current row, here the second line, BETA SYRUP, which must then be absent
  // from the print as well.
  g->setCurrentCell(1, 0);
  QTest::keyClick(g, Qt::Key_Delete);  // a stored line leaves the table too
  EXPECT_EQ(g->rowCount(), 1);
  EXPECT_EQ(value<long long>("select count(*) from orders"), 1);
  child<QPushButton>(orders, "Command4")->click();
  const QString printed = pdf_text("order.pdf");
  EXPECT_TRUE(printed.contains("ALPHA TAB")) << printed.toStdString();
  EXPECT_FALSE(printed.contains("BETA SYRUP"));

  numbers->setCurrentIndex(0);
  child<QPushButton>(orders, "Command3")->click();  // "DELETE SELECTED ORDER", answered Yes
  EXPECT_EQ(answers.last()->text, "DELETE SELECTED ORDER");
  EXPECT_EQ(value<long long>("select count(*) from orders"), 0);
  // The number leaves the list along with the last of its lines, so a deleted order can't be
  // picked again.
  EXPECT_EQ(numbers->count(), 0);
}

TEST_F(StatementWindows, MinimumStockListsSavesAndPrints) {
  exec("update medicines set min_stk = 100, max_stk = 150 where mcode = 101");
  exec("update medicines set min_stk = 5, max_stk = 3 where mcode = 105");
  MinStockWindow w(conn());
  prepare(w, "min.pdf");
  EXPECT_EQ(w.findChild<QComboBox*>("combo_accounts")->count(), 2);
  choose(child<QComboBox>(w, "Combo1"), "ACME LABS");
  child<QPushButton>(w, "Command1")->click();
  auto* g = child<QTableWidget>(w, "Grid1");
  // The rows are products 101 and 105, the two given levels above.
  ASSERT_EQ(g->rowCount(), 2);
  EXPECT_EQ(cell(g, 0, kMsProduct), "ALPHA TAB");
  EXPECT_EQ(cell(g, 1, kMsShort), "3");

  // Levels: a number is written at once; anything else is refused and put back.
  core::MessageRecorder answers;
  // Setting an item's text raises the same change signal as typing into the cell, so the window's
  // check runs at once.
  g->item(1, kMsMin)->setText("abc");
  ASSERT_NE(answers.last(), nullptr);
  EXPECT_EQ(answers.last()->text, "INVALID DATA");
  EXPECT_EQ(cell(g, 1, kMsMin), "5");
  g->item(1, kMsMax)->setText("60");
  EXPECT_EQ(value<int>("select max_stk from medicines where mcode = 105"), 60);
  EXPECT_EQ(cell(g, 1, kMsShort), "3");  // the other figures wait for the next Show

  child<QPushButton>(w, "cmd_print_list")->click();
  const QString list = pdf_text("min.pdf");
  EXPECT_TRUE(list.contains("Min Max Stock")) << list.toStdString();
  EXPECT_TRUE(list.contains("ZERO GEL"));
  EXPECT_TRUE(list.contains("Short"));

  g->item(0, kMsOQty)->setText("20");
  // The blanks around the narration are trimmed before it is stored, as the query below shows.
  g->item(0, kMsNarration)->setText(" call first ");
  // The list shows account names in capitals, though the account is stored as "Omega Drugs";
  // choose needs the text as listed.
  choose(child<QComboBox>(w, "combo_accounts"), "OMEGA DRUGS");
  child<QPushButton>(w, "Command2")->click();
  EXPECT_EQ(w.current_order_no(), 1);
  EXPECT_EQ(g->rowCount(), 0);
  // string_agg joins every stored line, so a line saved for the product without an order quantity
  // would show up after a comma.
  EXPECT_EQ(value<std::string>("select string_agg(mcode || ':' || qty1 || ':' || tag, ',') from orders"),
            "101:20:call first");
  child<QPushButton>(w, "Command3")->click();
  EXPECT_TRUE(pdf_text("min.pdf").contains("Omega Drugs"));  // the account's name as stored
}

}  // namespace
}  // namespace pelm::stock_reports
