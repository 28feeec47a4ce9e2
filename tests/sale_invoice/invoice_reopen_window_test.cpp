// The invoice window's saved bills driven through its controls: "Pre. Bills"
// and Enter in the list reopen a bill with its lines, numbers and credits;
// the list refuses while a bill is under entry; "Delete" removes the
// reopened bill; a reopened bill left unsaved comes back into its instance
// and saves under its own numbers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "core/settings/cust_options.h"
#include "core/mainwindow/menu_rights.h"
#include "core/shared/messages.h"
#include "core/shared/type_ahead.h"
#include "core/startup/logon_state.h"
#include "posting/posting_error.h"
#include "invoice_window_fixture.h"
#include "sale_fixture.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/invoice_window.h"
#include "support/keyboard.h"
#include "support/second_user.h"

namespace pelm::sale::test {
namespace {

// Does nothing unless PELM_SCREENSHOTS names a directory, so ordinary runs write no files. The
// directory has to exist already, because QPixmap::save does not create it. The events are
// processed between the resize and the grab so that the picture shows the layout at 1024 by 768.
void snapshot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS");
  if (dir.isEmpty()) return;
  w.resize(1024, 768);
  QApplication::processEvents();
  w.grab().save(QDir(dir).filePath(name + ".png"));
}

// GoogleTest builds a new fixture object for each test, so each one starts from the two lots and
// the unadjusted credit note CN-1 set up in the constructor.
class InvoiceReopenWindowTest : public InvoiceWindowFixture {
 protected:
  // The logon state and the customer options are shared by the whole process, and a test below
  // changes the user. Setting them here again keeps one test's user or options out of the next.
  InvoiceReopenWindowTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    // The bill date and the later re-dating to 12/05/26 both fall inside this financial year.
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    // Lot 1 starts with 100 in stock, the figure the delete test expects to find again.
    lot(1, 7, "B12", "2027-06-30", 100, 10, "10.00", "5", "14");
    lot(2, 8, "S7", "2027-01-31", 50, 0, "20.00", "14");
    // No adj_no is given, so the credit is still open when saved_bill() looks for it. Its amount
    // of 30 is what the tests read back as "30.00", and its vno 900 is how they release it later.
    exec("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) values "
         "(900, 0, 'CN-1', '2026-05-01', '2026-05-01', 30, 345, 'CN')");
  }
  // A credit bill of two lines with the credit note CN-1 set against it,
  // saved by user 1 in instance 6.
  SavedBill saved_bill() {
    // Instance 6 is not opened by any test window, which use 1 to 4, so a window that shows these
    // lines must have got them by reopening the bill. The checks here are EXPECT, not ASSERT,
    // because a fatal assertion cannot be used in a function that returns a value.
    const KindConfig& vat = kind_config(InvoiceKind::Vat);
    EXPECT_TRUE(add_invoice_line(conn(), vat, {1, 6}, line(1, 30, "10.00", "5", 0, "10")).outcome.ok);
    EXPECT_TRUE(add_invoice_line(conn(), vat, {1, 6}, line(2, 2, "20.00", "14")).outcome.ok);
    // The bill carries the head and the credits but no lines. The save finds the lines by the user
    // and instance pair {1, 6}, so both must be added under that same pair beforehand.
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    b.transporter = "SPEED";
    {
      // The block ends the read transaction before the save starts. libpqxx allows one open
      // transaction on a connection at a time, and the save uses this same connection.
      pqxx::read_transaction tx(conn());
      b.credits = posting::open_credits(tx, {kCustomer, kBillDate});
    }
    for (auto& c : b.credits) c.adjust = true;
    const SavedBill s = save_sale_invoice(conn(), vat, {1, 6}, b);
    EXPECT_TRUE(s.outcome.ok);
    return s;
  }
  // The customer is chosen first because the list shows that customer's bills. Enter takes the
  // entry the list stands on, which is the saved bill as long as it is the sole one. A failed
  // ASSERT in here leaves this helper but not the calling test, so callers check the grid's row
  // count themselves.
  void reopen(InvoiceWindow& w) {
    choose_customer(w);
    QTest::mouseClick(child<QPushButton>(w, "cmd_bills"), Qt::LeftButton);
    auto* bills = child<QComboBox>(w, "combo_bills");
    ASSERT_GT(bills->count(), 0);
    bills->setFocus();
    QTest::keyClick(bills, Qt::Key_Return);
  }
};

