// The customer account panel in the invoice window, driven by clicks on
// controls found by name: "Performance" opens it over the window, the
// ledger in two books, bills and payments with "Hide Cleared Bills",
// profits bill-wise, "&Close", and "Show Profit" on the lines on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/money_text.h"
#include "core/startup/logon_state.h"
#include "sale_fixture.h"
#include "sale_invoice/customer_account_ops.h"
#include "sale_invoice/invoice_window.h"

namespace pelm::sale::test {
namespace {

// Gives one customer two books and two bills. The accounted book opens at 1000 and comes to 1000 +
// 1180 - 400 = 1780; the other opens at 50 and comes to 50 - 50 = 0. Bill C1 is settled in full
// and C2 stays open.
class AccountPanelTest : public SaleFixture {
 protected:
  AccountPanelTest() {
    // A reference to state shared by the whole process, so it is filled in before a window is made
    // and reads it.
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    // Back to the defaults first, so options set by an earlier test in the same process don't
    // carry over.
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    lot(1, 7, "B12", "2027-06-30", 100, 10, "10.00", "5", "14");
    exec_params("update ledger_acts set opbal = 1000, un_opbal = 50 where code = $1", kCustomer);
    post(20, "2026-05-01", kCustomer, 2, "1180.00", "SR", 0);
    post(21, "2026-05-05", 1, kCustomer, "400.00", "RV", 0);
    // The last argument, unact, puts this receipt in the second book; the first book's ledger must
    // leave it out.
    post(22, "2026-05-06", 1, kCustomer, "50.00", "RV", 1);
    // The code the server gives to C1 is kept because the receipt below names the bill it settles
    // by it.
    const int c1 = value_of<int>(
        "insert into outstandings (vno, bill_no, bill_dt, due_dt, party_act, v_type, ori_dr_amt) "
        "values (20, 'C1', '2026-05-01', '2026-05-31', $1, 'SR', 1180) returning code",
        kCustomer);
    exec_params("insert into outstandings (vno, bill_no, bill_dt, due_dt, party_act, v_type, ori_dr_amt) "
                "values (30, 'C2', '2026-05-03', '2026-06-02', $1, 'SR', 500)",
                kCustomer);
    // Settles C1 in full through adj_no and adj_code. The daybook has 400 for the same voucher:
    // the ledger view shows that figure and the bills view this one, so the two need not agree.
    exec_params("insert into outstandings (vno, bill_dt, party_act, v_type, ori_cr_amt, adj_no, adj_code) "
                "values (21, '2026-05-05', $1, 'RV', 1180, 20, $2)",
                kCustomer, c1);
  }
  // Posts one daybook voucher: recact is the account debited and payact the one credited, so a
  // sale has the customer first and a receipt has the customer second.
  void post(int vno, const char* date, int debit, int credit, const char* amount, const char* kind, int unact) {
    exec_params("insert into daybok (vno, vdate, recact, payact, amount, v_type, unact) "
                "values ($1, $2::date, $3, $4, $5::numeric, $6, $7)",
                vno, date, debit, credit, amount, kind, unact);
  }
  // EXPECT is used because ASSERT can't stand in a function that returns a value; a missing
  // control is reported by name and null is returned.
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Finds the control as a plain QWidget, so that labels which act on a click are driven the same
  // way as buttons.
  static void click(QWidget& w, const char* name) { QTest::mouseClick(child<QWidget>(w, name), Qt::LeftButton); }
  // A cell without an item reads as empty, so the blank cells of a grid need no special case.
  static QString cell(QTableWidget* g, int row, int column) {
    auto* item = g->item(row, column);
    return item ? item->text() : QString();
  }
  // The date box is set to 10/05/26, the day up to which the panel reckons its bills. The window
  // is made active because the tests check and move the keyboard focus.
  std::unique_ptr<InvoiceWindow> window() {
    auto w = std::make_unique<InvoiceWindow>(conn(), kind_config(InvoiceKind::Vat), 1);
    w->set_today(kBillDate);
    child<QLineEdit>(*w, "tex")->setText("10/05/26");
    w->resize(1024, 768);
    w->show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    return w;
  }
  // setCurrentIndex() does not emit activated, which Qt keeps for a user's own choice, so the
  // signal is sent by hand.
  void choose_customer(InvoiceWindow& w, int code) {
    auto* c = child<QComboBox>(w, "combo_accounts");
    c->setCurrentIndex(c->findData(code));
    emit c->activated(c->currentIndex());
  }
};

TEST_F(AccountPanelTest, LedgerInTwoBooksBillsProfitsAndClose) {
  core::MessageRecorder messages;
  auto w = window();
  auto* panel = child<QWidget>(*w, "pic_perform");
  EXPECT_FALSE(panel->isVisible());
  choose_customer(*w, kCustomer);
  click(*w, "Label25");
  ASSERT_TRUE(panel->isVisible());
  // The panel must cover the window to within 20 pixels in both directions.
  EXPECT_GT(panel->width(), w->width() - 20);
  EXPECT_GT(panel->height(), w->height() - 20);
  EXPECT_TRUE(child<QRadioButton>(*w, "Option2")->isChecked());

  auto* g = child<QTableWidget>(*w, "g_perform");
  click(*w, "cmd_ledger");
  // Opening, two accounted vouchers, the blank row and the totals.
  ASSERT_EQ(g->rowCount(), 5);
  EXPECT_EQ(cell(g, 0, 0), "01/04/26");
  EXPECT_EQ(cell(g, 0, 1), "Op Bal");
  EXPECT_EQ(cell(g, 0, 2), "1000.00");
  EXPECT_EQ(cell(g, 1, 2), "1180.00");
  // The running balance goes 1000 + 1180 = 2180, then 2180 - 400 = 1780 in row 2. The 50.00
  // receipt of the other book is not there.
  EXPECT_EQ(cell(g, 1, 4), "2180.00");
  EXPECT_EQ(cell(g, 2, 3), "400.00");
  EXPECT_EQ(cell(g, 2, 4), "1780.00");
  EXPECT_EQ(cell(g, 4, 0), "31/03/27");
  EXPECT_EQ(cell(g, 4, 1), "Totals");
  // The debit total takes in the opening: 1000 + 1180. Less the credits of 400 it gives the
  // closing 1780.00 Dr.
  EXPECT_EQ(cell(g, 4, 2), "2180.00");
  EXPECT_EQ(cell(g, 4, 3), "400.00");
  EXPECT_EQ(g->currentRow(), 4);
  EXPECT_EQ(child<QLabel>(*w, "lbl_cls")->text(), "C Bal : 1780.00  Dr.");
  EXPECT_TRUE(g->item(4, 5)->font().bold());

  click(*w, "Option3");
  click(*w, "cmd_ledger");
  EXPECT_EQ(cell(g, 0, 2), "50.00");  // the "No Accounts" opening
  // The opening of 50 less the receipt of 50; a balance of nil carries neither Dr. nor Cr.
  EXPECT_EQ(child<QLabel>(*w, "lbl_cls")->text(), "C Bal : 0.00");

  auto* chk = child<QCheckBox>(*w, "chk_zero");
  // The box belongs to the bills view: hidden in the ledger, shown and ticked with the payments,
  // and hidden again for the profits.
  EXPECT_FALSE(chk->isVisible());
  click(*w, "cmd_payments");
  ASSERT_TRUE(chk->isVisible());
  EXPECT_TRUE(chk->isChecked());
  // C1: bill row, its receipt, TOTALS (settled: hidden); C2: bill row, TOTALS.
  ASSERT_EQ(g->rowCount(), 5);
  EXPECT_EQ(cell(g, 1, 5), "RV");
  EXPECT_EQ(cell(g, 1, 4), "1180.00");
  EXPECT_EQ(cell(g, 2, 0), "TOTALS");
  // Column 9 is what remains of the bill, 1180 - 1180. Columns 6 and 7 hold the date of the
  // receipt and the days from the bill to it, 1 May to 5 May being 4.
  EXPECT_EQ(cell(g, 2, 9), "0.00");
  EXPECT_EQ(cell(g, 2, 6), "05/05/26");
  EXPECT_EQ(cell(g, 2, 7), "4");
  // Cleared bills stay in the grid and are merely hidden, which is why their cells could be read
  // above and why unticking the box brings them back.
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(g->isRowHidden(r)) << r;
  EXPECT_EQ(cell(g, 3, 4), "0.00");
  EXPECT_EQ(cell(g, 4, 9), "500.00");
  EXPECT_EQ(cell(g, 4, 6), "10/05/26");  // no receipt: today
  // Without a receipt the days run to the invoice date: 3 May to 10 May is 7. Column 8 counts from
  // the due date, 2 June, still 23 days ahead, hence -23.
  EXPECT_EQ(cell(g, 4, 7), "7");
  EXPECT_EQ(cell(g, 4, 8), "-23");
  EXPECT_FALSE(g->isRowHidden(3));
  click(*w, "chk_zero");
  EXPECT_FALSE(chk->isChecked());
  for (int r = 0; r < 5; ++r) EXPECT_FALSE(g->isRowHidden(r)) << r;
  EXPECT_TRUE(messages.seen.empty());

  click(*w, "Command2");
  EXPECT_FALSE(chk->isVisible());
  EXPECT_EQ(g->columnCount(), 5);

  click(*w, "cmd_close");
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(AccountPanelTest, WithoutCustomerOrOpenBills) {
  core::MessageRecorder messages;
  auto w = window();
  click(*w, "Label25");
  auto* g = child<QTableWidget>(*w, "g_perform");
  click(*w, "cmd_ledger");
  // With no customer the ledger still sets up its headings but adds no rows, not even an opening
  // or totals.
  EXPECT_EQ(g->rowCount(), 0);
  EXPECT_EQ(g->horizontalHeaderItem(4)->text(), "Running Total");
  click(*w, "cmd_payments");
  // Asking for bills without a customer puts the focus in the customer box and shows no message.
  EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(*w, "combo_accounts"));
  EXPECT_TRUE(messages.seen.empty());

  exec("insert into ledger_acts (code, name, type, city, credit_lmt_days) values (347, 'Quiet Store', 91, 5, 30)");
  child<QPushButton>(*w, "Command9")->click();  // the lists again, with the new customer
  choose_customer(*w, 347);
  // Drops whatever the reload and the choice may have told, so that last() can only be the answer
  // to the click on payments.
  messages.seen.clear();
  click(*w, "Label25");
  click(*w, "cmd_payments");
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->title, "Pelm");
  EXPECT_EQ(messages.last()->text, "NO REFERENCES FOUND AS ON 10/05/26");
  click(*w, "cmd_ledger");
  EXPECT_EQ(cell(g, 0, 3), "0.00");  // an opening of 0 stands under Credit
  EXPECT_EQ(child<QLabel>(*w, "lbl_cls")->text(), "C Bal : 0.00");
}

TEST_F(AccountPanelTest, ShowProfitOfTheLinesOnScreen) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window();
  click(*w, "lbl_profit");
  EXPECT_TRUE(messages.seen.empty());  // no line: nothing
  choose_customer(*w, kCustomer);
  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  // Sent as key strokes, so the product box goes through its own search and choice as it would for
  // a user.
  QTest::keyClicks(p, "parac");
  QTest::keyClick(p, Qt::Key_Return);
  QTest::keyClick(p, Qt::Key_Return);
  child<QLineEdit>(*w, "txt_sqty")->setText("30");
  child<QLineEdit>(*w, "txt_fqty")->setText("3");
  click(*w, "cmd_add");
  ASSERT_EQ(w->lines().size(), 1u);
  const Money cost = w->lines()[0].l_cost;
  // The cost is read from the line instead of being fixed here, and it must not be zero: otherwise
  // costing 30 units or 33 would give the same profit and the two checks below could not tell them
  // apart.
  ASSERT_FALSE(cost.is_zero());
  messages.seen.clear();
  click(*w, "lbl_profit");
  ASSERT_EQ(messages.seen.size(), 1u);
  // 30 at 10.00 less the customer's 10 % is 9.00 a unit.
  EXPECT_EQ(messages.last()->text, core::money_text(Money::from_rupees(270) - cost.times(30)));
  EXPECT_EQ(messages.last()->title, "Brask Pelm");
  // The second figure charges the 3 free units as well, 30 + 3 = 33 at cost, against the same sale
  // of 270.
  click(*w, "Label35");
  EXPECT_EQ(messages.last()->text, core::money_text(Money::from_rupees(270) - cost.times(33)));

