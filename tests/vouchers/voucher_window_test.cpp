// The voucher windows driven through their controls: a receipt against a
// listed bill, an amount refused with a message, AUTO ADJUST keeping what
// no bill takes in the amount box, reopening by number and deleting a line
// (the grid row goes only after the delete is committed), re-dating only
// when the user confirms, contra cheque boxes, the note windows' bill order,
// Escape with the calendar shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "core/shared/opens_vouchers.h"
#include "posting/ledger_identity.h"
#include "posting/open_items.h"
#include "support/keyboard.h"
#include "support/second_user.h"
#include "support/window_test.h"
#include "vouchers/voucher_window.h"

namespace pelm::vouchers {
namespace {

class VoucherWindowTest : public test::WindowTest {
 protected:
  const Period year{QDate(2026, 4, 1), QDate(2027, 3, 31)};
  std::int64_t bill600 = 0, bill700 = 0;

  void SetUp() override {
    exec("insert into ledger_acts (code, name, type) values (501, 'Medico Stores', 24), (601, 'Pharma Dist', 23), "
         "(201, 'State Bank', 26), (301, 'Discount Allowed', 29)");
    bill600 = open_bill("7", "600", QDate(2026, 5, 1));
    bill700 = open_bill("8", "700", QDate(2026, 5, 3));
  }
  void TearDown() override {
    auto faults = test::ledger_identity_faults(conn());
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
  std::int64_t open_bill(const char* no, const char* amount, QDate date, int party = 501, int unact = 0) {
    posting::OpenItem item;
    item.unact = unact;
    item.vno = 10 + static_cast<int>(value("select count(*) from outstandings"));
    item.v_type = "SR";
    item.party_act = party;
    item.bill_no = no;
    item.bill_dt = date;
    item.due_dt = date;
    item.amount = *Money::parse(amount);
    pqxx::work tx(conn());
    auto code = posting::open_item(tx, item);
    tx.commit();
    return code;
  }
  std::string left(std::int64_t code) {
    return value_of<std::string>("select dr_amt::text from outstandings where code = $1", code);
  }
  static void choose(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }
  void start_receipt(VoucherWindow& w) {
    show(w);
    child<QLineEdit>(w, "tex")->setText("10/06/26");
    choose(child<QComboBox>(w, "combo_accounts"), "MEDICO STORES");
    choose(child<QComboBox>(w, "combo_cash"), "CASH");
    child<QListWidget>(w, "lis_cat")->setCurrentRow(1);
  }
};

TEST_F(VoucherWindowTest, ReceiptAgainstAListedBill) {
  core::MessageRecorder messages;
  VoucherWindow w(conn(), VoucherKind::Receipt, year);
  EXPECT_EQ(w.objectName(), "Receipts");
  EXPECT_EQ(w.windowTitle(), "RECEIPT");
  start_receipt(w);
  auto* bills = child<QComboBox>(w, "combo_bills");
  ASSERT_EQ(bills->count(), 2);
  EXPECT_EQ(bills->currentText(), "7") << "the oldest bill is chosen";
  auto* amount = child<QLineEdit>(w, "txt_rec_amt");
  EXPECT_EQ(amount->text(), "600.00");
  EXPECT_EQ(child<QLabel>(w, "tot_due")->text(), "1300.00");
  EXPECT_FALSE(child<QComboBox>(w, "combo_accounts")->isEnabled());

  amount->setText("12abc");
  QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "INVALID AMOUNT");
  EXPECT_EQ(value("select count(*) from daybok"), 0);

  amount->setText("250");
  QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, kColAccount)->text(), "Dr - CASH\nCr - MEDICO STORES");
  EXPECT_EQ(g1->item(0, kColAmount)->text(), "250.00");
  EXPECT_EQ(g1->item(0, kColSerial)->text(), "1");
  EXPECT_TRUE(child<QLineEdit>(w, "txt_vno")->isReadOnly());
  EXPECT_EQ(child<QLabel>(w, "lbl_total")->text(), "TOTAL RECEIPTS : 250.00");
  EXPECT_FALSE(child<QLineEdit>(w, "tex")->isEnabled()) << "a receipt's date is fixed after ADD";
  EXPECT_EQ(left(bill600), "350.00");
  EXPECT_EQ(w.current_vno(), child<QLineEdit>(w, "txt_vno")->text().toInt());
}

