// The ledger windows driven through their controls over the fixed day book:
// the interactive ledger's lines, book options and month buttons; the
// drill-down into a voucher window registered by name (right, busy window,
// the question); a cash book printed to PDF; opening bills entered in the
// window; the bill-to-bill statement hiding cleared bills.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QKeyEvent>

#include "account_reports/ledgers/ledger_windows.h"
#include "account_reports/ledgers/voucher_drilldown.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "day_book_fixture.h"
#include "support/keyboard.h"

namespace pelm::ledgers::test {
namespace {

// A receipt window as the vouchers subsystem registers it.
class FakeReceipts : public QWidget, public OpensVouchers {
 public:
  FakeReceipts() { setObjectName("Receipts"); }
  // The drill-down asks this before it puts its question, so a test makes the window occupied just
  // by setting busy.
  bool holds_voucher() const override { return busy; }
  // Nothing is loaded here: the call is noted as type and number, for example "RV:21", and
  // reported as successful, so the test can check which vouchers arrived and in what order.
  bool open_voucher(const QString& v_type, int vno) override {
    opened.push_back(v_type + ":" + QString::number(vno));
    return true;
  }
  // Public, so that a test can switch it between two calls on the same window.
  bool busy = false;
  QStringList opened;
};

// Adds a logged-on user, a financial year and a few control helpers to the day book. Controls are
// found by object name, so renaming one in a window breaks these tests at run time and not when
// they are built.
class LedgerWindowsTest : public DayBookTest {
 protected:
  // The logon state is shared by the whole process and has to be filled before a window is built.
  // The year runs from 1 April 2026 to 31 March 2027 and so covers every posting of the day book.
  LedgerWindowsTest() {
    auto& s = core::logon_state();
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.cur_user_id = 1;
    s.firm_name = "PELM PHARMA";
  }
  // One test turns the user into a clerk and grants a right. Both are process-wide, so they are
  // put back here, where it happens even when a test stops early on a failed ASSERT.
  ~LedgerWindowsTest() override {
    core::logon_state().cur_user_id = 1;
    core::set_current_rights({});
  }
  // The check is an EXPECT because an ASSERT cannot stand in a function that returns a value. The
  // name is printed so that a failure tells which control was not found.
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Chooses by the stored code, not by the text or position. Qt emits activated for a user's
  // choice but not for setCurrentIndex, so it is emitted by hand; without it, whatever a window
  // does on that signal would not run. A failed ASSERT here leaves this helper only, and the test
  // goes on.
  static void pick(QComboBox* c, int data) {
    const int at = c->findData(data);
    ASSERT_GE(at, 0);
    c->setCurrentIndex(at);
    emit c->activated(at);
  }
  // Reads through the model, so a row scrolled out of view can be checked as well.
  static QString cell(QTableView* g, int row, int col) { return g->model()->index(row, col).data().toString(); }
  // A widget has the keyboard focus only while its window is active, so tests that check hasFocus
  // must start with this and not with a plain show.
  static void show_active(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
};

// The default book is the accounted one. The opening is 1000.00 plus sale 10 of 300.00; receipt 11
// is a No Accounts entry and stays out. Debits come to 1300.00 + 1180.00 + 59.00 = 2539.00,
// credits to 400.00 + 200.00 = 600.00, and the closing to 1939.00. The journal's 75.00 is in
// neither total.
TEST_F(LedgerWindowsTest, LedgerShowsOpeningLinesTotalsAndClosing) {
  LedgerWindow w(conn());
  w.show();
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  child<QLineEdit>(w, "tex1")->setText("01/05/26");
  child<QLineEdit>(w, "tex2")->setText("31/05/26");
  child<QPushButton>(w, "Command1")->click();
  auto* g1 = child<QTableView>(w, "g1");
  ASSERT_EQ(g1->model()->rowCount(), 7);  // opening, 4 vouchers, blank, totals
  EXPECT_EQ(cell(g1, 0, 1), "Op Bal");
  EXPECT_EQ(cell(g1, 0, 2), "1300.00");
  EXPECT_EQ(cell(g1, 2, 3), "400.00");
  EXPECT_EQ(cell(g1, 2, 5), "R7");
  // The builder's line for voucher 23 holds 75.00 on each side; the grid shows the net of the two.
  EXPECT_EQ(cell(g1, 4, 3), "0.00");  // the journal on both sides
  EXPECT_EQ(cell(g1, 6, 0), "31/05/26");
  EXPECT_EQ(cell(g1, 6, 2), "2539.00");
  EXPECT_EQ(cell(g1, 6, 3), "600.00");
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "1939.00  Dr.");

