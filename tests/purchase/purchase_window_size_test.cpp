// The purchase window at the screen it is designed for (1024x768): inside
// the main window's area, with a line being entered, the header, every box
// of the line panel, the lines grid and the bill's totals are in view
// without scrolling, and the lines grid takes the height that is left.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "purchase/purchase_saving.h"
#include "purchase/purchase_window.h"
#include "support/window_test.h"

namespace pelm::purchase {
namespace {

// The main window's area for windows on a 1024x768 screen: the width, less
// the title bar, the menu bar and the status line.
constexpr int kAreaWidth = 1024;
constexpr int kAreaHeight = 768 - 30 - 24 - 24;

class PurchaseWindowSizeTest : public test::WindowTest, public ::testing::WithParamInterface<PurchaseKind> {
 protected:
  PurchaseWindowSizeTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(QDate::currentDate().year() - 1, 1, 1);
    s.fy_end = QDate(QDate::currentDate().year() + 1, 12, 31);
  }
};

TEST_P(PurchaseWindowSizeTest, HeadLineGridAndTotalsAreInViewAt1024x768) {
  core::MessageRecorder messages;  // the empty data file's missing lists
  QMdiArea area;
  area.resize(kAreaWidth, kAreaHeight);
  area.show();
  auto* w = new PurchaseWindow(conn(), GetParam());
  QMdiSubWindow* frame = core::add_framed(&area, w);
  frame->showMaximized();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // A line being entered: the focus in the line panel.
  child<QLineEdit>(*w, "txt_batch")->setFocus();
  QApplication::processEvents();

  auto* scroll = qobject_cast<QScrollArea*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the window scrolls: it needs "
                                                       << w->minimumSizeHint().height() << " px of "
                                                       << scroll->viewport()->height();
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the window scrolls sideways: it needs "
                                                         << w->minimumSizeHint().width() << " px of "
                                                         << scroll->viewport()->width();
  const QRect view = scroll->viewport()->rect();
  const auto in_view = [&](const char* name) {
    auto* c = w->findChild<QWidget*>(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_TRUE(c->isVisible()) << name;
    const QRect at(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
    EXPECT_TRUE(view.contains(at)) << name << " is out of view at " << at.x() << "," << at.y() << " " << at.width()
                                   << "x" << at.height();
  };
  for (const char* name : {"combo_accounts", "txt_bill_no", "tex1", "tex", "combo_man", "txt_product", "combo_mrp",
                           "txt_batch", "tex_exp", "txt_p_qty", "txt_p_fqty", "txt_p_rate", "txt_p_tax",
                           "txt_p_excise", "txt_disc", "txt_mrp_in", "txt_tax_rate", "txt_mrp", "opt_inclusive",
                           "txt_schm_percent", "txt_s_rate1", "txt_s_rate2", "txt_scheme", "combo_rak",
                           "combo_inv_type", "combo_stock_type", "cmd_add", "cmd_modify", "cmd_save", "profit_sale",
                           "lbl_msg", "g1", "txt_tot", "txt_pur_4", "txt_vat_4", "txt_round", "combo_debit", "combo_credit"})
    in_view(name);
  // The longest word of a save, a bill of a long number saved without
  // accounts, is read whole in the message line.
  auto* msg = child<QLabel>(*w, "lbl_msg");
  const QString saved = QString::fromStdString(saved_purchase_text(GetParam(), "PB-2026-0101", SavedPurchase{.vno = 1234}));
  msg->setText(saved);
  QApplication::processEvents();
  const QRect needs = msg->fontMetrics().boundingRect(QRect(0, 0, msg->width(), 10000), Qt::TextWordWrap, saved);
  EXPECT_LE(needs.height(), msg->height()) << "the message line cuts " << saved.toStdString();
  // The grid takes what is left: at least a handful of lines.
  auto* g1 = child<QTableWidget>(*w, "g1");
  EXPECT_GE(g1->height(), 6 * g1->verticalHeader()->defaultSectionSize()) << "the lines grid is " << g1->height();
  if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
    area.grab().save(QDir(dir).filePath(w->objectName() + "_1024x768.png"));
}

INSTANTIATE_TEST_SUITE_P(BothWindows, PurchaseWindowSizeTest,
                         ::testing::Values(PurchaseKind::Own, PurchaseKind::Agent));

}  // namespace
}  // namespace pelm::purchase