// A line settles bills of its own book only: AGAINST REF lists the
// accounted bills; ticking "No Accounts" lists the "No Accounts" book's (and
// the marker says the bill chosen is kept there), unticking lists the
// accounted ones again.
TEST_F(VoucherWindowTest, TheBillsListedAreThoseOfTheLinesBook) {
  const std::int64_t apart = open_bill("9", "400", QDate(2026, 5, 2), 501, 1);
  core::MessageRecorder messages;
  VoucherWindow w(conn(), VoucherKind::Receipt, year);
  start_receipt(w);
  auto* bills = child<QComboBox>(w, "combo_bills");
  auto* no_accounts = child<QCheckBox>(w, "chk_acc");
  ASSERT_EQ(bills->count(), 2);
  EXPECT_EQ(bills->findText("9"), -1);
  EXPECT_EQ(child<QLabel>(w, "tot_due")->text(), "1300.00");

  QTest::mouseClick(no_accounts, Qt::LeftButton);
  ASSERT_TRUE(no_accounts->isChecked());
  ASSERT_EQ(bills->count(), 1);
  EXPECT_EQ(bills->currentText(), "9");
  EXPECT_EQ(child<QLineEdit>(w, "txt_rec_amt")->text(), "400.00");
  EXPECT_EQ(child<QLabel>(w, "tot_due")->text(), "400.00");
  EXPECT_TRUE(child<QLabel>(w, "txt_unacc")->isVisible());
  snapshot(w, "receipt_no_accounts_bills");

  QTest::mouseClick(no_accounts, Qt::LeftButton);
  ASSERT_EQ(bills->count(), 2);
  EXPECT_EQ(bills->currentText(), "7");
  EXPECT_EQ(child<QLineEdit>(w, "txt_rec_amt")->text(), "600.00");
  EXPECT_FALSE(child<QLabel>(w, "txt_unacc")->isVisible());

  QTest::mouseClick(no_accounts, Qt::LeftButton);
  child<QLineEdit>(w, "txt_rec_amt")->setText("150");
  QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(value_of<std::string>("select unact || ' ' || dr_amt from outstandings where code = $1", apart),
            "1 250.00");
  EXPECT_EQ(left(bill600), "600.00");
  EXPECT_TRUE(messages.seen.empty()) << messages.seen.front().text.toStdString();
}

TEST_F(VoucherWindowTest, TheTotalBalanceFollowsEveryLineAddedOrTakenBack) {
  // "Total  Balance" kept the figure read before the first line: 1300.00
  // after 250 was received against the first bill.
  core::MessageRecorder messages(core::Answer::Yes);
  VoucherWindow w(conn(), VoucherKind::Receipt, year);
  start_receipt(w);
  auto* total = child<QLabel>(w, "tot_due");
  EXPECT_EQ(total->text(), "1300.00");
  child<QLineEdit>(w, "txt_rec_amt")->setText("250");
  QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(total->text(), "1050.00");
  // The next line against the other bill, listed again.
  child<QListWidget>(w, "lis_cat")->setCurrentRow(1);
  choose(child<QComboBox>(w, "combo_bills"), "8");
  child<QLineEdit>(w, "txt_rec_amt")->setText("700");
  QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(total->text(), "350.00");

  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 2);
  g1->setCurrentCell(1, kColAmount);
  QTest::keyClick(g1, Qt::Key_Delete);
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(total->text(), "1050.00") << "a line taken back opens its bill again";
  EXPECT_EQ(left(bill700), "700.00");
}

