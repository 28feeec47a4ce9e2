// The delivery note window inside the main window's area at 1024x768 as a
// clerk sees it, and the party box's ways: its list drops down as it takes
// the focus, it turns light grey when left, and the overdue bills' grid
// widens while it lists bills and stays so when left. With PELM_SCREENSHOTS
// set to a folder, the window is saved there as a picture.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QLabel>
#include <QStyle>
#include <map>
#include <string>
#include <QtTest/QTest>

#include "core/mainwindow/window_registry.h"
#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/convert_windows.h"
#include "delivery_notes/delivery_window.h"
#include "note_window_fixture.h"

namespace pelm::delivery::test {
namespace {

class DeliveryWindowLookTest : public NoteWindowFixture {
 protected:
  static void save_picture(QWidget& w, const QString& name) {
    if (const char* dir = std::getenv("PELM_SCREENSHOTS")) w.grab().save(QDir(dir).filePath(name + ".png"));
  }
  // A delivery note framed in `main`, a main window of 1024x768, the active window.
  DeliveryWindow* open_in(QMainWindow& main) {
    area_ = new QMdiArea(&main);
    main.setCentralWidget(area_);
    main.setGeometry(0, 0, 1024, 768);
    main.show();
    auto* w = new DeliveryWindow(conn(), 1);
    w->set_today(kBillDate);
    frame_ = core::add_framed(area_, w);
    frame_->show();
    QApplication::setActiveWindow(&main);
    area_->setActiveSubWindow(frame_);
    QApplication::processEvents();
    return w;
  }
  // The customer chosen and three of the product typed "parac" added.
  static void add_a_line(DeliveryWindow& w) {
    auto* accounts = child<QComboBox>(w, "combo_accounts");
    accounts->setCurrentIndex(accounts->findData(sale::test::kCustomer));
    emit accounts->activated(accounts->currentIndex());
    auto* p = child<QLineEdit>(w, "txt_product");
    p->setFocus();
    QTest::keyClicks(p, "parac");
    QTest::keyClick(p, Qt::Key_Return);
    QTest::keyClick(p, Qt::Key_Return);
    child<QLineEdit>(w, "txt_sqty")->setText("3");
    QTest::mouseClick(child<QPushButton>(w, "cmd_add"), Qt::LeftButton);
  }
  QMdiArea* area_ = nullptr;
  QMdiSubWindow* frame_ = nullptr;
};

TEST_F(DeliveryWindowLookTest, TheWindowWithALineInsideTheMainWindow) {
  core::MessageRecorder messages(core::Answer::Yes);
  QMainWindow main;
  DeliveryWindow* w = open_in(main);
  add_a_line(*w);
  QTest::qWait(50);
  ASSERT_EQ(w->lines().size(), 1u) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_TRUE(child<QLineEdit>(*w, "txt_product")->hasFocus());
  // The frame stands inside the area and the window's grid holds the line.
  EXPECT_TRUE(area_->viewport()->rect().contains(frame_->geometry()));
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 1);
  save_picture(main, "delivery_window");
}

// Once the number pad's hint showed after ADD, the quantity and rate boxes
// shrank to a few digits' width.
TEST_F(DeliveryWindowLookTest, TheFigureBoxesShowTheirLongestFigureWholeBesideTheHint) {
  core::MessageRecorder messages(core::Answer::Yes);
  QMainWindow main;
  DeliveryWindow* w = open_in(main);
  struct Box {
    const char* name;
    const char* longest;
  };
  const Box boxes[] = {{"txt_sqty", "999999"}, {"txt_fqty", "999999"}, {"txt_rate", "99999.99"},
                       {"txt_dis1", "100.00"}, {"txt_dis2", "100.00"}};
  std::map<std::string, int> before;
  for (const Box& b : boxes) before[b.name] = child<QLineEdit>(*w, b.name)->width();

  add_a_line(*w);
  QApplication::processEvents();
  ASSERT_EQ(w->lines().size(), 1u);
  auto* hint = child<QLabel>(*w, "lbl_msg");
  ASSERT_EQ(hint->text(), "Hit '+' on num pad to select previous product.");
  EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text())) << "the hint reads whole";
  for (const Box& b : boxes) {
    auto* box = child<QLineEdit>(*w, b.name);
    box->setText(b.longest);
    // The box's frame and its margins of two pixels each side.
    const int frame_width = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(b.longest) + 2 * frame_width + 4 + 1) << b.name;
    EXPECT_EQ(box->width(), before[b.name]) << b.name << " keeps its width as the hint shows";
    box->clear();
  }
  save_picture(main, "delivery_window_hint");
}