  // The panel over the window, for a look.
  if (const char* dir = std::getenv("PELM_SCREENSHOTS")) {
    // Bills for the profit view, added just for the pictures: 12 has two lines, and 15 has 10 free
    // units and none sold.
    exec_params("insert into bills (code, inv_no_credit, vno, op, cuscode, rate, sqty, fqty, l_cost_no_tax) values "
                "(9001, 12, 12, 3, $1, 10, 30, 3, 7.5), (9002, 12, 12, 3, $1, 20, 5, 0, 16.25), "
                "(9003, 15, 15, 3, $1, 12, 0, 10, 9)",
                kCustomer);
    QApplication::processEvents();
    w->grab().save(QString(dir) + "/customer_account_strip.png");
    click(*w, "Label25");
    click(*w, "cmd_ledger");
    QApplication::processEvents();
    w->grab().save(QString(dir) + "/customer_account_ledger.png");
    click(*w, "cmd_payments");
    // Unticks the box, so that the cleared bill C1 is in the picture too.
    click(*w, "chk_zero");
    QApplication::processEvents();
    w->grab().save(QString(dir) + "/customer_account_bills.png");
    click(*w, "Command2");
    QApplication::processEvents();
    w->grab().save(QString(dir) + "/customer_account_profits.png");
  }
}

}  // namespace
}  // namespace pelm::sale::test
