// The purchase window's returns panel and reopening of saved bills as a user
// works them: returns typed and saved, a negative returns total refused
// without trapping the user, the panel hidden once the focus leaves it,
// PREVIOUS BILLS listed and opened, a reopened bill leaving only through
// SAVE, a bill of a locked month only looked at, and a reopened bill
// recovered at the next start with its number and its rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "document/line_store.h"
#include "purchase/purchase_grid.h"
#include "purchase/purchase_window.h"
#include "support/window_test.h"

namespace pelm::purchase {
namespace {

class PurchaseReopenWindowTest : public test::WindowTest {
 protected:
  PurchaseReopenWindowTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(QDate::currentDate().year() - 1, 1, 1);
    s.fy_end = QDate(QDate::currentDate().year() + 1, 12, 31);
    s.vat_regime = 1;
    exec("insert into ledger_grps (code, name, parent, p_type) values (900, 'CREDITORS', 23, 'LIABILITY'), "
         "(901, 'INDIRECT', 0, 'EXPENSE')");
    exec("insert into ledger_acts (code, name, type) values (150, 'Apex Traders', 900), (151, 'Bora Pharma', 900), "
         "(301, 'Freight', 901)");
    exec("insert into manufactures (man_code, man_name) values (1, 'Maker One')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values (1, 'PARACIN 500', '10 TAB', 1)");
    exec("insert into rak (code, name) values (5, 'SHELF A')");
  }
  template <typename T>
  static T* at(QWidget& w, const char* name) { return child<T>(w, name); }
  static void leave_to(QWidget& w, const char* name) {
    at<QWidget>(w, name)->setFocus();
    QApplication::processEvents();
  }
  static void add_line(PurchaseWindow& w) {
    at<QComboBox>(w, "combo_accounts")->setCurrentIndex(0);
    type(w, "txt_product", "PARAC");
    QTest::keyClick(at<QLineEdit>(w, "txt_product"), Qt::Key_Return);
    type(w, "txt_batch", "B7");
    type(w, "tex_exp", "0629");
    type(w, "txt_p_qty", "10");
    type(w, "txt_p_rate", "100");
    type(w, "txt_mrp_in", "157.50");
    type(w, "txt_tax_rate", "5");
    type(w, "txt_s_rate1", "120");
    at<QComboBox>(w, "combo_rak")->setCurrentIndex(0);
    at<QPushButton>(w, "cmd_add")->click();
  }
  // A bill of one line saved through the window, with returns.
  int save_bill(PurchaseWindow& w, const char* bill_no = "A-1") {
    add_line(w);
    type(w, "txt_bill_no", bill_no);
    type(w, "txt_pur_4", "1000");
    type(w, "txt_vat_4", "50");
    w.show_returns(true);
    type(w, "txt_prtn_4", "100");
    type(w, "txt_vrtn_4", "5");
    type(w, "txt_note_no", "CN-9");
    leave_to(w, "txt_bill_no");
    at<QPushButton>(w, "cmd_save")->click();
    EXPECT_EQ(w.lines_grid()->rowCount(), 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
    return value<int>("select max(vno) from daybok");
  }
  void open_listed(PurchaseWindow& w) {
    at<QComboBox>(w, "combo_accounts")->setCurrentIndex(0);
    at<QPushButton>(w, "pre_bills")->click();
    auto* bills = at<QComboBox>(w, "Combo_bills");
    ASSERT_GT(bills->count(), 0);
    bills->setCurrentIndex(0);
    QTest::keyClick(bills, Qt::Key_Return);
  }
  std::string day_book() {
    return value<std::string>(
        "select string_agg(code || ':' || v_type || recact || '>' || payact || '=' || amount, ' ' order by code) "
        "from daybok");
  }
};

TEST_F(PurchaseReopenWindowTest, ReturnsAreTotalledSavedAndANegativeTotalIsRefused) {
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  add_line(w);
  type(w, "txt_bill_no", "A-1");
  type(w, "txt_pur_4", "1000");
  type(w, "txt_vat_4", "50");
  auto* panel = at<QFrame>(w, "pic_creditnotes");
  auto* toggle = at<QLabel>(w, "Label62");
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(toggle->text(), "SHOW CR. NOTES");
  w.show_returns(true);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(toggle->text(), "HIDE CR. NOTES");
  // A lone negative round-off: the total box says so and lets the user go.
  type(w, "txt_rtn_round", "-5");
  leave_to(w, "txt_rtn_tot");
  EXPECT_EQ(at<QLineEdit>(w, "txt_rtn_tot")->text(), "-5");
  EXPECT_EQ(at<QLineEdit>(w, "Text1")->text(), "-5");
  leave_to(w, "txt_prtn_4");
  QApplication::processEvents();
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "INVALID DATA");
  EXPECT_TRUE(at<QLineEdit>(w, "txt_prtn_4")->hasFocus());
  // SAVE refuses it, shows the panel and writes nothing.
  w.show_returns(false);
  EXPECT_EQ(toggle->text(), "SHOW CR. NOTES");
  at<QPushButton>(w, "cmd_save")->click();
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "INVALID DATA");
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(toggle->text(), "HIDE CR. NOTES");
  EXPECT_EQ(value("select count(*) from daybok"), 0);
  // A negative head keeps the focus.
  type(w, "txt_vrtn_4", "-1");
  leave_to(w, "txt_prtn_12");
  QApplication::processEvents();
  EXPECT_TRUE(at<QLineEdit>(w, "txt_vrtn_4")->hasFocus());
  type(w, "txt_vrtn_4", "40");
  type(w, "txt_prtn_4", "1000");
  type(w, "txt_rtn_round", "-0.4");
  leave_to(w, "txt_note_no");
  EXPECT_EQ(at<QLineEdit>(w, "txt_rtn_tot")->text(), "1039.6");
  at<QPushButton>(w, "cmd_save")->click();
  ASSERT_EQ(w.lines_grid()->rowCount(), 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(value("select count(*) from daybok where v_type = 'DN'"), 3);
  EXPECT_EQ(value<std::string>("select cr_amt::text from outstandings"), "10.40");
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(toggle->text(), "SHOW CREDIT NOTES");
  EXPECT_EQ(at<QLineEdit>(w, "txt_rtn_tot")->text(), "0");
  EXPECT_EQ(at<QLineEdit>(w, "Text1")->text(), "");
}

// "Refresh Lists" read the account lists again and gave back the bill's
// accounts, but not those of the returns panel.
TEST_F(PurchaseReopenWindowTest, RefreshListsKeepsEveryAccountChosen) {
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  w.resize(1024, 768);
  show(w);
  w.show_returns(true);
  std::vector<std::pair<QComboBox*, int>> chosen;
  for (const char* name : {"combo_credit", "combo_debit", "combo_rtn_credit", "combo_rtn_debit"}) {
    auto* list = at<QComboBox>(w, name);
    ASSERT_GT(list->count(), 0) << name;
    list->setCurrentIndex(0);
    chosen.emplace_back(list, list->currentData().toInt());
  }
  w.show_returns(false);
  at<QPushButton>(w, "Command9")->click();
  for (const auto& [list, code] : chosen)
    EXPECT_EQ(list->currentData().toInt(), code) << list->objectName().toStdString();
}

TEST_F(PurchaseReopenWindowTest, ABillRefusedForLinesTheWindowHoldsUnseenBringsThoseLinesBack) {
  // A window whose reopening answer was lost shows an empty grid: another
  // bill is refused, and the first one's lines come back to it.
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  w.resize(1024, 768);
  show(w);
  const int x = save_bill(w, "A-1");
  const int y = save_bill(w, "A-2");
  ASSERT_NE(x, y);
  ASSERT_EQ(open_saved_bill(conn(), PurchaseKind::Own, core::logon_state().cur_user_id, x), OpenMode::Modify);
  EXPECT_FALSE(w.open(document::OpenMode::Reopen, y));
  QApplication::processEvents();
  ASSERT_GE(messages.seen.size(), 2u);
  EXPECT_EQ(messages.seen[messages.seen.size() - 2].text, "COMPLETE EXISING ENTRY");
  EXPECT_EQ(messages.seen.back().text, "UN SAVED PURCHASE ITEMS RETREIVED.");
  EXPECT_EQ(w.lines_grid()->rowCount(), 1);
  EXPECT_EQ(at<QLineEdit>(w, "txt_vno")->text().toInt(), x);
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0", y), 1)
      << "the other bill stays as saved";
}

TEST_F(PurchaseReopenWindowTest, PreviousBillsOpensABillThatIsSavedUnderItsOwnNumber) {
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  w.resize(1024, 768);
  show(w);
  const int vno = save_bill(w);
  const std::string rows = day_book();
  auto* pre_bills = at<QPushButton>(w, "pre_bills");
  pre_bills->click();
  EXPECT_EQ(messages.last()->text, "SELECT SUPPLIER");
  add_line(w);
  pre_bills->click();
  EXPECT_EQ(messages.last()->text, "COMPLETE EXISING ENTRY");
  EXPECT_EQ(messages.last()->title, "Pelm INVALID OPERATION");
  w.lines_grid()->setCurrentCell(0, 0);
  at<QPushButton>(w, "cmd_delete_row")->click();

  open_listed(w);
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, kProduct)->text(), "PARACIN 500");
  EXPECT_EQ(at<QLineEdit>(w, "txt_vno")->text().toInt(), vno);
  EXPECT_EQ(at<QLineEdit>(w, "txt_bill_no")->text(), "A-1");
  EXPECT_EQ(at<QLineEdit>(w, "txt_pur_4")->text(), "1000.00");
  EXPECT_EQ(at<QLineEdit>(w, "txt_tot")->text(), "1050.00");
  EXPECT_EQ(at<QLineEdit>(w, "txt_rtn_tot")->text(), "105");
  EXPECT_EQ(at<QLineEdit>(w, "txt_note_no")->text(), "CN-9");
  EXPECT_FALSE(at<QComboBox>(w, "combo_accounts")->isEnabled());
  EXPECT_FALSE(at<QPushButton>(w, "cmd_print")->isEnabled());
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 2 and modify = 1", vno), 1);
  // The reopened bill is saved before the window goes.
  type(w, "txt_vat_4", "60");
  EXPECT_FALSE(w.close());
  EXPECT_EQ(messages.last()->text, "SAVE PURCHASES");
  w.show_returns(true);
  QApplication::processEvents();
  if (const char* dir = std::getenv("PELM_SCREENSHOT_DIR"))
    w.grab().save(QString(dir) + "/purchase_reopened_bill.png");

  leave_to(w, "txt_bill_no");
  at<QPushButton>(w, "cmd_save")->click();
  ASSERT_EQ(g1->rowCount(), 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(value("select vno from sequences"), vno + 1);
  // The same rows under the same codes, the VAT row with its new amount.
  std::string expected = rows;
  expected.replace(expected.find("PR20>150=50.00"), 14, "PR20>150=60.00");
  EXPECT_EQ(day_book(), expected);
  EXPECT_EQ(value<std::string>("select cr_amt::text from outstandings"), "955.00");
}

