// The opening stock windows through their controls: picking a product and
// adding a batch, a refused line, recalling, loading, changing and deleting
// a batch, the '+' VAT step and the live margin, the agent window's stock
// types, and the window a user without the right finds disabled.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "core/mainwindow/menu_rights.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "opening_stock/opening_window.h"
#include "support/window_test.h"

namespace pelm::opening_stock {
namespace {

void snapshot(QWidget& w, const QString& name) {
  const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS");
  if (dir.isEmpty()) return;
  w.resize(1024, 768);
  QApplication::processEvents();
  w.grab().save(QDir(dir).filePath(name + ".png"));
}

class OpeningWindowTest : public test::WindowTest {
 protected:
  OpeningWindowTest() {
    exec("insert into manufactures (man_code, man_name, shortname) values (1, 'ACME', 'AC')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values (7, 'Paracip', '10 TAB', 1), "
         "(8, 'Zincol', '1 BTL', 1)");
    exec("insert into rak (code, name) values (3, 'R3'), (4, 'R4')");
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.vat_regime = 0;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
  }
  ~OpeningWindowTest() override { core::set_current_rights({}); }

  template <typename T>
  T* at(QWidget& w, const char* name) { return child<T>(w, name); }
  // Types a whole line for product "PARACIP" and leaves ADD to the caller.
  void fill_line(OpeningStockWindow& w) {
    type(w, "txt_product", "PAR");
    ASSERT_TRUE(at<QTableWidget>(w, "g")->isVisible());
    QTest::keyClick(at<QLineEdit>(w, "txt_product"), Qt::Key_Return);
    EXPECT_EQ(at<QLineEdit>(w, "txt_product")->text(), "PARACIP");
    EXPECT_EQ(at<QLineEdit>(w, "txt_pack")->text(), "10 TAB");
    type(w, "txt_batch", "B12");
    at<QLineEdit>(w, "tex_exp")->setText("03/28");
    type(w, "txt_p_qty", "100");
    type(w, "txt_p_fqty", "10");
    type(w, "txt_p_rate", "100");
    type(w, "txt_p_excise", "1.50");
    type(w, "txt_disc", "10");
    type(w, "txt_s_rate1", "120");
    type(w, "txt_tax_rate", "5");
    type(w, "txt_mrp_in", "105");
    at<QComboBox>(w, "combo_inv_type")->setCurrentIndex(0);
  }
  long inventory_rows() { return value("select count(*) from inventory"); }
};

TEST_F(OpeningWindowTest, PickingAProductAndAddingABatchStoresItAtOnce) {
  core::MessageRecorder messages;
  OpeningStockWindow w(conn(), StockKind::Own);
  show(w);
  ASSERT_TRUE(w.isEnabled());
  fill_line(w);
  EXPECT_EQ(at<QLineEdit>(w, "txt_mrp")->text(), "100.00");  // 105 with 5 % VAT inside
  EXPECT_EQ(at<QLabel>(w, "profit_sale")->text(), "23.75");
  QTest::mouseClick(at<QPushButton>(w, "cmd_add"), Qt::LeftButton);

  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(g1->item(0, kProduct)->text(), "PARACIP");
  EXPECT_EQ(g1->item(0, kTaxColOn)->text(), "9000.00");
  const long code = g1->item(0, kInvCode)->text().toLong();
  EXPECT_EQ(value_of("select p_sqty from inventory where code = $1 and op = 1", code), 100);
  EXPECT_EQ(value_of("select rak_id from inventory where code = $1", code), 3);  // the first rack, chosen by the pick
  // The line is cleared for the next one; the discount and the VAT stay.
  EXPECT_EQ(at<QLineEdit>(w, "txt_batch")->text(), "");
  EXPECT_EQ(at<QLineEdit>(w, "txt_disc")->text(), "10");
  EXPECT_EQ(at<QLineEdit>(w, "txt_tax_rate")->text(), "5");
  EXPECT_FALSE(at<QComboBox>(w, "combo_accounts")->isEnabled());
  EXPECT_TRUE(messages.seen.empty());
  snapshot(w, "opening");
  // Nothing is pending: the window closes with its line.
  EXPECT_TRUE(w.close());
}

TEST_F(OpeningWindowTest, ADiscontinuedProductIsPickedAndGetsItsOpeningStock) {
  // The pick once left discontinued products out, so stock a data file
  // starts with could not be entered for one.
  exec("update medicines set discontinue = 1 where mcode = 7");
  OpeningStockWindow w(conn(), StockKind::Own);
  show(w);
  fill_line(w);
  w.add_batch();
  ASSERT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 1) << at<QLabel>(w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(value("select count(*) from inventory where mcode = 7 and op = 1 and p_sqty = 100"), 1);
}

TEST_F(OpeningWindowTest, ARefusedLineShowsItsReasonAndStoresNothing) {
  OpeningStockWindow w(conn(), StockKind::Own);
  show(w);
  fill_line(w);
  at<QLineEdit>(w, "txt_batch")->setText("  ");
  w.add_batch();
  EXPECT_EQ(at<QLabel>(w, "lbl_msg")->text(), "INVALID BATCH NO.");
  EXPECT_EQ(at<QLineEdit>(w, "txt_batch")->text(), "?");
  EXPECT_EQ(inventory_rows(), 0);
  EXPECT_EQ(at<QTableWidget>(w, "g1")->rowCount(), 0);
}

TEST_F(OpeningWindowTest, RecallLoadModifyAndDeleteABatch) {
  core::MessageRecorder messages(core::Answer::Yes);
  OpeningStockWindow w(conn(), StockKind::Own);
  show(w);
  fill_line(w);
  w.add_batch();
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  const long code = g1->item(0, kInvCode)->text().toLong();

  auto* products = at<QComboBox>(w, "combo_accounts");
  products->setEnabled(true);
  products->setCurrentIndex(products->findData(7));
  products->setFocus();
  QTest::keyClick(products, Qt::Key_Return);
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, kAvailQty)->text(), "100");

