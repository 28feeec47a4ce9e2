// The main window on the offscreen platform: the menu bar built from the
// table, rights applied at start, the start-up recovery, the numbered
// document instances and the "not available" windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/mainwindow/lock_window.h"
#include "core/startup/table_maintenance.h"
#include "core/startup/logon_state.h"
#include "core/mainwindow/main_menu.h"
#include "core/mainwindow/main_window.h"
#include "core/mainwindow/main_window_startup.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/periodic_backup.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/mainwindow/window_registry.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

// Runs the main window against a test data file and checks its menus, titles, document windows,
// rights, lock, backup and table maintenance. SetUp fills the shared log-on state for an
// administrator; open() then builds the window, gives it a backup runner that does nothing, shows
// it and calls start(), after which the tests look at the result. Rows and options that start()
// must find are written before it. TearDown destroys the window first, then closes leftover
// top-level windows and resets the log-on state and the rights, which would otherwise carry over
// into the next test.
class MainWindowTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    auto& s = logon_state();
    s = LogOnState{};
    s.cur_user_id = 1;
    s.cur_user_name = "admin";
    s.cur_user_role = QString::fromStdString(file.admin_role());
    s.firm_name = "RAVI MEDICALS";
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.data_file = QString::fromStdString(file.name());
    // The row may exist already, so a duplicate is passed over instead of failing the set-up.
    exec("insert into users (userid, user1) values (2, 'clerk') on conflict do nothing");
    exec("update cust_options set back_int = 0");
  }
  void TearDown() override {
    window.reset();
    // Leaving the main window opens a separate top-level window named "backup", which does not go
    // away with it. Closing all of them here keeps it out of the next test's search through the
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    logon_state() = LogOnState{};
    set_current_rights({});
  }
  // Only the user id changes with the argument: the name and role in the log-on state stay those
  // of the administrator from SetUp. The backup runner neither starts a tool nor calls its
  // completion callback, and it is in place before start().
  MainWindow& open(int user = 1) {
    logon_state().cur_user_id = user;
    window = std::make_unique<MainWindow>(&conn());
    window->set_backup_runner([](sys::ToolRun, std::function<void(sys::ToolResult)>) {});
    window->show();
    QApplication::setActiveWindow(window.get());
    window->start();
    return *window;
  }
  QAction* item(const char* name) { return window->menu_action(name); }
  // subWindowList() gives the windows in the order of their creation by default, so the list also
  // shows the order in which they were opened.
  QStringList sub_titles() {
    QStringList t;
    for (auto* sub : window->mdi_area()->subWindowList()) t << sub->windowTitle();
    return t;
  }
  // Writes one bill line for recovery to find. The user goes into the column modify, so line(1, 2,
  // 5) means a line of user 1 with unsaved 2 in instance 5. invt_ref is 1, the code of the row
  // that stock_lot() inserts, and code_ counts up so that each line of a test has its own code.
  void line(int user, int unsaved, int instance) {
    pqxx::work tx(conn());
    tx.exec_params(
        "insert into bills (code, invt_ref, sqty, fqty, rate, unsaved, modify, instance) values ($1, 1, 1, 0, 100, $2, "
        "$3, $4)",
        ++code_, unsaved, user, instance);
    // Without the commit the transaction would be rolled back when tx goes out of scope.
    tx.commit();
  }
  void stock_lot() {
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, incl, tax_rate, "
         "tax_act, sale_act, stk_status) values (1, 7, 2, 1000, 0, 'B1', '2027-06-01', 80, 100, 105, 1, 5, 12, 2, 1)");
  }

  MessageRecorder messages;
  std::unique_ptr<MainWindow> window;
  int code_ = 0;
};

