// The keys every window shares, in the windows where clerks met them: Enter
// moves on from option buttons and check boxes (keeping the choice) in the
// invoice, the purchase lines and "Product - Add New" as from any box;
// Ctrl+F4 closes the active window of the main window (the invoice, receipt
// and ledger included), Escape closes those the program lets close and not
// the invoice, putting away what is shown over a window first; an Alt
// letter goes to the active window's button only while that button is in
// view, and Alt+R is the Reports menu's; Ctrl+F6 and Ctrl+Tab go through
// every open window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "account_reports/ledgers/ledger_windows.h"
#include "core/mainwindow/main_window.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/window_registry.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/delivery_window.h"
#include "document/document_window.h"
#include "masters/products/product_windows.h"
#include "masters/register_windows.h"
#include "purchase/purchase_window.h"
#include "stock_out/sale_kind.h"
#include "sale_invoice/invoice_window.h"
#include "support/test_server.h"
#include "vouchers/journal/register_windows.h"
#include "vouchers/register_windows.h"

namespace pelm {
namespace {

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void show_active(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A small form: a box, two options of one group, a check box, a box.
struct Form {
  QLineEdit* first;
  QRadioButton* yes;
  QRadioButton* no;
  QCheckBox* tick;
  QLineEdit* last;
};

Form fill_form(QWidget* w) {
  auto* layout = new QVBoxLayout(w);
  Form f{new QLineEdit(w), nullptr, nullptr, nullptr, nullptr};
  auto* group = new QGroupBox("Discount", w);
  auto* row = new QVBoxLayout(group);
  f.yes = new QRadioButton("Applicable", group);
  f.no = new QRadioButton("Not Applicable", group);
  row->addWidget(f.yes);
  row->addWidget(f.no);
  f.tick = new QCheckBox("Gr", w);
  f.last = new QLineEdit(w);
  layout->addWidget(f.first);
  layout->addWidget(group);
  layout->addWidget(f.tick);
  layout->addWidget(f.last);
  return f;
}

// Enter on `option` (chosen, with the focus): the focus leaves the option's
// group and the window's choices stay as they were.
void expect_enter_moves_on(QWidget& window, QAbstractButton* option, const std::string& what) {
  ASSERT_NE(option, nullptr) << what;
  ASSERT_TRUE(option->isEnabled() && option->isVisible()) << what;
  if (option->isCheckable() && qobject_cast<QRadioButton*>(option)) option->setChecked(true);
  const bool checked = option->isChecked();
  option->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_TRUE(option->hasFocus()) << what << " focus at "
                                  << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                  : std::string("none"));
  QTest::keyClick(option, Qt::Key_Return);
  settle();
  QWidget* now = QApplication::focusWidget();
  ASSERT_NE(now, nullptr) << what;
  EXPECT_NE(now, option) << what << " kept the focus";
  EXPECT_FALSE(qobject_cast<QRadioButton*>(now) && now->parentWidget() == option->parentWidget())
      << what << ": the focus stopped at " << now->objectName().toStdString() << " of the same group";
  EXPECT_TRUE(window.isAncestorOf(now)) << what;
  EXPECT_EQ(option->isChecked(), checked) << what << " changed by Enter";
}

TEST(EnterOnOptions, MovesPastTheGroupKeepingTheChoiceInFormsAndDocumentWindows) {
  for (bool document : {false, true}) {
    std::unique_ptr<QWidget> w;
    if (document) w = std::make_unique<document::DocumentWindow>("doc", "Document", 1);
    else {
      w = std::make_unique<QWidget>();
      new core::FormKeys(w.get());
    }
    const Form f = fill_form(w.get());
    f.yes->setChecked(true);
    show_active(*w);
    const std::string kind = document ? "document window" : "form";

    // Either option of the group, chosen: Enter goes to the check box.
    for (QRadioButton* option : {f.yes, f.no}) {
      option->setChecked(true);
      option->setFocus();
      QTest::keyClick(option, Qt::Key_Return);
      EXPECT_EQ(QApplication::focusWidget(), f.tick) << kind << " from " << option->text().toStdString();
      EXPECT_TRUE(option->isChecked()) << kind;
    }
    // The check box is not toggled by Enter; the focus goes on to the box.
    QTest::keyClick(f.tick, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.last) << kind;
    EXPECT_FALSE(f.tick->isChecked()) << kind;
  }
}

TEST(EnterOnOptions, PushButtonIsStillPressed) {
  QWidget w;
  new core::FormKeys(&w);
  auto* layout = new QVBoxLayout(&w);
  auto* button = new QPushButton("&SAVE", &w);
  layout->addWidget(button);
  layout->addWidget(new QLineEdit(&w));
  int pressed = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
  show_active(w);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(pressed, 1);
}

class WindowKeysTest : public test::DataFileTest {
 protected:
  void SetUp() override {
    auto& s = core::logon_state();
    s = core::LogOnState{};
    s.cur_user_id = 1;
    s.cur_user_name = "admin";
    s.cur_user_role = QString::fromStdString(file.admin_role());
    s.firm_name = "RAVI MEDICALS";
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 1;
    s.data_file = QString::fromStdString(file.name());
  }
  void TearDown() override {
    main.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    core::end_session();
    core::logon_state() = core::LogOnState{};
    core::set_current_rights({});
    core::WindowRegistry::unregister_all();
  }
  // The main window at 1024x768 with the windows these tests open.
  void open_main() {
    masters::register_windows();
    vouchers::register_windows();
    vouchers::journal::register_windows();
    delivery::register_windows();
    ledgers::register_ledger_windows();
    sale::register_windows();
    core::keep_session(file.connect());
    main = std::make_unique<core::MainWindow>(core::session_connection());
    main->resize(1024, 768);
    show_active(*main);
    settle();
  }
  QWidget* open(const QString& name) {
    QPointer<QWidget> w = main->windows().open(name, name);
    settle();
    return w.data();
  }
  QWidget* active() const { return core::framed_window(main->mdi_area()->activeSubWindow()); }
  // Sends the key to the field with the focus, as a user's key press goes.
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
    settle();
  }

