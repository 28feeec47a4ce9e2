// The window a clerk sees, the program's own windows on the sample firm at
// 1024x768: with several document windows of several kinds open, after
// every click, key and menu choice the active window is the one in front,
// the focus lies in it and what is typed lands there; Enter runs through
// each head to its first field; every menu item has a letter of its own;
// and leaving the program, however it comes, leaves nothing behind.
#include "support/screen_1024x768.h"
#include "support/keyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QFileSystemModel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <set>

#include "core/mainwindow/main_window.h"
#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon.h"
#include "leave_program.h"
#include "sample_session.h"

namespace pelm {
namespace {

// The field the clerk is in: a list dropped down from a box counts as the box.
QWidget* clerks_field() {
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window()->windowType() == Qt::Popup && focus->window()->parentWidget())
    return focus->window()->parentWidget();
  return focus;
}

class ClerksWindow : public test::SampleSession {
 protected:
  void SetUp() override {
    SampleSession::SetUp();
    main = open_main();
    ASSERT_NE(main, nullptr);
  }

  QMdiArea* area() const { return main->mdi_area(); }
  QWidget* instance(const char* kind, int n) const { return main->windows().find_instance(kind, n); }

  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : main;
    QTest::keyClick(to, static_cast<Qt::Key>(key), modifiers);
    settle();
  }
  void choose(const char* item) {
    main->menu_action(item)->trigger();
    settle();
  }
  // The customer chosen from the list, as a click on it does.
  static void choose_customer(QComboBox* box, int code) {
    box->setCurrentIndex(box->findData(code));
    emit box->activated(box->currentIndex());
    settle();
  }
  static void click(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) w = combo->lineEdit();
    QTest::mouseClick(w, Qt::LeftButton);
    settle();
  }
  // What the clerk types goes to the field with the focus.
  static void type(const QString& text) {
    test::type_as_keyboard(QApplication::focusWidget(), text);
    settle();
  }

  // The active window is `window`, in front of the others, and holds the
  // focus; the main window's title names no other window.
  void expect_clerk_in(QWidget* window, const std::string& after) {
    ASSERT_NE(window, nullptr) << after;
    QMdiSubWindow* frame = core::mdi_frame(window);
    ASSERT_NE(frame, nullptr) << after;
    EXPECT_EQ(area()->activeSubWindow(), frame)
        << after << ": active " << (area()->activeSubWindow() ? area()->activeSubWindow()->windowTitle() : "none").toStdString()
        << ", expected " << frame->windowTitle().toStdString();
    EXPECT_EQ(area()->subWindowList(QMdiArea::StackingOrder).last(), frame) << after << ": not in front";
    QWidget* focus = clerks_field();
    EXPECT_TRUE(focus && window->isAncestorOf(focus))
        << after << ": focus in " << (focus ? focus->objectName().toStdString() : "nothing") << " of "
        << (focus && core::mdi_frame(focus) ? core::mdi_frame(focus)->windowTitle().toStdString() : "no window");
    EXPECT_FALSE(main->windowTitle().contains(" - [")) << after << ": " << main->windowTitle().toStdString();
  }

  // The central-sales-tax invoice from the menu, `typed` into its customer
  // box after a click there; the window is the clerk's at each step.
  QWidget* cst_with_customer_typed(const QString& typed, const std::string& after) {
    choose("mnu_cst");
    QWidget* cst = instance("Invoice_cform", 1);
    expect_clerk_in(cst, "the central-sales-tax invoice from the menu, " + after);
    click(cst->findChild<QComboBox*>("combo_accounts"));
    expect_clerk_in(cst, "a click in its customer box, " + after);
    type(typed);
    return cst;
  }

  core::MessageRecorder messages{core::Answer::No};
  core::MainWindow* main = nullptr;
};

QComboBox* customer_box(QWidget* w) { return w->findChild<QComboBox*>("combo_accounts"); }
std::string text_of(const QComboBox* box) { return box->currentText().toStdString(); }

