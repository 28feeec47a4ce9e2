// The central-sales-tax and agent windows: the one invoice window
// configured by kind. Their captions, lists and marks at opening, a CST
// bill through the keys with its CST % fixed once a line is in, the agent
// stock offered to the agent window, every instance of both kinds finding
// its own unsaved lines again after the program was killed, and what each
// kind does its own way: the focus colours, the customer list dropping
// down, the overdue-bills question and columns, the salesman, the keys of
// the lines grid, the CST line's power, the credits kept or dropped on
// Cash, the rights and the Super User box, the "Date" caption, the overdue
// bills widening past the side column, the transporter box emptied, the
// CST ADD without a batch, what a new bill empties and the profit label
// that does nothing.
#include <gtest/gtest.h>

#include <utility>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "core/mainwindow/menu_rights.h"
#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "invoice_window_fixture.h"
#include "stock_out/line_panel.h"
#include "support/keyboard.h"

namespace pelm::sale::test {
namespace {

class InvoiceKindWindowsTest : public InvoiceWindowFixture {
 protected:
  InvoiceKindWindowsTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 5;
    lot(1, 7, "OWN5", "2027-06-30", 100, 0, "10.00", "5", "14");
    lot(2, 7, "CA5", "2027-06-30", 50, 0, "12.00", "5", "14", 13);
  }
  void add(InvoiceWindow& w, const char* product, const char* qty) {
    auto* p = child<QLineEdit>(w, "txt_product");
    p->setFocus();
    QTest::keyClicks(p, product);
    QTest::keyClick(p, Qt::Key_Return);  // the lots
    QTest::keyClick(p, Qt::Key_Return);  // the first lot
    child<QLineEdit>(w, "txt_sqty")->setText(qty);
    child<QLineEdit>(w, "txt_dis1")->setText("0");
    QTest::mouseClick(child<QPushButton>(w, "cmd_add"), Qt::LeftButton);
  }
  static QString text(QWidget& w, const char* label) { return child<QLabel>(w, label)->text(); }
  static QColor base(QWidget& w, const char* field) { return child<QWidget>(w, field)->palette().color(QPalette::Base); }
  // An open bill of the customer, billed on 01/04/26.
  void open_bill(int vno, const char* due) {
    exec_params("insert into outstandings (vno, bill_no, bill_dt, due_dt, ori_dr_amt, party_act, v_type) "
                "values ($1, $4, '2026-04-01', $2::date, 100, $3, 'SR')",
                vno, due, kCustomer, std::to_string(vno));
  }
};

const QColor kCyan(0x80, 0xFF, 0xFF), kWhite(Qt::white), kGrey(0xE0, 0xE0, 0xE0);

TEST_F(InvoiceKindWindowsTest, ACstBillWithItsPercentFixedOnceALineIsIn) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1, InvoiceKind::CentralSalesTax);
  show(*w);
  EXPECT_EQ(w->objectName(), "Invoice_cform");
  EXPECT_EQ(text(*w, "Label3"), "CST SALES");
  EXPECT_EQ(text(*w, "Label9"), "CST");
  EXPECT_EQ(text(*w, "Label28"), "CST COL ON");
  auto* type = child<QComboBox>(*w, "combo_inv_type");
  EXPECT_EQ(type->count(), 6);
  EXPECT_EQ(type->currentText(), "6. C S T BILLING");
  EXPECT_FALSE(type->isEnabled());
  auto* cst = child<QLineEdit>(*w, "txt_cst");
  EXPECT_EQ(cst->text(), "2");
  EXPECT_FALSE(child<QCheckBox>(*w, "chk_dealer")->isChecked());
  cst->setText("3");
  choose_customer(*w);
  add(*w, "parac", "10");
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  // The own stock, taxed at the CST % in the high-class columns.
  EXPECT_EQ(g1->item(0, kColBatch)->text(), "OWN5");
  EXPECT_EQ(g1->item(0, kColTaxRate)->text(), "3.00");
  EXPECT_EQ(g1->item(0, kColSalesHigh)->text(), "100.00");
  EXPECT_EQ(g1->item(0, kColVatHigh)->text(), "3.00");
  EXPECT_EQ(text(*w, "tot_vat_sales12"), "100.00");
  EXPECT_EQ(text(*w, "tot_vat12"), "3.00");
  EXPECT_EQ(text(*w, "inv_value"), "103.00");
  EXPECT_FALSE(cst->isEnabled());
  EXPECT_EQ(cst->text(), "3.00");
  // A click on any of the head's captions opens the customer list again.
  auto* customers = child<QComboBox>(*w, "combo_accounts");
  EXPECT_FALSE(customers->isEnabled());
  for (const char* caption : {"Label1_12", "Label1_2", "Label1_1", "Label1_5", "Label1_0", "Label1_4"}) {
    customers->setEnabled(false);
    QTest::mouseClick(child<QLabel>(*w, caption), Qt::LeftButton);
    EXPECT_TRUE(customers->isEnabled()) << caption;
  }
  EXPECT_FALSE(w->close());
  EXPECT_EQ(messages.last()->text, "SAVE BEFORE CLOSING.");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);

  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(g1->rowCount(), 0);
  EXPECT_TRUE(cst->isEnabled());
  EXPECT_EQ(value<std::string>("select string_agg(recact || '>' || payact || ' ' || amount || ' ' || is_sale, ', ' "
                               "order by code) from daybok"),
            "345>6 100.00 1, 345>14 3.00 1");
}

TEST_F(InvoiceKindWindowsTest, TheAgentWindowSellsTheAgentStock) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1, InvoiceKind::Agent);
  show(*w);
  EXPECT_EQ(w->objectName(), "Invoice_CA");
  // The captions name the rates the file's agent lots carry (5 and 14 %
  // here), as its ledger accounts and prints do.
  EXPECT_EQ(text(*w, "Label2"), " 5 % CA SALES");
  EXPECT_EQ(text(*w, "Label3"), " 14 %  CA SALES");
  EXPECT_EQ(text(*w, "Label7"), " DIS 14 % CA");
  EXPECT_EQ(text(*w, "Label10"), " VAT 5 %");
  EXPECT_EQ(text(*w, "Label9"), " VAT 14  %");
  EXPECT_EQ(child<QComboBox>(*w, "combo_inv_type")->currentText(), "3. MRP ON S.QTY");
  EXPECT_TRUE(child<QCheckBox>(*w, "chk_dealer")->isChecked());
  EXPECT_EQ(w->findChild<QLineEdit*>("txt_cst"), nullptr);
  // Labels 4 to 6 stand for the VAT invoice's instances.
  EXPECT_NE(w->findChild<QLabel*>("Label33"), nullptr);
  choose_customer(*w);
  add(*w, "parac", "5");
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(g1->item(0, kColBatch)->text(), "CA5");
  EXPECT_EQ(value<long>("select count(*) from bills where ca_sale = 1 and unsaved = 2"), 1);
  // The 5 % lot's sale stands under the 5 % captions, in the grid too.
  QStringList headings;
  for (int c = 0; c < g1->columnCount(); ++c) headings << g1->horizontalHeaderItem(c)->text();
  EXPECT_TRUE(headings.contains("V.S 5%")) << headings.join("|").toStdString();
  EXPECT_TRUE(headings.contains("VAT 5%")) << headings.join("|").toStdString();
  EXPECT_FALSE(headings.contains("VAT 4%"));
  EXPECT_NE(text(*w, "tot_vat_sales4"), "0.00");
  EXPECT_EQ(text(*w, "Label10"), " VAT 5 %");
}