  QTest::keyClick(g1, Qt::Key_Return);
  EXPECT_EQ(at<QLineEdit>(w, "txt_batch")->text(), "B12");
  EXPECT_TRUE(at<QRadioButton>(w, "opt_inclusive")->isChecked());
  at<QLineEdit>(w, "txt_p_qty")->setText("50");
  w.modify_batch();
  EXPECT_EQ(value_of("select p_sqty from inventory where code = $1", code), 50);
  EXPECT_EQ(g1->item(0, kQty)->text(), "50");
  EXPECT_EQ(g1->item(0, kInvCode)->text().toLong(), code);

  // Nobody has taken from it, so it can go; the grid keeps its header only.
  g1->setFocus();
  QTest::keyClick(g1, Qt::Key_Delete);
  EXPECT_EQ(g1->rowCount(), 0);
  EXPECT_EQ(inventory_rows(), 0);

  // A product without opening stock.
  products->setFocus();
  QTest::keyClick(products, Qt::Key_Return);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "NO OPENING STOCK FOUND");
  EXPECT_EQ(messages.last()->title, "Pelm : DATA NOT FOUND");
}

TEST_F(OpeningWindowTest, TheWindowOpensNewAndAProductsBatchesThroughOneWayIn) {
  core::MessageRecorder messages(core::Answer::Yes);
  OpeningStockWindow w(conn(), StockKind::Own);
  show(w);
  // Nothing is ever pending, so nothing is recovered at the first showing.
  EXPECT_FALSE(w.open(document::OpenMode::Recover));
  for (const char* batch : {"B2", "B1"}) {
    fill_line(w);
    at<QLineEdit>(w, "txt_batch")->setText(batch);
    w.add_batch();
  }
  auto* g1 = at<QTableWidget>(w, "g1");
  ASSERT_EQ(w.lines().size(), 2u);
  const long first = w.lines()[0].code;

  ASSERT_TRUE(w.open(document::OpenMode::New));
  EXPECT_EQ(g1->rowCount(), 0);
  EXPECT_TRUE(w.lines().empty());
  EXPECT_EQ(inventory_rows(), 2);  // a new document leaves the stored batches

  ASSERT_TRUE(w.open(document::OpenMode::Reopen, 7));
  EXPECT_EQ(w.opened_as(), document::OpenMode::Reopen);
  ASSERT_EQ(g1->rowCount(), 2);
  EXPECT_EQ(g1->item(0, kBatch)->text(), "B2");
  EXPECT_EQ(g1->item(0, kInvCode)->text().toLong(), first);
  EXPECT_EQ(g1->item(1, kAvailQty)->text(), "100");
  // The grid shows the lines in the window's order: by product, then as fed.
  w.sort_on_product();
  w.sort_as_fed();
  EXPECT_EQ(g1->item(0, kBatch)->text(), "B2");
  // Enter loads the chosen line from the window's lines.
  g1->setCurrentCell(1, 0);
  w.load_line(1);
  EXPECT_EQ(at<QLineEdit>(w, "txt_batch")->text(), "B1");
  EXPECT_EQ(at<QLineEdit>(w, "txt_p_fqty")->text(), "10");

  // A product without opening stock: nothing opens and the user is told.
  EXPECT_FALSE(w.open(document::OpenMode::Reopen, 8));
  EXPECT_EQ(messages.last()->text, "NO OPENING STOCK FOUND");
  EXPECT_EQ(g1->rowCount(), 0);
}