TEST_F(PurchaseReopenWindowTest, AReopenedBillLeavesTheWindowOnlyThroughSave) {
  // A reopened bill left unchanged closed without SAVE: the window gave its
  // lots back as if it had never been opened.
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  const int vno = save_bill(w);
  const std::string rows = day_book();
  open_listed(w);
  ASSERT_EQ(w.lines_grid()->rowCount(), 1);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(messages.last()->text, "SAVE PURCHASES");
  EXPECT_EQ(w.lines_grid()->rowCount(), 1);
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 2 and modify = 1", vno), 1);
  EXPECT_EQ(day_book(), rows);

  // Saved unchanged, it keeps its number and rows, and the window goes.
  at<QPushButton>(w, "cmd_save")->click();
  ASSERT_EQ(w.lines_grid()->rowCount(), 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(day_book(), rows);
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0", vno), 1);
  EXPECT_TRUE(w.close());
}

TEST_F(PurchaseReopenWindowTest, TheReturnsPanelHidesWhenTheFocusLeavesIt) {
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  w.resize(1024, 768);
  show(w);
  auto* panel = at<QFrame>(w, "pic_creditnotes");
  auto* toggle = at<QLabel>(w, "Label62");
  w.show_returns(true);
  type(w, "txt_prtn_4", "100");
  // Moving about inside the panel keeps it.
  for (const char* inside : {"txt_note_no", "combo_rtn_credit", "txt_vrtn_4"}) {
    leave_to(w, inside);
    EXPECT_TRUE(panel->isVisible()) << inside;
  }
  // A box that refuses keeps the focus, and so the panel.
  type(w, "txt_vrtn_4", "-1");
  leave_to(w, "txt_bill_no");
  QApplication::processEvents();
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "INVALID DATA");
  EXPECT_TRUE(at<QLineEdit>(w, "txt_vrtn_4")->hasFocus());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(toggle->text(), "HIDE CR. NOTES");
  // Left for a field outside it: hidden, its total beside the toggle.
  type(w, "txt_vrtn_4", "5");
  leave_to(w, "txt_bill_no");
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(toggle->text(), "SHOW CREDIT NOTES");
  EXPECT_EQ(at<QLineEdit>(w, "Text1")->text(), "105");
  EXPECT_TRUE(at<QLineEdit>(w, "txt_bill_no")->hasFocus());
  snapshot(w, "purchase_returns_left");
  // The toggle brings it back as it was.
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(toggle->text(), "HIDE CR. NOTES");
  EXPECT_EQ(at<QLineEdit>(w, "txt_vrtn_4")->text(), "5");
}