// Each kind's product list and batch list over lots expiring on the first
// day of the invoice month (and on the day before), with the captions over
// the batch list: the warning shows while a listed batch expires this month.
TEST_F(InvoiceKindWindowsTest, EachKindListsTheBatchesOfTheMonthItSells) {
  lots_around_the_first_of_the_month();
  lot(21, 10, "OWN-LATE", "2027-01-31", 3, 0, "10.00", "5");  // the own stock the CST list counts
  struct Case {
    InvoiceKind kind;
    const char* sqty;
    const char* other_heading;
    const char* other;
    QStringList batches;
    bool warning;
  };
  const Case cases[] = {
      {InvoiceKind::Vat, "3", "Non S. QTY", "72", {"OWN-LATE"}, false},
      {InvoiceKind::CentralSalesTax, "3", "POWER", "", {"OWN-1ST", "OWN-LATE"}, true},
      {InvoiceKind::Agent, "7", "Non S. QTY", "41", {"CA-1ST"}, true},
  };
  for (const Case& c : cases) {
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    choose_customer(*w);
    auto* product = child<QLineEdit>(*w, "txt_product");
    product->setFocus();
    pelm::test::type_as_keyboard(product, "para_");
    auto* g = child<QTableWidget>(*w, "g");
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->item(0, 2)->text(), c.sqty);
    EXPECT_EQ(g->horizontalHeaderItem(4)->text(), c.other_heading);
    EXPECT_EQ(g->item(0, 4)->text(), c.other);
    EXPECT_EQ(child<QWidget>(*w, "Picture1")->isVisible(), false);
    QTest::keyClick(product, Qt::Key_Return);
    auto* g2 = child<QTableWidget>(*w, "g2");
    ASSERT_TRUE(g2->isVisible());
    QStringList batches;
    for (int r = 0; r < g2->rowCount(); ++r) batches << g2->item(r, 0)->text();
    EXPECT_EQ(batches, c.batches);
    EXPECT_TRUE(child<QWidget>(*w, "Picture1")->isVisible());
    EXPECT_EQ(child<QLabel>(*w, "Label17")->text(), "INFORMATION OF  BATCHES FOR SELECTED PRODUCT.");
    EXPECT_EQ(child<QWidget>(*w, "Picture3")->isVisible(), c.warning);
    EXPECT_EQ(child<QLabel>(*w, "Label15")->text(),
              "WARNING LIST OF  BATCHES DUE FOR EXPIRY IN CURRENT MONTH OF SELECTED PRODUCT.");
    QTest::keyClick(product, Qt::Key_Escape);  // the batch list goes, and its captions with it
    EXPECT_FALSE(g2->isVisible());
    EXPECT_FALSE(child<QWidget>(*w, "Picture1")->isVisible());
    EXPECT_FALSE(child<QWidget>(*w, "Picture3")->isVisible());
  }
}

// Six CST and three agent windows with unsaved lines, the program killed:
// each instance made again finds its own lines and no other's.
TEST_F(InvoiceKindWindowsTest, EveryInstanceOfBothKindsIsRecovered) {
  for (int n = 1; n <= 6; ++n)
    ASSERT_TRUE(add_invoice_line(conn(), kind_config(InvoiceKind::CentralSalesTax), {1, n},
                                 line(1, n, "10.00", n % 2 ? "2" : "4", 0, "0", "0", kCstTaxType))
                    .outcome.ok);
  for (int n = 1; n <= 3; ++n)
    ASSERT_TRUE(add_invoice_line(conn(), kind_config(InvoiceKind::Agent), {1, n}, line(2, 10 + n, "12.00", "5"))
                    .outcome.ok);
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    core::MessageRecorder messages;
    auto w = window(n, InvoiceKind::CentralSalesTax);
    show(*w);
    auto* g1 = child<QTableWidget>(*w, "g1");
    ASSERT_EQ(g1->rowCount(), 1);
    EXPECT_EQ(g1->item(0, kColQty)->text(), QString::number(n));
    // The CST % box shows the rate the lines were added with, and stays fixed.
    EXPECT_EQ(child<QLineEdit>(*w, "txt_cst")->text(), n % 2 ? "2.00" : "4.00");
    EXPECT_FALSE(child<QLineEdit>(*w, "txt_cst")->isEnabled());
    EXPECT_EQ(messages.last()->text, "UN SAVED BILL ITEMS RETREIVED.");
  }
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    core::MessageRecorder messages;
    auto w = window(n, InvoiceKind::Agent);
    show(*w);
    auto* g1 = child<QTableWidget>(*w, "g1");
    ASSERT_EQ(g1->rowCount(), 1);
    EXPECT_EQ(g1->item(0, kColQty)->text(), QString::number(10 + n));
    EXPECT_EQ(g1->item(0, kColBatch)->text(), "CA5");
  }
  // The VAT invoice's instances hold none of them.
  core::MessageRecorder messages;
  auto vat = window(1);
  show(*vat);
  EXPECT_EQ(child<QTableWidget>(*vat, "g1")->rowCount(), 0);
}