  child<QRadioButton>(w, "Option3")->setChecked(true);  // Unaccounted
  child<QPushButton>(w, "Command1")->click();
  // The No Accounts opening of 50.00 less receipt 11 of 100.00 gives -50.00, and the 50.00 part of
  // voucher 22 brings it to -100.00. The label shows the amount without its sign and puts Cr.
  // after it.
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "100.00  Cr.");
  // SHOW is not pressed here: the choice alone must clear the grid and the closing, or the old
  // account's figures would stand under the new name.
  pick(child<QComboBox>(w, "Combo1"), kSupplier);  // a new account empties the lines
  EXPECT_EQ(g1->model()->rowCount(), 0);
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "0.00");
}

// Row numbers are grid rows, with the opening at 0, so voucher n of the period stands at row n.
// The checks follow the order of the conditions: a type that is not opened, a free window, a busy
// window, and then a user without and with the right.
TEST_F(LedgerWindowsTest, DoubleClickOpensTheVoucherInItsWindowByName) {
  QMdiArea area;
  core::WindowRegistry registry(&area);
  FakeReceipts* receipts = nullptr;
  // The factory runs when the window is first asked for, so receipts stays null until a voucher is
  // really opened. It writes to a local variable of this test by reference.
  core::WindowRegistry::register_window("Receipts", [&] { return receipts = new FakeReceipts; });
  LedgerWindow w(conn());
  // The ledger knows the target window only by its name and reaches it through this callback; the
  // registry then finds or builds it.
  w.set_window_opener([&](const QString& name, const QString& caption) { return registry.open(name, caption); });
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  child<QLineEdit>(w, "tex1")->setText("01/05/26");
  child<QLineEdit>(w, "tex2")->setText("31/05/26");
  child<QPushButton>(w, "Command1")->click();

  {
    // Answers Yes to each question and keeps it in seen, so an empty list proves that nothing was
    // asked.
    core::MessageRecorder yes(core::Answer::Yes);
    w.open_voucher_at(0);  // the opening row
    w.open_voucher_at(1);  // a sale: not opened
    EXPECT_TRUE(yes.seen.empty());
    w.open_voucher_at(2);  // receipt 21
    ASSERT_EQ(yes.seen.size(), 1u);
    EXPECT_EQ(yes.seen[0].text, "OPEN FOR MODIFICATION?");
    EXPECT_EQ(yes.seen[0].title, "Pelm");
    ASSERT_NE(receipts, nullptr);
    EXPECT_EQ(receipts->opened, QStringList{"RV:21"});

    receipts->busy = true;  // a voucher on screen there: nothing happens
    w.open_voucher_at(3);
    // The count is still 1 from receipt 21: a busy window is noticed before the question is put,
    // not after the user has answered it.
    EXPECT_EQ(yes.seen.size(), 1u);
    EXPECT_EQ(receipts->opened.size(), 1);
    receipts->busy = false;
  }
  {
    // User 1 opened a voucher above with no rights set; user 2 needs the right. A fresh recorder
    // starts again with an empty list, which shows that the refusal comes without a question.
    core::logon_state().cur_user_id = 2;  // a clerk without "Voucher Modification"
    core::MessageRecorder yes(core::Answer::Yes);
    w.open_voucher_at(3);
    EXPECT_TRUE(yes.seen.empty());
    // The user stays 2, so the granted right alone makes the difference. Row 3 is receipt 22,
    // which is added after "RV:21".
    core::set_current_rights({"mnu_vouc_mod"});
    w.open_voucher_at(3);
    EXPECT_EQ(receipts->opened, (QStringList{"RV:21", "RV:22"}));
  }
  // The registration is made on the class and not on the local registry, so it would outlive the
  // test, and its factory refers to a variable that ends here.
  core::WindowRegistry::unregister_all();
}

