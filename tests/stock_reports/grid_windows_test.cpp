// The sales grid, doctor-wise, IMS and company statement windows on the
// offscreen platform over the fixed sales book: grids as shown, prints read
// back from PDF with pdftotext, files written where the window is pointed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "report_window_fixture.h"
#include "sales_grid_fixture.h"
#include "stock_reports/doc_windows.h"
#include "stock_reports/grid_windows.h"
#include "stock_reports/ims_files.h"
#include "stock_reports/ims_window.h"

namespace pelm::stock_reports {
namespace {

// Drives the sales grid windows, the doctor-wise window and the file-writing windows as a user
// would, over the fixed sales book, and compares what they show, print or write with known
// figures. Each test builds its window on conn(), finds controls by object name and works them by
// clicks, keys or direct calls. Results are read back from grid cells, recorded messages, text
// taken from the PDF, the database or the output folder. A MessageRecorder has to exist before the
// action whose message is checked. Focus tests need an active window and a processEvents call
// after each change, because Qt delivers part of that work through its event queue.
class GridWindows : public test::ReportWindowTest<test::SalesBookTest> {
 protected:
  GridWindows() : ReportWindowTest(test::kSalesYearStart, test::kSalesYearEnd) {}

  // A cell without an item reads as an empty string, so a month without sales can be compared with
  // "" whether the grid left the cell unset or set it to empty text.
  static QString cell(QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }
  // Shown as the active window, kept when closed.
  static void show_active(QWidget& w) {
    // These windows live on the test's stack. With delete-on-close left on, closing one would make
    // Qt delete an object it did not allocate.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    // A widget reports hasFocus() only inside the active window, so without this the focus checks
    // would fail whatever the window does.
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
};

TEST_F(GridWindows, SalesGridShowsValueThenQuantityAndPrintsWhatItHolds) {
  core::MessageRecorder messages;
  SalesGridWindow w(conn());
  prepare(w, "cross.pdf");
  auto* makers = child<QComboBox>(w, "Combo1");
  auto* grid = child<QTableWidget>(w, "g1");
  child<QPushButton>(w, "Command1")->click();
  // The assertion stops the test here when no message came, before the next line reads through a
  // null pointer.
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID SELECTION");

  makers->setCurrentIndex(makers->findText("ACME LABS"));
  child<QPushButton>(w, "Command1")->click();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(cell(grid, 0, 0), "ALPHA TAB");
  // Column 2 is the year's total and the months follow from April in column 3, so March is column
  // 3 + 11 = 14. The total is 221.50 + 56.25 = 277.75. Column 4 is May, which had no sales and
  // stays empty instead of showing 0.00.
  EXPECT_EQ(cell(grid, 0, 2), "277.75");
  EXPECT_EQ(cell(grid, 0, 3), "221.50");
  EXPECT_EQ(cell(grid, 0, 14), "56.25");
  EXPECT_EQ(cell(grid, 0, 4), "");
  ASSERT_TRUE(w.print_grid());
  const QString text = pdf_text("cross.pdf");
  EXPECT_TRUE(text.contains("ALPHA TAB")) << text.toStdString();
  EXPECT_TRUE(text.contains("277.75"));

  // Switching to quantity empties the grid; PRINT then prints an empty table.
  child<QRadioButton>(w, "opt_qty")->setChecked(true);
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_EQ(grid->columnCount(), 30);
  ASSERT_TRUE(w.print_grid());
  // Both prints go to the same file name, so the missing product also shows that the second print
  // replaced the first.
  EXPECT_FALSE(pdf_text("cross.pdf").contains("ALPHA TAB"));
  // Changing the option does not reload the grid; the button has to be pressed again to fill it.
  child<QPushButton>(w, "Command1")->click();
  EXPECT_EQ(cell(grid, 0, 2), "23");
  // In quantity mode each month takes two columns, sale then free, starting with April at 4 and 5.
  // June's sale quantity is therefore in column 4 + 2 x 2 = 8.
  EXPECT_EQ(cell(grid, 0, 4), "18");
  EXPECT_EQ(cell(grid, 0, 5), "2");
  EXPECT_EQ(cell(grid, 1, 8), "4");
}

TEST_F(GridWindows, StockistGridAndItsPrintAcrossPages) {
  StockistWindow w(conn());
  prepare(w, "stockist.pdf");
  auto* areas = child<QComboBox>(w, "Combo1");
  areas->setCurrentIndex(areas->findText("NORTH"));
  auto* from = child<QLineEdit>(w, "tex");
  auto* to = child<QLineEdit>(w, "tex1");
  from->setText("10/04/26");
  to->setText("09/04/26");  // before From
  // The range is refused because To is one day earlier than From; the same From is accepted below
  // once To is later.
  EXPECT_FALSE(w.show_grid());
  to->setText("25/06/26");
  ASSERT_TRUE(w.show_grid());
  auto* grid = child<QTableWidget>(w, "g1");
  // One label column, three columns for each of the two accounts and one row total make 1 + 2 x 3
  // + 1 = 8. The account's name spans its three columns, so the second account starts at column 4
  // and has its value in column 6.
  ASSERT_EQ(grid->columnCount(), 8);
  ASSERT_EQ(grid->rowCount(), 2 + 4 + 1);
  EXPECT_EQ(cell(grid, 0, 1), "APEX PHARMA");
  EXPECT_EQ(grid->columnSpan(0, 1), 3);
  EXPECT_EQ(cell(grid, 1, 6), "Value");
  EXPECT_EQ(cell(grid, 2, 0), "ALPHA TAB >> 10S");
  EXPECT_EQ(cell(grid, 2, 6), "125.00");
  // The row total adds the values of both accounts: 12.50 + 125.00 = 137.50.
  EXPECT_EQ(cell(grid, 2, 7), "137.50");
  EXPECT_EQ(cell(grid, 6, 0), "Totals");
  EXPECT_EQ(cell(grid, 6, 6), "179.96");
  // The corner cell adds the account totals: 12.50 for APEX PHARMA and 179.96 for CITY MEDICALS
  // give 192.46.
  EXPECT_EQ(cell(grid, 6, 7), "192.46");
  ASSERT_TRUE(w.print_grid());
  const QString text = pdf_text("stockist.pdf");
  EXPECT_TRUE(text.contains("CITY MEDICALS")) << text.toStdString();
  EXPECT_TRUE(text.contains("192.46"));
  // Both heading rows over the accounts, the products' labels on the left.
  EXPECT_TRUE(text.contains("Stockistwise Sales - Crosstab"));
  EXPECT_TRUE(text.contains(QRegularExpression("SQ +FQ +Value +SQ +FQ +Value")));
  // The line breaks at both ends make the pattern match a whole printed line, so the label must
  // come first and nothing may follow the row total. " +" accepts whatever padding pdftotext puts
  // between columns.
  EXPECT_TRUE(text.contains(QRegularExpression("\\nALPHA TAB >> 10S +1 +0 +12.50 +10 +2 +125.00 +137.50\\n")));
}

TEST_F(GridWindows, EscapeLeavesTheCrossTabWindowsOpen) {
  SalesGridWindow sales(conn());
  StockistWindow stockist(conn());
  RepresentativeGridWindow reps(conn());
  for (QWidget* w : std::initializer_list<QWidget*>{&sales, &stockist, &reps}) {
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    // The key is sent to a field inside the window, as when the user is working there. A window
    // without Combo1 is tested through its date box instead.
    QWidget* field = w->findChild<QComboBox*>("Combo1");
    if (!field) field = w->findChild<QLineEdit*>("tex1");
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    QApplication::processEvents();
  }
  EXPECT_TRUE(sales.isVisible());
  EXPECT_TRUE(stockist.isVisible());
  EXPECT_FALSE(reps.isVisible());  // the other report windows close on Escape
}

TEST_F(GridWindows, StockistWindowMovesToTheTopLeftWheneverItBecomesActive) {
  QMdiArea area;
  area.resize(1600, 1100);  // room to move the window about
  area.show();
  QApplication::setActiveWindow(&area);
  QMdiSubWindow* stockist = core::add_framed(&area, new StockistWindow(conn()));
  QMdiSubWindow* other = core::add_framed(&area, new QWidget);
  other->show();
  other->move(40, 30);
  // Placed away from the corner before it is shown, so that finding it at (0, 0) afterwards proves
  // it was moved there and did not merely start there.
  stockist->move(200, 150);
  stockist->show();
  QApplication::processEvents();
  EXPECT_EQ(stockist->pos(), QPoint(0, 0));  // shown: at the top left
  // Pictures are saved only when the environment variable names a folder; no check depends on
  // them.
  if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
    area.grab(QRect(0, 0, 1024, 768)).save(dir + "/stokist.png");

  for (const QPoint moved : {QPoint(200, 150), QPoint(5, 80)}) {
    // The other window must be active first. Otherwise activating the stockist window below would
    // change nothing, and its move to the corner would not be put to the test.
    area.setActiveSubWindow(other);
    stockist->move(moved);
    QApplication::processEvents();
    EXPECT_EQ(stockist->pos(), moved);  // left where the user put it while another window is active
    area.setActiveSubWindow(stockist);
    QApplication::processEvents();
    EXPECT_EQ(stockist->pos(), QPoint(0, 0)) << "from " << moved.x() << "," << moved.y();
  }
  EXPECT_EQ(other->pos(), QPoint(40, 30));  // the other window is not moved
}

TEST_F(GridWindows, StockistDateBoxesSelectTheirTextButKeepTheirColour) {
  StockistWindow w(conn());
  show_active(w);
  auto* from = child<QLineEdit>(w, "tex");
  auto* to = child<QLineEdit>(w, "tex1");
  // Read before the loop gives either box the focus. Each pass compares both boxes with it, so a
  // colour set on entry or left behind on leaving would show.
  const QColor resting = from->palette().color(QPalette::Base);
  from->setText("01/05/26");
  to->setText("31/05/26");
  // Coming back to the first box covers a box that is entered again after losing the focus.
  for (QLineEdit* box : {from, to, from}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), box->text());
    EXPECT_EQ(from->palette().color(QPalette::Base), resting);
    EXPECT_EQ(to->palette().color(QPalette::Base), resting);
  }
  if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
    w.grab().save(dir + "/stokist_date_focused.png");
}

TEST_F(GridWindows, RepresentativeDateBoxLeftWithoutADateSaysSoAndKeepsTheFocus) {
  core::MessageRecorder messages;
  RepresentativeGridWindow w(conn());
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  struct Case {
    const char* box;
    const char* text;
    bool refused;
  };
  // The cases run in order, and each refused entry is followed by another in the same box, so the
  // focus is not sent elsewhere while a bad date stands. An impossible day and an empty box are
  // both refused. 01/01/30 is accepted although it lies after the 30/06/26 in the other box, so
  // leaving a box does not compare the two dates.
  const Case cases[] = {{"tex1", "31/02/26", true}, {"tex1", "15/05/26", false}, {"tex2", "99/99/99", true},
                        {"tex2", "", true},         {"tex2", "30/06/26", false}, {"tex1", "01/01/30", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    auto* box = child<QLineEdit>(w, c.box);
    box->setFocus();
    QApplication::processEvents();
    box->setText(c.text);
    // Counting from here shows that one Tab gives exactly one message, not a second one when the
    // focus is put back.
    const std::size_t before = messages.seen.size();
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    if (c.refused) {
      ASSERT_EQ(messages.seen.size(), before + 1);
      EXPECT_EQ(messages.last()->title, "Pelm : INFORMATION");
      EXPECT_EQ(messages.last()->text, "INVALID DATE");
      EXPECT_TRUE(box->hasFocus());
    } else {
      EXPECT_EQ(messages.seen.size(), before);
      EXPECT_FALSE(box->hasFocus());
    }
  }
}

TEST_F(GridWindows, DoctorDateBoxMovesOnOnceItsLastDigitIsTyped) {
  exec("insert into doctors (code, name) values (1, 'Menon')");
  DoctorSalesWindow w(conn());
  show_active(w);
  auto* from = child<QLineEdit>(w, "tex1");
  auto* to = child<QLineEdit>(w, "tex2");
  auto* show = child<QPushButton>(w, "Command1");
  struct Case {
    const char* box;
    int caret;         // where the caret stands before the keys
    const char* keys;  // typed one by one
    const char* text;  // the box's text after them
    bool moves;        // the focus has left the box
  };
  // Each case starts from the text the previous one left in that box. Places count the slashes, so
  // the year's digits are at 6 and 7. "7" at place 7 turns 15/05/26 into 15/05/27, "2" at place 0
  // makes 25/05/27, and "3" at place 6 makes 25/05/37. Only a digit typed at place 7 moves the
  // focus on.
  const Case cases[] = {
      {"tex1", 0, "150526", "15/05/26", true},  // the whole date typed
      {"tex1", 7, "7", "15/05/27", true},       // the last digit over the old one
      {"tex1", 0, "2", "25/05/27", false},      // a digit elsewhere
      {"tex1", 6, "3", "25/05/37", false},      // the year's first digit
      {"tex2", 0, "30062", "30/06/2_", false},  // one digit short
      {"tex2", 7, "6", "30/06/26", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.keys);
    auto* box = child<QLineEdit>(w, c.box);
    // Typing overwrites digit by digit, so a date already in the box would keep its last digit
    // after the five keys and the blank place would not appear. The case at place 7 needs the text
    // left by the one before and is not cleared.
    if (std::string(c.box) == "tex2" && c.caret == 0) box->clear();
    box->setFocus();
    QApplication::processEvents();
    // Selected text would be replaced by the first digit typed, so the selection is dropped before
    // the caret is placed.
    box->deselect();
    box->setCursorPosition(c.caret);
    QTest::keyClicks(box, c.keys);
    QApplication::processEvents();
    // displayText() keeps the mask's blanks, which is how the unfinished date shows as 30/06/2_;
    // text() would leave the blank out.
    EXPECT_EQ(box->displayText(), c.text);
    EXPECT_EQ(box->hasFocus(), !c.moves);
  }
  // From moves on to To, To to the Show button.
  from->setFocus();
  QApplication::processEvents();
  from->deselect();
  from->setCursorPosition(7);
  // From goes from 25/05/37 to 25/05/36, which is later than To, and the focus still moves on: the
  // order of the dates plays no part here.
  QTest::keyClicks(from, "6");
  QApplication::processEvents();
  EXPECT_TRUE(to->hasFocus());
  to->deselect();
  to->setCursorPosition(7);
  // To already reads 30/06/26, so this key leaves the text as it was. The move to the button has
  // to follow from the key typed, not from a change of text.
  QTest::keyClicks(to, "6");
  QApplication::processEvents();
  EXPECT_TRUE(show->hasFocus());
  // Arrow keys and other keys at the last place do not move on.
  to->setFocus();
  QApplication::processEvents();
  to->deselect();
  to->setCursorPosition(7);
  QTest::keyClick(to, Qt::Key_Right);
  QApplication::processEvents();
  EXPECT_TRUE(to->hasFocus());
}

TEST_F(GridWindows, DoctorDateBoxClickSelectsItsFirstCharacter) {
  exec("insert into doctors (code, name) values (1, 'Menon')");
  DoctorSalesWindow w(conn());
  show_active(w);
  if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty()) w.grab().save(dir + "/doc_sales.png");
  auto* doctors = child<QComboBox>(w, "Combo1");
  struct Case {
    const char* box;
    bool focused_before;  // the click lands in the box that has the focus
    int x;                // where in the box, from its left
  };
  // A plain click puts the caret near the place clicked. Four different places all ending with the
  // first character selected show that the place does not matter.
  const Case cases[] = {{"tex1", false, 40}, {"tex1", true, 60}, {"tex2", false, 10}, {"tex2", true, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + (c.focused_before ? " focused" : " from another control") + " at " +
                 std::to_string(c.x));
    // Sets where the focus is before the click: in the box itself, or in the doctors' list so that
    // the click also brings the focus in.
    auto* box = child<QLineEdit>(w, c.box);
    (c.focused_before ? static_cast<QWidget*>(box) : doctors)->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(c.x, box->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectionStart(), 0);
    EXPECT_EQ(box->selectedText(), box->text().left(1));
  }
  // Tab into a box still selects its whole text.
  auto* to = child<QLineEdit>(w, "tex2");
  child<QLineEdit>(w, "tex1")->setFocus();
  QApplication::processEvents();
  QTest::keyClick(child<QLineEdit>(w, "tex1"), Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_TRUE(to->hasFocus());
  EXPECT_EQ(to->selectedText(), to->text());
}

TEST_F(GridWindows, RepresentativeGridFiveRowsEach) {
  RepresentativeGridWindow w(conn());
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.show_grid();
  auto* grid = child<QTableWidget>(w, "g1");
  // Three representatives with five rows each. RAVI is second, so his block is rows 5 to 9, with
  // his name in the first and TOTALS in the last.
  ASSERT_EQ(grid->rowCount(), 15);
  EXPECT_EQ(cell(grid, 5, 0), "RAVI");
  EXPECT_EQ(cell(grid, 7, 1), "CA");
  // The April cell of this row adds three bills: 125.00 + 15.00 + 84.00 = 224.00.
  EXPECT_EQ(cell(grid, 7, 2), "224.00");
  EXPECT_EQ(cell(grid, 9, 0), "TOTALS");
  EXPECT_EQ(cell(grid, 9, 4), "39.96");
}

TEST_F(GridWindows, DoctorWindowPicksPartiesWithF12SavesAndPrints) {
  exec("insert into doctors (code, name) values (1, 'Menon')");
  core::MessageRecorder messages;
  DoctorSalesWindow w(conn());
  prepare(w, "docs.pdf");
  auto* parties = child<QComboBox>(w, "Combo2");
  auto* chosen = child<QListWidget>(w, "List1");
  EXPECT_EQ(child<QComboBox>(w, "Combo1")->currentText(), "MENON");
  EXPECT_FALSE(w.show_details());
  EXPECT_EQ(messages.last()->text, "INVALID SELECTION");
  parties->setCurrentIndex(parties->findText("CITY MEDICALS", Qt::MatchStartsWith));
  parties->setFocus();
  QTest::keyClick(parties, Qt::Key_F12);
  ASSERT_EQ(chosen->count(), 1);
  // F12 takes the party out of the list to choose from as it enters the chosen ones, so the same
  // party cannot be picked twice.
  EXPECT_EQ(parties->findText("CITY MEDICALS", Qt::MatchStartsWith), -1);
  child<QLineEdit>(w, "tex2")->setText("30/06/26");
  int saved = 0;
  // Stands in for showing the details window modally, which would wait for a user. It runs inside
  // show_details(), so it must be set before that call. A failed ASSERT in it leaves only this
  // function, not the test.
  w.show_modal = [&](DoctorDetailsWindow& d) {
    auto* g = d.grid();
    ASSERT_EQ(g->rowCount(), 4);
    EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "Doctorwise Sales Report From 01/04/26 To 30/06/26 Of Dr. MENON");
    // Unmark BETA: a click on its "Val" cell.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 4)).center());
    EXPECT_EQ(g->item(2, 4)->text(), "N");
    ASSERT_TRUE(d.save_report());
    saved = d.report_number();
    EXPECT_EQ(messages.last()->text, QString("PLEASE NOTE NUMBER :%1").arg(saved));
    EXPECT_EQ(messages.last()->title, " Pelm ");
    ASSERT_TRUE(d.print_report());
  };
  ASSERT_TRUE(w.show_details());
  // Also catches a callback that never ran or stopped before the save, since the number would
  // still be 0.
  EXPECT_EQ(saved, 1);
  QString text = pdf_text("docs.pdf");
  EXPECT_TRUE(text.contains("Of Dr. MENON")) << text.toStdString();
  EXPECT_TRUE(text.contains("ALPHA TAB"));
  EXPECT_FALSE(text.contains("BETA SYRUP"));
  ASSERT_TRUE(w.print_previous("1"));
  // The saved report lists BETA SYRUP again: the N mark kept it out of the print above but not out
  // of this one.
  EXPECT_TRUE(pdf_text("docs.pdf").contains("BETA SYRUP"));
  EXPECT_FALSE(w.print_previous("0"));
}

TEST_F(GridWindows, ImsAndCompanyStatementWindowsWriteTheirFiles) {
  core::MessageRecorder messages;
  ImsWindow ims(conn());
  ims.set_folder(dir_.filePath("ims").toStdString());
  auto* code = child<QLineEdit>(ims, "Text1");
  // "Change Stockist Code" keeps room around its caption.
  ims.setAttribute(Qt::WA_DeleteOnClose, false);
  ims.show();
  QApplication::processEvents();
  if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty()) ims.grab().save(dir + "/ims.png");
  auto* change = child<QPushButton>(ims, "Command1");
  const QFontMetrics metrics = change->fontMetrics();
  EXPECT_GE(change->width(), metrics.horizontalAdvance(change->text()) + 3 * metrics.averageCharWidth());
  code->setText("40000");
  EXPECT_FALSE(ims.change_code());
  EXPECT_EQ(messages.last()->text, "INVALID CODE");
  code->setText("321");
  EXPECT_TRUE(ims.change_code());
  // Read from the table itself, so the code is known to be stored and not just shown in the box.
  EXPECT_EQ(value<int>("select ims_code from super"), 321);
  // No month has been chosen yet, so the call is refused even though the stockist code is now
  // valid.
  EXPECT_FALSE(ims.make_sale_file());
  EXPECT_EQ(messages.last()->text, "INVALID DATA");
  child<QComboBox>(ims, "Combo2")->setCurrentIndex(0);  // April
  ASSERT_TRUE(ims.make_sale_file());
  EXPECT_TRUE(messages.last()->text.startsWith("DATA FILES CREATED PATH  ")) << messages.last()->text.toStdString();