// The agent invoice colours its fields on the focus and the lists turn grey
// when left, as the VAT invoice's lists do; the central-sales-tax invoice
// colours nothing, and the VAT invoice's foot note only selects its text.
// Some fields keep the focus colour when left.
TEST_F(InvoiceKindWindowsTest, EachKindColoursTheFocusedFieldItsOwnWay) {
  core::MessageRecorder messages;
  struct Case {
    InvoiceKind kind;
    const char* field;
    QColor focused, left;
  };
  const Case cases[] = {
      {InvoiceKind::Vat, "combo_man", kCyan, kGrey},          {InvoiceKind::Vat, "combo_debit", kCyan, kGrey},
      {InvoiceKind::Vat, "combo_srep", kCyan, kWhite},        {InvoiceKind::Vat, "tex_lrdate", kCyan, kCyan},
      {InvoiceKind::Agent, "combo_credit", kCyan, kGrey},     {InvoiceKind::Agent, "combo_mrep", kCyan, kWhite},
      {InvoiceKind::Agent, "txt_sqty", kCyan, kWhite},        {InvoiceKind::Agent, "txt_fqty", kCyan, kCyan},
      {InvoiceKind::Agent, "tex_lrdate", kCyan, kCyan},       {InvoiceKind::Agent, "txt_days", kWhite, kWhite},
      {InvoiceKind::Vat, "txt_tag", kWhite, kWhite},          {InvoiceKind::Agent, "txt_tag", kCyan, kWhite},
      {InvoiceKind::CentralSalesTax, "txt_tag", kWhite, kWhite},
      {InvoiceKind::CentralSalesTax, "txt_product", kWhite, kWhite},
      {InvoiceKind::CentralSalesTax, "combo_man", kWhite, kWhite},
  };
  for (const Case& c : cases) {
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString() + " " + c.field);
    show(*w);
    child<QLineEdit>(*w, "txt_lrno")->setText("LR-1");
    child<QLineEdit>(*w, "tex_lrdate")->setText("12/05/26");
    auto* field = child<QWidget>(*w, c.field);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(base(*w, c.field), c.focused);
    child<QWidget>(*w, "Command9")->setFocus();
    EXPECT_EQ(base(*w, c.field), c.left);
  }
  // The agent's quantity boxes are white again when the line is cleared.
  auto agent = window(1, InvoiceKind::Agent);
  show(*agent);
  child<QWidget>(*agent, "txt_fqty")->setFocus();
  child<QWidget>(*agent, "Command9")->setFocus();
  QTest::keyClicks(child<QLineEdit>(*agent, "txt_product"), "p");
  EXPECT_EQ(base(*agent, "txt_fqty"), kWhite);
}

// Entering the customer box drops its list down: Enter there chooses the
// customer marked and moves on, what is typed goes into the box. The focus
// coming back to a box that refused to be left does not drop it again.
TEST_F(InvoiceKindWindowsTest, TheCustomerListDropsDownOnEntering) {
  core::MessageRecorder messages;
  for (InvoiceKind kind : {InvoiceKind::Vat, InvoiceKind::CentralSalesTax, InvoiceKind::Agent}) {
    auto w = window(1, kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    auto* customers = child<QComboBox>(*w, "combo_accounts");
    auto* bill_no = child<QWidget>(*w, "txt_bill_no");
    bill_no->setFocus();
    customers->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(customers->view()->isVisible());
    customers->view()->setCurrentIndex(customers->model()->index(customers->findData(kCustomer), 0));
    QTest::keyClick(customers->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(customers->view()->isVisible());
    EXPECT_EQ(customers->currentData().toInt(), kCustomer);
    EXPECT_EQ(child<QLineEdit>(*w, "txt_days")->text(), "30");  // the customer was chosen
    EXPECT_TRUE(bill_no->hasFocus());

    customers->setFocus(Qt::BacktabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(customers->view()->isVisible());
    pelm::test::type_as_keyboard(customers->view(), "CLO");
    EXPECT_FALSE(customers->view()->isVisible());
    EXPECT_TRUE(customers->hasFocus());
    EXPECT_EQ(customers->currentText(), "CLOSED STORE >> KOCHI");
    // Credit for a customer whose billing is stopped: the box keeps the focus, its list stays up.
    customers->setCurrentIndex(customers->findData(kStopped));
    emit customers->activated(customers->currentIndex());
    ASSERT_TRUE(child<QWidget>(*w, "Option1_1")->property("checked").toBool());
    child<QWidget>(*w, "txt_bill_no")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(child<QLabel>(*w, "lbl_msg1")->text(), "CREDIT BILLING STOPPED");
    EXPECT_TRUE(customers->hasFocus());
    EXPECT_FALSE(customers->view()->isVisible());
  }
}

// Leaving the customer box with a bill overdue: the VAT invoice asks when
// the options say so, the agent invoice always asks (No keeps the focus in
// the box), the central-sales-tax invoice never. A bill due on the invoice
// date itself is not overdue.
TEST_F(InvoiceKindWindowsTest, OverdueBillsAreAskedAboutAsEachKindSays) {
  const QString question = "PAYMENTS NOT RECEIVED AGAINST PREVIOUS BILL(S). CONTINUE?";
  struct Case {
    InvoiceKind kind;
    const char* due;
    int p_inv;
    bool asked;
  };
  const Case cases[] = {
      {InvoiceKind::Vat, "2026-05-09", 0, false},   {InvoiceKind::Vat, "2026-05-09", 1, true},
      {InvoiceKind::CentralSalesTax, "2026-05-09", 1, false},
      {InvoiceKind::Agent, "2026-05-09", 0, true},  {InvoiceKind::Agent, "2026-05-10", 1, false},
  };
  core::cust_opt().opt_lock_bill = 1;
  int vno = 50;
  for (const Case& c : cases) {
    exec("delete from outstandings");
    open_bill(++vno, c.due);
    core::cust_opt().opt_p_inv = c.p_inv;
    core::MessageRecorder messages(core::Answer::No);
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString() + " " + c.due + " " + std::to_string(c.p_inv));
    show(*w);
    child<QRadioButton>(*w, "Option1_0")->click();  // cash: no credit rule keeps the focus
    auto* customers = child<QComboBox>(*w, "combo_accounts");
    customers->setFocus();
    choose_customer(*w);
    EXPECT_EQ(child<QTableWidget>(*w, "g5")->rowCount(), 1);
    child<QWidget>(*w, "txt_bill_no")->setFocus();
    QApplication::processEvents();
    const bool asked = messages.last() && messages.last()->text == question;
    EXPECT_EQ(asked, c.asked);
    if (asked) {
      EXPECT_EQ(messages.last()->title, "Pelm WARNIG MESSAGE");
    }
    // Answered No, the clerk stays in the customer box.
    EXPECT_EQ(customers->hasFocus(), c.asked);
  }
}

// The VAT and central-sales-tax invoices take the customer's salesman (the
// central-sales-tax one keeps the earlier choice for a salesman not
// listed); the agent invoice leaves the salesman to the clerk.
TEST_F(InvoiceKindWindowsTest, TheSalesmanComesWithTheCustomerAsEachKindSays) {
  core::MessageRecorder messages;
  exec("insert into salesman (code, name) values (1, 'RAVI'), (2, 'SITA')");
  struct Case {
    InvoiceKind kind;
    int customers_salesman;
    const char* chosen;
  };
  const Case cases[] = {
      {InvoiceKind::Vat, 2, "SITA"},   {InvoiceKind::Vat, 9, ""},
      {InvoiceKind::CentralSalesTax, 2, "SITA"}, {InvoiceKind::CentralSalesTax, 9, "RAVI"},
      {InvoiceKind::CentralSalesTax, 0, ""},
      {InvoiceKind::Agent, 2, "RAVI"}, {InvoiceKind::Agent, 0, "RAVI"},
  };
  for (const Case& c : cases) {
    exec_params("update ledger_acts set sales_man = $1 where code = $2", c.customers_salesman, kCustomer);
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString() + " " + std::to_string(c.customers_salesman));
    show(*w);
    auto* salesmen = child<QComboBox>(*w, "combo_srep");
    salesmen->setCurrentIndex(salesmen->findData(1));
    choose_customer(*w);
    EXPECT_EQ(salesmen->currentText(), c.chosen);
  }
}

// Delete in the lines grid: the central-sales-tax invoice deletes at once
// and keeps the focus in the grid while a line is left; the agent invoice
// asks first and goes back to the product box, also after any other key.
TEST_F(InvoiceKindWindowsTest, TheLinesGridKeysOfEachKind) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto cst = window(1, InvoiceKind::CentralSalesTax);
  show(*cst);
  choose_customer(*cst);
  add(*cst, "parac", "2");
  add(*cst, "parac", "3");
  auto* g1 = child<QTableWidget>(*cst, "g1");
  ASSERT_EQ(g1->rowCount(), 2);
  messages.seen.clear();
  g1->setFocus();
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_TRUE(g1->hasFocus());
  EXPECT_EQ(g1->currentRow(), 1);
  QTest::keyClick(g1, Qt::Key_Delete);
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, kColQty)->text(), "2");
  EXPECT_TRUE(g1->hasFocus());
  EXPECT_EQ(text(*cst, "tot_vat_sales12"), "20.00");
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_Delete);
  EXPECT_EQ(g1->rowCount(), 0);
  EXPECT_TRUE(child<QLineEdit>(*cst, "txt_product")->hasFocus());
  EXPECT_EQ(value<long>("select count(*) from bills"), 0);
  cst.reset();

  auto agent = window(1, InvoiceKind::Agent);
  show(*agent);
  choose_customer(*agent);
  add(*agent, "parac", "2");
  add(*agent, "parac", "3");
  g1 = child<QTableWidget>(*agent, "g1");
  auto* product = child<QLineEdit>(*agent, "txt_product");
  ASSERT_EQ(g1->rowCount(), 2);
  messages.seen.clear();
  messages.answer = core::Answer::No;
  g1->setFocus();
  g1->setCurrentCell(1, 0);
  QTest::keyClick(g1, Qt::Key_Delete);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "DELETE THIS ENTRY?");
  EXPECT_EQ(messages.seen[0].title, "Pelm ");
  EXPECT_EQ(g1->rowCount(), 2);
  EXPECT_EQ(value<long>("select count(*) from bills"), 2);
  EXPECT_TRUE(product->hasFocus());
  messages.answer = core::Answer::Yes;
  g1->setFocus();
  g1->setCurrentCell(1, 0);
  QTest::keyClick(g1, Qt::Key_Delete);
  EXPECT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(value<long>("select count(*) from bills"), 1);
  EXPECT_TRUE(product->hasFocus());
  g1->setFocus();
  g1->setCurrentCell(0, 0);
  QTest::keyClick(g1, Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_TRUE(product->hasFocus());
}