TEST_F(InvoiceReopenWindowTest, PreBillsAndEnterReopenTheBill) {
  const SavedBill s = saved_bill();
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  reopen(*w);
  auto* g1 = child<QTableWidget>(*w, "g1");
  // The last recorded message is printed on failure to show why the window refused. It is null
  // when nothing was recorded, hence the test before reading its text.
  ASSERT_EQ(g1->rowCount(), 2) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(child<QLineEdit>(*w, "txt_bill_no")->text(), QString::number(s.bill_no));
  EXPECT_EQ(child<QLineEdit>(*w, "txt_vno")->text(), QString::number(s.vno));
  EXPECT_EQ(child<QLineEdit>(*w, "txt_transporter")->text(), "SPEED");
  // The window's total must come out equal to the one returned by the save, to two decimals.
  EXPECT_EQ(child<QLabel>(*w, "inv_value")->text(), s.totals.inv_value.to_string(2).c_str());
  EXPECT_EQ(child<QLabel>(*w, "tot_credits")->text(), "30.00");
  EXPECT_EQ(child<QTableWidget>(*w, "g4")->item(0, 4)->text(), "ADJ");
  EXPECT_TRUE(child<QLabel>(*w, "lbl_msg")->text().isEmpty()) << child<QLabel>(*w, "lbl_msg")->text().toStdString();
  EXPECT_TRUE(child<QPushButton>(*w, "Command1")->isEnabled());
  EXPECT_FALSE(child<QComboBox>(*w, "combo_accounts")->isEnabled());
  EXPECT_FALSE(child<QComboBox>(*w, "combo_bills")->isEnabled());
  EXPECT_FALSE(child<QRadioButton>(*w, "Option1_0")->isEnabled()) << "a credit bill stays a credit bill";
  EXPECT_FALSE(child<QLineEdit>(*w, "tex")->isEnabled());
  // Both lines were saved from instance 6 and are now marked as under modification in instance 1,
  // the window's own.
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and modify = 1 and instance = 1", s.vno), 2);
  snapshot(*w, "invoice_reopened");

  // Re-dated by a double-click on the bill number or on one of the head's
  // captions, then saved under its numbers.
  for (const char* caption : {"Label1_0", "Label1_1", "Label1_2", "Label1_5"}) {
    // The date box is disabled again before each double-click. Otherwise the first caption would
    // leave it enabled and the other three would pass without doing anything.
    child<QLineEdit>(*w, "tex")->setEnabled(false);
    QTest::mouseDClick(child<QLabel>(*w, caption), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(*w, "tex")->isEnabled()) << caption;
  }
  child<QLineEdit>(*w, "tex")->setEnabled(false);
  QTest::mouseDClick(child<QLineEdit>(*w, "txt_bill_no"), Qt::LeftButton);
  ASSERT_TRUE(child<QLineEdit>(*w, "tex")->isEnabled());
  // Day first: this is 2026-05-12, two days after the bill's own date.
  child<QLineEdit>(*w, "tex")->setText("12/05/26");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(g1->rowCount(), 0) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(w->saved_vno(), s.vno);
  EXPECT_EQ(w->saved_bill_no(), s.bill_no);
  // The rows on the new date must equal all the rows of the voucher, so none may stay behind on
  // the old date.
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and vdate = '2026-05-12'", s.vno),
            value_of<long>("select count(*) from daybok where vno = $1", s.vno));
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where adj_no = $1", s.vno), 1) << "CN-1 stays set";
  EXPECT_TRUE(child<QPushButton>(*w, "cmd_print1")->isEnabled()) << "the re-saved bill can be printed";

  // Deleted after all: the print buttons no longer offer it.
  exec_params("update outstandings set adj_no = 0, adj_code = 0 where vno = 900");
  reopen(*w);
  ASSERT_EQ(g1->rowCount(), 2) << (messages.last() ? messages.last()->text.toStdString() : "");
  // CN-1 had to be released before this press, since Delete refuses a bill that still has a credit
  // set against it.
  QTest::mouseClick(child<QPushButton>(*w, "Command1"), Qt::LeftButton);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 0);
  EXPECT_FALSE(child<QPushButton>(*w, "cmd_print1")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(*w, "Command5")->isEnabled());
}