TEST_F(ClerksWindow, SixWindowsOfFiveKindsEachTakeWhatIsTypedInIt) {
  key(Qt::Key_F1);
  QWidget* invoice1 = instance("Invoice", 1);
  expect_clerk_in(invoice1, "F1");
  click(customer_box(invoice1));
  expect_clerk_in(invoice1, "a click in the invoice's customer box");

  QWidget* cst = cst_with_customer_typed("GREEN", "the invoice open");
  EXPECT_EQ(text_of(customer_box(cst)), "GREEN CROSS PHARMACY >> THRISSUR");
  EXPECT_EQ(text_of(customer_box(invoice1)), "") << "typed into the invoice behind";

  // The invoice's strip opens its second instance.
  key(Qt::Key_F1);
  expect_clerk_in(invoice1, "F1 again");
  click(invoice1->findChild<QLabel*>("ibl_ins2"));
  QWidget* invoice2 = instance("Invoice", 2);
  expect_clerk_in(invoice2, "the strip's label 2");

  key(Qt::Key_F3);
  QWidget* delivery = instance("delivery", 1);
  expect_clerk_in(delivery, "F3");
  key(Qt::Key_F2);
  QWidget* debit = instance("debit_note", 1);
  expect_clerk_in(debit, "F2");
  key(Qt::Key_R, Qt::ControlModifier);
  QWidget* receipt = main->windows().find("Receipts");
  expect_clerk_in(receipt, "Ctrl+R");

  // Back to a window behind by its key, and by a click in a box of it.
  key(Qt::Key_F1);
  expect_clerk_in(invoice1, "F1 with six windows open");
  type("CITY");
  EXPECT_EQ(text_of(customer_box(invoice1)), "CITY MEDICALS >> KOCHI") << "the invoice's customer box kept the focus";
  EXPECT_EQ(text_of(customer_box(cst)), "GREEN CROSS PHARMACY >> THRISSUR");
  auto* tag = debit->findChild<QLineEdit*>("txt_product");
  ASSERT_NE(tag, nullptr);
  main->windows().open_instance("debit_note", 1, core::InstanceOpener::Menu);
  settle();
  click(tag);
  expect_clerk_in(debit, "a click in the debit note's product box");

  // Cascade lays the windows out one behind the other, and they stay so.
  key(Qt::Key_F1);
  expect_clerk_in(invoice1, "F1 from the debit note");
  choose("mmcas");
  QSet<QPoint> corners;
  for (QMdiSubWindow* f : area()->subWindowList()) corners.insert(f->pos());
  EXPECT_EQ(corners.size(), area()->subWindowList().size()) << "Cascade left windows on top of each other";
  expect_clerk_in(invoice1, "Cascade");
  QWidget* back = core::framed_window(area()->subWindowList(QMdiArea::StackingOrder).first());
  click(core::mdi_frame(back));
  expect_clerk_in(back, "a click on the frame of the window furthest back");
}

// A box that refuses to be left (a customer whose credit billing is stopped,
// with Credit chosen) took the focus back from the window the clerk had gone
// to, and brought its own window to the front again.
TEST_F(ClerksWindow, ABoxRefusingToBeLeftDoesNotPullTheClerkBack) {
  exec("update ledger_acts set stop_billing = 1 where code = 101");
  key(Qt::Key_F1);
  QWidget* invoice = instance("Invoice", 1);
  QComboBox* customer = customer_box(invoice);
  click(customer);
  choose_customer(customer, 101);
  // Within the window the box keeps the focus.
  key(Qt::Key_Tab);
  expect_clerk_in(invoice, "Tab from the stopped customer");
  EXPECT_TRUE(customer->hasFocus());

  QWidget* cst = cst_with_customer_typed("LAKE", "from the stopped customer's box");
  EXPECT_EQ(text_of(customer_box(cst)), "LAKEVIEW HOSPITAL STORE >> KOZHIKODE");
  EXPECT_EQ(text_of(customer), "CITY MEDICALS >> KOCHI");
}

// The fields Enter goes to from `from`, one press each, `presses` times.
std::vector<std::string> enter_walk(QWidget* from, int presses) {
  from->setFocus(Qt::MouseFocusReason);
  std::vector<std::string> seen;
  for (int i = 0; i < presses; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    for (int j = 0; j < 5; ++j) QApplication::processEvents();
    QWidget* now = clerks_field();
    seen.push_back(now ? now->objectName().toStdString() : "(none)");
  }
  return seen;
}

// In the invoice head Enter stopped on "Pre. Bills" and never reached the
// product; in the receipt Enter from the date went into the voucher number
// box, which took the party's name.
TEST_F(ClerksWindow, EnterRunsThroughEachHeadToItsFirstField) {
  using Walk = std::vector<std::string>;
  key(Qt::Key_F1);
  QWidget* invoice = instance("Invoice", 1);
  EXPECT_EQ(enter_walk(invoice->findChild<QWidget*>("Option1_1"), 5),
            (Walk{"combo_accounts", "txt_bill_no", "tex", "combo_inv_type", "txt_product"}));
  choose("mnu_cst");
  QWidget* cst = instance("Invoice_cform", 1);
  EXPECT_EQ(enter_walk(cst->findChild<QWidget*>("Option1_1"), 4),
            (Walk{"combo_accounts", "txt_bill_no", "tex", "txt_cst"}));
  key(Qt::Key_R, Qt::ControlModifier);
  QWidget* receipt = main->windows().find("Receipts");
  auto* date = receipt->findChild<QLineEdit*>("tex");
  click(date);
  EXPECT_EQ(enter_walk(date, 3), (Walk{"combo_accounts", "lis_cat", "combo_bills"}));
  click(date);
  key(Qt::Key_Return);
  type("GREEN");
  EXPECT_EQ(receipt->findChild<QLineEdit*>("txt_vno")->text().toStdString(), "");
  EXPECT_EQ(text_of(customer_box(receipt)), "GREEN CROSS PHARMACY");
}