// The central-sales-tax invoice's power box: typed after the batch, shown
// with the product and in its own column, cleared for the next line, kept
// through the discount on every line.
TEST_F(InvoiceKindWindowsTest, ACstLineShowsThePowerTypedForIt) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1, InvoiceKind::CentralSalesTax);
  show(*w);
  choose_customer(*w);
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->columnCount(), 30);
  QStringList last_headings;
  for (int c = 26; c < 30; ++c) last_headings << g1->horizontalHeaderItem(c)->text();
  EXPECT_EQ(last_headings, (QStringList{"Power", "ISS", "CST", "DIS IS"}));
  auto* power = child<QLineEdit>(*w, "txt_power");
  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  power->setText("typed too early");
  QTest::keyClicks(p, "parac");
  EXPECT_EQ(power->text(), "");
  QTest::keyClick(p, Qt::Key_Return);
  QTest::keyClick(p, Qt::Key_Return);
  power->setText("500MG");
  child<QLineEdit>(*w, "txt_sqty")->setText("2");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(power->text(), "");
  add(*w, "parac", "3");
  ASSERT_EQ(g1->rowCount(), 2);
  child<QLineEdit>(*w, "txt_dis1")->setText("5");
  QTest::mouseClick(child<QLabel>(*w, "lbl_dis1"), Qt::LeftButton);
  EXPECT_EQ(g1->item(0, kColDisc)->text(), "5.00");
  EXPECT_EQ(g1->item(0, kColProduct)->text(), "PARACETAMOL 500-500MG");
  EXPECT_EQ(g1->item(0, 26)->text(), "500MG");
  EXPECT_EQ(g1->item(1, kColProduct)->text(), "PARACETAMOL 500-");
  EXPECT_EQ(g1->item(1, 26)->text(), "");

  auto agent = window(2, InvoiceKind::Agent);
  EXPECT_EQ(agent->findChild<QLineEdit*>("txt_power"), nullptr);
  EXPECT_EQ(child<QTableWidget>(*agent, "g1")->columnCount(), 26);
}

// A credit ticked against a credit bill, then Cash: the VAT and agent
// invoices take the credits off the bill; the central-sales-tax invoice
// keeps its marks (its cash bill takes them: see the next test).
TEST_F(InvoiceKindWindowsTest, CashTakesTheCreditsOffExceptInTheCstInvoice) {
  struct Case {
    InvoiceKind kind;
    int ca_sale;
    bool kept;
  };
  const Case cases[] = {
      {InvoiceKind::Vat, 0, false}, {InvoiceKind::CentralSalesTax, 0, true}, {InvoiceKind::Agent, 1, false}};
  for (const Case& c : cases) {
    exec("delete from bills");
    exec("delete from outstandings");
    exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type, "
                "ca_sale) values (900, 0, 'CN-1', '2026-05-01', '2026-05-01', 30, $1, 'CN', $2)",
                kCustomer, c.ca_sale);
    core::MessageRecorder messages(core::Answer::Yes);
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    choose_customer(*w);
    add(*w, "parac", "10");
    ASSERT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 1);
    QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);  // the open credits first
    auto* g4 = child<QTableWidget>(*w, "g4");
    ASSERT_EQ(g4->rowCount(), 1);
    emit g4->cellClicked(0, 4);
    EXPECT_EQ(g4->item(0, 4)->text(), "ADJ");
    EXPECT_EQ(text(*w, "tot_credits"), "30.00");

    child<QRadioButton>(*w, "Option1_0")->click();
    EXPECT_EQ(g4->rowCount(), c.kept ? 1 : 0);
    EXPECT_EQ(text(*w, "tot_credits"), c.kept ? "30.00" : "0.00");
    if (!c.kept) continue;
    EXPECT_EQ(g4->item(0, 4)->text(), "ADJ");
  }
}

