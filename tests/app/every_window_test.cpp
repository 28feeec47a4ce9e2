// No control covers another: every window the program registers, opened
// inside the main window on a screen of 1024x768, has no two visible
// controls of one container lying over each other (a composite control, a
// list, a grid, a date box, is one control; its own parts are its own), and
// no label that shows its "&" as typed.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <map>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <functional>
#include <set>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "sample_session.h"
#include "support/window_checks.h"

namespace pelm {
namespace {

using core::WindowRegistry;

class EveryWindow : public test::SampleSession {
 protected:
  int look_at_every_window(const std::function<void(const QString&, QWidget*)>& look);
  core::MessageRecorder messages;
};

// Opens every registered window (instance 1 of the numbered ones) in the
// main window, one at a time, and hands it to `look`; returns how many
// stayed open to be looked at.
int EveryWindow::look_at_every_window(const std::function<void(const QString&, QWidget*)>& look) {
  core::MainWindow* main = open_main();
  if (!main) return 0;
  std::vector<std::pair<QString, int>> windows;
  for (const QString& name : WindowRegistry::registered_names()) windows.emplace_back(name, 0);
  for (const QString& kind : WindowRegistry::registered_instance_kinds()) windows.emplace_back(kind, 1);
  int looked_at = 0;
  for (const auto& [name, n] : windows) {
    QPointer<QWidget> window = n ? main->windows().open_instance(name, n, core::InstanceOpener::Menu)
                                 : main->windows().open(name, name);
    settle();
    if (!window || !window->isVisible()) continue;  // closed itself on opening (told why)
    ++looked_at;
    look(name, window);
    // With PELM_SCREENSHOTS naming a folder, each window is saved there as seen.
    if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
      main->grab().save(QDir(dir).filePath(name + ".png"));
    if (window) core::close_window(window);
    settle();
  }
  return looked_at;
}

TEST_F(EveryWindow, NoVisibleControlCoversAnotherAndNoLabelShowsItsAccessMark) {
  const int looked_at = look_at_every_window([](const QString& name, QWidget* window) {
    QStringList found;
    test::find_overlaps(window, name, found);
    for (const QString& f : found) ADD_FAILURE() << f.toStdString();
    for (const std::string& text : test::bare_ampersands(window))
      ADD_FAILURE() << name.toStdString() << ": label \"" << text << "\" shows its &";
  });
  EXPECT_GT(looked_at, 130);
}

// Tab (and Enter, which moves as Tab does) went into boxes the clerk cannot
// change (the delivery note's packing after ADD), and a window could open
// with the focus in one: in no window does a read-only box take the focus,
// but the purchases' MRP for tax, a stop of their Enter order; no window
// opens in one.
TEST_F(EveryWindow, NoReadOnlyBoxTakesTheFocus) {
  const std::set<std::pair<QString, QString>> stops = {{"purchase", "txt_mrp"}, {"purchase_CA", "txt_mrp"}};
  const int looked_at = look_at_every_window([&](const QString& name, QWidget* window) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
      if (box->isReadOnly() && box->isVisible() && box->isEnabled()) {
        const bool stop = stops.count({name, box->objectName()}) > 0;
        EXPECT_EQ(box->focusPolicy() == Qt::NoFocus, !stop)
            << name.toStdString() << ": " << box->objectName().toStdString();
        EXPECT_FALSE(box->hasFocus()) << name.toStdString() << " opened in " << box->objectName().toStdString();
      }
  });
  EXPECT_GT(looked_at, 130);
}

// The purchase-return window's frame title held it wider than the screen,
// and its figures stood past the right edge behind a scroll bar: at
// 1024x768 no window needs scrolling sideways.
TEST_F(EveryWindow, NoWindowScrollsSideways) {
  const int looked_at = look_at_every_window([](const QString& name, QWidget* window) {
    for (QWidget* p = window->parentWidget(); p; p = p->parentWidget())
      if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
            << name.toStdString() << " is " << window->width() << " wide in " << scroll->viewport()->width();
        break;
      }
  });
  EXPECT_GT(looked_at, 130);
}

// The Alt letters a clerk can press in a window: each visible button, frame
// and labelled box's access letter, as "objectName caption".
std::map<int, QStringList> access_letters(QWidget* window) {
  std::map<int, QStringList> letters;
  const auto add = [&](QWidget* w, const QString& text) {
    if (!w->isVisibleTo(window)) return;
    const QKeySequence letter = QKeySequence::mnemonic(text);
    if (!letter.isEmpty()) letters[letter[0].toCombined()] << w->objectName() + " \"" + text + "\"";
  };
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) add(b, b->text());
  for (QGroupBox* g : window->findChildren<QGroupBox*>()) add(g, g->title());
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->buddy()) add(l, l->text());
  return letters;
}

// The stock window's frame read "Shelf Stock As On Give...": every frame
// shows its whole title, bold as the active frame draws it, unless it
// already fills the width of the main window's area.
TEST_F(EveryWindow, EveryFrameShowsItsWholeTitle) {
  const int looked_at = look_at_every_window([](const QString& name, QWidget* window) {
    QMdiSubWindow* frame = core::mdi_frame(window);
    ASSERT_NE(frame, nullptr) << name.toStdString();
    if (frame->width() >= frame->mdiArea()->viewport()->width()) return;
    QStyleOptionTitleBar bar;
    bar.initFrom(frame);
    bar.text = frame->windowTitle();
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = frame->windowFlags();
    bar.titleBarState = frame->windowState();
    const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);
    bar.rect = QRect(0, 0, frame->width() - 2 * border, frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
    const int room = frame->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, frame).width();
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(frame->windowTitle()), room)
        << name.toStdString() << ": \"" << frame->windowTitle().toStdString() << "\" in a frame " << frame->width()
        << " wide";
  });
  EXPECT_GT(looked_at, 130);
}