// Every item of the menus drops down with a letter of its own, and reads
// as its caption.
TEST_F(ClerksWindow, EveryMenuItemHasALetterOfItsOwnInItsMenu) {
  int menus = 0;
  for (QMenu* menu : main->findChildren<QMenu*>()) {
    if (menu->parent() == nullptr || menu->objectName().isEmpty()) continue;
    ++menus;
    std::set<int> letters;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      const QKeySequence letter = QKeySequence::mnemonic(a->text());
      EXPECT_FALSE(letter.isEmpty()) << menu->objectName().toStdString() << ": " << a->text().toStdString();
      if (!letter.isEmpty())
        EXPECT_TRUE(letters.insert(letter[0].toCombined()).second)
            << menu->objectName().toStdString() << ": " << a->text().toStdString() << " shares its letter";
    }
  }
  EXPECT_GT(menus, 40);
  EXPECT_EQ(main->menu_action("mnu_addman")->text().toStdString(), "&Add New");
  EXPECT_EQ(main->menu_action("mnu_modman")->text().toStdString(), "&Modify");
  EXPECT_EQ(main->menu_action("mnu_trapl")->text().toStdString(), "Tra&nsfer to P && L Act");
  EXPECT_EQ(main->menu_action("mexit")->text().toStdString(), "E&xit");
}

// Leaving the program with the focus in an invoice's customer box: the box
// was left after the connection had closed, and its leave read the data
// file through it (a crash on exit). The backup window shown on leaving
// did not close on Escape.
TEST_F(ClerksWindow, LeavingFromACustomerBoxShowsTheBackupWindow) {
  key(Qt::Key_F1);
  QWidget* invoice = instance("Invoice", 1);
  click(customer_box(invoice));
  choose_customer(customer_box(invoice), 102);
  choose("mexit");
  QPointer<QWidget> backup;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "backup" && w->isVisible()) backup = w;
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(core::session_connection(), nullptr);
  // Escape closes it, as it closes every other window, and the run ends.
  QApplication::setActiveWindow(backup);
  QWidget* field = backup->focusWidget() ? backup->focusWidget() : backup.data();
  QTest::keyClick(field, Qt::Key_Escape);
  settle();
  EXPECT_TRUE(!backup || !backup->isVisible());
}

// Leaving opened the backup window with its folder tree at "/", far from the
// backups: it opens at the folder of the Configuration window, where this
// run's backups go, that folder chosen in its tree; "Back Up" of the menu too.
TEST_F(ClerksWindow, TheBackupWindowOpensAtTheConfigurationsFolder) {
  QTemporaryDir backups;
  ASSERT_TRUE(backups.isValid());
  const QString folder = QDir(backups.path()).filePath("firm backups");
  ASSERT_TRUE(QDir().mkpath(folder));
  // As the Configuration window's SAVE hands its folder to the main window.
  main->apply_backup_options(folder, 0);
  const auto backup_window = [] {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "backup" && w->isVisible()) found = w;
    return found;
  };
  const auto expect_at_folder = [&](QWidget* backup, const char* how) {
    ASSERT_NE(backup, nullptr) << how;
    auto* tree = backup->findChild<QTreeView*>("Dir1");
    ASSERT_NE(tree, nullptr) << how;
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(model, nullptr) << how;
    // The tree reads its folders in the background.
    QTest::qWaitFor([&] { return model->filePath(tree->currentIndex()) == folder; }, 5000);
    EXPECT_EQ(model->filePath(tree->currentIndex()).toStdString(), folder.toStdString()) << how;
  };
  choose("mnu_backup");
  QPointer<QWidget> from_menu = main->windows().find("backup");
  expect_at_folder(from_menu, "Back Up");
  if (from_menu) core::close_window(from_menu);
  settle();
  choose("mexit");
  expect_at_folder(backup_window(), "leaving");
  if (QWidget* w = backup_window()) w->close();
}

// Escape in a conversion window closed the window inside its frame and left
// the empty frame standing in the main window.
TEST_F(ClerksWindow, EscapeClosesAConversionWindowWithItsFrame) {
  for (const char* name : {"convert_dnotes", "convert_single"}) {
    SCOPED_TRACE(name);
    QPointer<QWidget> window = main->windows().open(name, name);
    settle();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(area()->subWindowList().size(), 1);
    key(Qt::Key_Escape);
    EXPECT_TRUE(area()->subWindowList().isEmpty());
    EXPECT_TRUE(!window || !window->isVisible());
  }
}

// Making the next year's file ends the run at once, the main window still
// open: its connection stayed, and the server of the workstation, which
// stops only when nobody is connected, kept running after the program ended.
TEST_F(ClerksWindow, ARunEndedWithTheMainWindowOpenLeavesNothingConnected) {
  key(Qt::Key_F1);
  click(customer_box(instance("Invoice", 1)));
  // Every connection but the test's own two.
  const std::string others =
      "select count(*) from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid() and "
      "pid <> " + std::to_string(conn().backendpid());
  EXPECT_GE(value_of<long>(others), 1);
  app::leave_program(nullptr);
  EXPECT_EQ(core::session_connection(), nullptr);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<core::MainWindow*>(w), nullptr);
  for (int i = 0; i < 50 && value_of<long>(others) > 0; ++i) QTest::qWait(20);  // the server notes a closed connection
  EXPECT_EQ(value_of<long>(others), 0);
}

}  // namespace
}  // namespace pelm