// Enter in Bill No moves on as from any box: a saved bill's number typed
// there opens nothing, for a clerk or the administrator. A bill reopens from
// "Pre. Bills ( &1 )" for any user of the window, a clerk without "Sale
// Invoice Modification" too; closing the window gives it back as saved.
TEST_F(InvoiceReopenWindowTest, EnterInBillNoMovesOnAndPreBillsReopen) {
  const SavedBill s = saved_bill();
  pelm::test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mnu_sec_op", "mnu_sale"});
  auto clerk = clerk_user.connect();
  // The logon state and the rights are switched along with the connection, so that the window sees
  // the clerk in all three.
  core::logon_state().cur_user_id = clerk_user.id();
  core::set_current_rights({"mnu_sec_op", "mnu_sale"});
  core::type_ahead_in_every_list();  // as the main window has it
  core::MessageRecorder messages(core::Answer::Yes);
  // Counts the bill's lines held for modification in whatever instance: 2 while the bill is
  // reopened, 0 when it is at rest.
  const auto held = [&] { return value_of<long>("select count(*) from bills where vno = $1 and modify <> 0", s.vno); };
  // Takes a plain QWidget so that it serves both the clerk's window and the fixture's. An empty
  // grid shows that nothing was loaded, and held() at 0 that nothing was marked in the database
  // either.
  const auto enter_the_number = [&](QWidget& w) {
    auto* bill_no = child<QLineEdit>(w, "txt_bill_no");
    bill_no->setFocus();
    pelm::test::type_as_keyboard(bill_no, QString::number(s.bill_no));
    QTest::keyClick(bill_no, Qt::Key_Return);
    EXPECT_FALSE(bill_no->hasFocus()) << "Enter moves on";
    EXPECT_EQ(bill_no->text(), QString::number(s.bill_no));
    EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 0);
    EXPECT_EQ(held(), 0);
  };
  {
    // Built directly instead of through window() because it must run on the clerk's connection, so
    // its date is set by hand. The enclosing block destroys it before the logon state goes back to
    // user 1.
    InvoiceWindow w(*clerk, kind_config(InvoiceKind::Vat), 1);
    w.set_today(kBillDate);
    child<QLineEdit>(w, "tex")->setText("10/05/26");
    show(w);
    enter_the_number(w);
    // The streamed text is evaluated only when the check fails. There is then at least one
    // message, so last() needs no null test here.
    EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();

    // The previous bills say why.
    choose_customer(w);
    QTest::mouseClick(child<QPushButton>(w, "cmd_bills"), Qt::LeftButton);
    auto* bills = child<QComboBox>(w, "combo_bills");
    // The button must move the focus into the list, as the number is typed there next and picks
    // the bill by type-ahead.
    ASSERT_TRUE(bills->hasFocus());
    pelm::test::type_as_keyboard(bills, QString::number(s.bill_no));
    QTest::keyClick(bills, Qt::Key_Return);
    EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
    EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 2) << "its two lines";
    EXPECT_GT(held(), 0) << "the bill is his window's";
    EXPECT_TRUE(w.close());
    EXPECT_EQ(held(), 0) << "given back as saved";
  }
  core::logon_state().cur_user_id = 1;
  core::set_current_rights({});
  {
    // The same steps again as user 1, in instance 2.
    auto w = window(2);
    show(*w);
    enter_the_number(*w);
    reopen(*w);
    EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 2) << (messages.last() ? messages.last()->text.toStdString() : "");
    EXPECT_EQ(held(), 2);
    EXPECT_TRUE(w->close()) << "an unchanged bill goes back as saved";
  }
  EXPECT_EQ(held(), 0);
}