// The date boxes are left as the window fills them, so its own period has to reach from May to
// August for these lines to be listed.
TEST_F(LedgerWindowsTest, MonthButtonsScrollToTheFirstVoucherOfTheMonth) {
  // Forty lines before July push it below the first screen, and forty after it leave enough to
  // scroll: without the August lines the view would reach its end before the July line came to the
  // top.
  for (int d = 1; d <= 40; ++d) post(100 + d, "2026-05-15", kCustomer, 2, "1.00", "SR", 0);
  post(200, "2026-07-02", kCustomer, 2, "1.00", "SR", 0);
  for (int d = 1; d <= 40; ++d) post(300 + d, "2026-08-10", kCustomer, 2, "1.00", "SR", 0);
  LedgerWindow w(conn());
  // A low window keeps the grid much shorter than its 80 and more lines.
  w.resize(900, 400);
  w.show();
  QApplication::processEvents();
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  child<QPushButton>(w, "Command1")->click();
  QApplication::processEvents();
  auto* g1 = child<QTableView>(w, "g1");
  child<QPushButton>(w, "Command26")->click();  // July
  QApplication::processEvents();
  // rowAt(0) is the row at the top edge of the view, so this checks where the grid has scrolled to
  // and not which row is current.
  EXPECT_EQ(g1->model()->index(g1->rowAt(0), 0).data().toString(), "02/07/26");
  child<QPushButton>(w, "Command15")->click();  // HOME
  QApplication::processEvents();
  EXPECT_EQ(g1->rowAt(0), 0);
}