TEST_F(MainWindowTest, MenuBarHoldsEveryItemOfTheTable) {
  open();
  EXPECT_EQ(window->objectName(), "MDIForm1");
  for (const auto& def : main_menu_items()) {
    SCOPED_TRACE(std::string(def.name));
    // The names in the table are string views, so their length is passed along instead of relying
    // on a closing zero. The object name and menu_action() must lead to the same action.
    QAction* a = window->findChild<QAction*>(QString::fromUtf8(def.name.data(), def.name.size()));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a, item(std::string(def.name).c_str()));
    QString caption = QString::fromUtf8(def.caption.data(), def.caption.size());
    // An ampersand before a space is text and not an access mark, and Qt shows it only when it is
    // doubled: "P & L" becomes "P && L".
    caption.replace("& ", "&& ");
    // An item of a drop-down may get an access letter; it reads the same.
    auto plain = [](QString text) { return text.replace("&&", "\x01").remove('&').replace("\x01", "&"); };
    // Top menus must keep the marks of the table, so the raw texts are compared. For the other
    // items plain() sets "&&" aside as one character, drops the single marks and puts one
    // ampersand back, so "&Transfer to P && L" is compared as "Transfer to P & L".
    if (def.depth == 0)
      EXPECT_EQ(a->text(), caption);
    else
      EXPECT_EQ(plain(a->text()), plain(caption));
    // An item without a key has an empty text in the table, which makes an empty key sequence, so
    // a key too many is noticed as well.
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(def.shortcut.data(), def.shortcut.size())));
    if (def.depth == 0) {
      EXPECT_TRUE(window->menuBar()->actions().contains(a));
    }
  }
  EXPECT_EQ(window->menuBar()->actions().size(), 10);
  EXPECT_EQ(window->findChild<QMenu*>("stkoutmm")->menuAction(), item("stkoutmm"));
}

// The title is the firm and its year and nothing more; a window opened by
// its key and closed again leaves it as it was.
TEST_F(MainWindowTest, AdministratorSeesTheDesignStateAndTheTitle) {
  open();
  const QString title = "Pelm Running for running for RAVI MEDICALS FINANCIAL YEAR 01/04/26 - 31/03/27";
  EXPECT_EQ(window->windowTitle().toStdString(), title.toStdString());
  EXPECT_FALSE(item("mnu_sec_op")->isVisible());
  EXPECT_FALSE(item("mnu_logoff")->isVisible());
  for (const auto& def : main_menu_items()) {
    if (def.parent == "mnu_sec_op" || def.depth == 0) continue;
    SCOPED_TRACE(std::string(def.name));
    QAction* a = item(std::string(def.name).c_str());
    EXPECT_TRUE(a->isVisible());
    // The administrator gets the items that are off at the start disabled too, though they stay
    // visible.
    EXPECT_EQ(a->isEnabled(), !def.off_at_start);
  }
  for (auto name : rights_item_names()) EXPECT_FALSE(item(std::string(name).c_str())->isChecked());
  EXPECT_TRUE(holds_right(Right::SaleModification));
  // The administrator's right above does not come from a row: starting his window leaves protect
  // empty.
  EXPECT_EQ(value("select count(*) from protect"), 0);
  // The title is rebuilt, not extended, at each activation.
  window->activateWindow();
  // Lets the activation be delivered before the next one, so that a title which grew each time
  // would show.
  QApplication::processEvents();
  window->activateWindow();
  EXPECT_EQ(window->windowTitle().toStdString(), title.toStdString());
  QTest::keyClick(window.get(), Qt::Key_F1);
  ASSERT_EQ(window->mdi_area()->subWindowList().size(), 1);
  // The key goes to the widget that has the focus, normally one inside the document just opened,
  // and to the main window when there is none.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_F4,
                  Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(window->mdi_area()->subWindowList().isEmpty());
  EXPECT_EQ(window->windowTitle().toStdString(), title.toStdString());
}

