// The purchase window while a bill is typed in, on a 1024x768 screen: the
// line panel's boxes keep their width as a line fills in, the rack stays for
// the next line, Enter takes the account heads in the order they stand on
// the screen, and a refused line names and marks the box at fault.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "purchase/purchase_window.h"
#include "support/window_test.h"

namespace pelm::purchase {
namespace {

class PurchaseEntryTest : public test::WindowTest {
 protected:
  PurchaseEntryTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(QDate::currentDate().year() - 1, 1, 1);
    s.fy_end = QDate(QDate::currentDate().year() + 1, 12, 31);
    s.vat_regime = 1;
    exec("insert into ledger_grps (code, name, parent, p_type) values (900, 'CREDITORS', 23, 'LIABILITY'), "
         "(901, 'INDIRECT', 0, 'EXPENSE')");
    exec("insert into ledger_acts (code, name, type) values (150, 'Apex Traders', 900), (301, 'Freight', 901)");
    exec("insert into manufactures (man_code, man_name) values (1, 'Maker One')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values (1, 'PARACIN 500', '100 ML', 1)");
    exec("insert into rak (code, name) values (5, 'SHELF A'), (6, 'SHELF B')");
  }
  ~PurchaseEntryTest() override { core::logon_state() = core::LogOnState{}; }

  // The window as large as the main window's area of a 1024x768 screen.
  PurchaseWindow* open() {
    window_ = std::make_unique<PurchaseWindow>(conn(), PurchaseKind::Own);
    window_->resize(1020, 690);
    show(*window_);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return window_.get();
  }
  static void type(QWidget& w, const char* name, const QString& text) {
    auto* b = child<QLineEdit>(w, name);
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, text);
  }
  static void fill_line(QWidget& w) {
    child<QComboBox>(w, "combo_accounts")->setCurrentIndex(0);
    type(w, "txt_product", "PARAC");
    QTest::keyClick(child<QLineEdit>(w, "txt_product"), Qt::Key_Return);
    type(w, "txt_batch", "B7");
    type(w, "tex_exp", "0229");
    type(w, "txt_p_qty", "100");
    type(w, "txt_p_rate", "12");
    type(w, "txt_mrp_in", "21");
    type(w, "txt_tax_rate", "5");
    type(w, "txt_s_rate1", "16");
    QApplication::processEvents();
  }

  std::unique_ptr<PurchaseWindow> window_;
};

TEST_F(PurchaseEntryTest, ALineTypedInKeepsEveryBoxReadableAndTheRackStaysForTheNext) {
  // Once a line was filled the right-hand column squeezed (EXP "2/28",
  // packing "0ML"), and each ADD emptied the rack.
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow* w = open();
  const char* right[] = {"txt_pack", "tex_exp", "txt_p_rate", "txt_p_excise", "txt_mrp_in", "txt_mrp", "txt_s_rate1"};
  std::map<std::string, int> before;
  for (const char* name : right) before[name] = child<QWidget>(*w, name)->width();
  auto* rack = child<QComboBox>(*w, "combo_rak");
  rack->setCurrentIndex(1);
  fill_line(*w);
  ASSERT_NE(child<QLabel>(*w, "profit_sale")->text(), "INVALID PARAMETER");  // the margin shows
  for (const char* name : right) {
    auto* box = child<QLineEdit>(*w, name);
    EXPECT_EQ(box->width(), before[name]) << name << " moved as the line was typed";
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("99999.99")) << name;
  }
  for (const char* name : {"tex_exp", "txt_pack", "txt_mrp"}) {
    auto* box = child<QLineEdit>(*w, name);
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 8) << name << " cuts " << box->text().toStdString();
  }

  child<QPushButton>(*w, "cmd_add")->click();
  ASSERT_EQ(w->lines_grid()->rowCount(), 1) << child<QLabel>(*w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(rack->currentText(), "SHELF B");
  EXPECT_EQ(w->lines_grid()->item(0, 20)->text(), "6");
  // The next line goes to the same rack without choosing it again.
  fill_line(*w);
  child<QPushButton>(*w, "cmd_add")->click();
  ASSERT_EQ(w->lines_grid()->rowCount(), 2) << child<QLabel>(*w, "lbl_msg")->text().toStdString();
  EXPECT_EQ(value("select count(*) from inventory where rak_id = 6"), 2);
}