// First each key is refused in each empty box, then SHOW is refused, and last both boxes are
// filled and can be left, which proves that it was the empty choice that held the focus.
TEST_F(LedgerWindowsTest, AnEmptyAccountOrVoucherTypeBoxCannotBeLeft) {
  LedgerWindow w(conn());
  show_active(w);
  auto* combo1 = child<QComboBox>(w, "Combo1");
  auto* combo2 = child<QComboBox>(w, "Combo2");
  auto* err = child<QLabel>(w, "err_msg");
  // Index -1 is no choice at all. The type box starts on ALL, so it has to be emptied by hand.
  combo2->setCurrentIndex(-1);
  // Tab, back tab and Enter are each refused in either box.
  for (QComboBox* box : {combo1, combo2})
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab), int(Qt::Key_Return)}) {
      SCOPED_TRACE(box->objectName().toStdString() + " " + std::to_string(key));
      box->setFocus(Qt::OtherFocusReason);
      // Cleared on each round; otherwise the message of the previous key would satisfy the check.
      err->clear();
      QTest::keyClick(box, Qt::Key(key));
      QApplication::processEvents();
      EXPECT_EQ(err->text(), "INVALID SELECTION");
      EXPECT_TRUE(box->hasFocus());
    }
  // SHOW without an account lists nothing.
  child<QPushButton>(w, "Command1")->click();
  QApplication::processEvents();
  EXPECT_EQ(err->text(), "INVALID SELECTION");
  EXPECT_EQ(child<QTableView>(w, "g1")->model()->rowCount(), 0);
  EXPECT_TRUE(combo1->hasFocus());
  // Chosen, both boxes are left and the message goes; so does the account
  // card, seen only while the account box keeps the focus.
  pick(combo1, kCustomer);
  // Index 0 is enough, because the box refuses only an empty choice.
  combo2->setCurrentIndex(0);
  EXPECT_TRUE(child<QTableWidget>(w, "g")->isVisible());
  QTest::keyClick(combo1, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_FALSE(combo1->hasFocus());
  EXPECT_FALSE(child<QTableWidget>(w, "g")->isVisible());
  EXPECT_EQ(err->text().toStdString(), "");
  combo2->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(combo2, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_FALSE(combo2->hasFocus());
}

// An account name typed with Shift around each capital chose the account
// of its last letter alone.
TEST_F(LedgerWindowsTest, AnAccountNameTypedWithShiftChoosesTheAccountTyped) {
  // The name ends in S, and STATE BANK begins with it: a box that kept the last letter alone would
  // land on an account other than 401.
  exec("insert into ledger_acts (code, name, type, city) values (401, 'CITY MEDICALS', 24, 0)");
  LedgerWindow w(conn());
  show_active(w);
  auto* combo1 = child<QComboBox>(w, "Combo1");
  for (const auto& [typed, code] : {std::pair{"CITY MEDICALS", 401}, {"SALES R", 24}}) {
    SCOPED_TRACE(typed);
    // Focus goes away and comes back, so that each name is typed into a box just entered and not
    // after the previous one.
    child<QComboBox>(w, "Combo2")->setFocus(Qt::OtherFocusReason);
    combo1->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ::pelm::test::type_as_keyboard(combo1, typed);
    EXPECT_EQ(combo1->currentData().toInt(), code);
  }
}

TEST_F(LedgerWindowsTest, LedgerFitsTheMainWindowOfA1024By768Screen) {
  // The ledger was wider than the main window: its frame scrolled sideways,
  // cutting off SHOW, the last month buttons or the Date and V Type columns.
  QMdiArea area;
  area.resize(1024, 700);  // the main window's area on a 1024 x 768 screen
  area.show();
  auto* w = new LedgerWindow(conn());
  QMdiSubWindow* frame = core::add_framed(&area, w);
  frame->show();
  QApplication::processEvents();
  pick(child<QComboBox>(*w, "Combo1"), kCustomer);
  child<QLineEdit>(*w, "tex1")->setText("01/05/26");
  child<QLineEdit>(*w, "tex2")->setText("31/05/26");
  child<QPushButton>(*w, "Command1")->click();
  QApplication::processEvents();

  // The frame does not hold the ledger directly but a scroll area around it, and that is the one
  // whose sideways scrolling is measured.
  auto* scroll = qobject_cast<QAbstractScrollArea*>(frame->widget());
  ASSERT_NE(scroll, nullptr);
  // A scroll bar whose maximum is 0 has nothing to scroll, so the whole width fits.
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the frame scrolls sideways";
  EXPECT_EQ(frame->pos(), QPoint(0, 0));
  const QRect seen = scroll->viewport()->rect();
  for (const char* name : {"Combo1", "Combo2", "tex2", "Command1", "Command15", "Command18", "Label4"}) {
    auto* c = child<QWidget>(*w, name);
    // The control's place is turned into viewport coordinates, the same that seen uses. contains
    // needs the whole rectangle inside, so a control cut at the edge fails too.
    const QRect at(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
    EXPECT_TRUE(seen.contains(at)) << name << " out of view";
  }
  auto* g1 = child<QTableView>(*w, "g1");
  EXPECT_EQ(g1->horizontalScrollBar()->maximum(), 0) << "the grid's lines run out of view";
  const QFontMetrics metrics(g1->font());
  // Measures the texts really shown in the date and type columns against the column width, less 6
  // pixels so that a text touching the edge counts as cut.
  for (int row = 0; row < g1->model()->rowCount(); ++row)
    for (int column : {0, 1})
      EXPECT_LT(metrics.horizontalAdvance(cell(g1, row, column)), g1->columnWidth(column) - 6)
          << cell(g1, row, column).toStdString() << " is cut";
  // Each month button shows its whole caption.
  for (const char* name : {"Command25", "Command18", "Command20"}) {
    auto* b = child<QPushButton>(*w, name);
    // The & marks the shortcut letter and is not drawn, so it is removed before measuring; 8
    // pixels are left for the button's edges.
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text().remove('&')) + 8) << name;
  }
}