TEST_F(MainWindowTest, F1OpensSaleInvoiceInstanceOneAndBringsItForwardOnce) {
  open();
  QTest::keyClick(window.get(), Qt::Key_F1);
  QWidget* invoice = window->windows().find_instance("Invoice", 1);
  ASSERT_NE(invoice, nullptr);
  EXPECT_EQ(invoice->objectName(), "Invoice");
  EXPECT_EQ(invoice->windowTitle(), "Invoice Instance - # 1");
  EXPECT_EQ(invoice->findChild<QLabel*>("lbl_active")->text(), "1");
  EXPECT_EQ(instance_variables().active_instance, 1);
  QTest::keyClick(window.get(), Qt::Key_F5);  // purchase: another window in front
  EXPECT_EQ(framed_window(window->mdi_area()->activeSubWindow())->objectName(), "purchase");
  QTest::keyClick(window.get(), Qt::Key_F1);
  // Two windows, the purchase and the invoice: the second F1 brought the first invoice forward
  // instead of opening a third window. The comparison of pointers below confirms that it is the
  // same one.
  EXPECT_EQ(window->mdi_area()->subWindowList().size(), 2);
  EXPECT_EQ(framed_window(window->mdi_area()->activeSubWindow()), invoice);

  item("mnu_cst")->trigger();
  // The menu spells this caption "C S T", while recovery writes "CST" for the same kind of window.
  EXPECT_EQ(window->windows().find_instance("Invoice_cform", 1)->windowTitle(), "Invoice C S T Instance - # 1");
  QTest::keyClick(window.get(), Qt::Key_F3);
  EXPECT_EQ(window->windows().find_instance("delivery", 1)->windowTitle(), "Delivery Note Instance - # 1");
  EXPECT_EQ(instance_variables().delivery_instance, 1);
  item("mnu_debit_note_CA")->trigger();
  EXPECT_EQ(window->windows().find_instance("debit_note_CA", 1)->windowTitle(), "Debit Note CA Instance - # 1");
}

TEST_F(MainWindowTest, InstanceRangesOfEachKind) {
  open();
  auto& reg = window->windows();
  // Each kind has its own highest number: 6 is the last for Invoice and 3 for Invoice_CA. One more
  // gives a null pointer and no window, so a caller has to check the result.
  EXPECT_NE(reg.open_instance("Invoice", 6, WindowRegistry::Opener::Menu), nullptr);
  EXPECT_EQ(reg.open_instance("Invoice", 7, WindowRegistry::Opener::Menu), nullptr);
  EXPECT_NE(reg.open_instance("Invoice_CA", 3, WindowRegistry::Opener::Menu), nullptr);
  EXPECT_EQ(reg.open_instance("Invoice_CA", 4, WindowRegistry::Opener::Menu), nullptr);
  EXPECT_NE(reg.open_instance("debit_note", 6, WindowRegistry::Opener::Recovery), nullptr);
  // Opening an instance also notes its number in the shared instance variables, here through
  // recovery instead of the menu.
  EXPECT_EQ(instance_variables().debit_instance, 6);
  EXPECT_EQ(reg.find_instance("debit_note", 6)->windowTitle(), "Debit Note Instance - # 6");
  EXPECT_EQ(WindowRegistry::instance_title("Invoice_cform", 2, WindowRegistry::Opener::Recovery),
            "Invoice CST Instance - # 2");
}

TEST(InstanceTitles, EachOpenerGivesItsCaption) {
  using O = WindowRegistry::Opener;
  // The opener matters for Invoice_cform alone among these cases: the menu, recovery and the
  // switch each give it a different caption.
  const struct {
    const char* kind;
    int instance;
    O opener;
    const char* title;
  } cases[] = {
      {"Invoice_cform", 1, O::Menu, "Invoice C S T Instance - # 1"},
      {"Invoice_cform", 2, O::Recovery, "Invoice CST Instance - # 2"},
      {"Invoice_cform", 5, O::Switch, "Invoice Instance - # 5"},  // the window's own labels
      {"Invoice_CA", 3, O::Switch, "Invoice CA Instance - # 3"},
      {"Invoice", 4, O::Switch, "Invoice Instance - # 4"},
      {"delivery", 2, O::Switch, "Delivery Note Instance - # 2"},
      {"debit_note_CA", 6, O::Switch, "Debit Note CA Instance - # 6"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowRegistry::instance_title(c.kind, c.instance, c.opener), c.title) << c.kind << " " << c.instance;
}

TEST_F(MainWindowTest, ItemsOfUnbuiltWindowsOpenTheNotAvailableWindow) {
  open();
  // The item's name and the window's name differ in most rows: the registry is searched for the
  // window that the item leads to, not for the item.
  const struct {
    const char* item;
    const char* window;
  } cases[] = {{"mmul_rv", "Receipts"}, {"mnu_qv", "QuickView"},     {"mmaster", "master"},
               {"mmgrp", "man_grp"},    {"mnu_four", "mnu_four"},     {"mnu_ch_rates", "rate_change"},
               {"mnu_backup", "backup"}, {"mnu_dcconvert", "convert_dnotes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    item(c.item)->trigger();
    QWidget* w = window->windows().find(c.window);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->property("pelm_not_available").toBool());
    EXPECT_TRUE(w->findChild<QLabel*>("lbl_not_available")->text().contains("not available yet"));
  }
  // Items that do nothing open nothing; Ctrl+I is one of them.
  const int open_count = window->mdi_area()->subWindowList().size();
  QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
  item("mnu_cr_vat")->trigger();
  item("mnu_aiocd")->trigger();
  EXPECT_EQ(window->mdi_area()->subWindowList().size(), open_count);
  item("mmx")->trigger();
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "THIS MENU IS NO MORE REQUIRED.");
  // A registered window replaces the stand-in.
  WindowRegistry::register_window("payments", [] {
    auto* w = new QWidget;
    w->setObjectName("payments");
    return w;
  });
  QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
  ASSERT_NE(window->windows().find("payments"), nullptr);
  EXPECT_FALSE(window->windows().find("payments")->property("pelm_not_available").toBool());
  // Registrations are static and outlast this window, so they are withdrawn here; otherwise later
  // tests would get this bare widget for payments.
  WindowRegistry::unregister_all();
}