  CompanyStatementWindow com(conn());
  com.set_folder(dir_.filePath("com").toStdString());
  auto* makers = child<QComboBox>(com, "Combo1");
  makers->setCurrentIndex(makers->findText("ACME LABS"));
  EXPECT_EQ(child<QListWidget>(com, "List1")->count(), 2);  // the group's two makers
  child<QLineEdit>(com, "tex")->setText("25/06/26");
  ASSERT_TRUE(com.generate());
  // The file is named after the date typed, with the year in four digits and no slashes: 25/06/26
  // gives 25062026.txt.
  EXPECT_TRUE(QFile::exists(dir_.filePath("com/25062026.txt")));
}

TEST_F(GridWindows, ImsSaleLinesWithoutACustomerAreToldOnceBeforeTheOutcome) {
  // The fault: sale lines without a customer were told of only when the file
  // was made, never before the refusal they lead to. Two April lines of one
  // customer lose it: one box for the file, not one a line.
  exec("update super set ims_code = 42");
  exec("update bills set cuscode = 0 where cuscode = 601");
  ImsWindow ims(conn());
  ims.set_folder(dir_.filePath("ims").toStdString());
  child<QComboBox>(ims, "Combo2")->setCurrentIndex(0);  // April
  struct Case {
    // SQL run before the attempt. "select 1" changes nothing and keeps both cases in one loop. The
    // account added by the second case stays in the database, so the refused case has to come
    // first.
    const char* setup;
    const char* outcome;
    bool made;
  } cases[] = {
      // No account 0: the customers' table cannot be written, and no file is left.
      {"select 1", kImsDataNotTraced, false},
      {"insert into ledger_acts (code, name, type) values (0, 'COUNTER SALES', 24)", "DATA FILES CREATED PATH  ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    exec(c.setup);
    // A new recorder for each case starts the count at zero, so the two messages expected below
    // belong to this attempt alone.
    core::MessageRecorder messages;
    EXPECT_EQ(ims.make_sale_file(), c.made);
    // One warning and one outcome, in that order; a warning for each of the two lines would make
    // three.
    ASSERT_EQ(messages.seen.size(), 2u);
    EXPECT_EQ(messages.seen[0].text, " cust code");
    EXPECT_TRUE(messages.seen[1].text.startsWith(c.outcome)) << messages.seen[1].text.toStdString();
    // The refused attempt must leave the folder empty or absent, both of which count as 0. That
    // also makes the 1 of the next case a file written by that case.
    EXPECT_EQ(QDir(dir_.filePath("ims")).entryList(QDir::Files).size(), c.made ? 1 : 0);
  }
}

}  // namespace
}  // namespace pelm::stock_reports
