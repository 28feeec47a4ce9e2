// The credit note on the sample firm of a first run, whose lots every firm's
// first file starts with: an earlier lot of the sample fills the line as a
// lot the firm bought does, on its tax type and with its return tax, and
// the line is credited with its VAT.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/startup/logon_state.h"
#include "core/startup/sample_data.h"
#include "credit_notes/credit_note_window.h"
#include "support/window_test.h"

namespace pelm::credit_notes {
namespace {

class CreditNoteSampleTest : public test::WindowTest {
 protected:
  CreditNoteSampleTest() {
    core::fill_sample_data(system());  // as the first run does, as SYSTEM
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.vat_regime = 3;  // the sample's: 5 % and 14 %
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
  }
};

// CITY MEDICALS returns PARACIN of the sample's lot PC2401, sold at 16.50
// with 5 % VAT on the trade price: "1. TRP ON P.QTY", RATE 16.50 and
// RTN.TAX 5.00, as for a lot bought so; not "5. REDUCTION ON MRP" at the
// MRP of 22.00 with no tax.
TEST_F(CreditNoteSampleTest, TheSamplesLotFillsTheLineAsABoughtLotDoes) {
  CreditNoteWindow w(conn(), Trade::Own);
  show(w);
  auto* customers = child<QComboBox>(w, "combo_accounts");
  customers->setCurrentIndex(customers->findData(101));
  ASSERT_GE(customers->currentIndex(), 0);
  emit customers->activated(customers->currentIndex());
  type(w, "txt_product", "PARAC");
  ASSERT_TRUE(child<QTableWidget>(w, "g")->isVisible());
  QTest::keyClick(child<QLineEdit>(w, "txt_product"), Qt::Key_Return);
  auto* mrps = child<QComboBox>(w, "combo_mrp");
  ASSERT_EQ(mrps->count(), 1);
  EXPECT_TRUE(mrps->itemText(0).startsWith("MRP: 22.00")) << mrps->itemText(0).toStdString();
  mrps->setCurrentIndex(0);
  emit mrps->activated(0);

  auto text = [&](const char* box) { return child<QLineEdit>(w, box)->text().toStdString(); };
  EXPECT_EQ(child<QComboBox>(w, "combo_inv_type")->currentText().toStdString(), "1. TRP ON P.QTY");
  EXPECT_EQ(text("txt_p_rate"), "16.50");
  EXPECT_EQ(text("txt_p_tax"), "5.00");
  EXPECT_EQ(text("txt_tax_rate"), "5.00");
  EXPECT_EQ(text("txt_mrp_in"), "22.00");

  type(w, "txt_batch", "PC2401");
  type(w, "tex_exp", "0328");
  type(w, "txt_p_qty", "10");
  child<QPushButton>(w, "cmd_add")->click();
  ASSERT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 1) << child<QLabel>(w, "lbl_msg")->text().toStdString();
  // 10 x 16.50 in the low class, with its 5 % VAT credited, rounded off.
  EXPECT_EQ(text("txt_pur_4"), "165");
  EXPECT_EQ(text("txt_vat_4"), "8.25");
  EXPECT_EQ(text("txt_tot"), "173.00");
}

}  // namespace
}  // namespace pelm::credit_notes
