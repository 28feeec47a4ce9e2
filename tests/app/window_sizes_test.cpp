// The main window and every window it opens, on a screen of 1024 x 768: the
// main window opens filling the screen, and each window opens at least at
// its own size hint (and its set minimum), as far as the main window's area
// holds it, and inside that area; the ledger account windows show every
// control of a party without scrolling.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "sample_session.h"
#include "support/window_checks.h"

namespace pelm {
namespace {

using core::WindowRegistry;

// The program's windows on the sample firm; the rights of the test before are cleared.
class WindowSizes : public test::SampleSession {
 protected:
  void TearDown() override {
    SampleSession::TearDown();
    core::set_current_rights({});
  }
  core::MessageRecorder messages;
};

TEST_F(WindowSizes, TheMainWindowOpensFillingTheScreen) {
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isMaximized());
  EXPECT_EQ(main->frameGeometry(), main->screen()->availableGeometry());
}

TEST_F(WindowSizes, EveryWindowOpensAtLeastAtItsSizeHintWithinTheArea) {
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  QWidget* area = main->mdi_area()->viewport();
  const int bar = main->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int opened = 0;
  for (const QString& name : WindowRegistry::registered_names()) {
    const std::string n = name.toStdString();
    QPointer<QWidget> window = main->windows().open(name, name);
    settle();
    if (!window || !window->isVisible()) continue;  // closed itself on opening (told why)
    QMdiSubWindow* frame = core::mdi_frame(window);
    if (!frame) continue;  // a dialog shown on its own
    ++opened;
    EXPECT_TRUE(area->rect().contains(frame->geometry()))
        << n << " frame at " << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
    if (!frame->isMaximized()) {
      // The frame's own borders and title, and a scroll bar where the
      // window is larger than the area the other way.
      // What of the window is in view: the scroll area's viewport.
      auto* scroll = qobject_cast<QAbstractScrollArea*>(frame->widget());
      ASSERT_NE(scroll, nullptr) << n;
      const QSize shown = scroll->viewport()->size();
      const QSize borders = frame->size() - scroll->size();
      const QSize room = area->size() - borders - QSize(bar, bar);
      const QSize wish = window->sizeHint().expandedTo(window->minimumSize());
      EXPECT_GE(shown.width(), std::min(wish.width(), room.width())) << n << " opened narrower than it asks";
      EXPECT_GE(shown.height(), std::min(wish.height(), room.height())) << n << " opened lower than it asks";
      if (window->hasHeightForWidth() && window->heightForWidth(shown.width()) <= room.height())
        EXPECT_GE(shown.height(), window->heightForWidth(shown.width())) << n << " cuts its wrapped text";
    }
    for (const std::string& text : test::bare_ampersands(window)) ADD_FAILURE() << n << ": label \"" << text << "\" shows its &";
    frame->close();
    settle();
    if (frame && window && window->isVisible()) core::close_window(window);
  }
  EXPECT_GT(opened, 50);
}

// Ledger Accounts > Modify for a party stood past the bottom of the screen,
// its SAVE and DELETE out of sight, and Add New for a party needed its
// scroll bar: both show every control of a party at 1024x768, in sight
// without scrolling, at a desktop's usual font of 10 points (the test
// platform's own is 9).
TEST_F(WindowSizes, TheLedgerAccountWindowsShowEveryControlOfAParty) {
  const QFont kept = QApplication::font();
  QFont desktop = kept;
  desktop.setPointSize(10);
  QApplication::setFont(desktop);
  struct FontBack {
    QFont font;
    ~FontBack() { QApplication::setFont(font); }
  } font_back{kept};
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  const struct {
    const char* window;
    const char* list;  // the list whose choice makes it a party's
    const char* choice;
    std::vector<const char*> buttons;
  } cases[] = {{"led_act", "Combo1", "Sundry Debtors", {"Command2"}},
               {"led_act_mod", "Combo4", "CITY MEDICALS", {"Command5", "Command4"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    QPointer<QWidget> window = main->windows().open(c.window, c.window);
    settle();
    ASSERT_TRUE(window && window->isVisible());
    auto* list = window->findChild<QComboBox*>(c.list);
    ASSERT_NE(list, nullptr);
    const int at = list->findText(c.choice);
    ASSERT_GE(at, 0);
    list->setCurrentIndex(at);
    emit list->activated(at);
    settle();
    ASSERT_TRUE(window->findChild<QWidget*>("Text15")->isVisible()) << "the party's fields are shown";
    QMdiSubWindow* frame = core::mdi_frame(window);
    ASSERT_NE(frame, nullptr);
    auto* scroll = qobject_cast<QAbstractScrollArea*>(frame->widget());
    ASSERT_NE(scroll, nullptr);
    if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
      main->grab().save(QDir(dir).filePath(QString(c.window) + "_party.png"));
    QWidget* area = main->mdi_area()->viewport();
    EXPECT_TRUE(area->rect().contains(frame->geometry()));
    const QStringList out = test::controls_out_of_sight(window, scroll->viewport());
    EXPECT_TRUE(out.isEmpty()) << out.join("\n").toStdString();
    for (const char* name : c.buttons) {
      auto* button = window->findChild<QWidget*>(name);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_TRUE(button->isVisible()) << name;
    }
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "it scrolls";
    core::close_window(window);
    settle();
  }
}

// Print / Display Options stood past the bottom of the screen, its SAVE out
// of sight: every control is in sight at 1024x768 without scrolling.
TEST_F(WindowSizes, PrintDisplayOptionsShowSaveWithoutScrolling) {
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  QPointer<QWidget> window = main->windows().open("cust_prt_opt", "Print / Display Options");
  settle();
  ASSERT_TRUE(window && window->isVisible());
  QMdiSubWindow* frame = core::mdi_frame(window);
  ASSERT_NE(frame, nullptr);
  auto* scroll = qobject_cast<QAbstractScrollArea*>(frame->widget());
  ASSERT_NE(scroll, nullptr);
  if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
    main->grab().save(QDir(dir).filePath("cust_prt_opt.png"));
  EXPECT_TRUE(main->mdi_area()->viewport()->rect().contains(frame->geometry()));
  const QStringList out = test::controls_out_of_sight(window, scroll->viewport());
  EXPECT_TRUE(out.isEmpty()) << out.join("\n").toStdString();
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "it scrolls";
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "it scrolls";
  core::close_window(window);
  settle();
}

// The invoice's lot list, and then the delivery note's, showed their first
// columns only, the rate and MRP behind a horizontal scroll bar: every
// column of a lot is in view at 1024x768, in the list and on the window's
// part in sight, its heading and text whole. Lots of wide figures beside
// the sample's, own and agent's.
TEST_F(WindowSizes, TheSaleWindowsLotListsShowEveryColumnWithoutScrolling) {
  for (const int status : {1, 13})
    exec_params("insert into inventory (code, mcode, op, vdate, pur_bill_dt, batch, exp_dt, p_sqty, p_fqty, "
                "pur_bill_no, scheme, p_rate, s_rate1, s_rate2, mrp, mrp_in, tax_rate, incl, schm_s_percent, "
                "tax_type, stk_status) "
                "select $1, 1, 2, dt1, dt1, 'PC2401B', (dt1 + interval '3 years')::date, 12500, 1250, "
                "'SB/2425/1187', '10+1', 1062.40, 1245.75, 1183.46, 1650.00, 1732.50, 5, 1, 8.33, 1, $2 from super",
                9000 + status, status);
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  for (const char* name : {"Invoice", "Invoice_cform", "Invoice_CA", "delivery"}) {
    SCOPED_TRACE(name);
    QPointer<QWidget> window = main->windows().open_instance(name, 1, core::InstanceOpener::Menu);
    settle();
    ASSERT_TRUE(window && window->isVisible());
    auto* scroll = qobject_cast<QAbstractScrollArea*>(core::mdi_frame(window)->widget());
    ASSERT_NE(scroll, nullptr);
    auto* customer = window->findChild<QComboBox*>("combo_accounts");
    ASSERT_NE(customer, nullptr);
    const int party = customer->findText("CITY MEDICALS", Qt::MatchStartsWith);
    ASSERT_GE(party, 0);
    customer->setCurrentIndex(party);
    emit customer->activated(party);
    settle();
    auto* product = window->findChild<QLineEdit*>("txt_product");
    ASSERT_NE(product, nullptr);
    product->setFocus();
    QTest::keyClicks(product, "PARAC");
    QTest::keyClick(product, Qt::Key_Return);
    settle();
    QTest::qWait(30);
    auto* lots = window->findChild<QTableWidget*>("g2");
    ASSERT_NE(lots, nullptr);
    ASSERT_TRUE(lots->isVisible()) << "the lot list is open";
    ASSERT_GE(lots->rowCount(), 1);
    if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
      main->grab().save(QDir(dir).filePath(QString(name) + "_lots.png"));
    EXPECT_FALSE(lots->horizontalScrollBar()->isVisible()) << "the lot list scrolls sideways";
    const QAbstractItemView* view = lots;  // the text's own width, asked as of any list
    const QRect in_sight = scroll->viewport()->rect();
    QStringList out;
    for (int c = 0; c < lots->columnCount(); ++c) {
      if (lots->isColumnHidden(c)) continue;
      const QString heading = lots->horizontalHeaderItem(c) ? lots->horizontalHeaderItem(c)->text() : QString();
      const QRect column(lots->columnViewportPosition(c), 0, lots->columnWidth(c), lots->viewport()->height());
      const QRect on_window(lots->viewport()->mapTo(scroll->viewport(), column.topLeft()), column.size());
      if (!lots->viewport()->rect().contains(column) || !in_sight.contains(on_window))
        out << QString("\"%1\" at %2 to %3: the list shows 0 to %4, the window %5 to %6")
                   .arg(heading)
                   .arg(column.left())
                   .arg(column.right())
                   .arg(lots->viewport()->width() - 1)
                   .arg(lots->viewport()->mapFrom(scroll->viewport(), in_sight.topLeft()).x())
                   .arg(lots->viewport()->mapFrom(scroll->viewport(), in_sight.topRight()).x());
      if (column.width() < view->sizeHintForColumn(c)) out << QString("\"%1\" cuts its lots' text").arg(heading);
      if (!heading.isEmpty() && column.width() < lots->horizontalHeader()->sectionSizeHint(c))
        out << QString("\"%1\" cuts its heading").arg(heading);
    }
    EXPECT_TRUE(out.isEmpty()) << out.join("\n").toStdString();
    QTest::keyClick(product, Qt::Key_Escape);
    core::close_window(window);
    settle();
  }
}

// The delivery note's lot list open lies over the column beside it, where
// the customer's earlier rates stand when asked for: they stay in view beside
// the list, and once put away (a click) the list spans its whole width again.
TEST_F(WindowSizes, TheDeliveryNotesEarlierRatesStandBesideItsLotList) {
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  QPointer<QWidget> note = main->windows().open_instance("delivery", 1, core::InstanceOpener::Menu);
  settle();
  ASSERT_TRUE(note && note->isVisible());
  auto* customer = note->findChild<QComboBox*>("combo_accounts");
  ASSERT_NE(customer, nullptr);
  const int party = customer->findText("CITY MEDICALS", Qt::MatchStartsWith);
  ASSERT_GE(party, 0);
  exec_params("insert into bills (code, invt_ref, mcode, cuscode, sqty, fqty, rate, tax_rate, op, dn_no, dn_date, vno) "
              "select 9101, min(code), 1, $1, 1, 0, 16.50, 5, 1, 7, dt1, 9101 from inventory, super "
              "where mcode = 1 group by dt1",
              customer->itemData(party).toInt());
  customer->setCurrentIndex(party);
  emit customer->activated(party);
  note->findChild<QCheckBox*>("chk_pre_rates")->setChecked(true);
  settle();
  auto* product = note->findChild<QLineEdit*>("txt_product");
  product->setFocus();
  QTest::keyClicks(product, "PARAC");
  QTest::keyClick(product, Qt::Key_Return);
  settle();
  auto* lots = note->findChild<QTableWidget*>("g2");
  auto* rates = note->findChild<QTableWidget*>("g6");
  ASSERT_TRUE(lots->isVisible()) << "the lot list is open";
  ASSERT_TRUE(rates->isVisible()) << "the earlier rates are shown";
  ASSERT_EQ(rates->rowCount(), 1);
  EXPECT_FALSE(lots->geometry().intersects(rates->geometry())) << "the lot list lies over the earlier rates";

  QTest::mouseClick(rates->viewport(), Qt::LeftButton, {}, rates->visualItemRect(rates->item(0, 0)).center());
  settle();
  ASSERT_FALSE(rates->isVisible());
  ASSERT_TRUE(lots->isVisible());
  EXPECT_FALSE(lots->horizontalScrollBar()->isVisible()) << "the lot list scrolls sideways";
  EXPECT_EQ(lots->geometry().right(), note->findChild<QComboBox*>("combo_man")->geometry().right());
  QTest::keyClick(product, Qt::Key_Escape);
  core::close_window(note);
  settle();
}

TEST_F(WindowSizes, TheInvoiceCustomerLabelTakesAltFive) {
  exec("insert into ledger_acts (code, name, type) values (501, 'Medico Stores', 24)");
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  QWidget* invoice = main->windows().open_instance("Invoice", 1, core::InstanceOpener::Menu);
  settle();
  ASSERT_NE(invoice, nullptr);
  auto* label = invoice->findChild<QLabel*>("Label113");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Customer ( &5 )");
  EXPECT_NE(label->buddy(), nullptr) << "the & marks the access key, not shown as typed";
  auto* customer = invoice->findChild<QComboBox*>("combo_accounts");
  customer->setEnabled(false);  // as after the first line
  invoice->findChild<QWidget*>("txt_bill_no")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::AltModifier);
  settle();
  EXPECT_TRUE(customer->isEnabled()) << "Alt+5 lets the customer be chosen again, as a click does";
  EXPECT_TRUE(customer->view()->isVisible()) << "entering the customer box drops its list down";
  customer->hidePopup();
  settle();
  EXPECT_TRUE(customer->hasFocus());
}

}  // namespace
}  // namespace pelm
