// The debit note windows through their controls: the lines of an instance
// brought back into their own window, the main road from the party to
// SAVE, closing refused with lines, and the agent window's parties.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <memory>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "debit_fixture.h"
#include "debit_notes/debit_note_window.h"

namespace pelm::debit::test {
namespace {

class DebitNoteWindowTest : public DebitFixture {
 protected:
  DebitNoteWindowTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    lot(11, 7, "P1", 20, 5, "20.00", "12.5");
    lot(13, 7, "A1", 30, 0, "18.00", "4", 13, 1);
  }
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  std::unique_ptr<DebitNoteWindow> window(Trade trade, int instance) {
    auto w = std::make_unique<DebitNoteWindow>(conn(), debit_kind(trade), instance);
    w->set_today(kNoteDate);
    child<QLineEdit>(*w, "tex")->setText("10/05/26");
    return w;
  }
  static void show(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
};

TEST_F(DebitNoteWindowTest, EachWindowBringsBackOnlyTheLinesOfItsTradeAndNumber) {
  ASSERT_TRUE(add_debit_line(conn(), debit_kind(Trade::Own), {1, 2}, line(11, 3, "20.00")).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), debit_kind(Trade::Agent), {1, 2}, line(13, 4, "18.00")).outcome.ok);
  core::MessageRecorder messages;
  auto own = window(Trade::Own, 2);
  show(*own);
  ASSERT_EQ(own->lines().size(), 1u);
  EXPECT_EQ(own->lines()[0].batch.toStdString(), "P1");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text.toStdString(), "UN SAVED DEBIT NOTE  ITEMS RETREIVED.");
  EXPECT_FALSE(child<QLineEdit>(*own, "tex")->isEnabled());
  EXPECT_EQ(child<QLabel>(*own, "inv_value")->text().toStdString(), "68.00");  // 60.00 + 7.50, rounded

  auto agent = window(Trade::Agent, 2);
  show(*agent);
  ASSERT_EQ(agent->lines().size(), 1u);
  EXPECT_EQ(agent->lines()[0].batch.toStdString(), "A1");
  auto other = window(Trade::Own, 1);
  show(*other);
  EXPECT_TRUE(other->lines().empty());
}

TEST_F(DebitNoteWindowTest, PartyProductBatchAddAndSave) {
  core::MessageRecorder messages;
  auto w = window(Trade::Own, 1);
  show(*w);
  auto* party = child<QComboBox>(*w, "combo_accounts");
  party->setCurrentIndex(party->findData(kSupplier));
  emit party->activated(party->currentIndex());
  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  QTest::keyClicks(p, "par");
  QTest::keyClick(p, Qt::Key_Return);  // the batches
  QTest::keyClick(p, Qt::Key_Return);  // the first batch
  EXPECT_EQ(child<QLineEdit>(*w, "txt_batch")->text().toStdString(), "P1");
  child<QLineEdit>(*w, "txt_sqty")->setText("4");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
  ASSERT_EQ(w->lines().size(), 1u);
  EXPECT_EQ(w->lines_grid()->rowCount(), 1);
  EXPECT_EQ(left(11), 16);
  EXPECT_FALSE(party->isEnabled());

  // Closing with a line is refused, with the error icon.
  EXPECT_FALSE(w->close());
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text.toStdString(), "SAVE BEFORE CLOSING.");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);

  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg1")->text().toStdString(), "SELECT DELIVERY BOY.");
  auto* boys = child<QComboBox>(*w, "combo_del_boy");
  boys->setCurrentIndex(boys->findData(3));
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_TRUE(w->lines().empty());
  EXPECT_GT(w->last_saved_vno(), 0);
  EXPECT_EQ(count("select count(*) from bills where op = 4 and unsaved = 0 and inv_no_debit = 1 and del_boy = 3"), 1);
  EXPECT_TRUE(w->close());
}

TEST_F(DebitNoteWindowTest, TheAgentWindowOffersSuppliersOnly) {
  auto own = window(Trade::Own, 1);
  auto agent = window(Trade::Agent, 1);
  EXPECT_GE(child<QComboBox>(*own, "combo_accounts")->findData(kCustomer), 0);
  EXPECT_GE(child<QComboBox>(*own, "combo_accounts")->findData(kSupplier), 0);
  EXPECT_LT(child<QComboBox>(*agent, "combo_accounts")->findData(kCustomer), 0);
  EXPECT_GE(child<QComboBox>(*agent, "combo_accounts")->findData(kSupplier), 0);
  EXPECT_EQ(child<QComboBox>(*agent, "combo_man")->itemText(0).toStdString(), "ALL");
}

}  // namespace
}  // namespace pelm::debit::test