// A central-sales-tax bill of 102.00 with a credit note of 30.00 ticked on
// Credit, then Cash: a click on ADJUST took the tick off inside while the
// cell still read "ADJ" and RECEIVABLE 72.00, and SAVE took 102.00 in cash
// and left the credit open. The cell, RECEIVABLE and the saved bill agree:
// untick, tick again, and SAVE takes in cash what RECEIVABLE says, the
// credit settled by the cash bill.
TEST_F(InvoiceKindWindowsTest, ACstCashBillShowsAndSavesItsCreditsAlike) {
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) "
              "values (900, 0, '1', '2026-05-01', '2026-05-01', 30, $1, 'CN')",
              kCustomer);
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1, InvoiceKind::CentralSalesTax);
  show(*w);
  choose_customer(*w);
  add(*w, "parac", "10");
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(text(*w, "inv_value"), "102.00");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);  // the open credits first
  auto* g4 = child<QTableWidget>(*w, "g4");
  ASSERT_EQ(g4->rowCount(), 1);
  emit g4->cellClicked(0, 4);
  EXPECT_EQ(text(*w, "tot_payable"), "72.00");

  child<QRadioButton>(*w, "Option1_0")->click();
  const struct {
    const char* mark;
    const char* credits;
    const char* receivable;
  } clicks[] = {{"", "0.00", "102.00"}, {"ADJ", "30.00", "72.00"}};
  for (const auto& c : clicks) {
    emit g4->cellClicked(0, 4);
    EXPECT_EQ(g4->item(0, 4)->text(), c.mark);
    EXPECT_EQ(text(*w, "tot_credits"), c.credits);
    EXPECT_EQ(text(*w, "tot_payable"), c.receivable);
  }
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  ASSERT_EQ(g1->rowCount(), 0) << text(*w, "lbl_msg").toStdString();
  const int vno = value<int>("select max(vno) from bills");
  EXPECT_EQ(value<long>("select adj_no from outstandings where vno = 900"), vno);
  EXPECT_EQ(value_of<std::string>("select sum(case when recact = 1 then amount else -amount end) from daybok "
                                  "where vno = $1 and 1 in (recact, payact)",
                                  vno),
            "72.00");
}

// A central-sales-tax cash bill of 102.00 with the credit note of 30.00
// (dated 01/05/26) ticked, the bill's date then set to 25/04/26: the grid
// kept "ADJ", CREDITS 30.00 and RECEIVABLE 102.00, and SAVE took 102.00 in
// cash and the note as well. The note goes from the grid and SAVE writes
// what the window shows.
TEST_F(InvoiceKindWindowsTest, ACreditDatedAfterTheBillLeavesTheGridWhenTheDateMovesBack) {
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) "
              "values (900, 0, '1', '2026-05-01', '2026-05-01', 30, $1, 'CN')",
              kCustomer);
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1, InvoiceKind::CentralSalesTax);
  show(*w);
  choose_customer(*w);
  child<QRadioButton>(*w, "Option1_0")->click();
  add(*w, "parac", "10");
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);  // the open credits first
  auto* g4 = child<QTableWidget>(*w, "g4");
  ASSERT_EQ(g4->rowCount(), 1);
  emit g4->cellClicked(0, 4);
  EXPECT_EQ(text(*w, "tot_payable"), "72.00");

  auto* date = child<QLineEdit>(*w, "tex");
  date->setEnabled(true);
  date->setText("25/04/26");
  emit date->editingFinished();
  EXPECT_EQ(g4->rowCount(), 0);
  EXPECT_EQ(text(*w, "tot_credits"), "0.00");
  EXPECT_EQ(text(*w, "tot_payable"), "102.00");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  ASSERT_EQ(g1->rowCount(), 0) << text(*w, "lbl_msg").toStdString();
  const int vno = value<int>("select max(vno) from bills");
  EXPECT_EQ(value<long>("select adj_no from outstandings where vno = 900"), 0) << "the note stays open";
  EXPECT_EQ(value_of<std::string>("select sum(case when recact = 1 then amount else -amount end) from daybok "
                                  "where vno = $1 and 1 in (recact, payact)",
                                  vno),
            "102.00");
}

// A CST cash bill that took the customer's note of 30.00, reopened and
// another customer chosen: CREDITS read 0.00 while RECEIVABLE stayed 72.00.
// Choosing the old customer again emptied the grid and showed 102.00 while
// his note was still taken. The receivable follows the customer; the old
// customer brings back what the bill took, as saved.
TEST_F(InvoiceKindWindowsTest, TheReceivableFollowsTheCustomerOfAReopenedBill) {
  exec("insert into ledger_acts (code, name, type, city, credit_lmt_days) values (347, 'Hill Pharmacy', 91, 5, 30)");
  exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type) "
              "values (900, 0, '1', '2026-05-01', '2026-05-01', 30, $1, 'CN')",
              kCustomer);
  const KindConfig& cst = kind_config(InvoiceKind::CentralSalesTax);
  ASSERT_TRUE(add_invoice_line(conn(), cst, {1, 2}, line(1, 10, "10.00", "2", 0, "0", "0", kCstTaxType)).outcome.ok);
  SaleBill b;
  b.cash = true;
  b.customer = kCustomer;
  b.invoice_date = kBillDate;
  b.due_date = kBillDate;
  {
    pqxx::read_transaction tx(conn());
    b.credits = posting::open_credits(tx, {kCustomer, kBillDate});
  }
  ASSERT_EQ(b.credits.size(), 1u);
  b.credits[0].adjust = true;
  const SavedBill s = save_sale_invoice(conn(), cst, {1, 2}, b);
  ASSERT_TRUE(s.outcome.ok);

  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1, InvoiceKind::CentralSalesTax);
  show(*w);
  choose_customer(*w);
  ASSERT_TRUE(w->open(document::OpenMode::Reopen, s.vno));
  EXPECT_EQ(text(*w, "tot_credits"), "30.00");
  EXPECT_EQ(text(*w, "tot_payable"), "72.00");
  auto* customers = child<QComboBox>(*w, "combo_accounts");
  auto* g4 = child<QTableWidget>(*w, "g4");
  const struct {
    int customer;
    int rows;
    const char* credits;
    const char* receivable;
  } choices[] = {{347, 0, "0.00", "102.00"}, {kCustomer, 1, "30.00", "72.00"}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.customer);
    customers->setEnabled(true);
    customers->setCurrentIndex(customers->findData(c.customer));
    emit customers->activated(customers->currentIndex());
    EXPECT_EQ(g4->rowCount(), c.rows);
    if (c.rows) EXPECT_EQ(g4->item(0, 4)->text(), "ADJ");
    EXPECT_EQ(text(*w, "tot_credits"), c.credits);
    EXPECT_EQ(text(*w, "tot_payable"), c.receivable);
  }
  // Saved for 347 after all: the window's 102.00 is what is posted, and
  // 345's note is his again.
  customers->setCurrentIndex(customers->findData(347));
  emit customers->activated(customers->currentIndex());
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0) << text(*w, "lbl_msg").toStdString();
  EXPECT_EQ(value<std::string>("select adj_no || ' ' || credit_taken from outstandings where vno = 900"), "0 0");
  EXPECT_EQ(value_of<std::string>("select sum(case when recact = 1 then amount else -amount end) from daybok "
                                  "where vno = $1 and 1 in (recact, payact)",
                                  s.vno),
            "102.00");
}