TEST_F(VoucherWindowTest, AutoAdjustKeepsWhatNoBillTakesInTheAmountBox) {
  core::MessageRecorder messages;
  VoucherWindow w(conn(), VoucherKind::Receipt, year);
  start_receipt(w);
  child<QLineEdit>(w, "txt_rec_amt")->setText("1500");
  QTest::mouseClick(child<QPushButton>(w, "Command3"), Qt::LeftButton);
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 2);
  EXPECT_EQ(g1->item(1, kColRef)->text(), "8");
  EXPECT_EQ(child<QLabel>(w, "lbl_total")->text(), "TOTAL RECEIPTS : 1300.00");
  EXPECT_EQ(child<QLineEdit>(w, "txt_rec_amt")->text(), "200.00");
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "NO MORE BILLS TO ADJUST. AMOUNT LEFT : 200.00");
  EXPECT_EQ(left(bill600), "0.00");
  EXPECT_EQ(left(bill700), "0.00");

  // With ON ACCOUNT chosen the button refuses.
  child<QListWidget>(w, "lis_cat")->setCurrentRow(2);
  const long rows = value("select count(*) from daybok");
  QTest::mouseClick(child<QPushButton>(w, "Command3"), Qt::LeftButton);
  EXPECT_EQ(messages.last()->text, "CHOOSE AGAINST REF AND A BILL TO ADJUST.");
  EXPECT_EQ(value("select count(*) from daybok"), rows);
}

TEST_F(VoucherWindowTest, ReopenDeleteAndRedate) {
  core::MessageRecorder messages(core::Answer::Yes);
  int vno = 0;
  {
    VoucherWindow w(conn(), VoucherKind::Payment, year);
    show(w);
    child<QLineEdit>(w, "tex")->setText("10/06/26");
    choose(child<QComboBox>(w, "combo_accounts"), "DISCOUNT ALLOWED");
    EXPECT_FALSE(child<QListWidget>(w, "lis_cat")->isEnabled()) << "not a party: on account only";
    choose(child<QComboBox>(w, "combo_cash"), "CASH");
    for (const char* a : {"10", "20", "30"}) {
      child<QLineEdit>(w, "txt_rec_amt")->setText(a);
      QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
    }
    vno = child<QLineEdit>(w, "txt_vno")->text().toInt();
    ASSERT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 3);
  }
  VoucherWindow w(conn(), VoucherKind::Payment, year);
  show(w);
  auto* number = child<QLineEdit>(w, "txt_vno");
  number->setText(QString::number(vno));
  QTest::keyClick(number, Qt::Key_Return);
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 3);
  EXPECT_EQ(child<QLineEdit>(w, "tex")->text(), "10/06/26");

  g1->setCurrentCell(1, kColAmount);
  QTest::keyClick(g1, Qt::Key_Delete);
  EXPECT_EQ(g1->rowCount(), 2);
  EXPECT_EQ(child<QLineEdit>(w, "txt_rec_amt")->text(), "20.00") << "the deleted line is back in the boxes";
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1", vno), 2);

  // Re-dating asks first and rewrites every row once.
  auto* date = child<QLineEdit>(w, "tex");
  date->setFocus();
  date->setText("12/06/26");
  QTest::keyClick(date, Qt::Key_Tab);
  EXPECT_EQ(value_of<long>("select count(*) from daybok where vno = $1 and vdate = '2026-06-12'", vno), 2);
  EXPECT_EQ(messages.last()->text.left(22), "CHANGE THE DATE OF VOU");
}