// In the invoice "Retail Pr&int" and "&ITP" answered one letter, in
// "Voucher Defaults" both SAVE buttons: in no window does an Alt letter
// stand for two controls (but the ledger's months, whose captions leave
// "J A &N" no letter that "&N O V ", "&J U N E" or "&A P R I L" has not
// taken, nor one free of the menu's). And Alt+R in the
// delivery note pressed "Refresh Lists", so the Reports menu could not be
// opened from the keyboard there (nor from the purchase, the invoices, the
// receipt or the trial balance): Alt+R opens the Reports menu from every
// window, its letter taken by no control of a window.
TEST_F(EveryWindow, EachAltLetterStandsForOneControlAndAltROpensTheReportsMenu) {
  core::MainWindow* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<core::MainWindow*>(w)) main = m;
  const int looked_at = look_at_every_window([&](const QString& name, QWidget* window) {
    for (const auto& [key, controls] : access_letters(window))
      if (controls.size() > 1 && !(name == "ledger" && controls.join(" ").contains("\"J A &N\"")))
        ADD_FAILURE() << name.toStdString() << " " << QKeySequence(key).toString().toStdString() << ": "
                      << controls.join(", ").toStdString();
    if (!main)
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<core::MainWindow*>(w)) main = m;
    ASSERT_NE(main, nullptr);
    QWidget* field = QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget())
                         ? QApplication::focusWidget()
                         : window;
    QTest::keyClick(field, Qt::Key_R, Qt::AltModifier);
    settle();
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_TRUE(popup && popup->objectName() == "mreport")
        << name.toStdString() << ": Alt+R opened " << (popup ? popup->objectName().toStdString() : std::string("nothing"));
    while (QWidget* open = QApplication::activePopupWidget()) {
      open->close();
      settle();
    }
  });
  EXPECT_GT(looked_at, 130);
}

// On a data file of 5 % and 14 % the debit note's totals read "Sales 4%"
// and "VAT 12.5%", a 5 % line standing under "VAT 4%", and the central-
// sales-tax invoice "VAT 4 %": no caption of a window of the own trade names
// the rates 4 % or 12.5 % that the file has not. The agent trade's windows
// name the agent rates, 4 and 12.5 % in every data file; the old 4 % heads
// of a purchase name the rate that came before 5 %; the new year's option
// names the rates it switches to.
TEST_F(EveryWindow, NoCaptionNamesARateTheDataFileHasNot) {
  ASSERT_EQ(core::logon_state().vat_regime, 3);  // rates 5 and 14
  // "4 %", "4%", a heading ending "ON 4", "12.5": never a lone figure (a
  // day of a calendar, a cell of a grid, a key's number).
  static const QRegularExpression foreign_rate(R"((?<![\w.&])(4(?= ?%)|(?<=[A-Za-z] )4(?=\s*$)|12\.50?(?!\d)))");
  const QStringList agent_windows{"Invoice_CA", "credit_note_CA", "debit_note_CA", "purchase_CA", "opening_CA"};
  const int looked_at = look_at_every_window([&](const QString& name, QWidget* window) {
    if (agent_windows.contains(name)) return;
    for (const QString& caption : test::captions(window)) {
      const QString text = caption.section(": ", 1);
      if (text.contains(" OLD") || text.startsWith("APPLY NEW VAT TAXATION")) continue;
      EXPECT_FALSE(text.contains(foreign_rate)) << name.toStdString() << " " << caption.toStdString();
    }
  });
  EXPECT_GT(looked_at, 130);
}

// The document windows fill the main window's area when they open and each
// time they become the active window again, whatever was done to their
// frame in between (here: made small and moved, as Cascade does).
TEST_F(EveryWindow, DocumentWindowsFillTheAreaEachTimeTheyBecomeActive) {
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  QPointer<QWidget> other = main->windows().open("city", "city");
  settle();
  ASSERT_TRUE(other && other->isVisible());
  const std::pair<const char*, int> documents[] = {{"Invoice", 1},     {"Invoice_cform", 1}, {"Invoice_CA", 1},
                                                   {"delivery", 1},    {"debit_note", 1},    {"debit_note_CA", 1},
                                                   {"credit_note", 0}, {"credit_note_CA", 0}, {"purchase", 0},
                                                   {"purchase_CA", 0}};
  for (const auto& [name, n] : documents) {
    SCOPED_TRACE(name);
    QPointer<QWidget> window = n ? main->windows().open_instance(name, n, core::InstanceOpener::Menu)
                                 : main->windows().open(name, name);
    settle();
    ASSERT_TRUE(window && window->isVisible());
    QMdiSubWindow* frame = core::mdi_frame(window);
    ASSERT_NE(frame, nullptr);
    QMdiArea* area = frame->mdiArea();
    const QRect whole(QPoint(0, 0), area->viewport()->size());
    EXPECT_EQ(frame->geometry(), whole) << "on opening";
    area->setActiveSubWindow(core::mdi_frame(other));
    settle();
    frame->setGeometry(40, 30, 500, 400);
    area->setActiveSubWindow(frame);
    settle();
    EXPECT_EQ(frame->geometry(), whole) << "active again";
    core::close_window(window);
    settle();
  }
}

}  // namespace
}  // namespace pelm
