// The account report windows on the offscreen platform, on the fixed day
// book: each report printed to PDF and read back with pdftotext, the
// statements shown, folded and printed as shown, the transfer's buttons;
// the reports behind a clerk's lock on the day book.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>

#include "account_reports/report_windows.h"
#include "account_reports/trial_balance.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "day_book_fixture.h"
#include "platform/db/db_error.h"
#include "platform/report/preview_window.h"
#include "support/held_lock.h"
#include "support/second_user.h"

namespace pelm::account_reports {
namespace {

// Drives the report windows as a user would: the tests find widgets by object name, set them, run
// the report and judge it by the grids, the text of the printed PDF, the report kept by the window
// and the messages shown. A MessageRecorder collects the messages in order and gives a preset
// answer to questions. The PDF target has to be set before a print, so that the output lands in
// the fixture's temporary directory, where pdf_text can read it back. The expected figures all
// come from the fixed day book, so a change to its postings moves them together.
class ReportWindows : public test::DayBookTest {
 protected:
  // Has to be filled before a window is built: the trial balance opens with the year's first day
  // already in its date field, and the firm's name is printed on the report.
  ReportWindows() {
    auto& s = core::logon_state();
    s.fy_start = test::kYearStart;
    s.fy_end = test::kYearEnd;
    s.firm_name = "PELM TEST TRADERS";
    s.cur_user_id = 1;
  }
  // The logon state outlives a test, so it is put back to its defaults and no later test in the
  // process inherits this firm or year.
  ~ReportWindows() override { core::logon_state() = core::LogOnState{}; }

  // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. A wrong
  // name is therefore reported and null is returned.
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The windows are mostly local variables, so Qt must not delete them on close. Pending events
  // are processed so that the window has settled before a test reads it.
  static void show(QWidget& w) {
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::processEvents();
  }
  // Needs pdftotext on the path. The -layout switch keeps a row's columns on one line, padded with
  // spaces, and the final dash sends the text to standard output.
  QString pdf_text(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QString pdf(const char* name) { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

TEST_F(ReportWindows, TrialBalancePrintsEveryAccountWithTransactionsAndEqualTotals) {
  core::MessageRecorder messages;
  TrialBalanceWindow w(conn());
  show(w);
  // These are the choices the window opens with, and the report below is run on them unchanged.
  EXPECT_TRUE(child<QRadioButton>(w, "Opt2")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(w, "Option12")->isChecked());
  EXPECT_EQ(child<QLineEdit>(w, "tex1")->text(), "01/04/26");
  w.set_pdf_target(pdf("tb.pdf"));
  ASSERT_TRUE(w.show_report());
  EXPECT_TRUE(messages.seen.empty());
  const QString text = pdf_text(pdf("tb.pdf"));
  EXPECT_TRUE(text.contains("PELM TEST TRADERS")) << text.toStdString();
  EXPECT_TRUE(text.simplified().contains(
      "Trial Balance For The Period 01/04/26 - 31/03/27, For ALL Accounts With Transactions In The Specified Period."))
      << text.toStdString();
  EXPECT_TRUE(text.contains("GAMMA STORES"));
  // Ten accounts moved or opened; grand totals: openings 25000.00 each side,
  // the year's postings 33851.60 each side, closing 44250.85 each side.
  EXPECT_TRUE(text.contains("Grand Total (10 accounts)")) << text.toStdString();
  // Once simplified, a row's padding shrinks to single spaces and six figures compare as one
  // string. The closing is not 25000.00 + 33851.60 = 58851.60, because debits and credits are
  // first netted within each account.
  EXPECT_TRUE(text.simplified().contains("25000.00 25000.00 33851.60 33851.60 44250.85 44250.85"))
      << text.toStdString();
  EXPECT_FALSE(text.contains("TAX FREE SALES"));  // no opening, no postings
}

TEST_F(ReportWindows, TrialBalanceAsClosingBalancesOfDebitAccounts) {
  TrialBalanceWindow w(conn());
  show(w);
  child<QRadioButton>(w, "Opt4")->setChecked(true);
  child<QCheckBox>(w, "Check1")->setChecked(true);
  child<QRadioButton>(w, "Option11")->setChecked(true);
  w.set_pdf_target(pdf("close.pdf"));
  ASSERT_TRUE(w.show_report());
  ASSERT_TRUE(w.last_report());
  EXPECT_EQ(w.last_report()->definition.name, "annual_rpts/trial_close_p.report");
  const QString text = pdf_text(pdf("close.pdf")).simplified();
  EXPECT_TRUE(text.contains("LIST OF CLOSING BALANCES AS ON31/03/27"));
  // Six of the ten accounts close in debit. Their sum is the same 44250.85 as in the full trial
  // balance, and the credit column stays at zero.
  EXPECT_TRUE(text.contains("Grand Total (6 accounts) 44250.85 0.00")) << text.toStdString();
  EXPECT_FALSE(text.contains("CAPITAL"));
}

TEST_F(ReportWindows, TrialBalanceRefusesADateOutsideTheYear) {
  core::MessageRecorder messages;
  TrialBalanceWindow w(conn());
  show(w);
  // The first day after the year, which ends on 31/03/27, so the check must refuse the nearest
  // date outside it.
  child<QLineEdit>(w, "tex2")->setText("01/04/27");
  EXPECT_FALSE(w.show_report());
  QApplication::processEvents();
  EXPECT_EQ(child<QLabel>(w, "err_msg")->text(), "INVALID DATE. DATE SHOULD BE WITHIN THIS FINANCIAL YEAR.");
  EXPECT_FALSE(w.last_report());
}

// A clerk who may post a journal holds the day book from his SQL client,
// in an open transaction: each report's read waits no longer than a save
// would, then says so in the save's words, and nothing is printed. The
// trial balance's run itself ends with the server's lock error.
TEST_F(ReportWindows, ReportsBehindAClerksLockOnTheDayBookSaySo) {
  // The windows are built and filled in before the lock is taken, so that the wait falls on the
  // report's own read and not on opening a window or choosing an account.
  TrialBalanceWindow trial(conn());
  BalanceSheetWindow sheet(conn());
  InterestWindow interest(conn());
  auto* account = child<QComboBox>(interest, "Combo1");
  account->setCurrentIndex(account->findText("ALPHA TRADERS"));
  child<QLineEdit>(interest, "tex2")->setText("31/03/27");
  child<QLineEdit>(interest, "Text1")->setText("12");

  const pelm::test::ShortLockWait short_wait;
  pelm::test::SecondUser clerk(conn(), file);
  clerk.allow({"mmul_jv"});  // the journal's window writes the day book
  auto holder = clerk.connect();
  // Access exclusive is the one PostgreSQL table lock that conflicts with a plain select; any
  // weaker mode would let the reports read on.
  const auto held =
      pelm::test::hold_at_most(*holder, "lock table daybok in access exclusive mode", std::chrono::seconds(5));
  const report_window::Period year{test::kYearStart, test::kYearEnd};
  // Called without a window, the run lets the error out, and it translates to kLockHeldText. The
  // windows below meet the same lock but show kReadHeldText instead.
  try {
    report_window::build_report(conn(), trial_balance_request({}, year), "PELM TEST TRADERS");
    ADD_FAILURE() << "the trial balance was made beside the held day book";
  } catch (const std::exception& e) {
    EXPECT_EQ(db::to_db_error(e, "").user_text(), db::kLockHeldText) << e.what();
  }
  // The three windows name their run differently, so each is wrapped in a function of the same
  // shape. The captured windows live until the end of the test.
  const struct {
    const char* what;
    QWidget* window;
    std::function<bool()> run;
  } cases[] = {
      {"trial balance", &trial, [&] { return trial.show_report(); }},
      {"balance sheet", &sheet, [&] { return sheet.show_sheet(); }},
      {"interest", &interest, [&] { return interest.run(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    show(*c.window);
    // A new recorder for each pass, so the count of one belongs to this report alone.
    core::MessageRecorder messages;
    EXPECT_FALSE(c.run());
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text.toStdString(), db::kReadHeldText);
  }
  EXPECT_FALSE(trial.last_report());
}

TEST_F(ReportWindows, BalanceSheetShowsFoldsAndPrintsWhatIsShown) {
  core::MessageRecorder messages;
  BalanceSheetWindow w(conn());
  show(w);
  auto* print = child<QPushButton>(w, "cmd_print");
  EXPECT_FALSE(print->isEnabled());
  ASSERT_TRUE(w.show_sheet());
  EXPECT_TRUE(print->isEnabled());
  auto* g2 = child<QTableWidget>(w, "g2");
  auto* g3 = child<QTableWidget>(w, "g3");
  EXPECT_EQ(g3->item(1, 1)->text(), "NET PROFIT");
  // Liabilities of 29000.50 and the net profit of 5649.10 make 34649.60, which must equal the
  // assets' total in g4.
  EXPECT_EQ(g3->item(2, 3)->text(), "34649.60");
  EXPECT_EQ(child<QTableWidget>(w, "g4")->item(2, 3)->text(), "34649.60");
  // The group's row is looked up by name, as its position depends on the accounts before it; -1
  // means it was not found.
  int debtors = -1;
  for (int r = 0; r < g2->rowCount(); ++r)
    if (g2->item(r, 1)->text() == "SUNDRY DEBTORS") debtors = r;
  ASSERT_GE(debtors, 0);
  // A press on the group's mark folds it.
  const QRect cell = g2->visualItemRect(g2->item(debtors, 0));
  // The press goes to the viewport because visualItemRect gives its rectangle in viewport
  // coordinates.
  QTest::mousePress(g2->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(g2->item(debtors, 0)->text(), "-");
  EXPECT_TRUE(g2->isRowHidden(debtors + 1));
  w.set_pdf_target(pdf("bs.pdf"));
  // Printed after the fold, so the accounts under the group must be missing from the PDF while its
  // total remains.
  ASSERT_TRUE(w.print_sheet());
  const QString text = pdf_text(pdf("bs.pdf"));
  EXPECT_TRUE(text.simplified().contains("From 01/04/26 To 31/03/27")) << text.toStdString();
  // The heading keeps double spaces in the formula; the PDF text is compared with them collapsed.
  EXPECT_EQ(w.last_report()->formulas.at("hd1").text, "From  01/04/26  To  31/03/27");
  EXPECT_TRUE(text.contains("TOTAL FOR SUNDRY DEBTORS"));
  EXPECT_FALSE(text.contains("ALPHA TRADERS"));  // folded
  EXPECT_TRUE(text.contains("NET PROFIT"));
  EXPECT_TRUE(messages.seen.empty());
}

TEST_F(ReportWindows, BalanceSheetTellsWrongOpeningsAndShowsNothingForAWrongDate) {
  // Raising one account's opening by 250.00 upsets the equality of debit and credit openings. The
  // sheet is still shown, and the difference is told in a message.
  exec_params("update ledger_acts set opbal = opbal + $2::numeric where code = $1", 202, "250.00");
  core::MessageRecorder messages;
  BalanceSheetWindow w(conn());
  show(w);
  ASSERT_TRUE(w.show_sheet());
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].title, "Pelm WRONG DATA");
  EXPECT_EQ(messages.seen[0].text,
            "INCORRECT OPENING BALALCE. VERIFY OPENING BALANCES OF ACCOUNTS. DIFF :=250.00");
  // The day before the year begins. The sheet already on screen must be cleared and printing
  // disabled, or old figures could be printed under a refused date.
  child<QLineEdit>(w, "tex")->setText("31/03/26");
  EXPECT_FALSE(w.show_sheet());
  EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 0);
  EXPECT_FALSE(child<QPushButton>(w, "cmd_print")->isEnabled());
  EXPECT_EQ(messages.seen.size(), 1u);  // silently
}

TEST_F(ReportWindows, TradingAccountShowsAndPrints) {
  core::MessageRecorder messages;
  TradingWindow w(conn());
  show(w);
  // An empty date field may still hold its slashes, so they are removed before testing for
  // emptiness.
  EXPECT_TRUE(child<QLineEdit>(w, "tex")->text().remove('/').trimmed().isEmpty());
  EXPECT_FALSE(w.show_account());
  child<QLineEdit>(w, "tex")->setText("31/03/27");
  ASSERT_TRUE(w.show_account());
  EXPECT_EQ(child<QTableWidget>(w, "g3")->item(1, 1)->text(), "GROSS PROFIT");
  // Direct income of 15000.25 less direct expense of 8000.50.
  EXPECT_EQ(child<QTableWidget>(w, "g3")->item(1, 3)->text(), "6999.75");
  EXPECT_EQ(child<QTableWidget>(w, "g6")->item(0, 1)->text(), "GROSS PROFIT BROUGHT FORWARD");
  // The gross profit of 6999.75 and interest of 250.10 make 7249.85; less indirect expenses of
  // 1600.75 this leaves 5649.10.
  EXPECT_EQ(child<QTableWidget>(w, "g7")->item(1, 3)->text(), "5649.10");
  w.set_pdf_target(pdf("pl.pdf"));
  ASSERT_TRUE(w.print_account());
  const QString text = pdf_text(pdf("pl.pdf"));
  EXPECT_TRUE(text.contains("GROSS PROFIT BROUGHT FORWARD")) << text.toStdString();
  EXPECT_TRUE(text.contains("NET PROFIT"));
  // The closing total adds both sections: 15000.25 direct and 7249.85 indirect.
  EXPECT_TRUE(text.contains("22250.10"));
  EXPECT_TRUE(messages.seen.empty());
}

TEST_F(ReportWindows, MonthlyBalancesPrintTheChosenGroup) {
  core::MessageRecorder messages;
  MonthlyBalancesWindow w(conn());
  show(w);
  auto* group = child<QComboBox>(w, "Combo3");
  EXPECT_EQ(group->currentIndex(), -1);
  EXPECT_FALSE(w.show_report());  // no group: the focus goes there, no message
  group->setCurrentIndex(group->findText("Sundry Debtors"));
  // The month lists run in the order of the financial year, April being 0. March at 11 therefore
  // comes after June at 2, and the last choice below is a valid range.
  child<QComboBox>(w, "Combo1")->setCurrentIndex(2);  // JUN
  child<QComboBox>(w, "Combo2")->setCurrentIndex(1);  // MAY: before the from month
  EXPECT_FALSE(w.show_report());
  child<QComboBox>(w, "Combo2")->setCurrentIndex(11);  // MAR
  w.set_pdf_target(pdf("mon.pdf"));
  ASSERT_TRUE(w.show_report());
  EXPECT_TRUE(messages.seen.empty());
  const QString text = pdf_text(pdf("mon.pdf")).simplified();
  EXPECT_TRUE(text.contains("Monthly Transactions and Balances"));
  EXPECT_TRUE(text.contains("ALPHA TRADERS Opening 8000.24")) << text.toStdString();  // both books before June
  EXPECT_TRUE(text.contains("JUN 3000.00 0.00 3000.00")) << text.toStdString();       // GAMMA
}

TEST_F(ReportWindows, InterestShowsARunAndPrintsItUnderItsOwnAccount) {
  core::MessageRecorder messages;
  InterestWindow w(conn());
  show(w);
  auto* account = child<QComboBox>(w, "Combo1");
  account->setCurrentIndex(account->findText("ALPHA TRADERS"));
  child<QLineEdit>(w, "tex2")->setText("31/03/27");
  child<QLineEdit>(w, "Text1")->setText("12");
  ASSERT_TRUE(w.run());
  auto* grid = child<QTableWidget>(w, "Grid1");
  EXPECT_EQ(grid->item(0, 0)->text(), "Op Bal");
  EXPECT_GT(grid->rowCount(), 2);
  EXPECT_TRUE(child<QLabel>(w, "Label5")->text().startsWith("Total Int Amt is Rs. "));
  // A finished run locks the start date, so it cannot drift away from the figures in the grid.
  EXPECT_FALSE(child<QLineEdit>(w, "tex1")->isEnabled());
  // Another account chosen without a new run: the print is still ALPHA's.
  account->setCurrentIndex(account->findText("RENT"));
  // With this option run() prints the calculation already in the grid and does not start one for
  // RENT, which is why the title must still name ALPHA TRADERS.
  child<QRadioButton>(w, "Option2")->setChecked(true);
  w.set_pdf_target(pdf("int.pdf"));
  ASSERT_TRUE(w.run());
  const QString text = pdf_text(pdf("int.pdf"));
  EXPECT_TRUE(text.contains("INTREST REPORT OF ALPHA TRADERS")) << text.toStdString();
  EXPECT_TRUE(text.contains("Op Bal"));
  EXPECT_TRUE(messages.seen.empty());
  // A quote is kept out of the rate.
  child<QLineEdit>(w, "Text1")->setEnabled(true);
  child<QLineEdit>(w, "Text1")->clear();
  // Typed key by key because setText bypasses a line edit's validator. The quote is dropped and
  // the digits on either side of it stay.
  QTest::keyClicks(child<QLineEdit>(w, "Text1"), "1'2");
  EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), "12");
}

TEST_F(ReportWindows, TransferButtonsWriteAndRemoveWithConfirmation) {
  TransferWindow w(conn());
  show(w);
  EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), "Transfred to Trading A/c");
  {
    // The recorder is confined to this block, so it is gone before another with a different answer
    // is made.
    core::MessageRecorder messages;
    // Spaces alone count as an empty narration, although the other text still holds its valid
    // default.
    child<QLineEdit>(w, "Text2")->setText("  ");
    w.create_vouchers();
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, "INVALID DATA");
    child<QLineEdit>(w, "Text2")->setText("Transfred to P & L A/c");
    w.create_vouchers();
    EXPECT_EQ(messages.seen.size(), 1u);  // no message on success
    EXPECT_EQ(value_of<int>("select count(*) from daybok where v_type = $1", "YE"), 4);
    // The first run's entries are still there, so a second run must be refused and not double
    // them.
    w.create_vouchers();
    ASSERT_EQ(messages.seen.size(), 2u);
    EXPECT_EQ(messages.seen[1].title, "Pelm : REGRET");
    EXPECT_EQ(messages.seen[1].text, "TRANSFER ENTRIES FOUND. DELETE THESE ENTRIES BEFORE THIS OPERATION.");
  }
  {
    core::MessageRecorder no(core::Answer::No);
    w.delete_vouchers();
    ASSERT_EQ(no.seen.size(), 1u);
    EXPECT_EQ(no.seen[0].text, "ARE YOU SURE YOU WANT TO DELETE RECORDS.");
    EXPECT_EQ(no.seen[0].buttons, core::Buttons::YesNo);
    // Answering No leaves all four entries in place; only the Yes below removes them.
    EXPECT_EQ(value_of<int>("select count(*) from daybok where v_type = $1", "YE"), 4);
  }
  core::MessageRecorder yes(core::Answer::Yes);
  w.delete_vouchers();
  EXPECT_EQ(value_of<int>("select count(*) from daybok where v_type = $1", "YE"), 0);
  EXPECT_EQ(child<QPushButton>(w, "Command2")->text(), "Delete Journal Vouchers");
}

}  // namespace
}  // namespace pelm::account_reports

namespace pelm::account_reports {
namespace {

// The balance sheet and the trading account open maximised inside the main
// window: their frames fill its area.
TEST_F(ReportWindows, StatementsOpenMaximised) {
  for (int which = 0; which < 2; ++which) {
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    // Created on the heap, unlike in the other tests, because the window goes into the area's
    // frame. The casts give the conditional operator one common pointer type for two different
    // classes.
    QWidget* w = which == 0 ? static_cast<QWidget*>(new BalanceSheetWindow(conn()))
                            : static_cast<QWidget*>(new TradingWindow(conn()));
    QMdiSubWindow* frame = core::add_framed(&area, w);
    frame->show();
    // Runs the event loop for a moment, so that the maximising has taken effect before the
    // geometry is read.
    QTest::qWait(50);
    // Compared with the viewport and not with the 1000 by 700 area, since the viewport is the part
    // the frames can fill.
    EXPECT_EQ(frame->geometry(), QRect(QPoint(0, 0), area.viewport()->size())) << w->objectName().toStdString();
  }
}

}  // namespace
}  // namespace pelm::account_reports