TEST_F(OpeningWindowTest, PlusStepsTheVatAndTheMrpForTaxFollows) {
  OpeningStockWindow w(conn(), StockKind::Own);
  show(w);
  auto* vat = at<QLineEdit>(w, "txt_tax_rate");
  type(w, "txt_mrp_in", "100");
  vat->setFocus();
  vat->setText("0");
  QTest::keyClicks(vat, "+");
  EXPECT_EQ(vat->text(), "4.00");
  EXPECT_EQ(at<QLineEdit>(w, "txt_mrp")->text(), "96.15");
  QTest::keyClicks(vat, "+");
  EXPECT_EQ(vat->text(), "12.50");
  QTest::keyClicks(vat, "+");
  EXPECT_EQ(vat->text(), "0.00");
  EXPECT_EQ(at<QLineEdit>(w, "txt_mrp")->text(), "100.00");
  at<QRadioButton>(w, "opt_exclusive")->click();
  EXPECT_EQ(at<QLineEdit>(w, "txt_mrp")->text(), "100.00");
}

TEST_F(OpeningWindowTest, TheAgentWindowTakesOnlyItsOwnStockTypes) {
  OpeningStockWindow w(conn(), StockKind::Agent);
  show(w);
  EXPECT_EQ(w.objectName(), "opening_CA");
  auto* types = at<QComboBox>(w, "combo_stock_type");
  EXPECT_EQ(types->count(), 14);
  fill_line(w);
  at<QComboBox>(w, "combo_rak")->setCurrentIndex(1);
  EXPECT_EQ(at<QLineEdit>(w, "txt_s_rate2")->text(), "100.00");  // follows the purchase rate, as reformatted
  w.add_batch();
  EXPECT_EQ(inventory_rows(), 0);
  EXPECT_EQ(QApplication::focusWidget(), types);
  types->setCurrentIndex(12);
  w.add_batch();
  EXPECT_EQ(value("select count(*) from inventory where ca_sale = 1 and stk_status = 13 and rak_id = 4"), 1);
  snapshot(w, "opening_CA");
}

TEST_F(OpeningWindowTest, SaleInvoiceModificationEnablesBothWindows) {
  core::logon_state().cur_user_id = 2;
  for (StockKind kind : {StockKind::Own, StockKind::Agent}) {
    core::set_current_rights({"mnu_op_mod"});
    OpeningStockWindow without(conn(), kind);
    EXPECT_FALSE(without.isEnabled()) << without.objectName().toStdString();
    core::set_current_rights({"mnu_sale_mod"});
    OpeningStockWindow with(conn(), kind);
    EXPECT_TRUE(with.isEnabled()) << with.objectName().toStdString();
  }
  core::logon_state().cur_user_id = 1;  // user 1 holds every right
  core::set_current_rights({});
  EXPECT_TRUE(OpeningStockWindow(conn(), StockKind::Agent).isEnabled());
}

}  // namespace
}  // namespace pelm::opening_stock
