// The receipt and contra windows on a screen of 1024 x 768, in the main
// window as it opens there: the head, the boxes of the line being entered,
// the lines grid holding a line and the totals all in view without
// scrolling, and the focus after ADD in view.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "support/window_test.h"
#include "vouchers/register_windows.h"

namespace pelm::vouchers {
namespace {

class VoucherFitTest : public test::WindowTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      register_windows();
      return true;
    }();
    (void)registered;
    auto& s = core::logon_state();
    s = core::LogOnState{};
    s.cur_user_id = 1;
    s.cur_user_name = "admin";
    s.cur_user_role = QString::fromStdString(file.admin_role());
    s.firm_name = "RAVI MEDICALS";
    s.fy_start = QDate::currentDate().addDays(-100);
    s.fy_end = QDate::currentDate().addDays(200);
    exec("insert into ledger_acts (code, name, type) values (501, 'Medico Stores', 24), (201, 'State Bank', 26)");
    core::keep_session(file.connect());
    main = std::make_unique<core::MainWindow>(core::session_connection());
    main->showMaximized();
    QApplication::setActiveWindow(main.get());
    settle();
  }
  void TearDown() override {
    main.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    core::end_session();
    core::logon_state() = core::LogOnState{};
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  static void choose(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }

  QWidget* open(const char* name) {
    QWidget* w = main->windows().open(name, name);
    settle();
    return w;
  }
  // Every named control shown and wholly inside the main window's area, and
  // the window's frame without scroll bars.
  void expect_in_view(QWidget* window, const std::vector<const char*>& names) {
    QWidget* area = main->mdi_area()->viewport();
    auto* scroll = qobject_cast<QScrollArea*>(core::mdi_frame(window)->widget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << window->objectName().toStdString();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << window->objectName().toStdString();
    for (const char* name : names) {
      auto* w = window->findChild<QWidget*>(name);
      ASSERT_NE(w, nullptr) << name;
      EXPECT_TRUE(w->isVisible()) << name;
      const QRect at(w->mapTo(area, QPoint(0, 0)), w->size());
      EXPECT_TRUE(area->rect().contains(at)) << window->objectName().toStdString() << ": " << name << " at "
                                             << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    }
  }

  std::unique_ptr<core::MainWindow> main;
  core::MessageRecorder messages;
};

TEST_F(VoucherFitTest, AReceiptWithALineIsInViewWhole) {
  QWidget* w = open("Receipts");
  ASSERT_NE(w, nullptr);
  choose(w->findChild<QComboBox*>("combo_accounts"), "MEDICO STORES");
  choose(w->findChild<QComboBox*>("combo_cash"), "CASH");
  w->findChild<QListWidget*>("lis_cat")->setCurrentRow(2);
  w->findChild<QLineEdit*>("txt_rec_amt")->setText("250");
  QTest::mouseClick(w->findChild<QPushButton*>("cmd_save"), Qt::LeftButton);
  settle();
  ASSERT_EQ(w->findChild<QTableWidget*>("g1")->rowCount(), 1);
  expect_in_view(w, {"tex", "txt_vno", "combo_accounts", "lis_cat", "combo_bills", "lbl_bal_amt", "lbl_days",
                     "tot_due", "combo_cash", "txt_rec_amt", "txt_rec_no", "opt_cur", "opt_post", "txt_narration",
                     "cmd_save", "Command3", "cmd_new", "cmd_print", "Command2", "lbl_total", "g1", "Command1", "g2"});
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  expect_in_view(w, {QApplication::focusWidget()->objectName().toUtf8().constData()});
}

TEST_F(VoucherFitTest, APaymentsLinesReadWholeToTheLastColumn) {
  // The fault: the party's code in the last column read "1...", cut down
  // as far as the long names were.
  exec("insert into ledger_acts (code, name, type) values (10234, 'Apex Pharma Traders', 23)");
  QWidget* w = open("payments");
  ASSERT_NE(w, nullptr);
  choose(w->findChild<QComboBox*>("combo_accounts"), "APEX PHARMA TRADERS");
  choose(w->findChild<QComboBox*>("combo_cash"), "CASH");
  if (auto* cat = w->findChild<QListWidget*>("lis_cat"); cat && cat->count() > 2) cat->setCurrentRow(2);
  w->findChild<QLineEdit*>("txt_rec_amt")->setText("1250.75");
  QTest::mouseClick(w->findChild<QPushButton*>("cmd_save"), Qt::LeftButton);
  settle();
  auto* g1 = w->findChild<QTableWidget*>("g1");
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  for (int c = 0; c < g1->columnCount(); ++c) {
    const auto* item = g1->item(0, c);
    if (g1->isColumnHidden(c) || !item || item->text().isEmpty()) continue;
    int text_width = 0;  // the longest of its lines
    for (const QString& line : item->text().split('\n'))
      text_width = std::max(text_width, g1->fontMetrics().horizontalAdvance(line));
    // Short entries (codes, amounts, numbers) whole; on a screen this narrow
    // names and the narration give way first.
    if (text_width + 6 > 80) continue;
    EXPECT_GE(g1->columnWidth(c), text_width + 6)
        << "column " << c << " cuts \"" << item->text().toStdString() << "\"";
  }
}

TEST_F(VoucherFitTest, AContraWithALineIsInViewWhole) {
  QWidget* w = open("contra");
  ASSERT_NE(w, nullptr);
  choose(w->findChild<QComboBox*>("combo_accounts"), "CASH");
  choose(w->findChild<QComboBox*>("combo_cash"), "STATE BANK");
  w->findChild<QLineEdit*>("txt_rec_amt")->setText("100");
  QTest::mouseClick(w->findChild<QPushButton*>("cmd_save"), Qt::LeftButton);
  settle();
  ASSERT_EQ(w->findChild<QTableWidget*>("g1")->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  expect_in_view(w, {"tex", "txt_vno", "combo_accounts", "tot_due", "combo_cash", "txt_rec_amt", "txt_rec_no",
                     "opt_cur", "txt_narration", "cmd_save", "cmd_new", "cmd_print", "g1",
                     "tex3", "Label18_1", "Label18_12", "g2"});
}

// The receipt's ledger grid opened scrolled down to its totals, its "Op
// Bal" line cut at the top: it opens at the top, the opening whole.
TEST_F(VoucherFitTest, TheReceiptsLedgerOpensAtItsOpeningLine) {
  QWidget* w = open("Receipts");
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 6; ++i) {  // lines enough to fill the grid
    choose(w->findChild<QComboBox*>("combo_accounts"), "MEDICO STORES");
    choose(w->findChild<QComboBox*>("combo_cash"), "CASH");
    w->findChild<QListWidget*>("lis_cat")->setCurrentRow(2);
    w->findChild<QLineEdit*>("txt_rec_amt")->setText(QString::number(100 + i));
    QTest::mouseClick(w->findChild<QPushButton*>("cmd_save"), Qt::LeftButton);
    settle();
  }
  ASSERT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
  choose(w->findChild<QComboBox*>("combo_accounts"), "MEDICO STORES");
  settle();
  auto* g2 = w->findChild<QTableWidget*>("g2");
  ASSERT_GT(g2->rowCount(), 3);
  ASSERT_EQ(g2->item(0, 1)->text(), "Op Bal");
  const QRect first = g2->visualItemRect(g2->item(0, 1));
  EXPECT_GE(first.top(), 0) << "the opening line is cut at the top";
  EXPECT_LE(first.bottom(), g2->viewport()->height());
  EXPECT_EQ(g2->verticalScrollBar()->value(), 0);
}

// On a main window too small for the window, the frame scrolls; whatever
// box the window gives the focus to (as ADD gives it back to the party)
// comes into view.
TEST_F(VoucherFitTest, TheFrameScrollsTheFocusedBoxIntoView) {
  main->showNormal();
  main->resize(760, 380);
  settle();
  QWidget* w = open("Receipts");
  ASSERT_NE(w, nullptr);
  QWidget* area = main->mdi_area()->viewport();
  auto in_view = [&](const char* name) {
    auto* box = w->findChild<QWidget*>(name);
    const QRect at(box->mapTo(area, QPoint(0, 0)), box->size());
    return area->rect().contains(at);
  };
  ASSERT_FALSE(in_view("Command1")) << "the window is larger than the area";
  for (const char* name : {"Command1", "txt_narration", "combo_accounts", "txt_vno"}) {
    w->findChild<QWidget*>(name)->setFocus();
    settle();
    const QRect at(w->findChild<QWidget*>(name)->mapTo(area, QPoint(0, 0)), w->findChild<QWidget*>(name)->size());
    EXPECT_TRUE(in_view(name)) << name << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                               << " in " << area->width() << "x" << area->height();
  }
}

}  // namespace
}  // namespace pelm::vouchers