// The type filter acts on the lines and not on the opening, so the running balance starts from the
// whole account's 1300.00: less 400.00 is 900.00, less 200.00 is 700.00. This closing is therefore
// not the account's balance.
TEST_F(LedgerWindowsTest, VoucherTypeBoxListsThatTypeAlone) {
  LedgerWindow w(conn());
  w.show();
  auto* combo2 = child<QComboBox>(w, "Combo2");
  EXPECT_EQ(combo2->currentText(), "ALL");
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  child<QLineEdit>(w, "tex1")->setText("01/05/26");
  child<QLineEdit>(w, "tex2")->setText("31/05/26");
  auto* g1 = child<QTableView>(w, "g1");

  // The account's opening, then its receipts alone, their running total,
  // totals and closing.
  combo2->setCurrentText("RV");
  child<QPushButton>(w, "Command1")->click();
  QApplication::processEvents();
  ASSERT_EQ(g1->model()->rowCount(), 5);  // opening, 2 receipts, blank, totals
  EXPECT_EQ(cell(g1, 0, 2), "1300.00");
  EXPECT_EQ(cell(g1, 1, 1), "RV");
  EXPECT_EQ(cell(g1, 1, 4), "900.00");
  EXPECT_EQ(cell(g1, 2, 7), "22");
  EXPECT_EQ(cell(g1, 2, 4), "700.00");
  EXPECT_EQ(cell(g1, 4, 2), "1300.00");
  EXPECT_EQ(cell(g1, 4, 3), "600.00");
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "700.00  Dr.");
  // The work table holds what the screen shows.
  EXPECT_EQ(session_value<int>("select count(*) from ledger_prt where v_type not in ('Op Bal', 'n')"), 2);
  // Rows marked n are narrations; receipt 21 has one, so they are left out to count vouchers
  // alone. Together with the count of 2 this shows that both remaining rows are receipts.
  EXPECT_EQ(session_value<int>("select count(*) from ledger_prt where v_type not in ('Op Bal', 'n', 'RV')"), 0);

  // A type with no voucher of the account: the opening and the totals.
  combo2->setCurrentText("PV");
  child<QPushButton>(w, "Command1")->click();
  // Opening, blank and totals are left. With no lines the closing equals the opening, 1300.00.
  EXPECT_EQ(g1->model()->rowCount(), 3);
  EXPECT_EQ(child<QLabel>(w, "err_msg")->text(), "NO TRANSACTIONS PERTAINING TO THIS ACT DURING THE SPECIFIED DURATION");
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "1300.00  Dr.");

  // Choosing ALL again has to bring back all four vouchers, so the filter must not outlast its
  // SHOW.
  combo2->setCurrentText("ALL");
  child<QPushButton>(w, "Command1")->click();
  EXPECT_EQ(g1->model()->rowCount(), 7);
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "1939.00  Dr.");
}