// A voucher recalled by its number by a clerk without "Voucher
// Modification" says why.
TEST_F(VoucherWindowTest, AVoucherRecalledWithoutTheRightSaysWhy) {
  core::MessageRecorder messages(core::Answer::Yes);
  int vno = 0;
  {
    VoucherWindow w(conn(), VoucherKind::Payment, year);
    show(w);
    child<QLineEdit>(w, "tex")->setText("10/06/26");
    choose(child<QComboBox>(w, "combo_accounts"), "DISCOUNT ALLOWED");
    choose(child<QComboBox>(w, "combo_cash"), "CASH");
    child<QLineEdit>(w, "txt_rec_amt")->setText("10");
    QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
    vno = child<QLineEdit>(w, "txt_vno")->text().toInt();
    ASSERT_GT(vno, 0);
  }
  pelm::test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mnu_vouchers", "mnu_pay"});
  auto clerk = clerk_user.connect();
  const auto before = messages.seen.size();
  VoucherWindow w(*clerk, VoucherKind::Payment, year);
  show(w);
  auto* number = child<QLineEdit>(w, "txt_vno");
  number->setFocus();
  QTest::keyClicks(number, QString::number(vno));
  QTest::keyClick(number, Qt::Key_Return);
  ASSERT_EQ(messages.seen.size(), before + 1) << "the recall said nothing";
  EXPECT_EQ(messages.last()->title, "Pelm : PERMISSION DENIED.");
  EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 0);
}

// The ledger's double click hands a voucher over through core::OpensVouchers.
// The payment window went on showing the last party's ledger and closing
// balance after another party was chosen; then the panel stayed empty
// after the party was chosen and after a line was posted, until Refresh.
TEST_F(VoucherWindowTest, TheLedgerPanelShowsThePartyChosenAndEachLinePosted) {
  core::MessageRecorder messages(core::Answer::Yes);
  for (const VoucherKind kind : {VoucherKind::Receipt, VoucherKind::Payment}) {
    SCOPED_TRACE(kind == VoucherKind::Receipt ? "receipt" : "payment");
    const bool receipt = kind == VoucherKind::Receipt;
    VoucherWindow w(conn(), kind, year);
    show(w);
    child<QLineEdit>(w, "tex")->setText("10/06/26");
    auto* panel = child<QTableWidget>(w, "g2");
    auto* closing = child<QLabel>(w, "lbl_cls");
    choose(child<QComboBox>(w, "combo_accounts"), receipt ? "MEDICO STORES" : "PHARMA DIST");
    ASSERT_EQ(panel->rowCount(), 3) << "opening, blank and totals rows";
    EXPECT_EQ(panel->item(0, 1)->text(), "Op Bal");
    EXPECT_EQ(closing->text(), "Closing Balance : 0.00");

    child<QListWidget>(w, "lis_cat")->setCurrentRow(2);  // ON ACCOUNT
    choose(child<QComboBox>(w, "combo_cash"), "CASH");
    child<QLineEdit>(w, "txt_rec_amt")->setText("250");
    QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
    ASSERT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
    ASSERT_EQ(panel->rowCount(), 4) << "the line posted is in the ledger at once";
    EXPECT_EQ(panel->item(1, 1)->text(), receipt ? "RV" : "PV");
    EXPECT_EQ(closing->text(), receipt ? "Closing Balance : 250.00  Cr." : "Closing Balance : 250.00  Dr.");

    choose(child<QComboBox>(w, "combo_accounts"), "DISCOUNT ALLOWED");
    ASSERT_EQ(panel->rowCount(), 3) << "the party chosen now, not the last one";
    EXPECT_EQ(closing->text(), "Closing Balance : 0.00");
  }
}

// Entering the kind list chose AGAINST REF and listed the party's bills at
// once: a party without open bills sent the clerk back to the party with
// "NO REFERENCES FOUND" before ADVANCE or ON ACCOUNT could be chosen.
TEST_F(VoucherWindowTest, TheBillsAreListedWhenTheKindListIsLeftOnAgainstRef) {
  core::MessageRecorder messages(core::Answer::Yes);
  VoucherWindow w(conn(), VoucherKind::Receipt, year);
  show(w);
  child<QLineEdit>(w, "tex")->setText("10/06/26");
  auto* parties = child<QComboBox>(w, "combo_accounts");
  choose(parties, "PHARMA DIST");  // no bill open
  auto* kinds = child<QListWidget>(w, "lis_cat");
  ASSERT_TRUE(kinds->isEnabled());
  kinds->setFocus();
  EXPECT_EQ(kinds->currentRow(), 1);
  EXPECT_TRUE(messages.seen.empty());
  QTest::keyClick(kinds, Qt::Key_Up);
  QTest::keyClick(kinds, Qt::Key_Tab);
  EXPECT_TRUE(messages.seen.empty()) << "ADVANCE lists nothing";
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_NE(QApplication::focusWidget()->objectName(), "combo_accounts");

  kinds->setFocus();
  kinds->setCurrentRow(1);  // a party without bills: said so on the spot
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "NO REFERENCES FOUND AS ON 10/06/26");
  choose(parties, "MEDICO STORES");
  kinds->setCurrentRow(-1);
  kinds->setFocus();
  QTest::keyClick(kinds, Qt::Key_Tab);
  EXPECT_EQ(child<QComboBox>(w, "combo_bills")->count(), 2) << "leaving on AGAINST REF lists the bills";
}