TEST_F(MainWindowTest, CascadeAndTiling) {
  open();
  window->resize(1000, 700);
  for (const char* name : {"mmul_rv", "mmul_pv", "mmul_ce"}) item(name)->trigger();
  auto subs = window->mdi_area()->subWindowList();
  ASSERT_EQ(subs.size(), 3);
  item("mmhor")->trigger();
  // mmhor lays the windows in rows, with equal widths and tops that go down in the order of
  // opening. mmver below lays them in columns, with a common top and growing left edges.
  EXPECT_EQ(subs[0]->geometry().width(), subs[1]->geometry().width());
  EXPECT_LT(subs[0]->geometry().top(), subs[1]->geometry().top());
  EXPECT_LT(subs[1]->geometry().top(), subs[2]->geometry().top());
  item("mmver")->trigger();
  EXPECT_LT(subs[0]->geometry().left(), subs[1]->geometry().left());
  EXPECT_EQ(subs[0]->geometry().top(), subs[2]->geometry().top());
  item("mmcas")->trigger();
  EXPECT_NE(subs[0]->geometry().topLeft(), subs[1]->geometry().topLeft());
}

TEST_F(MainWindowTest, RecoveryReopensTheOwningInstancesLastInFront) {
  stock_lot();
  line(1, 2, 2);
  line(1, 2, 5);
  line(2, 2, 3);  // another user's
  open();
  // The line of user 2 in instance 3 must not appear, since recovery goes by the user stored with
  // the line. The rest open in rising order, which leaves number 5 in front.
  EXPECT_EQ(sub_titles(), (QStringList{"Invoice Instance - # 2", "Invoice Instance - # 5"}));
  EXPECT_EQ(window->mdi_area()->activeSubWindow()->windowTitle(), "Invoice Instance - # 5");
  EXPECT_EQ(window->windows().find_instance("Invoice", 5)->findChild<QLabel*>("lbl_active")->text(), "5");
  // F1 afterwards opens instance 1, not 5.
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_EQ(window->mdi_area()->activeSubWindow()->windowTitle(), "Invoice Instance - # 1");
}