// F8 depends on what is in view: with the totals row visible it goes there, otherwise to the
// opening row.
TEST_F(LedgerWindowsTest, F8MovesBetweenAccountAndGridAndF10IsSwallowed) {
  // Enough lines that the opening and totals rows cannot be seen at the same time; otherwise the
  // two cases could not be told apart.
  for (int d = 1; d <= 60; ++d) post(100 + d, "2026-05-15", kCustomer, 2, "1.00", "SR", 0);
  LedgerWindow w(conn());
  w.resize(900, 400);
  show_active(w);
  auto* combo1 = child<QComboBox>(w, "Combo1");
  auto* g1 = child<QTableView>(w, "g1");
  pick(combo1, kCustomer);
  child<QPushButton>(w, "Command1")->click();
  QApplication::processEvents();
  const int last = g1->model()->rowCount() - 1;

  // The grid opens at its end: F8 goes to the totals row.
  combo1->setFocus();
  QTest::keyClick(combo1, Qt::Key_F8);
  EXPECT_TRUE(g1->hasFocus());
  EXPECT_EQ(g1->currentIndex().row(), last);
  EXPECT_EQ(g1->currentIndex().column(), 0);
  EXPECT_TRUE(g1->selectionModel()->isRowSelected(last, {}));
  // F8 in the grid goes back to the account; Escape in the grid leaves the window open.
  QTest::keyClick(g1, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  QTest::keyClick(g1, Qt::Key_F8);
  EXPECT_TRUE(combo1->hasFocus());

  // The totals row out of view: F8 goes to the opening row.
  child<QPushButton>(w, "Command15")->click();  // HOME
  QApplication::processEvents();
  combo1->setFocus();
  QTest::keyClick(combo1, Qt::Key_F8);
  EXPECT_TRUE(g1->hasFocus());
  EXPECT_EQ(g1->currentIndex().row(), 0);

  // F10 outside the grid goes no further than the window.
  combo1->setFocus();
  // Sent directly, because sendEvent returns whether the key was taken, which QTest::keyClick does
  // not tell.
  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  EXPECT_TRUE(QApplication::sendEvent(combo1, &f10));
  EXPECT_TRUE(combo1->hasFocus());
}

TEST_F(LedgerWindowsTest, CashBookPrintsToPdf) {
  // Declared before the window, so the folder is removed after the window is gone.
  QTemporaryDir dir;
  CashBookWindow w(conn());
  w.set_reports_dir(std::filesystem::path(PELM_SOURCE_DIR) / "reports");
  const QString pdf = dir.filePath("daybok.pdf");
  w.set_pdf_target(pdf);
  pick(child<QComboBox>(w, "Combo1"), kCashAccount);
  child<QLineEdit>(w, "tex1")->setText("01/05/26");
  child<QLineEdit>(w, "tex2")->setText("31/05/26");
  core::MessageRecorder messages;
  w.show_report();
  // The print reports trouble through messages, so the text of the last one is shown when this
  // fails.
  EXPECT_TRUE(messages.seen.empty()) << (messages.last() ? messages.last()->text.toStdString() : "");
  ASSERT_TRUE(w.last_report());
  EXPECT_EQ(w.last_report()->rows.size(), 10u);
  EXPECT_TRUE(QFile::exists(pdf));
}

// The bill is dated 15 March 2026, before the year's start of 1 April set in the fixture, so it is
// accepted.
TEST_F(LedgerWindowsTest, OpeningBillsAddedInTheWindow) {
  OpeningBillsWindow w(conn());
  pick(child<QComboBox>(w, "Combo_act"), kCustomer);
  child<QLineEdit>(w, "txt_bill_no")->setText("OB1");
  child<QLineEdit>(w, "tex1")->setText("15/03/26");
  child<QLineEdit>(w, "tex2")->setText("15/04/26");
  child<QLineEdit>(w, "txt_dr_bill")->setText("250");
  child<QComboBox>(w, "Combo1")->setCurrentText("SR");
  core::MessageRecorder messages;
  child<QPushButton>(w, "Command1")->click();
  EXPECT_TRUE(messages.seen.empty());
  // The account is picked again to list its bills, which shows that the bill was stored.
  pick(child<QComboBox>(w, "Combo_act"), kCustomer);
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, 1)->text(), "OB1");
  EXPECT_EQ(g1->item(0, 4)->text(), "250.00");

  child<QLineEdit>(w, "tex1")->setText("01/04/26");  // the first day of the year: refused
  child<QPushButton>(w, "Command1")->click();
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "INVALID DATA. ");
}

// The bills are written straight into the table. The receipt names voucher 10 in adj_no, so S1
// stands at 300 - 300 = 0 and is cleared, while S2 keeps its 1239.
TEST_F(LedgerWindowsTest, BillToBillHidesClearedBills) {
  exec("insert into outstandings (vno, bill_no, bill_dt, ori_dr_amt, party_act) values "
       "(20, 'S2', '2026-05-01', 1239, 201), (10, 'S1', '2026-04-10', 300, 201)");
  exec("insert into outstandings (vno, v_type, ori_cr_amt, adj_no, party_act) values (21, 'RV', 300, 10, 201)");
  BillToBillWindow w(conn());
  core::MessageRecorder messages;
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  auto* g1 = child<QTableWidget>(w, "g1");
  // Two bills and one adjustment. Hidden rows still count, so rowCount stays 3 whether the cleared
  // ones are shown or not.
  ASSERT_EQ(g1->rowCount(), 3);
  EXPECT_EQ(g1->item(0, 0)->text(), "S1");
  EXPECT_TRUE(g1->isRowHidden(0));  // cleared
  EXPECT_FALSE(g1->isRowHidden(2));
  EXPECT_EQ(g1->item(2, 4)->text(), "1239.00");
  child<QCheckBox>(w, "Check1")->click();
  EXPECT_FALSE(g1->isRowHidden(0));
  // 1000 + 300 + 1239 - 100 - 400 - 200 - 50 - 999 = 790; the journal's 75 cancels out. There is
  // no period here, so the June receipt counts, and the separate No Accounts opening of 50 is not
  // in the sum.
  EXPECT_EQ(child<QLabel>(w, "Label1")->text(), "790.00");  // opening and every posting of both books
}