// "GREEN CROSS" typed into the receipt's party list chose STATE BANK: the
// Shift of each capital started the typing again.
TEST_F(VoucherWindowTest, APartyNameTypedWithShiftChoosesThePartyTyped) {
  exec("insert into ledger_acts (code, name, type) values (502, 'Green Cross', 24)");
  core::MessageRecorder messages(core::Answer::Yes);
  VoucherWindow w(conn(), VoucherKind::Receipt, year);
  show(w);
  auto* parties = child<QComboBox>(w, "combo_accounts");
  for (const auto& [typed, code] : {std::pair{"GREEN CROSS", 502}, {"MEDICO S", 501}, {"Pharma D", 601}}) {
    SCOPED_TRACE(typed);
    child<QLineEdit>(w, "tex")->setFocus();
    parties->setFocus();
    QApplication::processEvents();
    test::type_as_keyboard(parties, typed);
    EXPECT_EQ(parties->currentData().toInt(), code);
  }
}

// The reference box went on reading "ON ACCOUNT" (the last party's kind)
// while the kind list stood on AGAINST REF for the next party.
TEST_F(VoucherWindowTest, TheReferenceBoxReadsTheKindChosen) {
  core::MessageRecorder messages(core::Answer::Yes);
  VoucherWindow w(conn(), VoucherKind::Receipt, year);
  show(w);
  child<QLineEdit>(w, "tex")->setText("10/06/26");
  auto* kinds = child<QListWidget>(w, "lis_cat");
  auto* reference = child<QComboBox>(w, "combo_bills");
  choose(child<QComboBox>(w, "combo_accounts"), "DISCOUNT ALLOWED");  // takes no references
  ASSERT_EQ(kinds->currentRow(), 2);
  EXPECT_EQ(reference->currentText(), "ON ACCOUNT");
  choose(child<QComboBox>(w, "combo_accounts"), "MEDICO STORES");
  kinds->setFocus();
  ASSERT_EQ(kinds->currentItem()->text(), "AGAINST REF");
  EXPECT_EQ(reference->currentText(), "") << "no bill yet";
  QTest::keyClick(kinds, Qt::Key_Tab);
  EXPECT_EQ(reference->currentText(), "7") << "leaving the list on AGAINST REF lists the bills";
  kinds->setCurrentRow(0);
  EXPECT_EQ(reference->currentText(), "ADVANCE");
  kinds->setCurrentRow(1);
  EXPECT_NE(reference->currentText(), "ADVANCE");
}

TEST_F(VoucherWindowTest, TheLedgerHandsOverASavedVoucher) {
  core::MessageRecorder messages(core::Answer::Yes);
  int vno = 0;
  {
    VoucherWindow w(conn(), VoucherKind::Payment, year);
    show(w);
    child<QLineEdit>(w, "tex")->setText("10/06/26");
    choose(child<QComboBox>(w, "combo_accounts"), "DISCOUNT ALLOWED");
    choose(child<QComboBox>(w, "combo_cash"), "CASH");
    for (const char* a : {"10", "20"}) {
      child<QLineEdit>(w, "txt_rec_amt")->setText(a);
      QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
    }
    vno = child<QLineEdit>(w, "txt_vno")->text().toInt();
  }
  VoucherWindow w(conn(), VoucherKind::Payment, year);
  show(w);
  core::OpensVouchers& opener = w;
  EXPECT_FALSE(opener.holds_voucher());
  EXPECT_FALSE(opener.open_voucher("PV", vno + 100)) << "no such voucher";
  EXPECT_FALSE(opener.holds_voucher());
  ASSERT_TRUE(opener.open_voucher("PV", vno));
  EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 2);
  EXPECT_EQ(child<QLineEdit>(w, "txt_vno")->text().toInt(), vno);
  EXPECT_TRUE(opener.holds_voucher()) << "a second hand-over leaves the shown voucher alone";
}

