// The central-sales-tax and agent windows: the one invoice window
// configured by kind. Their captions, lists and marks at opening, a CST
// bill through the keys with its CST % fixed once a line is in, the agent
// stock offered to the agent window, and every instance of both kinds
// finding its own unsaved lines again after the program was killed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "invoice_window_fixture.h"
#include "stock_out/line_panel.h"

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
};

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
  for (const char* caption : {"label112", "Label1_2", "Label1_1", "Label1_5", "Label1_0", "Label1_4"}) {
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
  EXPECT_EQ(text(*w, "Label2"), " 4 % CA SALES");
  EXPECT_EQ(text(*w, "Label7"), " DIS 12.5 % CA");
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
    QTest::keyClicks(product, "para_");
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

}  // namespace
}  // namespace pelm::sale::test