// A new user sees no menu at all, Exit included, and no key opens one; the
// window's close box leaves as Exit does, so he is not kept in.
TEST_F(MainWindowTest, NewUserSeesNothingAndRightsAreApplied) {
  open(2);
  for (const auto& def : main_menu_items()) EXPECT_FALSE(item(std::string(def.name).c_str())->isVisible()) << def.name;
  EXPECT_FALSE(item("mexit")->isEnabled());
  QTest::keyClick(window.get(), Qt::Key_Y, Qt::AltModifier);  // "S&ystem"
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The key belongs to an action that is disabled as well as hidden, so it must not open the
  // invoice.
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_TRUE(window->mdi_area()->subWindowList().isEmpty());
  bool left = false;
  QObject::connect(window.get(), &MainWindow::leaving, [&] { left = true; });
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(left);
  // Leaving has opened the backup window. It is closed here because the same test opens a second
  // main window below.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "backup") w->close();
  window.reset();

  // An update is enough, because the first start as user 2 has already made his rows in protect. A
  // permit of -1 allows an item.
  exec("update protect set permit = -1 where user_id = 2 and mnu_name in "
       "('mmpur', 'stkoutmm', 'mnu_del', 'mnu_rate', 'mdaybok', 'mmul_rv', 'mnu_misc', 'mmmenu')");
  open(2);
  EXPECT_TRUE(item("mmpur")->isVisible());
  EXPECT_TRUE(item("mnu_del")->isEnabled());
  EXPECT_FALSE(item("mnu_sale")->isVisible());
  EXPECT_FALSE(item("mnu_sale")->isEnabled());
  EXPECT_TRUE(item("mmmenu")->isEnabled());  // off at start, allowed by the rights
  EXPECT_FALSE(item("mnu_sec_op")->isVisible());
  EXPECT_TRUE(item("mnu_rate")->isEnabled());
  // mnu_sec_op stays hidden, but mnu_rate still carries the right: its check mark is set, and
  // holds_right() reports RateChanges accordingly.
  EXPECT_TRUE(item("mnu_rate")->isChecked());
  EXPECT_TRUE(holds_right(Right::RateChanges));
  EXPECT_FALSE(holds_right(Right::SaleModification));
  QTest::keyClick(window.get(), Qt::Key_F1);  // denied: nothing opens
  EXPECT_TRUE(window->mdi_area()->subWindowList().isEmpty());
  QTest::keyClick(window.get(), Qt::Key_F3);
  EXPECT_NE(window->windows().find_instance("delivery", 1), nullptr);
}

// A clerk on his own log-on: his rows are made by his own connection, and
// Exit is a right like the others. Denied, it is not in his System menu and
// the close box leaves; allowed, Alt+Y and X leave by it.
TEST_F(MainWindowTest, AClerksExitIsHisRightAndTheCloseBoxLeavesWithoutIt) {
  test::SecondUser clerk(conn(), file);
  auto as_clerk = clerk.connect();
  logon_state().cur_user_id = clerk.id();
  logon_state().cur_user_name = QString::fromStdString(clerk.name());
  logon_state().cur_user_role = QString::fromStdString(clerk.role());
  // Closes the backup window as soon as it has found it, so that a later round cannot take the
  // window of an earlier one for its own.
  const auto backup_shown = [] {
    bool shown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "backup" && w->isVisible()) {
        shown = true;
        w->close();
      }
    return shown;
  };
  // allowed holds the items to permit, shown the items that must then be visible, in the order of
  // the table, and by_exit tells whether Alt+Y and X alone must leave.
  struct Case {
    std::vector<std::string_view> allowed;
    std::vector<std::string> shown;
    bool by_exit;
  };
  for (const Case& c : {Case{{}, {}, false}, Case{{"mfile", "mnu_backup"}, {"mfile", "mnu_backup"}, false},
                        Case{{"mfile", "mexit"}, {"mfile", "mexit"}, true}}) {
    SCOPED_TRACE(c.shown.size());
    // The rows last from one round to the next, so the rights given in the round before are taken
    // back first.
    clerk.forbid_all();
    for (std::string_view name : c.allowed) clerk.allow({name});
    window = std::make_unique<MainWindow>(as_clerk.get());
    window->set_backup_runner([](sys::ToolRun, std::function<void(sys::ToolResult)>) {});
    window->show();
    QApplication::setActiveWindow(window.get());
    window->start();
    std::vector<std::string> shown;
    for (const auto& def : main_menu_items())
      if (item(std::string(def.name).c_str())->isVisible()) shown.emplace_back(def.name);
    EXPECT_EQ(shown, c.shown);
    // One row for each menu item, in the later rounds too: starting again must not add a second
    // set.
    EXPECT_EQ(value_of("select count(*) from protect where user_id = $1", clerk.id()),
              static_cast<long>(main_menu_items().size()));
    bool left = false;
    QObject::connect(window.get(), &MainWindow::leaving, [&] { left = true; });
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::AltModifier);  // "S&ystem"
    QApplication::processEvents();
    // With nothing allowed there is no System menu for Alt+Y to open. In the second round it opens
    // but has no Exit, so X does not leave and the popup may still be there to close further down.
    QWidget* menu = QApplication::activePopupWidget();
    EXPECT_EQ(menu != nullptr, !c.allowed.empty());
    if (menu) QTest::keyClick(menu, Qt::Key_X);  // "E&xit"
    QApplication::processEvents();
    EXPECT_EQ(left, c.by_exit);
    if (QWidget* still = QApplication::activePopupWidget()) still->close();
    // In the last round Exit has already left, so the close box is tried only when the window is
    // still in use.
    if (!left) EXPECT_TRUE(window->close());  // the close box
    EXPECT_TRUE(left);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(backup_shown());
    window.reset();
  }
}