// After a credit bill is saved the window and its frames take each kind's
// colour: &HD1BE98 in the VAT invoice, #C0FFC0 in the central-sales-tax
// invoice (which painted the colour of a credit bill being made), #FFFFC0
// in the agent invoice.
TEST_F(InvoiceKindWindowsTest, AfterSavingACreditBillEachKindHasItsOwnBackground) {
  const std::pair<InvoiceKind, QColor> cases[] = {{InvoiceKind::Vat, QColor(0x98, 0xBE, 0xD1)},
                                                  {InvoiceKind::CentralSalesTax, QColor(0xC0, 0xFF, 0xC0)},
                                                  {InvoiceKind::Agent, QColor(0xFF, 0xFF, 0xC0)}};
  for (const auto& [kind, colour] : cases) {
    core::MessageRecorder messages(core::Answer::Yes);
    auto w = window(1, kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    choose_customer(*w);
    add(*w, "parac", "10");
    auto* g1 = child<QTableWidget>(*w, "g1");
    ASSERT_EQ(g1->rowCount(), 1);
    QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
    ASSERT_EQ(g1->rowCount(), 0) << text(*w, "lbl_msg").toStdString();
    EXPECT_TRUE(child<QRadioButton>(*w, "Option1_1")->isChecked());
    for (const char* name : {"Frame2", "Frame3", "Frame4"})
      EXPECT_EQ(child<QWidget>(*w, name)->palette().color(QPalette::Window), colour) << name;
    EXPECT_EQ(w->palette().color(QPalette::Window), colour);
  }
}

// A click on the credits grid lists the customer's open credits (only SAVE
// did: a click widened an empty grid): on a credit bill of every kind, and
// on a cash bill only in the central-sales-tax invoice. A click outside
// "ADJUST" ticks nothing.
TEST_F(InvoiceKindWindowsTest, AClickOnTheCreditsListsThem) {
  struct Case {
    InvoiceKind kind;
    int ca_sale;
    bool cash;
    int listed;
  };
  const Case cases[] = {{InvoiceKind::Vat, 0, false, 1},
                        {InvoiceKind::Vat, 0, true, 0},
                        {InvoiceKind::CentralSalesTax, 0, true, 1},
                        {InvoiceKind::Agent, 1, false, 1},
                        {InvoiceKind::Agent, 1, true, 0}};
  for (const Case& c : cases) {
    exec("delete from outstandings");
    exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type, "
                "ca_sale) values (900, 0, 'CN-1', '2026-05-01', '2026-05-01', 30, $1, 'CN', $2)",
                kCustomer, c.ca_sale);
    core::MessageRecorder messages(core::Answer::Yes);
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString() + (c.cash ? " cash" : " credit"));
    show(*w);
    if (c.cash) child<QRadioButton>(*w, "Option1_0")->click();
    choose_customer(*w);
    auto* g4 = child<QTableWidget>(*w, "g4");
    ASSERT_EQ(g4->rowCount(), 0);
    QTest::mouseClick(g4->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(g4->rowCount(), c.listed);
    if (!c.listed) continue;
    EXPECT_EQ(g4->item(0, 0)->text(), "CN-1");
    EXPECT_EQ(g4->item(0, 3)->text(), "30.00");
    EXPECT_EQ(g4->item(0, 4)->text(), "");
    EXPECT_EQ(text(*w, "tot_credits"), "0.00");
  }
}

// A user other than 1 without the rights: every kind closes the rate, the
// discount and the scheme discount at its start (the agent invoice also its
// saved bills). Rights the user holds by the time a customer is chosen
// reach the VAT invoice; the other kinds keep what they took at their
// start. Only the VAT invoice has the Super User box.
TEST_F(InvoiceKindWindowsTest, EachKindTakesTheUsersRightsAtItsOwnMoments) {
  core::MessageRecorder messages;
  core::logon_state().cur_user_id = 2;
  struct Case {
    InvoiceKind kind;
    bool super_user_box;
    bool saved_bills_open;
    bool taken_again;
  };
  const Case cases[] = {{InvoiceKind::Vat, true, true, true},
                        {InvoiceKind::CentralSalesTax, false, true, false},
                        {InvoiceKind::Agent, false, false, false}};
  const char* const guarded[] = {"Check1", "txt_dis1", "txt_dis2"};
  for (const Case& c : cases) {
    core::set_current_rights({});
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    for (const char* name : guarded) EXPECT_FALSE(child<QWidget>(*w, name)->isEnabled()) << name;
    EXPECT_EQ(child<QWidget>(*w, "cmd_bills")->isEnabled(), c.saved_bills_open);
    EXPECT_EQ(w->findChild<QPushButton*>("Command6") != nullptr, c.super_user_box);
    EXPECT_EQ(w->findChild<QLineEdit*>("txt_password") != nullptr, c.super_user_box);
    core::set_current_rights({"mnu_rate", "mnu_lock_dis", "mnu_lock_sdis", "mnu_CA_sale_mod"});
    choose_customer(*w);
    for (const char* name : guarded) EXPECT_EQ(child<QWidget>(*w, name)->isEnabled(), c.taken_again) << name;
    EXPECT_EQ(child<QWidget>(*w, "cmd_bills")->isEnabled(), c.saved_bills_open);
  }
  core::set_current_rights({});

  // The VAT invoice's box: the supervisor's password opens the four, the
  // next customer closes them again, a wrong password closes them at once.
  auto vat = window(1);
  vat->set_password_check([](const QString& password) { return password == "boss"; });
  show(*vat);
  auto* password = child<QLineEdit>(*vat, "txt_password");
  const char* const unlocked[] = {"Check1", "txt_dis1", "txt_dis2", "cmd_bills"};
  for (const auto& [typed, open] : {std::pair{"boss", true}, std::pair{"guess", false}}) {
    SCOPED_TRACE(typed);
    choose_customer(*vat);
    password->setFocus();
    QTest::keyClicks(password, typed);
    QTest::keyClick(password, Qt::Key_Return);
    for (const char* name : unlocked) EXPECT_EQ(child<QWidget>(*vat, name)->isEnabled(), open) << name;
    EXPECT_EQ(messages.last() && messages.last()->text == "ACCESS DENIED", !open);
  }
  choose_customer(*vat);
  for (const char* name : guarded) EXPECT_FALSE(child<QWidget>(*vat, name)->isEnabled()) << name;
}