// A "No Accounts" bill takes the number typed as its own: Enter opens no bill.
TEST_F(InvoiceReopenWindowTest, ANoAccountsBillsNumberOpensNothing) {
  const SavedBill s = saved_bill();
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  child<QCheckBox>(*w, "chk_account")->setChecked(true);
  auto* bill_no = child<QLineEdit>(*w, "txt_bill_no");
  bill_no->setFocus();
  pelm::test::type_as_keyboard(bill_no, QString::number(s.bill_no));
  QTest::keyClick(bill_no, Qt::Key_Return);
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0);
  EXPECT_FALSE(bill_no->hasFocus()) << "Enter moves on";
  EXPECT_EQ(bill_no->text(), QString::number(s.bill_no));
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and modify <> 0", s.vno), 0);
}

TEST_F(InvoiceReopenWindowTest, AReopenedUnchangedBillClosesWithoutAWrite) {
  // A bill reopened only to look at it could not be closed without SAVE,
  // which posted it again.
  const SavedBill s = saved_bill();
  // Each day book row is taken whole as text, in order of code, so a change in any column shows,
  // not just in the amounts.
  const auto day_book = [this] {
    return value_of<std::string>("select string_agg(d::text, ' ' order by code) from daybok d");
  };
  const std::string rows = day_book();
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  reopen(*w);
  ASSERT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 2);
  // Counted after the reopening, so that a message from that step is not taken for one from
  // closing.
  const std::size_t before = messages.seen.size();
  EXPECT_TRUE(w->close());
  EXPECT_EQ(messages.seen.size(), before);  // no "SAVE BEFORE CLOSING."
  EXPECT_EQ(day_book(), rows);
  // Both lines are back at rest, neither unsaved nor held, and CN-1 is still set against the bill.
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and unsaved = 0 and modify = 0", s.vno), 2);
  EXPECT_EQ(value_of<long>("select count(*) from outstandings where adj_no = $1", s.vno), 1);
}

TEST_F(InvoiceReopenWindowTest, ACreditSettledAfterTheInvoiceDateIsListedButNotTheBills) {
  const SavedBill s = saved_bill();
  // CN-2 of 20/05/26 was set against the bill of 10/05/26 afterwards.
  exec("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) "
       "values (901, 0, 'CN-2', '2026-05-20', '2026-05-20', 12, 345, 'CN')");
  // Sets CN-2 against the bill directly in the table, after the save, so the saved totals know
  // nothing of it.
  exec_params("update outstandings set adj_no = $1 where vno = 901", s.vno);
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  reopen(*w);
  auto* g4 = child<QTableWidget>(*w, "g4");
  ASSERT_EQ(g4->rowCount(), 2) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(g4->item(1, 0)->text(), "CN-2");
  EXPECT_EQ(g4->item(1, 3)->text(), "12.00");
  EXPECT_EQ(g4->item(1, 4)->text(), "ADJ");
  // Both credits are marked ADJ, yet the total is CN-1's 30.00 and not 30 + 12 = 42.00. The
  // payable amount below likewise falls by 30 alone.
  EXPECT_EQ(child<QLabel>(*w, "tot_credits")->text(), "30.00");
  EXPECT_EQ(child<QLabel>(*w, "tot_payable")->text(), (s.totals.inv_value - Money::from_rupees(30)).to_string(2).c_str());
}