TEST_F(DeliveryWindowLookTest, ThePartyBoxDropsDownAndTurnsGreyWhenLeft) {
  core::MessageRecorder messages;
  DeliveryWindow w(conn(), 1);
  w.set_today(kBillDate);
  w.resize(1024, 700);
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  auto* accounts = child<QComboBox>(w, "combo_accounts");
  accounts->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(accounts->view()->isVisible()) << "the list drops down as the box takes the focus";
  accounts->hidePopup();
  accounts->setCurrentIndex(accounts->findData(sale::test::kCustomer));
  emit accounts->activated(accounts->currentIndex());
  child<QLineEdit>(w, "txt_product")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(accounts->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
  for (const char* name : {"combo_man", "combo_inv_type"}) {
    auto* c = child<QComboBox>(w, name);
    c->setFocus();
    child<QLineEdit>(w, "txt_product")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(c->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0)) << name;
  }
}

// Left, the overdue bills shrank to a sliver that showed part of a bill
// number: they stay whole beside the party's panel, covering none of it.
TEST_F(DeliveryWindowLookTest, TheOverdueBillsWidenWhileListedAndStayWholeWhenLeft) {
  exec_params(
      "insert into outstandings (vno, bill_no, bill_dt, due_dt, party_act, v_type, ori_dr_amt) "
      "values (7001, 'B-7', '2026-04-01', '2026-04-20', $1, 'SR', 500)",
      sale::test::kCustomer);
  core::MessageRecorder messages(core::Answer::Yes);
  DeliveryWindow w(conn(), 1);
  w.set_today(kBillDate);
  w.resize(1024, 700);
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  auto* accounts = child<QComboBox>(w, "combo_accounts");
  accounts->setCurrentIndex(accounts->findData(sale::test::kCustomer));
  emit accounts->activated(accounts->currentIndex());
  QApplication::processEvents();
  auto* g5 = child<QTableWidget>(w, "g5");
  ASSERT_EQ(g5->rowCount(), 1);
  EXPECT_TRUE(g5->isVisible());
  EXPECT_GE(g5->width(), 382);        // 5725 twips, or what its figures need
  EXPECT_GE(g5->columnWidth(4), 33);  // "O. Due By": 500 twips
  save_picture(w, "overdue_listed");
  g5->setFocus();
  child<QLineEdit>(w, "txt_product")->setFocus();
  QApplication::processEvents();
  save_picture(w, "overdue_left");
  const int listed = g5->width();
  g5->setFocus();
  child<QLineEdit>(w, "txt_product")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(g5->width(), listed);
  EXPECT_TRUE(g5->isVisible());
  const QRect bills(g5->mapTo(&w, QPoint(0, 0)), g5->size());
  const QRect party(child<QWidget>(w, "g")->mapTo(&w, QPoint(0, 0)), child<QWidget>(w, "g")->size());
  EXPECT_FALSE(bills.intersects(party));
  // Every column of the bill is in view: its number, dates, amount and days.
  for (int c = 0; c < 5; ++c)
    EXPECT_LE(g5->columnViewportPosition(c) + g5->columnWidth(c), g5->viewport()->width()) << c;
}

TEST_F(DeliveryWindowLookTest, TheConversionWindowsOpenInsideTheMainWindowsArea) {
  core::MessageRecorder messages(core::Answer::Yes);
  register_windows();
  core::keep_session(file.connect());
  {
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.setGeometry(0, 0, 1024, 768);
    main.show();
    QApplication::setActiveWindow(&main);
    core::WindowRegistry registry(area);
    // Opened as the menu opens them (F9 at its normal size), over a note being entered.
    ASSERT_NE(registry.open_instance("delivery", 1, core::InstanceOpener::Menu), nullptr);
    QApplication::processEvents();
    for (const char* name : {"convert_dnotes", "convert_single"}) {
      QWidget* w = registry.open(name, name, core::WindowRegistry::Show::NormalSize);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_EQ(w->objectName(), name);
      QApplication::processEvents();
      QMdiSubWindow* frame = core::mdi_frame(w);
      ASSERT_NE(frame, nullptr) << name << " stands outside the main window";
      EXPECT_EQ(frame->mdiArea(), area) << name;
      EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry())) << name;
      EXPECT_EQ(area->activeSubWindow(), frame) << name;
      // Activated again, it stays where the clerk left it (never sent back to the corner).
      frame->move(20, 30);
      const QPoint left_at = frame->pos();
      area->setActiveSubWindow(nullptr);
      area->setActiveSubWindow(frame);
      QApplication::processEvents();
      EXPECT_EQ(frame->pos(), left_at) << name;
      EXPECT_NE(frame->pos(), QPoint(0, 0)) << name;
      if (const char* dir = std::getenv("PELM_SCREENSHOTS"))
        main.grab().save(QDir(dir).filePath(QString(name) + ".png"));
    }
  }
  core::end_session();
}

}  // namespace
}  // namespace pelm::delivery::test