// The customer's overdue bills: the VAT invoice's six columns, the
// central-sales-tax invoice's five (the days overdue, under no heading),
// the agent invoice's four.
TEST_F(InvoiceKindWindowsTest, EachKindShowsTheOverdueBillsInItsOwnColumns) {
  core::MessageRecorder messages;
  open_bill(60, "2026-04-30");  // ten days before the bill date
  const QStringList bill = {"Ref", "Date", "Due Date", "Amount"};
  struct Case {
    InvoiceKind kind;
    QStringList headings;
  };
  const Case cases[] = {{InvoiceKind::Vat, bill + QStringList{"O. Due By", "% Disc"}},
                        {InvoiceKind::CentralSalesTax, bill + QStringList{""}},
                        {InvoiceKind::Agent, bill}};
  for (const Case& c : cases) {
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    choose_customer(*w);
    auto* g5 = child<QTableWidget>(*w, "g5");
    QStringList headings;
    for (int col = 0; col < g5->columnCount(); ++col) headings << g5->horizontalHeaderItem(col)->text();
    EXPECT_EQ(headings, c.headings);
    ASSERT_EQ(g5->rowCount(), 1);
    EXPECT_EQ(g5->item(0, 0)->text(), "60");
    EXPECT_EQ(g5->item(0, 2)->text(), "30/04/26");
    EXPECT_EQ(g5->item(0, 3)->text(), "100.00");
    if (g5->columnCount() > 4) {
      EXPECT_EQ(g5->item(0, 4)->text(), "10");
    }
  }
}

// The "Date" caption of the central-sales-tax and agent invoices is blue
// while the invoice date has the focus; the VAT invoice's stays as it is.
TEST_F(InvoiceKindWindowsTest, TheDateCaptionIsBlueWhileTheDateHasTheFocus) {
  core::MessageRecorder messages;
  const QColor blue(0x00, 0x00, 0xFF);
  const QColor button_text = QApplication::palette().color(QPalette::ButtonText);
  struct Case {
    InvoiceKind kind;
    const char* caption;
    bool marked;
  };
  const Case cases[] = {{InvoiceKind::Vat, "label112", false},
                        {InvoiceKind::CentralSalesTax, "Label1_12", true},
                        {InvoiceKind::Agent, "Label1_12", true}};
  for (const Case& c : cases) {
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    auto* caption = child<QLabel>(*w, c.caption);
    EXPECT_EQ(caption->text(), "Date");
    const QColor resting = caption->palette().color(QPalette::WindowText);
    child<QWidget>(*w, "tex")->setFocus();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), c.marked ? blue : resting);
    child<QWidget>(*w, "Command9")->setFocus();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), c.marked ? button_text : resting);
  }
}

// The overdue bills inside the main window at 1024x768: a customer without
// any leaves the grid as wide as the side column; one with a bill widens it
// to each kind's width (the agent's has one column fewer) while the other
// side lists keep the column's width at its right edge, and the window does
// not scroll sideways; its filled columns are all in view. Leaving the customer box narrows it again; a click
// widens it, leaving it narrows it. With PELM_SCREENSHOTS set to a folder,
// each window with its bills shown is saved there as a picture.
TEST_F(InvoiceKindWindowsTest, TheOverdueBillsWidenWhenShownAndNarrowWhenLeft) {
  core::MessageRecorder messages;
  struct Case {
    InvoiceKind kind;
    int shown;  // pixels: the width in twips / 15
  };
  const Case cases[] = {{InvoiceKind::Vat, 5725 / 15}, {InvoiceKind::CentralSalesTax, 5725 / 15},
                        {InvoiceKind::Agent, 5000 / 15}};
  for (const Case& c : cases) {
    exec("delete from outstandings");
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.setGeometry(0, 0, 1024, 768);
    main.show();
    InvoiceWindow* w = window(1, c.kind).release();  // the frame owns it
    SCOPED_TRACE(w->objectName().toStdString());
    QMdiSubWindow* frame = core::add_framed(area, w);
    frame->show();
    QApplication::setActiveWindow(&main);
    area->setActiveSubWindow(frame);
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(w->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    auto* g5 = child<QTableWidget>(*w, "g5");
    auto* g3 = child<QTableWidget>(*w, "g3");
    auto* g4 = child<QTableWidget>(*w, "g4");
    auto* customers = child<QComboBox>(*w, "combo_accounts");
    auto* bill_no = child<QWidget>(*w, "txt_bill_no");
    const auto settled = [] {
      QApplication::processEvents();
      QApplication::processEvents();
    };
    const int resting = g5->width();
    EXPECT_EQ(resting, 260);
    child<QRadioButton>(*w, "Option1_0")->click();  // cash: no credit rule keeps the focus
    customers->setFocus();
    choose_customer(*w);
    settled();
    EXPECT_EQ(g5->rowCount(), 0);
    EXPECT_EQ(g5->width(), resting) << "no bills";

    open_bill(70, "2026-05-10");  // due on the bill date: no question on leaving
    choose_customer(*w);
    settled();
    ASSERT_EQ(g5->rowCount(), 1);
    EXPECT_EQ(g5->width(), c.shown);
    const int filled = std::min(g5->columnCount(), 5);
    EXPECT_LE(g5->columnViewportPosition(filled - 1) + g5->columnWidth(filled - 1), g5->viewport()->width())
        << "every filled column in view";
    for (QTableWidget* side : {g3, g4}) {
      EXPECT_EQ(side->width(), resting) << side->objectName().toStdString();
      EXPECT_EQ(side->geometry().right(), g5->geometry().right()) << side->objectName().toStdString();
    }
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
    const QRect shown(g5->mapTo(scroll->viewport(), QPoint(0, 0)), g5->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
    if (const char* dir = std::getenv("PELM_SCREENSHOTS"))
      main.grab().save(QDir(dir).filePath(QString("overdue_bills_%1.png").arg(static_cast<int>(c.kind))));

    bill_no->setFocus();
    settled();
    EXPECT_EQ(g5->width(), resting) << "the customer box left";
    EXPECT_EQ(g5->rowCount(), 1);
    QTest::mouseClick(g5->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    settled();
    EXPECT_EQ(g5->width(), 5000 / 15) << "clicked";
    bill_no->setFocus();
    settled();
    EXPECT_EQ(g5->width(), resting) << "the grid left";
    EXPECT_EQ(g5->rowCount(), 1);

    // The delivery notes and the credits widen when clicked, within the
    // screen, the other grids keeping the column's width at its right edge.
    for (auto [grid, clicked] : {std::pair{g3, 5000 / 15}, std::pair{g4, 8000 / 15}}) {
      const std::string name = grid->objectName().toStdString();
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
      settled();
      EXPECT_EQ(grid->width(), clicked) << name;
      for (QTableWidget* other : {g3, g4, g5})
        if (other != grid) {
          EXPECT_EQ(other->width(), resting) << name << " " << other->objectName().toStdString();
          EXPECT_EQ(other->geometry().right(), grid->geometry().right()) << name;
        }
      EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << name << " scrolls sideways";
      EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(grid->mapTo(scroll->viewport(), QPoint(0, 0)), grid->size())))
          << name;
      if (const char* dir = std::getenv("PELM_SCREENSHOTS"))
        main.grab().save(QDir(dir).filePath(QString("%1_clicked_%2.png").arg(grid->objectName()).arg(static_cast<int>(c.kind))));
      bill_no->setFocus();
      settled();
      EXPECT_EQ(grid->width(), resting) << name << " left";
    }
  }
}

// "Refresh Lists" empties the transporter box in every kind; a new bill
// empties it in the VAT and agent invoices, while the central-sales-tax
// invoice, which stores no transporter, keeps the one typed.
TEST_F(InvoiceKindWindowsTest, TheTransporterIsEmptiedAsEachKindSays) {
  core::MessageRecorder messages;
  struct Case {
    InvoiceKind kind;
    bool emptied_by_a_new_bill;
  };
  const Case cases[] = {
      {InvoiceKind::Vat, true}, {InvoiceKind::CentralSalesTax, false}, {InvoiceKind::Agent, true}};
  for (const Case& c : cases) {
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    auto* transporter = child<QLineEdit>(*w, "txt_transporter");
    transporter->setText("BLUE ROADWAYS");
    QTest::mouseClick(child<QPushButton>(*w, "Command9"), Qt::LeftButton);
    EXPECT_EQ(transporter->text(), "");
    transporter->setText("BLUE ROADWAYS");
    w->set_invoice();
    EXPECT_EQ(transporter->text(), c.emptied_by_a_new_bill ? "" : "BLUE ROADWAYS");
  }
}

// ADD of the central-sales-tax window with no batch chosen puts the focus
// into the batch box and says nothing, before the date is looked at; the
// agent window has no such check and refuses the date.
TEST_F(InvoiceKindWindowsTest, TheCstAddWithoutABatchOnlyMovesTheFocusToTheBatchBox) {
  struct Case {
    InvoiceKind kind;
    const char* focus;
    const char* lbl_msg1;
  };
  const Case cases[] = {{InvoiceKind::CentralSalesTax, "txt_batch", ""}, {InvoiceKind::Agent, "tex", "INVALID DATE"}};
  for (const Case& c : cases) {
    core::MessageRecorder messages(core::Answer::Yes);
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    choose_customer(*w);
    messages.seen.clear();
    child<QLineEdit>(*w, "tex")->setText("01/01/20");  // outside the year
    child<QLineEdit>(*w, "txt_sqty")->setText("5");
    QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
    EXPECT_EQ(text(*w, "lbl_msg1"), c.lbl_msg1);
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0);
    EXPECT_EQ(value<long>("select count(*) from bills"), 0);
  }
}

