// The sale invoice inside the main window's area at 1024x768 with a line,
// for the three kinds. With PELM_SCREENSHOTS set to a folder, each window is
// saved there as a picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "invoice_window_fixture.h"

namespace pelm::sale::test {
namespace {

// Runs one scenario for each invoice kind: the constructor sets the shared logon state and options
// and stocks two lots, then the test enters a line by keyboard and mouse in a window framed inside
// a main window, and checks that the line arrives in both the window's data and its grid.
class InvoiceWindowLookTest : public InvoiceWindowFixture, public ::testing::WithParamInterface<InvoiceKind> {
 protected:
  InvoiceWindowLookTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    // The options are global to the process, so they are reset to defaults first; a value set by
    // an earlier test would otherwise carry over.
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    lot(1, 7, "B12", "2027-06-30", 100, 10, "10.00", "5", "14");
    lot(2, 7, "C12", "2027-06-30", 100, 10, "10.00", "5", "14", 13);
  }
};

TEST_P(InvoiceWindowLookTest, TheWindowWithALineInsideTheMainWindow) {
  core::MessageRecorder messages(core::Answer::Yes);
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.setGeometry(0, 0, 1024, 768);
  main.show();
  // The frame takes ownership, so the smart pointer must let go of the window here.
  InvoiceWindow* w = window(1, GetParam()).release();
  QMdiSubWindow* frame = core::add_framed(area, w);
  frame->show();
  // A widget reports focus only in the active window, which the hasFocus check below depends on.
  QApplication::setActiveWindow(&main);
  area->setActiveSubWindow(frame);
  QApplication::processEvents();
  choose_customer(*w);
  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  QTest::keyClicks(p, "parac");
  QTest::keyClick(p, Qt::Key_Return);
  // The first Return takes the product and opens its lots, the second takes the first lot.
  QTest::keyClick(p, Qt::Key_Return);
  child<QLineEdit>(*w, "txt_sqty")->setText("2");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
  QTest::qWait(50);
  ASSERT_EQ(w->lines().size(), 1u) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 1);
  EXPECT_TRUE(p->hasFocus());
  // The kind's number in the name keeps one run's picture from overwriting another's.
  if (const char* dir = std::getenv("PELM_SCREENSHOTS"))
    main.grab().save(QDir(dir).filePath(QString("invoice_window_%1.png").arg(static_cast<int>(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Kinds, InvoiceWindowLookTest,
                         ::testing::Values(InvoiceKind::Vat, InvoiceKind::CentralSalesTax, InvoiceKind::Agent));

}  // namespace
}  // namespace pelm::sale::test