  core::MessageRecorder messages;
  std::unique_ptr<core::MainWindow> main;
};

TEST_F(WindowKeysTest, EnterMovesOnFromTheInvoicePurchaseAndProductOptions) {
  {
    sale::InvoiceWindow w(conn(), sale::kind_config(sale::InvoiceKind::Vat), 1);
    show_active(w);
    for (const char* name : {"Option1_0", "Option1_1"})
      expect_enter_moves_on(w, w.findChild<QRadioButton*>(name), std::string("invoice ") + name);
  }
  {
    purchase::PurchaseWindow w(conn(), purchase::PurchaseKind::Own);
    show_active(w);
    for (const char* name : {"Option1", "out_state", "opt_inclusive", "opt_exclusive"}) {
      auto* option = w.findChild<QRadioButton*>(name);
      ASSERT_NE(option, nullptr) << name;
      // The line's options are in use while a line is entered.
      for (QWidget* p = option; p && p != &w; p = p->parentWidget()) p->setEnabled(true);
      expect_enter_moves_on(w, option, std::string("purchase ") + name);
    }
  }
  {
    masters::ProductAddWindow w(conn(), false);
    show_active(w);
    w.findChild<QLineEdit*>("Text1")->setText("Crocin");  // the name box holds the focus while empty
    for (const char* name : {"Option1", "Option2", "Option3", "Option4"})
      expect_enter_moves_on(w, w.findChild<QRadioButton*>(name), std::string("product ") + name);
  }
}

TEST_F(WindowKeysTest, CtrlF4ClosesTheActiveWindowEscapeAllButTheInvoice) {
  // A customer, so that the invoice opens ready to bill.
  exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
  exec("insert into ledger_acts (code, name, type) values (345, 'City Medicals', 91), (201, 'Freight', 30)");
  exec("insert into manufactures (man_code, man_name) values (1, 'Acme Labs')");
  open_main();
  // Ctrl+F4 from a field of each: the ledger, the receipt, an empty invoice, a master.
  for (const char* name : {"ledger", "Receipts", "prod"}) {
    QPointer<QWidget> w = open(name);
    ASSERT_NE(w, nullptr) << name;
    ASSERT_EQ(active(), w.data()) << name;
    press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(w.isNull() || !w->isVisible()) << name << " stayed open after Ctrl+F4";
  }
  QTest::keyClick(main.get(), Qt::Key_F1);
  settle();
  QPointer<QWidget> invoice = main->windows().find_instance("Invoice", 1);
  ASSERT_NE(invoice, nullptr);
  ASSERT_EQ(active(), invoice.data());
  press(Qt::Key_Escape);
  EXPECT_FALSE(invoice.isNull()) << "Escape closed the invoice";
  press(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_TRUE(invoice.isNull() || !invoice->isVisible()) << "the invoice stayed open after Ctrl+F4";

  // Escape closes the ledger from a box of it.
  QPointer<QWidget> ledger = open("ledger");
  ASSERT_NE(ledger, nullptr);
  press(Qt::Key_Escape);
  EXPECT_TRUE(ledger.isNull() || !ledger->isVisible());
  EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
}

// With the VAT, CST and agent invoices open, Ctrl+F6 did nothing and
// Ctrl+Tab only went between the last two: the first invoice came back only
// by F1. Ctrl+F6 and Ctrl+Shift+F6 step through every open window in the
// order they were opened, round and round; Ctrl+Tab with Ctrl held steps
// back through the order they were used, and Ctrl+Tab once goes back to the
// window used before.
TEST_F(WindowKeysTest, CtrlF6AndCtrlTabStepThroughEveryOpenWindow) {
  exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
  exec("insert into ledger_acts (code, name, type) values (345, 'City Medicals', 91)");
  open_main();
  std::vector<QPointer<QWidget>> invoices;
  for (const char* kind : {"Invoice", "Invoice_cform", "Invoice_CA"}) {
    invoices.emplace_back(main->windows().open_instance(kind, 1, core::InstanceOpener::Menu));
    settle();
    ASSERT_NE(invoices.back(), nullptr) << kind;
    ASSERT_EQ(active(), invoices.back().data()) << kind;
  }
  const auto name = [](const QWidget* w) { return w ? w->objectName().toStdString() : std::string("none"); };
  const auto expect_steps = [&](Qt::KeyboardModifiers modifiers, std::vector<int> order) {
    for (int i : order) {
      press(Qt::Key_F6, modifiers);
      EXPECT_EQ(name(active()), name(invoices[i]));
    }
  };
  // From the agent invoice, opened last: the first, the second, the third again.
  expect_steps(Qt::ControlModifier, {0, 1, 2, 0});
  // And back.
  expect_steps(Qt::ControlModifier | Qt::ShiftModifier, {2, 1, 0, 2});

  // Ctrl held: each Tab one window further back in the order of use.
  // (QTest's clicks let go of Ctrl after each key: the events are sent as the keyboard sends them.)
  const auto send = [](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent e(type, key, modifiers);
    QApplication::sendEvent(QApplication::focusWidget(), &e);
    settle();
  };
  const auto tab_with_ctrl_held = [&](std::vector<int> order, bool shift = false) {
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    const Qt::KeyboardModifiers held = shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    for (int i : order) {
      send(QEvent::KeyPress, shift ? Qt::Key_Backtab : Qt::Key_Tab, held);
      send(QEvent::KeyRelease, shift ? Qt::Key_Backtab : Qt::Key_Tab, held);
      EXPECT_EQ(name(active()), name(invoices[i]));
    }
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  };
  // Used last: agent (2), then VAT (0) before it, then CST (1).
  tab_with_ctrl_held({0, 1, 2, 0});
  // Ctrl+Tab once, twice: between the window in use and the one before it.
  tab_with_ctrl_held({2});
  tab_with_ctrl_held({0});
  // Shift walks the other way.
  tab_with_ctrl_held({1, 2}, true);
  for (auto& w : invoices)
    if (w) core::close_window(w);
  settle();
}

TEST_F(WindowKeysTest, AltLetterGoesToTheMenuUnlessTheWindowsButtonIsInView) {
  open_main();
  QWidget* ledger = open("ledger");
  ASSERT_NE(ledger, nullptr);
  auto* show = ledger->findChild<QPushButton*>("Command1");  // "&SHOW"; the menu has "&Stock Manager"
  ASSERT_NE(show, nullptr);
  QMdiSubWindow* frame = core::mdi_frame(ledger);
  frame->showNormal();
  frame->resize(frame->sizeHint());
  settle();
  ASSERT_FALSE(show->visibleRegion().isEmpty());
  auto* account = ledger->findChild<QWidget*>("Combo1");
  account->setFocus();
  settle();
  QSignalSpy pressed(show, &QPushButton::clicked);
  QTest::keyClick(account, Qt::Key_S, Qt::AltModifier);
  settle();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu opened though SHOW is in view";
  EXPECT_EQ(pressed.count(), 1) << "SHOW was not pressed";

  // The frame made small and scrolled to the lines: SHOW is out of view.
  frame->resize(300, 160);
  settle();
  auto* scroll = frame->findChild<QScrollArea*>("window_scroll");
  ASSERT_NE(scroll, nullptr);
  scroll->ensureWidgetVisible(ledger->findChild<QWidget*>("Label4"));
  settle();
  ASSERT_TRUE(show->visibleRegion().isEmpty());
  account->setFocus();
  settle();
  QTest::keyClick(account, Qt::Key_S, Qt::AltModifier);
  settle();
  EXPECT_EQ(pressed.count(), 1) << "a button out of view took the menu's letter";
  if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}


// Escape in the journal and the account notes puts away the calendar and
// does nothing else: from the reference kinds or any other field the window
// stays open. In the receipt Escape does nothing in the reference kinds,
// goes back to the party from another field and closes from the party.
TEST_F(WindowKeysTest, EscapePutsAwayTheCalendarAndKeepsTheJournalAndTheNotesOpen) {
  exec("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
  exec("insert into ledger_acts (code, name, type) values (345, 'City Medicals', 91), (201, 'Freight', 30)");
  open_main();
  for (const char* name : {"Journal", "credit", "debit"}) {
    SCOPED_TRACE(name);
    QPointer<QWidget> w = open(name);
    ASSERT_NE(w, nullptr);
    auto* kinds = w->findChild<QListWidget*>("lis_cat");
    ASSERT_NE(kinds, nullptr);
    // The calendar shown over the window goes, the window stays.
    auto* calendar = w->findChild<QWidget*>("Calendar1");
    ASSERT_NE(calendar, nullptr);
    QTest::mouseClick(w->findChild<QWidget*>("Label17"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(calendar->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(calendar->isVisible());
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    // With the calendar hidden, Escape leaves the window open from any field.
    auto* party = w->findChild<QComboBox*>("combo_accounts");
    const bool journal = std::string(name) == "Journal";
    if (journal) {
      party->setCurrentIndex(party->findData(345));
      settle();
    }
    kinds->setEnabled(true);
    for (QWidget* field : std::initializer_list<QWidget*>{party, w->findChild<QWidget*>("txt_narration"), kinds}) {
      ASSERT_NE(field, nullptr);
      field->setFocus();
      settle();
      // A party on AGST REF: Escape does not leave the kinds (no bills listed).
      if (journal && field == kinds) kinds->setCurrentRow(1);
      ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
      press(Qt::Key_Escape);
      ASSERT_FALSE(w.isNull()) << "Escape in " << field->objectName().toStdString() << " closed the window";
      EXPECT_TRUE(w->isVisible()) << field->objectName().toStdString();
      EXPECT_TRUE(field->hasFocus()) << field->objectName().toStdString();
    }
    EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
    w->close();
    settle();
  }
  // The receipt: nothing from the kinds, back to the party from another
  // field, closed from the party.
  QPointer<QWidget> receipt = open("Receipts");
  ASSERT_NE(receipt, nullptr);
  auto* kinds = receipt->findChild<QListWidget*>("lis_cat");
  auto* party = receipt->findChild<QWidget*>("combo_accounts");
  kinds->setFocus();
  settle();
  ASSERT_TRUE(kinds->hasFocus());
  press(Qt::Key_Escape);
  ASSERT_FALSE(receipt.isNull());
  EXPECT_TRUE(receipt->isVisible());
  EXPECT_TRUE(kinds->hasFocus()) << "Escape in the reference kinds went back to the party";
  receipt->findChild<QWidget*>("txt_narration")->setFocus();
  settle();
  press(Qt::Key_Escape);
  ASSERT_FALSE(receipt.isNull());
  EXPECT_EQ(QApplication::focusWidget(), party);
  press(Qt::Key_Escape);
  EXPECT_TRUE(receipt.isNull() || !receipt->isVisible());
  EXPECT_TRUE(messages.seen.empty()) << messages.last()->text.toStdString();
}

// Alt+R in the delivery note pressed "Refresh Lists": the Reports menu
// could not be opened from the keyboard there. Alt+R opens the menu; the
// button has a letter of its own.
TEST_F(WindowKeysTest, AltROpensTheReportsMenuFromTheDeliveryNoteAndAltLRefreshesItsLists) {
  open_main();
  QPointer<QWidget> note = main->windows().open_instance("delivery", 1, core::InstanceOpener::Menu);
  settle();
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(active(), note.data());
  auto* refresh = note->findChild<QPushButton*>("Command9");
  ASSERT_NE(refresh, nullptr);
  ASSERT_FALSE(refresh->visibleRegion().isEmpty());
  QSignalSpy refreshed(refresh, &QPushButton::clicked);
  press(Qt::Key_R, Qt::AltModifier);
  QWidget* menu = QApplication::activePopupWidget();
  EXPECT_TRUE(menu && menu->objectName() == "mreport") << (menu ? menu->objectName().toStdString() : "no menu");
  EXPECT_EQ(refreshed.count(), 0) << "Alt+R pressed Refresh Lists";
  if (menu) menu->close();
  settle();
  note->findChild<QWidget*>("txt_product")->setFocus();
  settle();
  press(Qt::Key_L, Qt::AltModifier);
  EXPECT_EQ(refreshed.count(), 1);
  EXPECT_EQ(refresh->text(), "Refresh &Lists");
}

}  // namespace
}  // namespace pelm