// The log-on reads what the main window starts with before it opens it
// (start_reads) and hands it over: the window then opens as it does when it
// reads for itself, with the documents left unsaved reopened, the user's
// rights applied, and a file without its options row told so.
TEST_F(MainWindowTest, OnWhatTheLogOnReadTheWindowOpensAsOnItsOwnReads) {
  stock_lot();
  line(1, 2, 2);
  line(2, 2, 3);
  // No window has been started for user 2 yet, so his rows have to be made before the update below
  // can find them.
  make_rights_rows(conn(), 2);
  exec("update protect set permit = -1 where user_id = 2 and mnu_name in "
       "('mmpur', 'stkoutmm', 'mnu_del', 'mnu_rate', 'mmmenu')");
  // start_reads() also takes a folder. This one is new and empty, so there is nothing in it to
  // find, and it is removed when the test ends.
  const QTemporaryDir no_scripts;
  // What the user finds: the windows open, each menu item's state, what he was told.
  const auto found = [&](int user, bool on_the_log_ons) {
    // The messages of the run before would otherwise count as part of this one and make the two
    // lists differ.
    messages.seen.clear();
    logon_state().cur_user_id = user;
    window = std::make_unique<MainWindow>(&conn());
    window->set_backup_runner([](sys::ToolRun, std::function<void(sys::ToolResult)>) {});
    window->show();
    QApplication::setActiveWindow(window.get());
    if (on_the_log_ons)
      window->start(start_reads(conn(), user, no_scripts.path().toStdString()));
    else
      window->start();
    // Everything goes into one flat list so that two runs can be compared at once: first the
    // window titles, then one text for each menu item, then the messages. A visible, enabled and
    // unchecked mnu_del gives "mnu_del 110".
    QStringList out = sub_titles();
    for (const auto& def : main_menu_items()) {
      const QAction* a = item(std::string(def.name).c_str());
      out << QString("%1 %2%3%4").arg(QString::fromUtf8(def.name.data(), def.name.size()))
                 .arg(a->isVisible())
                 .arg(a->isEnabled())
                 .arg(a->isChecked());
    }
    for (const auto& m : messages.seen) out << m.text;
    window.reset();
    return out;
  };
  for (int user : {1, 2}) {
    SCOPED_TRACE(user);
    const QStringList handed = found(user, true);
    // Looks for the expected document first, since two runs that both failed to recover anything
    // would also be equal.
    EXPECT_TRUE(handed.contains(user == 1 ? "Invoice Instance - # 2" : "Invoice Instance - # 3"));
    EXPECT_EQ(handed, found(user, false));
  }
  // From here on the options row is gone, so both ways of starting must give the user the same
  // warning.
  exec("delete from cust_options");
  const QStringList handed = found(2, true);
  EXPECT_TRUE(handed.contains("YOU HAVE NOT DEFINED YOUR  PRINTING OPTIONS. IT SHOULD BE DONE IMMEDIATELY."));
  EXPECT_EQ(handed, found(2, false));
}

TEST_F(MainWindowTest, WithoutOptionsRowTheUserIsToldAndRightsStillHold) {
  // Gives user 2 a line that recovery would reopen, so that the missing invoice further down shows
  // that recovery was left out and not that it had nothing to do.
  stock_lot();
  line(2, 2, 1);
  exec("delete from cust_options");
  open(2);
  ASSERT_FALSE(messages.seen.empty());
  EXPECT_EQ(messages.seen[0].text, "YOU HAVE NOT DEFINED YOUR  PRINTING OPTIONS. IT SHOULD BE DONE IMMEDIATELY.");
  EXPECT_EQ(messages.seen[0].title, "Pelm : CRITICAL ERROR");
  EXPECT_NE(window->windows().find("cust_prt_opt"), nullptr);
  EXPECT_EQ(window->windows().find_instance("Invoice", 1), nullptr);  // no recovery
  EXPECT_FALSE(item("mfile")->isVisible());                          // fail closed
  EXPECT_FALSE(item("mnu_sale")->isEnabled());
}