TEST_F(VoucherWindowTest, ContraHidesTheChequeBoxesForCash) {
  core::MessageRecorder messages;
  VoucherWindow w(conn(), VoucherKind::Contra, year);
  EXPECT_EQ(w.windowTitle(), "CONTRA ENTRY");
  show(w);
  child<QLineEdit>(w, "tex")->setText("10/06/26");
  choose(child<QComboBox>(w, "combo_accounts"), "CASH");
  EXPECT_TRUE(child<QLineEdit>(w, "txt_chq_no")->isHidden());
  // A click on a cheque caption shows its box, another hides it again.
  for (const auto& [caption, box] : {std::pair{"CHQ NO", "txt_chq_no"}, std::pair{"CHQ DATE", "tex_chq"}}) {
    QLabel* label = nullptr;
    for (QLabel* l : w.findChildren<QLabel*>())
      if (l->text() == caption) label = l;
    ASSERT_NE(label, nullptr) << caption;
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(child<QLineEdit>(w, box)->isHidden()) << box;
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(w, box)->isHidden()) << box;
  }
  choose(child<QComboBox>(w, "combo_cash"), "STATE BANK");
  child<QLineEdit>(w, "txt_rec_amt")->setText("1000");
  QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(value<std::string>("select recact || '>' || payact || ' ' || amount || ' ' || pur_bill_no from daybok"),
            "201>1 1000.00 ON ACCOUNT");
  EXPECT_EQ(value("select count(*) from outstandings where v_type = 'CE'"), 0);
}

// The contra window's panel: a month shows its vouchers in date order under
// "A Op Bal"; a day lists them by type, with no blank row before the
// totals; a date box without a whole date empties it.
TEST_F(VoucherWindowTest, ContraPanelByMonthAndByDay) {
  core::MessageRecorder messages;
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type) values "
       "(5, '2026-06-15', 1, 301, 10, 'RV'), (6, '2026-06-15', 301, 1, 4, 'CE'), (7, '2026-06-15', 1, 301, 2, 'JV'), "
       "(8, '2026-06-20', 1, 301, 1, 'RV')");
  VoucherWindow w(conn(), VoucherKind::Contra, year);
  show(w);
  choose(child<QComboBox>(w, "combo_accounts"), "CASH");
  auto* panel = child<QTableWidget>(w, "g2");
  const auto column = [&](int c) {
    QStringList out;
    for (int r = 0; r < panel->rowCount(); ++r) out << (panel->item(r, c) ? panel->item(r, c)->text() : QString());
    return out.join(",").toStdString();
  };
  QTest::mouseClick(child<QPushButton>(w, "Label18_3"), Qt::LeftButton);  // June
  EXPECT_EQ(column(1), "A Op Bal,RV,CE,JV,RV,,Totals");
  EXPECT_EQ(column(0), "01/06/26,15/06/26,15/06/26,15/06/26,20/06/26, ,30/06/26");
  child<QLineEdit>(w, "tex3")->setText("15/06/26");
  EXPECT_EQ(column(1), "A Op Bal,CE,JV,RV,Totals");
  EXPECT_EQ(column(0), "15/06/26,15/06/26,15/06/26,15/06/26,15/06/26");
  EXPECT_EQ(column(4), ",6.00,8.00,10.00,8.00") << "each row keeps its running total";
  for (const int r : {0, panel->rowCount() - 1}) {
    EXPECT_TRUE(panel->item(r, 3)->font().bold()) << r;
    EXPECT_EQ(panel->item(r, 3)->background().color(), QColor(0xFF, 0xC0, 0xFF)) << r;
  }
  EXPECT_FALSE(panel->item(1, 3)->font().bold());
  EXPECT_EQ(panel->currentRow(), panel->rowCount() - 1) << "the totals row current";
  child<QLineEdit>(w, "tex3")->setText("15/06/2");
  EXPECT_EQ(panel->rowCount(), 0);
}