// Pictures of every window and PDFs of the prints, for a person to look at:
// runs only when PELM_SCREENSHOT_DIR names a folder.
TEST_F(LedgerWindowsTest, PicturesWhenAsked) {
  const QString dir = qEnvironmentVariable("PELM_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "PELM_SCREENSHOT_DIR not set";
  // Unlike the test above, these rows carry due dates and types, so that the pictures have those
  // columns filled.
  exec("insert into outstandings (vno, bill_no, bill_dt, due_dt, ori_dr_amt, party_act, v_type) values "
       "(20, 'S2', '2026-05-01', '2026-05-31', 1239, 201, 'SR'), (10, 'S1', '2026-04-10', '2026-05-10', 300, 201, 'SR')");
  exec("insert into outstandings (vno, v_type, ori_cr_amt, adj_no, party_act, sl_no, due_dt) "
       "values (21, 'RV', 300, 10, 201, 1, '2026-05-05')");
  // Bill OB-7 is dated before the financial year and has no voucher in the day book, as an opening
  // bill would.
  exec("insert into outstandings (vno, bill_no, bill_dt, due_dt, ori_dr_amt, party_act, v_type) values "
       "(5, 'OB-7', '2026-03-15', '2026-04-15', 800, 201, 'SR')");
  core::MessageRecorder messages;
  const auto reports = std::filesystem::path(PELM_SOURCE_DIR) / "reports";
  // Events are processed before the grab so that the new size has been laid out when the picture
  // is taken.
  const auto snap = [&](QWidget& w, const QString& name) {
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
    w.grab().save(dir + "/" + name + ".png");
  };
  {
    LedgerWindow w(conn());
    pick(child<QComboBox>(w, "Combo1"), kCustomer);
    child<QPushButton>(w, "Command1")->click();
    snap(w, "ledger");
  }
  {
    LedgerPrintWindow w(conn());
    w.set_reports_dir(reports);
    w.set_pdf_target(dir + "/ledger_prt.pdf");
    snap(w, "ledger_prt");
    w.show_report();
  }
  {
    CashBookWindow w(conn());
    w.set_reports_dir(reports);
    w.set_pdf_target(dir + "/daybok.pdf");
    pick(child<QComboBox>(w, "Combo1"), kCashAccount);
    child<QLineEdit>(w, "tex2")->setText("31/05/26");
    snap(w, "daybok");
    w.show_report();
  }
  {
    BillToBillWindow w(conn());
    child<QCheckBox>(w, "Check2")->setChecked(true);
    pick(child<QComboBox>(w, "Combo1"), kCustomer);
    // Clicking this box brings the cleared bills back, so S1 is in the picture too.
    child<QCheckBox>(w, "Check1")->click();
    snap(w, "bill_to_bill");
  }
  {
    OpeningBillsWindow w(conn());
    pick(child<QComboBox>(w, "Combo_act"), kCustomer);
    snap(w, "outstanding");
  }
  // One class serves both lists, and the flag chooses between them; separate file names keep the
  // second from overwriting the first.
  for (bool receivables : {false, true}) {
    PayablesWindow w(conn(), receivables);
    w.set_reports_dir(reports);
    w.set_pdf_target(dir + (receivables ? "/receivables.pdf" : "/payables.pdf"));
    // Later than every due date entered above, the last being 31 May 2026.
    child<QLineEdit>(w, "tex1")->setText("31/12/26");
    snap(w, receivables ? "receivables" : "payables");
    w.show_report();
  }
  for (bool invoices : {false, true}) {
    AdjustmentListWindow w(conn(), invoices);
    child<QComboBox>(w, "Combo1")->setCurrentIndex(0);
    snap(w, invoices ? "INV_Adj_List" : "CN_Adj_List");
  }
  {
    MissingItemsWindow w(conn());
    snap(w, "mis_bill");
  }
  // Messages are printed and not checked, so one of them does not fail the run; the person looking
  // at the pictures reads them here.
  for (const auto& m : messages.seen) std::printf("message: %s\n", m.text.toStdString().c_str());
}

}  // namespace
}  // namespace pelm::ledgers::test