TEST_F(MainWindowTest, BackupTimerShowsFailureInTheStatusLine) {
  exec("update cust_options set back_int = 120, auto_back = '/nonexistent-folder'");
  logon_state().cur_user_id = 1;
  // Built by hand instead of through open(), because the clock and the counting runner must be in
  // place before start().
  window = std::make_unique<MainWindow>(&conn());
  // The window reads this variable as its clock, so the test moves time on by changing it and does
  // not have to wait.
  auto now = std::chrono::steady_clock::time_point{};
  window->set_backup_clock([&] { return now; });
  int runs = 0;
  window->set_backup_runner([&](sys::ToolRun, std::function<void(sys::ToolResult)>) { ++runs; });
  window->start();
  now += std::chrono::seconds(1);
  // Fires the timer by hand. With a direct connection its handlers have run by the time the call
  // returns, so the label can be read straight away.
  QMetaObject::invokeMethod(window->findChild<QTimer*>("Timer2"), "timeout", Qt::DirectConnection);
  QApplication::processEvents();
  EXPECT_EQ(window->findChild<QLabel*>("Label1")->text(), "1");
  // The folder does not exist, so the attempt ends before a tool is started and the failure shows
  // only in the status line.
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(window->statusBar()->currentMessage().contains("/nonexistent-folder"));
}

// The backup window opens where this run's backups go: the folder saved in
// the Configuration window, else the default one; none once the main
// window has gone.
TEST_F(MainWindowTest, TheBackupWindowsFolderIsTheConfigurationsFolder) {
  exec("update cust_options set auto_back = '/var/backups/pelm'");
  open();
  EXPECT_EQ(backup_window_folder(), "/var/backups/pelm");
  // Takes effect at once on the running window: the folder changes without a new start.
  window->apply_backup_options("/srv/pelm backups", 60);
  EXPECT_EQ(backup_window_folder(), "/srv/pelm backups");
  window.reset();
  EXPECT_EQ(backup_window_folder(), "");
}

TEST_F(MainWindowTest, LockWindowAndLeaving) {
  open();
  bool checked = false;
  window->set_unlock_check([&](const QString& role, const QString& password) {
    checked = true;
    return role == "admin" && password == "right";
  });
  // Connected before the trigger, because the passwords are entered while trigger() is still
  // running: the checks right after it already see the outcome. The wrong password comes first and
  // must leave the lock window open.
  QObject::connect(window.get(), &MainWindow::lock_window_shown, [&](LockWindow* lock) {
    EXPECT_EQ(lock->objectName(), "Form2");
    auto* text = lock->findChild<QLineEdit*>("Text1");
    text->setText("wrong");
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(lock->result(), QDialog::Rejected);
    text->setText("right");
    QTest::keyClick(text, Qt::Key_Return);
  });
  item("mmlock")->trigger();
  EXPECT_TRUE(checked);
  // Locking minimizes the main window, and the right password does not bring it back to its size.
  EXPECT_TRUE(window->isMinimized());
  EXPECT_EQ(messages.last()->text, "Invalid Password, try again!");

  bool left = false;
  QObject::connect(window.get(), &MainWindow::leaving, [&] { left = true; });
  item("mexit")->trigger();
  EXPECT_TRUE(left);
  // Leaving also gives up the connection, so code that runs after leaving() must expect a null
  // pointer here.
  EXPECT_EQ(window->connection(), nullptr);
  QWidget* backup = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "backup" && w->isVisible()) backup = w;
  ASSERT_NE(backup, nullptr);
  backup->close();
}