TEST_F(VoucherWindowTest, CreditNoteListsBillsDueByItsDateInNumberOrder) {
  core::MessageRecorder messages;
  open_bill("10", "50", QDate(2026, 5, 1));
  open_bill("9", "40", QDate(2026, 5, 1));
  VoucherWindow w(conn(), VoucherKind::CreditNote, year);
  show(w);
  child<QLineEdit>(w, "tex")->setText("01/05/26");
  choose(child<QComboBox>(w, "combo_accounts"), "MEDICO STORES");
  child<QListWidget>(w, "lis_cat")->setCurrentRow(1);
  auto* bills = child<QComboBox>(w, "combo_bills");
  QStringList listed;
  for (int i = 0; i < bills->count(); ++i) listed << bills->itemText(i);
  EXPECT_EQ(listed, (QStringList{"7", "9", "10"})) << "bill 8 is due later";
  EXPECT_EQ(bills->currentIndex(), -1);
  bills->setCurrentIndex(1);
  EXPECT_EQ(child<QLineEdit>(w, "txt_rec_amt")->text(), "40.00");
  choose(child<QComboBox>(w, "combo_cash"), "DISCOUNT ALLOWED");
  QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(value<std::string>("select recact || '>' || payact || ' ' || amount from daybok where v_type = 'CN'"),
            "301>501 40.00");
}

// With the calendar shown, Escape in the receipt put it away and gave the
// date the focus from every field: the reference kinds were left, the
// narration did not go back to the party. The calendar goes and Escape
// keeps its rules: nothing more in the kinds, the party kept (the window
// stays), back to the party from the narration, an amount or the calendar.
TEST_F(VoucherWindowTest, EscapeWithTheCalendarShownPutsItAwayAndKeepsItsRules) {
  core::MessageRecorder messages(core::Answer::Yes);
  for (const VoucherKind kind : {VoucherKind::Receipt, VoucherKind::Payment}) {
    VoucherWindow w(conn(), kind, year);
    show(w);
    child<QLineEdit>(w, "tex")->setText("10/06/26");
    auto* party = child<QComboBox>(w, "combo_accounts");
    choose(party, "MEDICO STORES");
    child<QListWidget>(w, "lis_cat")->setCurrentRow(2);  // ON ACCOUNT: leaving the kinds lists no bills
    auto* calendar = child<QWidget>(w, "Calendar1");
    // The field with the focus when Escape comes (none: the calendar's own).
    const std::pair<const char*, const char*> cases[] = {{"lis_cat", "lis_cat"},
                                                         {"txt_narration", "combo_accounts"},
                                                         {"combo_accounts", "combo_accounts"},
                                                         {"txt_rec_amt", "combo_accounts"},
                                                         {nullptr, "combo_accounts"}};
    for (const auto& [field, after] : cases) {
      SCOPED_TRACE(field ? field : "Calendar1");
      QTest::mouseClick(child<QWidget>(w, "Label17"), Qt::LeftButton);
      if (field) child<QWidget>(w, field)->setFocus();
      QApplication::processEvents();
      ASSERT_TRUE(calendar->isVisible());
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QApplication::processEvents();
      EXPECT_FALSE(calendar->isVisible());
      ASSERT_TRUE(w.isVisible()) << "Escape closed the window";
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), after);
    }
    // Shown no more, Escape from the party closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
  }
  EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
}

}  // namespace
}  // namespace pelm::vouchers