TEST_F(PurchaseEntryTest, EnterTakesTheAccountHeadsInTheOrderTheyStand) {
  // Enter went from VAT 5% to PURCHASE 14% and reached MRP TOT 5% only
  // after TAX EXEMPT, while the screen showed it beside VAT 5%: totals typed
  // from a bill landed in the wrong boxes.
  core::MessageRecorder messages;
  PurchaseWindow* w = open();
  const std::vector<std::string> order = {"txt_pur_4old", "txt_vat_4old", "txt_mrp_tot4old", "txt_pur_4",
                                          "txt_vat_4",    "txt_pur_12",   "txt_vat_12",      "txt_pur_0",
                                          "txt_mrp_tot4", "txt_pur_is",   "txt_cst",         "txt_round",
                                          "txt_mrp_tot12", "combo_debit", "txt_debit",       "combo_credit",
                                          "txt_credit",   "txt_tag"};
  child<QLineEdit>(*w, "txt_pur_4old")->setFocus();
  QApplication::processEvents();
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < order.size(); ++i) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    taken.push_back(at->objectName().toStdString());
    QTest::keyClick(at, Qt::Key_Return);
    QApplication::processEvents();
  }
  EXPECT_EQ(taken, order);
  // Each box of the run down to the round-off stands after the one before
  // it as the page is read: on its right in the same row, or lower down.
  QPoint last(-1, -1);
  for (std::size_t i = 0; order[i] != "txt_mrp_tot12"; ++i) {
    const QPoint at = child<QWidget>(*w, order[i].c_str())->mapTo(w, QPoint(0, 0));
    const bool same_row = std::abs(at.y() - last.y()) < 4;
    EXPECT_TRUE((same_row && at.x() > last.x()) || (!same_row && at.y() > last.y()))
        << order[i] << " stands before " << (i ? order[i - 1] : "");
    last = at;
  }
}

TEST_F(PurchaseEntryTest, ARefusedLineNamesAndMarksTheBoxAtFault) {
  core::MessageRecorder messages(core::Answer::Yes);
  PurchaseWindow* w = open();
  auto* msg = child<QLabel>(*w, "lbl_msg");
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* text;
    const char* box;
  } cases[] = {
      // Regime 1 knows no 14 %: the refusal said nothing, an older message stood.
      {"a rate the regime lacks", [&] { type(*w, "txt_tax_rate", "14"); }, "INVALID TAX RATE", "txt_tax_rate"},
      {"no rack", [&] { child<QComboBox>(*w, "combo_rak")->setCurrentIndex(-1); }, "INVALID SELECTION", "combo_rak"},
      {"no stock type", [&] { child<QComboBox>(*w, "combo_stock_type")->setCurrentIndex(-1); }, "INVALID SELECTION",
       "combo_stock_type"},
  };
  for (const Case& c : cases) {
    fill_line(*w);
    child<QComboBox>(*w, "combo_rak")->setCurrentIndex(0);
    child<QComboBox>(*w, "combo_stock_type")->setCurrentIndex(0);
    msg->setText("INVALID BATCH NO.");  // what an earlier refusal left
    c.spoil();
    child<QPushButton>(*w, "cmd_add")->click();
    QApplication::processEvents();
    EXPECT_EQ(msg->text().toStdString(), c.text) << c.what;
    auto* box = child<QWidget>(*w, c.box);
    EXPECT_TRUE(box->hasFocus()) << c.what;
    EXPECT_NE(box->findChild<QObject*>("field_mark", Qt::FindDirectChildrenOnly), nullptr) << c.what << " not marked";
    EXPECT_EQ(w->lines_grid()->rowCount(), 0) << c.what;
    EXPECT_EQ(value("select count(*) from inventory"), 0) << c.what;
  }
}

}  // namespace
}  // namespace pelm::purchase