TEST_F(PurchaseReopenWindowTest, ABillOfALockedMonthIsOnlyLookedAt) {
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  const int vno = save_bill(w);
  exec_params("insert into datalock (month) values ($1)", QDate::currentDate().month());
  open_listed(w);
  ASSERT_EQ(w.lines_grid()->rowCount(), 1);
  EXPECT_TRUE(w.viewing_only());
  for (const char* name : {"cmd_add", "cmd_modify", "cmd_save", "cmd_delete_row", "Command9", "g1", "Picture1",
                           "pic_creditnotes", "txt_bill_no", "tex"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(at<QWidget>(w, name)->isEnabled());
  }
  EXPECT_EQ(at<QLineEdit>(w, "txt_pur_4")->text(), "1000.00");
  // Nothing is held, and the user is never kept in the window.
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 0 and modify = 0", vno), 1);
  EXPECT_TRUE(at<QComboBox>(w, "combo_accounts")->isEnabled());
  EXPECT_TRUE(w.close());
  EXPECT_EQ(w.lines_grid()->rowCount(), 0);
  EXPECT_TRUE(at<QPushButton>(w, "cmd_add")->isEnabled());
}

TEST_F(PurchaseReopenWindowTest, AReopenedBillComesBackWithItsNumberAndRows) {
  int vno = 0;
  std::string rows;
  {
    core::MessageRecorder messages(core::Answer::Yes);
    auto other = file.connect();
    PurchaseWindow w(*other, PurchaseKind::Own);
    show(w);
    vno = save_bill(w);
    rows = day_book();
    open_listed(w);
    ASSERT_EQ(w.lines_grid()->rowCount(), 1);
    w.lines_grid()->setRowCount(0);  // the session ends as a crash would
  }
  // The supplier has meanwhile left the suppliers' groups.
  exec("update ledger_acts set type = 901 where code = 150");
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  QApplication::processEvents();
  ASSERT_EQ(w.lines_grid()->rowCount(), 1);
  EXPECT_EQ(at<QLineEdit>(w, "txt_vno")->text().toInt(), vno);
  EXPECT_EQ(w.state(), document::DocumentState::Modification);
  EXPECT_EQ(at<QLineEdit>(w, "txt_pur_4")->text(), "1000.00");
  EXPECT_EQ(at<QLineEdit>(w, "txt_prtn_4")->text(), "100.00");
  ASSERT_GE(messages.seen.size(), 2u);
  EXPECT_EQ(messages.seen[0].text, "UN SAVED PURCHASE ITEMS RETREIVED.");
  EXPECT_EQ(messages.seen[1].text,
            "THE SUPPLIER OF THE RETRIEVED ITEMS IS NOT IN THE SUPPLIER LIST. SELECT THE SUPPLIER.");
  auto* suppliers = at<QComboBox>(w, "combo_accounts");
  EXPECT_TRUE(suppliers->isEnabled());
  // Back in its group, the supplier is chosen and the bill saved in place.
  exec("update ledger_acts set type = 900 where code = 150");
  w.refresh_lists();
  suppliers->setCurrentIndex(suppliers->findData(150));
  at<QPushButton>(w, "cmd_save")->click();
  ASSERT_EQ(w.lines_grid()->rowCount(), 0) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(day_book(), rows);
  EXPECT_EQ(value("select count(*) from outstandings"), 1);
  EXPECT_EQ(value_of("select count(*) from inventory where vno = $1 and unsaved = 0", vno), 1);
}

}  // namespace
}  // namespace pelm::purchase