// After SAVE the central-sales-tax and agent windows are a blank bill that
// keeps what their new bill leaves alone: the credits listed, the credit
// days, the due date and the L.R. date (and the CST %); the invoice value,
// CREDITS, the taxable values and the round-off are empty and the
// receivable 0.00. "Profits Including Free Qty" does nothing in either.
TEST_F(InvoiceKindWindowsTest, ANewBillEmptiesOnlyWhatEachKindEmpties) {
  struct Case {
    InvoiceKind kind;
    int ca_sale;
  };
  const Case cases[] = {{InvoiceKind::CentralSalesTax, 0}, {InvoiceKind::Agent, 1}};
  for (const Case& c : cases) {
    exec("delete from bills");
    exec("delete from outstandings");
    exec("delete from daybok");
    exec_params("insert into outstandings (vno, sl_no, bill_no, bill_dt, due_dt, ori_cr_amt, party_act, v_type, "
                "ca_sale) values (900, 0, 'CN-1', '2026-05-01', '2026-05-01', 30, $1, 'CN', $2)",
                kCustomer, c.ca_sale);
    core::MessageRecorder messages(core::Answer::Yes);
    auto w = window(1, c.kind);
    SCOPED_TRACE(w->objectName().toStdString());
    show(*w);
    choose_customer(*w);
    add(*w, "parac", "10");
    ASSERT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 1);
    messages.seen.clear();
    QTest::mouseClick(child<QLabel>(*w, "Label35"), Qt::LeftButton);
    EXPECT_TRUE(messages.seen.empty()) << "Profits Including Free Qty";
    QTest::mouseClick(child<QLabel>(*w, "lbl_profit"), Qt::LeftButton);
    EXPECT_EQ(messages.seen.size(), 1u) << "Show Profit";

    const QString days = child<QLineEdit>(*w, "txt_days")->text();
    child<QLineEdit>(*w, "tex1")->setText("20/06/26");
    child<QLineEdit>(*w, "tex_lrdate")->setText("09/05/26");
    QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);  // the open credits first
    auto* g4 = child<QTableWidget>(*w, "g4");
    ASSERT_EQ(g4->rowCount(), 1);
    emit g4->cellClicked(0, 4);
    QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
    ASSERT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 0) << text(*w, "lbl_msg").toStdString();
    EXPECT_EQ(value<long>("select count(*) from outstandings where bill_no = 'CN-1' and adj_no > 0"), 1);

    EXPECT_EQ(g4->rowCount(), 1);
    EXPECT_EQ(g4->item(0, 4)->text(), "ADJ");
    for (const char* empty : {"inv_value", "tot_credits", "tot_mrp_4", "tot_mrp_12"}) EXPECT_EQ(text(*w, empty), "") << empty;
    EXPECT_EQ(child<QLineEdit>(*w, "txt_round")->text(), "");
    EXPECT_EQ(text(*w, "tot_vat_sales12"), "0.00");
    EXPECT_EQ(text(*w, "tot_payable"), "0.00");
    EXPECT_EQ(child<QLineEdit>(*w, "txt_days")->text(), days);
    EXPECT_EQ(child<QLineEdit>(*w, "tex1")->text(), "20/06/26");
    EXPECT_EQ(child<QLineEdit>(*w, "tex_lrdate")->text(), "09/05/26");
    if (c.kind == InvoiceKind::CentralSalesTax) {
      EXPECT_EQ(child<QLineEdit>(*w, "txt_cst")->text(), "2.00");
    }
    // The next customer chosen lists his own credits.
    choose_customer(*w);
    EXPECT_EQ(g4->rowCount(), 0);
    EXPECT_EQ(text(*w, "tot_credits"), "0.00");
  }
}

}  // namespace
}  // namespace pelm::sale::test