TEST_F(InvoiceReopenWindowTest, PreBillsIsRefusedWhileABillIsUnderEntry) {
  saved_bill();
  // Added under user 1 and instance 2, the pair that window(2) opens, so that window comes up with
  // a bill already under entry.
  ASSERT_TRUE(add_invoice_line(conn(), kind_config(InvoiceKind::Vat), {1, 2}, line(1, 1, "10.00", "5")).outcome.ok);
  core::MessageRecorder messages;
  auto w = window(2);
  show(*w);
  QTest::mouseClick(child<QPushButton>(*w, "cmd_bills"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg")->text(), kModificationNotPossibleText);
  EXPECT_EQ(child<QComboBox>(*w, "combo_bills")->count(), 0);
  // A customer without bills.
  auto other = window(3);
  show(*other);
  auto* c = child<QComboBox>(*other, "combo_accounts");
  c->setCurrentIndex(c->findData(kStopped));
  // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
  // signal is sent by hand.
  emit c->activated(c->currentIndex());
  child<QRadioButton>(*other, "Option1_0")->click();
  QTest::mouseClick(child<QPushButton>(*other, "cmd_bills"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(*other, "lbl_msg")->text(), kNoBillsFoundText);
}

TEST_F(InvoiceReopenWindowTest, DeleteRefusedWithAnAdjustedCreditThenDoneWithout) {
  const SavedBill s = saved_bill();
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  reopen(*w);
  // CN-1 is still set against the bill, so this press is refused and the two lines stay in the
  // grid.
  QTest::mouseClick(child<QPushButton>(*w, "Command1"), Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, posting::kAdjustmentsFoundText);
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 2);

  // The credit is released behind the open window, and the bill is not reopened. The second press
  // can pass only if the check goes by the table as it stands now.
  exec_params("update outstandings set adj_no = 0, adj_code = 0 where vno = 900");
  QTest::mouseClick(child<QPushButton>(*w, "Command1"), Qt::LeftButton);
  EXPECT_EQ(messages.last()->text, kDeleteInvoiceQuestion);
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1", s.vno), 0);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", s.vno), 0);
  // Deleting gives back what the bill took from lot 1, which returns to its opening 100.
  EXPECT_EQ(left(1), 100);
  EXPECT_TRUE(child<QRadioButton>(*w, "Option1_0")->isEnabled());
  EXPECT_TRUE(w->close()) << "nothing left to save";
}

TEST_F(InvoiceReopenWindowTest, AReopenedBillComesBackIntoItsInstanceAfterAKill) {
  const SavedBill s = saved_bill();
  // Reopened in instance 4 by a session that ended before SAVE.
  ASSERT_TRUE(reopen_sale_invoice(conn(), kind_config(InvoiceKind::Vat), {1, 4}, s.vno).outcome.ok);
  // The recorder is in place before the window because the message about the retrieved lines comes
  // while the window opens.
  core::MessageRecorder messages(core::Answer::Yes);
  // Has to be instance 4, the one the bill was reopened in; the lines come back by instance.
  auto w = window(4);
  show(*w);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "UN SAVED BILL ITEMS RETREIVED.");
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 2);
  EXPECT_EQ(child<QLineEdit>(*w, "txt_bill_no")->text(), QString::number(s.bill_no));
  EXPECT_EQ(child<QLabel>(*w, "inv_value")->text(), s.totals.inv_value.to_string(2).c_str());
  EXPECT_EQ(child<QLabel>(*w, "tot_credits")->text(), "30.00");
  EXPECT_EQ(child<QLineEdit>(*w, "txt_transporter")->text(), "SPEED");
  EXPECT_TRUE(child<QLabel>(*w, "lbl_msg")->text().isEmpty());
  EXPECT_TRUE(child<QRadioButton>(*w, "Option1_1")->isChecked());
  // Builds one text of code:amount pairs in order of code, so the comparison does not depend on
  // the order of the rows. It is taken before SAVE and must match afterwards, as saving an
  // unchanged bill again may neither double nor alter its postings.
  const std::string rows =
      value_of<std::string>("select string_agg(code || ':' || amount, ',' order by code) from daybok where vno = $1", s.vno);
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(w->saved_bill_no(), s.bill_no);
  EXPECT_EQ(value_of<std::string>("select string_agg(code || ':' || amount, ',' order by code) from daybok where vno = $1",
                                  s.vno),
            rows);
  // Looks at the whole table, not just this voucher, so no unsaved line may be left in any
  // instance.
  EXPECT_EQ(value<long>("select count(*) from bills where unsaved <> 0"), 0);
}

}  // namespace
}  // namespace pelm::sale::test
