// The debit note window inside the main window's area at 1024x768 with a
// line, and the party panel in the product grid `g`: a click on one of its
// rows picks nothing, even after a product list was shown there before.
// With PELM_SCREENSHOTS set to a folder, the window is saved there as a
// picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "debit_fixture.h"
#include "debit_notes/debit_note_window.h"

namespace pelm::debit::test {
namespace {

class DebitNoteWindowLookTest : public DebitFixture {
 protected:
  DebitNoteWindowLookTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    lot(11, 7, "P1", 20, 5, "20.00", "12.5");
  }
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void choose_party(QWidget& w, int code) {
    auto* party = child<QComboBox>(w, "combo_accounts");
    party->setCurrentIndex(party->findData(code));
    emit party->activated(party->currentIndex());
  }
};

TEST_F(DebitNoteWindowLookTest, TheWindowWithALineInsideTheMainWindow) {
  core::MessageRecorder messages;
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.setGeometry(0, 0, 1024, 768);
  main.show();
  auto* w = new DebitNoteWindow(conn(), debit_kind(Trade::Own), 1);
  w->set_today(kNoteDate);
  child<QLineEdit>(*w, "tex")->setText("10/05/26");
  QMdiSubWindow* frame = core::add_framed(area, w);
  frame->show();
  QApplication::setActiveWindow(&main);
  area->setActiveSubWindow(frame);
  QApplication::processEvents();
  choose_party(*w, kSupplier);
  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  QTest::keyClicks(p, "par");
  QTest::keyClick(p, Qt::Key_Return);
  QTest::keyClick(p, Qt::Key_Return);
  child<QLineEdit>(*w, "txt_sqty")->setText("2");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
  QTest::qWait(50);
  ASSERT_EQ(w->lines().size(), 1u) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(left(11), 18);
  EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry()));
  if (const char* dir = std::getenv("PELM_SCREENSHOTS")) main.grab().save(QDir(dir).filePath("debit_note_window.png"));
}

TEST_F(DebitNoteWindowLookTest, AClickOnThePartyPanelPicksNoProduct) {
  core::MessageRecorder messages;
  DebitNoteWindow w(conn(), debit_kind(Trade::Own), 1);
  w.set_today(kNoteDate);
  child<QLineEdit>(w, "tex")->setText("10/05/26");
  w.resize(1024, 700);
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  auto* p = child<QLineEdit>(w, "txt_product");
  auto* g = child<QTableWidget>(w, "g");
  auto* g2 = child<QTableWidget>(w, "g2");
  // A product list shown first, then left without a pick.
  p->setFocus();
  QTest::keyClicks(p, "par");
  ASSERT_TRUE(g->isVisible());
  ASSERT_GE(g->rowCount(), 1);
  p->clear();
  g->hide();
  // The party panel now fills `g`; its first row is an address, not the product listed before.
  choose_party(w, kSupplier);
  ASSERT_TRUE(g->isVisible());
  ASSERT_EQ(g->columnCount(), 1);
  g->setCurrentCell(0, 0);
  emit g->cellClicked(0, 0);
  QApplication::processEvents();
  EXPECT_FALSE(g2->isVisible());
  EXPECT_EQ(g2->rowCount(), 0);
  EXPECT_TRUE(child<QLineEdit>(w, "txt_batch")->text().isEmpty());
  EXPECT_TRUE(messages.seen.empty());
  // Typing again lists products, and a click on one of them lists its batches.
  p->setFocus();
  QTest::keyClicks(p, "par");
  ASSERT_TRUE(g->isVisible());
  ASSERT_GT(g->columnCount(), 1);
  g->setCurrentCell(0, 0);
  emit g->cellClicked(0, 0);
  QApplication::processEvents();
  EXPECT_TRUE(g2->isVisible());
  EXPECT_EQ(g2->item(0, 0)->text().toStdString(), "P1");
}

}  // namespace
}  // namespace pelm::debit::test
