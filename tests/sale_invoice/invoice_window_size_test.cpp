// The invoice at 1024x768 under a window manager's title bar, as a clerk
// enters a line: filling the main window's area, its head, the line being
// entered, the lines grid and the totals are all in view without scrolling
// either way, the lot list open too, and the grid takes the height that is
// left. Run for the three kinds, which share the frame.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "invoice_window_fixture.h"

namespace pelm::sale::test {
namespace {

constexpr int kTitleBar = 30;  // the window manager's title bar over the main window

class InvoiceWindowSizeTest : public InvoiceWindowFixture, public ::testing::WithParamInterface<InvoiceKind> {
 protected:
  InvoiceWindowSizeTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    lot(1, 7, "B12", "2027-06-30", 100, 10, "10.00", "5", "14");
    lot(2, 7, "C12", "2027-06-30", 100, 10, "10.00", "5", "14", 13);
  }

  // `widget` lies wholly inside the part of the scroll area in view.
  static bool in_view(QScrollArea* scroll, QWidget* widget) {
    if (!widget->isVisible()) return false;
    const QRect r(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
    return scroll->viewport()->rect().contains(r);
  }
};

TEST_P(InvoiceWindowSizeTest, HeadLineGridAndTotalsInViewAt1024x768) {
  core::MessageRecorder messages(core::Answer::Yes);
  QMainWindow main;
  main.menuBar()->addMenu("&Masters");
  main.statusBar()->showMessage("Ready");
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  // The main window maximised under a window manager's title bar (19
  // pixels under Openbox, about 30 under other desktops).
  main.setGeometry(0, kTitleBar, 1024, 768 - kTitleBar);
  main.show();
  QApplication::processEvents();

  auto w = window(1, GetParam());
  InvoiceWindow* invoice = w.release();  // the frame owns it now
  QMdiSubWindow* frame = core::add_framed(area, invoice);
  frame->show();
  QApplication::setActiveWindow(&main);
  area->setActiveSubWindow(frame);
  QApplication::processEvents();
  QTest::qWait(50);
  EXPECT_EQ(frame->geometry(), QRect(QPoint(0, 0), area->viewport()->size())) << "maximised: fills the area";
  auto* scroll = invoice->findChild<QScrollArea*>("window_scroll", Qt::FindDirectChildrenOnly);
  if (!scroll) scroll = qobject_cast<QScrollArea*>(invoice->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr);

  choose_customer(*invoice);
  // A line being entered: the product typed, its list and then its lots shown, the first lot taken.
  auto* product = child<QLineEdit>(*invoice, "txt_product");
  product->setFocus();
  QTest::keyClicks(product, "parac");
  QApplication::processEvents();
  EXPECT_TRUE(in_view(scroll, product));
  EXPECT_TRUE(in_view(scroll, child<QLabel>(*invoice, "inv_value")));
  QTest::keyClick(product, Qt::Key_Return);
  QApplication::processEvents();
  QTest::qWait(50);
  // The lot list open: SAVE and the totals under it stayed out of view.
  ASSERT_TRUE(child<QTableWidget>(*invoice, "g2")->isVisible()) << "the lot list is open";
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the lot list made the window scroll";
  for (const char* name : {"tot_payable", "inv_value", "cmd_save", "g2", "txt_product"})
    EXPECT_TRUE(in_view(scroll, invoice->findChild<QWidget*>(name))) << name << " with the lot list open";
  const QRect save(child<QPushButton>(*invoice, "cmd_save")->mapToGlobal(QPoint(0, 0)),
                   child<QPushButton>(*invoice, "cmd_save")->size());
  EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(save)) << "SAVE on the screen";
  QTest::keyClick(product, Qt::Key_Return);
  child<QLineEdit>(*invoice, "txt_sqty")->setText("2");
  QTest::qWait(50);

  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "scrolls up and down";
  for (const char* name : {"combo_accounts", "tex", "txt_product", "txt_batch", "txt_sqty", "txt_fqty", "txt_rate",
                           "txt_dis1", "cmd_add", "g1", "inv_value", "tot_payable", "txt_round", "cmd_save"})
    EXPECT_TRUE(in_view(scroll, invoice->findChild<QWidget*>(name))) << name;
  // The grid takes what is left: room for several lines.
  auto* g1 = child<QTableWidget>(*invoice, "g1");
  EXPECT_GE(g1->viewport()->height(), 5 * g1->verticalHeader()->defaultSectionSize());

  QTest::mouseClick(child<QPushButton>(*invoice, "cmd_add"), Qt::LeftButton);
  QTest::qWait(50);
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(in_view(scroll, child<QLabel>(*invoice, "inv_value")));
  EXPECT_TRUE(in_view(scroll, product));
}

INSTANTIATE_TEST_SUITE_P(Kinds, InvoiceWindowSizeTest,
                         ::testing::Values(InvoiceKind::Vat, InvoiceKind::CentralSalesTax, InvoiceKind::Agent));

}  // namespace
}  // namespace pelm::sale::test