TEST_F(MainWindowTest, TableMaintenanceRunsBehindTheShownWindow) {
  open();
  // A table another workstation holds: the maintenance waits on it, the
  // window does not.
  auto other = file.connect();
  // The lock belongs to this open transaction on a second connection, so whatever else touches
  // narrations waits until the transaction ends.
  pqxx::work held(*other);
  held.exec0("lock table narrations in access exclusive mode");
  // The maintenance gets a connection of its own, apart from the one that the window works with.
  window->start_table_maintenance(file.connect_system());
  EXPECT_TRUE(window->table_maintenance_running());
  // The wait runs the event loop, so seeing the text appear also shows that the window still
  // handles events while the statement is held up.
  QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().contains("narrations"), 10000);
  EXPECT_TRUE(window->table_maintenance_running());
  // Ending the transaction frees the table, and the maintenance can then run to its end.
  held.abort();

  QTRY_VERIFY_WITH_TIMEOUT(!window->table_maintenance_running(), 60000);
  QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().startsWith("TABLE MAINTENANCE DONE"), 5000);
  EXPECT_EQ(messages.seen.size(), 0u);
}

TEST_F(MainWindowTest, TableMaintenanceSkippedQuietlyAndStoppedWhenTheWindowCloses) {
  open();
  // Another workstation's maintenance, which runs as SYSTEM.
  auto other = file.connect_system();
  // An advisory lock taken this way belongs to the session and not to a transaction, so it stays
  // held after this statement until the same connection gives it back.
  pqxx::nontransaction(*other).exec_params("select pg_advisory_lock($1, 0)", kMaintenanceLock);
  window->start_table_maintenance(file.connect_system());
  // The lock is still held here, so the run ends by giving up and not by waiting for it. It leaves
  // no text in the status line.
  QTRY_VERIFY_WITH_TIMEOUT(!window->table_maintenance_running(), 10000);
  QApplication::processEvents();
  EXPECT_EQ(window->statusBar()->currentMessage(), "");
  pqxx::nontransaction(*other).exec_params("select pg_advisory_unlock($1, 0)", kMaintenanceLock);

  // Closing the window while a statement waits ends the run at once.
  pqxx::work held(*other);
  held.exec0("lock table narrations in access exclusive mode");
  window->start_table_maintenance(file.connect_system());
  QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().contains("narrations"), 10000);
  // The table stays locked until held goes out of scope at the end of the test, so the run can end
  // within this limit only by being cut off.
  const auto t0 = std::chrono::steady_clock::now();
  window->close();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_FALSE(window->table_maintenance_running());
  EXPECT_EQ(messages.seen.size(), 0u);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "backup") w->close();
}

// A numbered window that records how it was told of its openings.
class RecordingInstance : public QWidget, public InstanceWindow {
 public:
  explicit RecordingInstance(std::vector<std::pair<int, InstanceOpener>>* calls) : calls_(calls) {
    // The class does not fill this label itself. The number 2 that the test later reads from it is
    // written from outside, through the object name.
    auto* label = new QLabel(this);
    label->setObjectName("lbl_active");
  }
  void reopened(int instance, InstanceOpener opener) override { calls_->emplace_back(instance, opener); }

 private:
  // Points to a vector of the test and does not own it, so the window has to be gone before the
  // vector is.
  std::vector<std::pair<int, InstanceOpener>>* calls_;
};

TEST_F(MainWindowTest, AnOpenInstanceIsToldEachTimeItIsOpenedAgain) {
  std::vector<std::pair<int, InstanceOpener>> calls;
  WindowRegistry::register_instance_window("delivery", [&](int) { return new RecordingInstance(&calls); });
  open();
  auto& reg = window->windows();
  QWidget* first = reg.open_instance("delivery", 2, WindowRegistry::Opener::Recovery);
  EXPECT_EQ(reg.open_instance("delivery", 2, WindowRegistry::Opener::Menu), first);  // the same window again
  reg.open_instance("delivery", 3, WindowRegistry::Opener::Menu);
  using P = std::pair<int, InstanceOpener>;
  // Three entries for two windows: the first opening is reported just like a later one, each with
  // its own opener.
  EXPECT_EQ(calls, (std::vector<P>{{2, InstanceOpener::Recovery}, {2, InstanceOpener::Menu}, {3, InstanceOpener::Menu}}));
  EXPECT_EQ(first->findChild<QLabel*>("lbl_active")->text(), "2");
  // Holds the number opened last, although instance 2 is still open.
  EXPECT_EQ(instance_variables().delivery_instance, 3);
  // The window goes here and not in TearDown, since the recording widgets point to calls, which
  // ends with the test body. The registered factory refers to it as well and is therefore
  // withdrawn next.
  window.reset();
  WindowRegistry::unregister_all();
}

}  // namespace
}  // namespace pelm::core
