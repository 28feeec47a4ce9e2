// Every window the main window can open, shown in a 1024x768 main window:
// each control at least as tall as it needs and inside its window, the frame
// inside the visible area. And what the windows share with keys and focus:
// Alt+letter of a button before the menu's access key, Enter moving on from
// every box, a window opened from another taking the focus and giving it back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QHeaderView>
#include <chrono>
#include <QTest>
#include <QTimer>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/window_registry.h"
#include "core/print/print_windows.h"
#include "core/settings/settings_windows.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "masters/register_windows.h"
#include "support/test_server.h"

namespace pelm {
namespace {

using core::WindowRegistry;

// gtest asks for this list when it sets up the parameterised tests, and SetUp asks again for each
// test. The function-local static runs the three register calls once for the whole process and
// hands out the same names afterwards.
std::vector<QString> all_windows() {
  static const std::vector<QString> names = [] {
    core::register_settings_windows();
    core::register_print_windows();
    masters::register_windows();
    return WindowRegistry::registered_names();
  }();
  return names;
}

// A control made of parts (a list, a spin box, a combo box) is checked as a
// whole, not part by part.
bool part_of_compound(const QWidget* w, const QWidget* window) {
  // The walk starts at the parent, so a list or combo box itself is still checked and just its
  // inner parts are skipped. It must stop at the window: a QMdiArea is a QAbstractScrollArea too,
  // and going further up would make every control count as a part.
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QComboBox*>(p))
      return true;
  return false;
}

std::string describe(const QWidget* w) {
  QString text;
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  return QString("%1 '%2' %3").arg(w->metaObject()->className(), w->objectName(), text).toStdString();
}

// Builds a logged-on main window on a fresh data file. SetUp fills the logon state and keeps the
// session before it makes the window, which is constructed on the session's connection; TearDown
// takes them apart in the reverse order and resets the global state, so that nothing leaks into
// the next test.
class WindowsAtScreenSize : public test::DataFileTest {
 protected:
  void SetUp() override {
    // Called for its registering; the returned names are dropped. A test run alone needs it to be
    // able to open its window by name.
    all_windows();
    auto& s = core::logon_state();
    s = core::LogOnState{};
    s.cur_user_id = 1;
    s.cur_user_name = "admin";
    s.cur_user_role = QString::fromStdString(file.admin_role());
    s.firm_name = "RAVI MEDICALS";
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.data_file = QString::fromStdString(file.name());
    exec("insert into users (userid, user1) values (2, 'clerk') on conflict do nothing");
    core::keep_session(file.connect());
    main = std::make_unique<core::MainWindow>(core::session_connection());
    main->resize(1024, 768);
    main->show();
    // Qt gives keyboard focus to a widget of the active window, so the tests that read
    // focusWidget() depend on this.
    QApplication::setActiveWindow(main.get());
    settle();
  }
  void TearDown() override {
    main.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    core::end_session();
    core::logon_state() = core::LogOnState{};
    core::set_current_rights({});
  }
  static void settle() {
    // Showing, layout and focus changes post further events; several passes handle what an earlier
    // pass gave rise to.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // The window, or null when it closed itself on opening.
  QWidget* open(const QString& name) {
    // A window may delete itself while settle() runs. The QPointer then turns null, where a plain
    // pointer would dangle.
    QPointer<QWidget> w = main->windows().open(name, name);
    settle();
    return w.data();
  }
  // The MDI area knows its frames; framed_window() gives the widget inside, which the tests
  // compare with the pointer from open().
  QWidget* active_window() const { return core::framed_window(main->mdi_area()->activeSubWindow()); }

  // Each visible control at least as tall as it needs and inside its window;
  // the window's frame inside the main window's visible area.
  void expect_readable(QWidget* window, const QString& name) {
    // A failed ASSERT leaves this helper but not the test that called it, so code after the call
    // still runs.
    ASSERT_NE(window, nullptr) << name.toStdString();
    QMdiSubWindow* frame = core::mdi_frame(window);
    ASSERT_NE(frame, nullptr) << name.toStdString();
    // A frame is a child of the viewport, so its geometry is already in the viewport's coordinates
    // and needs no mapping.
    EXPECT_TRUE(main->mdi_area()->viewport()->rect().contains(frame->geometry()))
        << name.toStdString() << " frame at " << frame->x() << "," << frame->y() << " size " << frame->width() << "x"
        << frame->height();
    for (QWidget* w : window->findChildren<QWidget*>()) {
      // isVisibleTo() looks at what is hidden inside the window, whatever the state of the main
      // window. Children that are windows themselves have their own frame and are not bound by
      // this one.
      if (w->isWindow() || !w->isVisibleTo(window) || part_of_compound(w, window)) continue;
      // A word-wrapped label needs more height the narrower it is, so its need is worked out from
      // its present width. A plain widget without layout or hint reports -1 and passes.
      const int need = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->minimumSizeHint().height();
      EXPECT_GE(w->height(), need) << name.toStdString() << ": " << describe(w) << " squeezed";
      // A control's own position is relative to its direct parent, perhaps a group box; mapTo()
      // turns it into the window's coordinates.
      const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
      EXPECT_TRUE(window->rect().contains(at)) << name.toStdString() << ": " << describe(w) << " outside the window";
    }
  }

  core::MessageRecorder messages;
  std::unique_ptr<core::MainWindow> main;
};

}  // namespace
}  // namespace pelm
// A window's objectName in the test's description, not the string's bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
// gtest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own namespace.
// The Qt macros open that namespace where Qt was built inside one and are empty otherwise.
QT_END_NAMESPACE
namespace pelm {
namespace {

class EveryWindow : public WindowsAtScreenSize, public ::testing::WithParamInterface<QString> {};

TEST_P(EveryWindow, ShowsEveryControlReadablyInsideTheVisibleArea) {
  QPointer<QWidget> window = open(GetParam());
  ASSERT_TRUE(window) << "the window closed itself on opening";
  expect_readable(window, GetParam());
}

// The names come from the registry, so a newly registered window gets its test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Registered, EveryWindow, ::testing::ValuesIn(all_windows()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                           std::string name = info.param.toStdString();
                           // gtest takes letters, digits and underscores in a test name. "led_act"
                           // stays as it is, while a hyphen or space becomes an underscore; two
                           // names that differ just there would collide.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(WindowsAtScreenSize, LedgerAccountOfSundryDebtorsShowsAllItsFieldsReadably) {
  QWidget* w = open("led_act");
  auto* group = w->findChild<QComboBox*>("Combo1");
  ASSERT_NE(group, nullptr);
  const int at = group->findText("Sundry Debtors");
  ASSERT_GE(at, 0);
  group->setCurrentIndex(at);
  // setCurrentIndex() does not emit activated(), which Qt sends when a user picks an entry, so the
  // test sends it itself.
  emit group->activated(at);
  settle();
  // expect_readable() skips hidden controls; without this check it would pass although the
  // debtor's fields had not appeared.
  ASSERT_TRUE(w->findChild<QComboBox*>("Combo4")->isVisible()) << "the debtor's fields are shown";
  expect_readable(w, "led_act with Sundry Debtors");
}

TEST_F(WindowsAtScreenSize, CategoryOpenedFromTheProductWindowTakesTheFocusAndGivesItBack) {
  // With no category to choose, the category list holds the focus inside its window.
  exec("delete from prod_cat");
  QWidget* product = open("prod");
  auto* categories = product->findChild<QComboBox*>("Combo3");
  ASSERT_NE(categories, nullptr);
  product->findChild<QLineEdit*>("Text1")->setText("Crocin");
  categories->setFocus();
  settle();
  // Without the focus here at the start, its return at the end would prove nothing.
  ASSERT_TRUE(categories->hasFocus());

  QWidget* category = open("cat");
  EXPECT_EQ(active_window(), category);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(category->isAncestorOf(QApplication::focusWidget()))
      << "the focus stays in " << describe(QApplication::focusWidget());

  QTest::keyClicks(category->findChild<QLineEdit*>("Text1"), "Tablets");
  EXPECT_EQ(category->findChild<QLineEdit*>("Text1")->text(), "Tablets") << "typing reaches the new window";

  core::close_window(category);
  settle();
  EXPECT_EQ(active_window(), product);
  EXPECT_EQ(QApplication::focusWidget(), categories) << "the focus is back where it was";
}

TEST_F(WindowsAtScreenSize, AltLetterPressesTheActiveWindowsButtonNotTheMenu) {
  QWidget* product = open("prod");
  auto* name = product->findChild<QLineEdit*>("Text1");
  name->setFocus();
  settle();
  QTest::keyClick(name, Qt::Key_S, Qt::AltModifier);  // "&SAVE" here, "&Stock Manager" in the menu
  settle();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
  ASSERT_NE(messages.last(), nullptr) << "SAVE was pressed";
  EXPECT_EQ(messages.last()->title, "Pelm : INVALID DATA");

  // Without a button of that letter in the window, the menu keeps its key.
  QTest::keyClick(name, Qt::Key_T, Qt::AltModifier);
  settle();
  EXPECT_EQ(messages.seen.size(), 1u);
  // Whether a menu opens is left open here, but one that did must not stay up as a popup.
  if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

TEST_F(WindowsAtScreenSize, EnterMovesOnFromEveryBoxOfTheProductWindow) {
  QWidget* product = open("prod");
  for (const char* box : {"Text2", "Text3", "Text4", "Text5"}) {
    auto* field = product->findChild<QLineEdit*>(box);
    ASSERT_NE(field, nullptr) << box;
    // Each box gets the focus afresh, so the result does not depend on where the previous Enter
    // led.
    field->setFocus();
    settle();
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_NE(QApplication::focusWidget(), field) << box << " kept the focus";
    EXPECT_TRUE(product->isAncestorOf(QApplication::focusWidget())) << box;
  }
}

TEST_F(WindowsAtScreenSize, BackupFolderSavedInConfigurationAppliesAtOnceAndNoFolderIsNoAlarm) {
  exec("update cust_options set auto_back = '-', back_int = 1");
  auto start = std::chrono::steady_clock::now();
  std::chrono::seconds passed{0};
  // The runner does nothing and never calls back, so no backup tool is started.
  main->set_backup_runner([](sys::ToolRun, std::function<void(sys::ToolResult)>) {});
  // The clock reads `passed` by reference: assigning to it moves the time on without waiting for
  // it.
  main->set_backup_clock([&] { return start + passed; });
  main->start();
  ASSERT_NE(main->backup(), nullptr);
  passed = std::chrono::seconds(5);
  // qWait() lets real time pass so that timers can fire, while the backup's clock stands at 5
  // seconds.
  QTest::qWait(1200);
  EXPECT_EQ(main->statusBar()->currentMessage(), "") << "a new data file has no backup folder yet: nothing to alarm";

  QWidget* conf = open("conf");
  conf->findChild<QLineEdit*>("Text1")->setText("/no/such/folder");
  auto* interval = conf->findChild<QComboBox*>("Combo1");
  interval->setCurrentIndex(interval->findText("10"));
  conf->findChild<QPushButton*>("Command1")->click();
  // Read from the backup object that is already running, which shows that saving reached it
  // without a restart.
  EXPECT_EQ(main->backup()->settings().auto_back, "/no/such/folder");
  EXPECT_EQ(main->backup()->settings().back_int_minutes, 10);
  // One second past the ten minutes just chosen, 10 x 60 = 600.
  passed = std::chrono::seconds(601);
  QTest::qWait(1200);
  EXPECT_TRUE(main->statusBar()->currentMessage().contains("/no/such/folder"))
      << "a folder chosen but missing is reported: " << main->statusBar()->currentMessage().toStdString();
}

TEST_F(WindowsAtScreenSize, TabLeavesTheUserList) {
  QWidget* users = open("user");
  auto* list = users->findChild<QTableWidget*>("G1");
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->verticalHeader()->isVisible()) << "no row-number column";
  list->setFocus();
  settle();
  ASSERT_TRUE(list->hasFocus());
  // A Qt table by default uses Tab to go from cell to cell, which would hold a keyboard user
  // inside the list.
  QTest::keyClick(list, Qt::Key_Tab);
  settle();
  EXPECT_FALSE(list->hasFocus());
}

TEST_F(WindowsAtScreenSize, MessageBoxIsWideEnoughForItsTitle) {
  // With an empty answerer a real QMessageBox opens, which is needed to measure its width.
  core::set_answerer({});
  int width = 0;
  // show_message() blocks until the box is closed, so the timer is set beforehand and fires inside
  // the box's own event loop. If no box is found, width stays 0 and the check below fails.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      width = box->width();
      box->accept();
    }
  });
  const QString title = "Pelm : THE SELECTED DATA FILE CANNOT BE OPENED NOW";
  core::show_message({title, "OK", core::Icon::Information, core::Buttons::Ok, {}}, main.get());
  EXPECT_GE(width, core::title_room(title));
}

}  // namespace
}  // namespace pelm
