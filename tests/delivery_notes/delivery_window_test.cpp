// The delivery note window and the conversion windows as a user drives
// them, on the offscreen platform against the real server: a note from
// party to SAVE, the party checks, the instance's unsaved lines brought
// back, a saved note reopened in view mode, a note refused in a window that
// holds another's lines unseen, the bulk conversion listing the invoice it
// made and the conversion of a chosen note.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <set>
#include <string>

#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/window_registry.h"
#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "core/startup/logon_state.h"
#include "delivery_notes/convert_windows.h"
#include "delivery_notes/delivery_window.h"
#include "delivery_notes/note_reopen.h"
#include "note_window_fixture.h"
#include "sale_invoice/invoice_window.h"
#include "support/second_user.h"
#include "support/keyboard.h"

namespace pelm::delivery::test {
namespace {

class DeliveryWindowTest : public NoteWindowFixture {
 protected:
  static void show(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
  std::unique_ptr<DeliveryWindow> window(int instance) {
    auto w = std::make_unique<DeliveryWindow>(conn(), instance);
    w->set_today(kBillDate);
    return w;
  }
  void choose(QComboBox* c, int code) {
    c->setCurrentIndex(c->findData(code));
    emit c->activated(c->currentIndex());
  }
  using NoteFixture::add;
  void add(DeliveryWindow& w, const char* product, const char* qty) { add_line(w, product, qty); }
  // A line typed into a sale or delivery window: the product, its first lot, the quantity, ADD.
  static void add_line(QWidget& w, const char* product, const char* qty) {
    auto* p = child<QLineEdit>(w, "txt_product");
    p->setFocus();
    QTest::keyClicks(p, product);
    QTest::keyClick(p, Qt::Key_Return);  // the lots
    QTest::keyClick(p, Qt::Key_Return);  // the first lot
    child<QLineEdit>(w, "txt_sqty")->setText(qty);
    QTest::mouseClick(child<QPushButton>(w, "cmd_add"), Qt::LeftButton);
  }
};

TEST_F(DeliveryWindowTest, ANoteFromPartyToSave) {
  core::MessageRecorder messages(core::Answer::Yes);
  EXPECT_EQ(core::WindowRegistry::instance_title("delivery", 4, core::InstanceOpener::Menu),
            "Delivery Note Instance - # 4");
  auto w = window(2);
  show(*w);
  EXPECT_EQ(w->objectName(), "delivery");
  EXPECT_EQ(child<QLabel>(*w, "lbl_active")->text(), "2");
  // Regime 3 captions.
  EXPECT_EQ(child<QLabel>(*w, "Label3")->text(), "14 VAT SALES");
  EXPECT_EQ(child<QLabel>(*w, "Label9")->text(), "VAT 14%");
  EXPECT_FALSE(child<QCheckBox>(*w, "chk_account")->isVisible());

  choose(child<QComboBox>(*w, "combo_accounts"), kCustomer);
  EXPECT_EQ(child<QLineEdit>(*w, "txt_dis1")->text(), "10.00");
  EXPECT_EQ(child<QComboBox>(*w, "combo_del_boy")->currentIndex(), -1);
  add(*w, "parac", "30");
  auto* g1 = child<QTableWidget>(*w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  // 30 x 10.00 less 10 %: 270.00, VAT 5 % 13.50; 283.50 rounds to 284.
  EXPECT_EQ(g1->item(0, kColAmount)->text(), "300.00");
  EXPECT_EQ(g1->item(0, kColSalesLow)->text(), "270.00");
  EXPECT_EQ(g1->item(0, kColVatLow)->text(), "13.50");
  EXPECT_EQ(child<QLabel>(*w, "inv_value")->text(), "284.00");
  EXPECT_EQ(child<QLabel>(*w, "txt_round")->text(), "0.50");
  EXPECT_EQ(left(1), 970);
  EXPECT_FALSE(child<QComboBox>(*w, "combo_accounts")->isEnabled());
  EXPECT_FALSE(child<QComboBox>(*w, "combo_inv_type")->isEnabled());
  EXPECT_EQ(value_of<long>("select count(*) from bills where unsaved = 1 and modify = 1 and instance = 2"), 1);

  // Closing with a line is refused, with the error icon.
  EXPECT_FALSE(w->close());
  EXPECT_EQ(messages.last()->text, "SAVE BEFORE CLOSING.");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);

  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg")->text(), "SELECT DELIVERY BOY.");
  EXPECT_EQ(g1->rowCount(), 1);
  auto* boys = child<QComboBox>(*w, "combo_del_boy");
  ASSERT_GT(boys->count(), 0);
  boys->setCurrentIndex(0);
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(g1->rowCount(), 0);
  EXPECT_EQ(w->last_saved_dn_no(), 1);
  EXPECT_EQ(value_of<long>("select count(*) from bills where op = 1 and dn_no = 1 and unsaved = 0 and modify = 0 "
                           "and vno = $1",
                           w->last_saved_vno()),
            1);
  EXPECT_EQ(value_of<long>("select count(*) from daybok"), 0);
  EXPECT_TRUE(child<QComboBox>(*w, "combo_accounts")->isEnabled());
  EXPECT_FALSE(child<QComboBox>(*w, "combo_inv_type")->isEnabled());  // for the life of the window
  EXPECT_TRUE(w->close());
}

// After ADD the focus landed on the read-only packing box: Enter in the
// empty product box went on as Tab into the boxes the clerk cannot type in.
TEST_F(DeliveryWindowTest, AfterAddTheKeysStayInTheBoxesTheClerkTypesIn) {
  core::MessageRecorder messages(core::Answer::Yes);
  auto w = window(1);
  show(*w);
  choose(child<QComboBox>(*w, "combo_accounts"), kCustomer);
  auto* product = child<QLineEdit>(*w, "txt_product");
  product->setFocus();
  QTest::keyClicks(product, "parac");
  QTest::keyClick(product, Qt::Key_Return);  // the lots
  QTest::keyClick(product, Qt::Key_Return);  // the first lot: on to the quantity
  ASSERT_TRUE(child<QLineEdit>(*w, "txt_sqty")->hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), "3");
  // Enter on to ADD, which is pressed, and the focus is back in the product box.
  for (int i = 0; i < 8 && child<QTableWidget>(*w, "g1")->rowCount() == 0; ++i) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    auto* box = qobject_cast<QLineEdit*>(at);
    EXPECT_FALSE(box && box->isReadOnly()) << at->objectName().toStdString();
    QTest::keyClick(at, Qt::Key_Return);
    QApplication::processEvents();
  }
  ASSERT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 1);
  EXPECT_TRUE(product->hasFocus());
  QTest::keyClick(product, Qt::Key_Return);
  EXPECT_TRUE(product->hasFocus()) << "Enter with no product list does nothing";
  QTest::keyClick(product, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "txt_sqty") << "packing and batch are passed";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_TRUE(product->hasFocus());
}

TEST_F(DeliveryWindowTest, AStoppedPartyKeepsTheFocus) {
  core::MessageRecorder messages;
  auto w = window(1);
  show(*w);
  auto* accounts = child<QComboBox>(*w, "combo_accounts");
  accounts->setFocus();
  choose(accounts, kStopped);
  EXPECT_TRUE(child<QTableWidget>(*w, "g")->findItems("WARNING : BILLING STOPPED", Qt::MatchExactly).size() == 1);
  child<QLineEdit>(*w, "txt_product")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg1")->text(), "DELIVERY NOTE STOPPED");
  EXPECT_TRUE(accounts->hasFocus());
}

TEST_F(DeliveryWindowTest, TheInstancesUnsavedLinesComeBackWithTheirOwner) {
  add({1, 3}, line(1, 4, "10.00", "5"));
  add({1, 3}, line(2, 1, "20.00", "14"));
  add({9, 3}, line(3, 2, "3.33", "0"));  // another user's window 3
  core::MessageRecorder messages;
  auto other = window(2);
  show(*other);
  EXPECT_EQ(child<QTableWidget>(*other, "g1")->rowCount(), 0);
  EXPECT_TRUE(messages.seen.empty());
  auto w = window(3);
  show(*w);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "UN SAVED DC ITEMS RETREIVED.");
  ASSERT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 2);
  EXPECT_EQ(child<QLabel>(*w, "inv_value")->text(), "65.00");  // 40 + 2 + 20 + 2.80, rounded
  EXPECT_EQ(value_of<long>("select count(*) from bills where unsaved = 1 and modify = 1 and instance = 3"), 2);
  EXPECT_EQ(value_of<long>("select count(*) from bills where unsaved = 1 and modify = 9 and instance = 3"), 1);
}

TEST_F(DeliveryWindowTest, InViewModeAReopenedNoteTakesNoAddOrDeleteFromAnyUserButUserOne) {
  core::MessageRecorder messages(core::Answer::Yes);
  // A clerk who holds "Delivery Note Modification" is in view mode all the same.
  pelm::test::SecondUser viewer(conn(), file, "viewer");
  viewer.allow({"mnu_sec_op", "mnu_del_note_mod"});
  const int id = viewer.id();
  exec("update cust_options set tot_ban = 1");
  core::cust_opt().opt_tot_ban = 1;
  auto clerk = viewer.connect();
  for (const bool user_one : {true, false}) {
    SCOPED_TRACE(user_one ? "user 1" : "clerk");
    const SavedNote s = note({line(1, 2, "10.00", "5")});
    core::logon_state().cur_user_id = user_one ? 1 : id;
    DeliveryWindow w(user_one ? conn() : *clerk, 2);
    w.set_today(kBillDate);
    show(w);
    ASSERT_TRUE(w.open(document::OpenMode::Reopen, s.vno));
    EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 1);
    EXPECT_TRUE(child<QTableWidget>(w, "g1")->isEnabled());
    EXPECT_EQ(child<QPushButton>(w, "cmd_add")->isEnabled(), user_one);
    EXPECT_EQ(child<QPushButton>(w, "Command1")->isEnabled(), user_one);
    EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and unsaved = 1 and modify = $2", s.vno,
                             user_one ? 1 : id),
              1);
    // '+' in a quantity box is ADD's key, and is barred with it.
    auto* p = child<QLineEdit>(w, "txt_product");
    p->setFocus();
    QTest::keyClicks(p, "parac");
    QTest::keyClick(p, Qt::Key_Return);
    QTest::keyClick(p, Qt::Key_Return);
    auto* sqty = child<QLineEdit>(w, "txt_sqty");
    sqty->setText("1");
    const std::size_t shown = messages.seen.size();
    QTest::keyClick(sqty, Qt::Key_Plus);
    EXPECT_EQ(child<QTableWidget>(w, "g1")->rowCount(), user_one ? 2 : 1);
    EXPECT_EQ(value_of<long>("select count(*) from bills where unsaved = 1 and modify = $1", user_one ? 1 : id),
              user_one ? 2 : 1);
    if (!user_one) {
      EXPECT_EQ(messages.seen.size(), shown);
    }
  }
  core::logon_state().cur_user_id = 1;
}

// The list of a party's saved notes went on offering them after another
// party was chosen, and Enter there reopened one of them.
TEST_F(DeliveryWindowTest, ChoosingAnotherPartyEmptiesTheListOfSavedNotes) {
  note({line(1, 2, "10.00", "5")});
  core::MessageRecorder messages;
  auto w = window(1);
  show(*w);
  auto* parties = child<QComboBox>(*w, "combo_accounts");
  choose(parties, kCustomer);
  QTest::mouseClick(child<QPushButton>(*w, "cmd_bills"), Qt::LeftButton);
  auto* bills = child<QComboBox>(*w, "combo_bills");
  ASSERT_EQ(bills->count(), 1);
  choose(parties, kSecondCustomer);
  EXPECT_EQ(bills->count(), 0);
}

// The "D.Notes" panel started empty, and a click on an empty grid did
// nothing, so it never showed a note; choosing another party left the
// last party's notes in it.
TEST_F(DeliveryWindowTest, TheNotesPanelListsTheChosenPartysPendingNotes) {
  const SavedNote first = note({line(1, 2, "10.00", "5"), line(2, 1, "20.00", "14")});
  const SavedNote second = note({line(3, 3, "3.33", "0")});
  const SavedNote other = note({line(1, 4, "10.00", "5")}, kSecondCustomer);
  core::MessageRecorder messages;
  auto w = window(1);
  show(*w);
  auto* g3 = child<QTableWidget>(*w, "g3");
  EXPECT_EQ(g3->horizontalHeaderItem(0)->text(), "D.Notes");
  EXPECT_EQ(g3->rowCount(), 0) << "no party, no notes";
  const auto rows = [g3] {
    std::vector<std::string> out;
    for (int r = 0; r < g3->rowCount(); ++r) {
      std::string row;
      for (int c = 0; c < g3->columnCount(); ++c)
        row += (c ? "|" : "") + (g3->item(r, c) ? g3->item(r, c)->text().toStdString() : std::string());
      out.push_back(row);
    }
    return out;
  };
  auto* parties = child<QComboBox>(*w, "combo_accounts");
  choose(parties, kCustomer);
  const std::string date = kBillDate.toString("dd/MM/yy").toStdString();
  EXPECT_EQ(rows(), (std::vector<std::string>{std::to_string(first.dn_no) + "|40.00|" + date,
                                              std::to_string(second.dn_no) + "|9.99|" + date}));
  const int narrow = g3->width();

  // A click below the notes lists them afresh, wide and in front.
  exec_params("update bills set op = 3 where vno = $1", second.vno);  // billed meanwhile
  QTest::mouseClick(g3->viewport(), Qt::LeftButton, {}, QPoint(5, g3->viewport()->height() - 3));
  EXPECT_GT(g3->width(), narrow);
  EXPECT_EQ(rows(), (std::vector<std::string>{std::to_string(first.dn_no) + "|40.00|" + date}));

  choose(parties, kSecondCustomer);
  EXPECT_EQ(rows(), (std::vector<std::string>{std::to_string(other.dn_no) + "|40.00|" + date}));
  choose(parties, kThirdCustomer);
  EXPECT_EQ(rows(), (std::vector<std::string>{"NO D.NOTES FOUND||"}));
  QTest::mouseClick(g3->viewport(), Qt::LeftButton, {}, QPoint(5, g3->viewport()->height() - 3));
  EXPECT_EQ(rows(), (std::vector<std::string>{"NO D.NOTES FOUND||"}));
  EXPECT_TRUE(messages.seen.empty());
}

// From "Sale Type" Enter went on to "Refresh Lists", which the next Enter
// pressed, and the product's letters typed after it were lost.
TEST_F(DeliveryWindowTest, EnterRunsFromTheDateThroughThePartyAndSaleTypeToTheProduct) {
  core::MessageRecorder messages;
  auto w = window(1);
  show(*w);
  auto* parties = child<QComboBox>(*w, "combo_accounts");
  choose(parties, kCustomer);
  auto* date = child<QLineEdit>(*w, "tex");
  date->setFocus();
  QTest::keyClick(date, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(parties->hasFocus() || parties->view()->isVisible())
      << QApplication::focusWidget()->metaObject()->className() << " "
      << QApplication::focusWidget()->objectName().toStdString();
  parties->hidePopup();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), parties);
  QTest::keyClick(parties, Qt::Key_Return);
  auto* sale_type = child<QComboBox>(*w, "combo_inv_type");
  ASSERT_EQ(QApplication::focusWidget(), sale_type);
  QTest::keyClick(sale_type, Qt::Key_Return);
  auto* product = child<QLineEdit>(*w, "txt_product");
  ASSERT_EQ(QApplication::focusWidget(), product) << QApplication::focusWidget()->objectName().toStdString();
  QTest::keyClicks(QApplication::focusWidget(), "parac");
  EXPECT_EQ(product->text(), "parac");
  EXPECT_TRUE(child<QTableWidget>(*w, "g")->isVisible()) << "the products listed";
  // On to the lot and the quantity, as a line is entered.
  QTest::keyClick(product, Qt::Key_Return);
  QTest::keyClick(product, Qt::Key_Return);
  EXPECT_TRUE(child<QLineEdit>(*w, "txt_sqty")->hasFocus());
  EXPECT_EQ(child<QLineEdit>(*w, "txt_batch")->text(), "L5");
}

// Alt+5 did nothing on a reopened note, whose customer box is disabled: only
// a click on "CUSTOMER ( &5 )" opened it.
TEST_F(DeliveryWindowTest, AltFiveOpensTheCustomerBoxOfAReopenedNoteAsAClickOnItsCaptionDoes) {
  const SavedNote s = note({line(1, 2, "10.00", "5")});
  core::MessageRecorder messages;
  auto w = window(1);
  show(*w);
  ASSERT_TRUE(w->open(document::OpenMode::Reopen, s.vno));
  auto* parties = child<QComboBox>(*w, "combo_accounts");
  auto* caption = child<QLabel>(*w, "Label14");
  EXPECT_EQ(caption->buddy(), parties);
  struct Case {
    int user;
    std::set<std::string> rights;
    bool opens;
  };
  for (const Case& c : {Case{7, {}, false}, Case{7, {"mnu_del_note_mod"}, true}, Case{1, {}, true}}) {
    SCOPED_TRACE(c.user);
    core::logon_state().cur_user_id = c.user;
    core::set_current_rights(c.rights);
    parties->setEnabled(false);
    for (const bool by_key : {true, false}) {
      SCOPED_TRACE(by_key ? "Alt+5" : "click");
      parties->setEnabled(false);
      auto* product = child<QLineEdit>(*w, "txt_product");
      product->setFocus();
      if (by_key)
        QTest::keyClick(product, Qt::Key_5, Qt::AltModifier);
      else
        QTest::mouseClick(caption, Qt::LeftButton);
      QApplication::processEvents();
      parties->hidePopup();
      EXPECT_EQ(parties->isEnabled(), c.opens);
      EXPECT_EQ(parties->hasFocus(), c.opens);
    }
  }
  core::logon_state().cur_user_id = 1;
  core::set_current_rights({});
}

TEST_F(DeliveryWindowTest, TheSupervisorsPasswordIsTypedInTheWindowAndUnlocksTheRateDiscountsAndOldNotes) {
  core::MessageRecorder messages;
  auto w = window(1);
  w->set_password_check([](const QString& p) { return p == "Secret1"; });
  int prints = 0;
  w->set_print_sink([&](report::ReportData, bool, const QString&, int) { ++prints; });
  show(*w);
  auto* box = child<QLineEdit>(*w, "txt_password");
  EXPECT_EQ(box->echoMode(), QLineEdit::Password);
  const std::vector<QWidget*> unlocked = {child<QCheckBox>(*w, "Check1"), child<QPushButton>(*w, "cmd_bills"),
                                          child<QLineEdit>(*w, "txt_dis1"), child<QLineEdit>(*w, "txt_dis2")};
  QTest::mouseClick(child<QPushButton>(*w, "Command6"), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), box);

  struct Case {
    const char* typed;
    bool unlocks;
  };
  for (const Case c : {Case{"secret1", false}, Case{"Secret1", true}, Case{"Secret", false}}) {
    messages.seen.clear();
    box->setFocus();
    pelm::test::type_as_keyboard(box, c.typed);
    QTest::keyClick(box, Qt::Key_Return);
    for (QWidget* u : unlocked) EXPECT_EQ(u->isEnabled(), c.unlocks) << c.typed << " " << u->objectName().toStdString();
    EXPECT_TRUE(box->text().isEmpty()) << c.typed;
    if (c.unlocks) {
      EXPECT_TRUE(messages.seen.empty()) << c.typed;
    } else {
      ASSERT_EQ(messages.seen.size(), 1u) << c.typed;
      EXPECT_EQ(messages.seen[0].text, "ACCESS DENIED");
      EXPECT_EQ(QApplication::focusWidget(), box) << "the box is given back after a wrong password";
    }
  }

  // With a note saved, F12 prints it, but not while the password is typed;
  // leaving the box empties it.
  choose(child<QComboBox>(*w, "combo_accounts"), kCustomer);
  add(*w, "parac", "3");
  child<QComboBox>(*w, "combo_del_boy")->setCurrentIndex(0);
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  ASSERT_GT(w->last_saved_vno(), 0);
  box->setFocus();
  pelm::test::type_as_keyboard(box, "Secr");
  QTest::keyClick(box, Qt::Key_F12);
  EXPECT_EQ(prints, 0);
  EXPECT_EQ(box->text(), "Secr");
  auto* product = child<QLineEdit>(*w, "txt_product");
  product->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(box->text().isEmpty());
  QTest::keyClick(product, Qt::Key_F12);
  EXPECT_EQ(prints, 1);
}

TEST_F(DeliveryWindowTest, ANoteRefusedForLinesTheWindowHoldsUnseenBringsThoseLinesBack) {
  // A window whose reopening answer was lost showed an empty grid and let
  // a second note in on top of the first one's held lines.
  const SavedNote x = note({line(1, 2, "10.00", "5"), line(3, 1, "3.33", "0")});
  const SavedNote y = note({line(2, 1, "20.00", "14")}, kSecondCustomer);
  core::MessageRecorder messages;
  auto w = window(3);
  show(*w);
  ASSERT_TRUE(reopen_note(conn(), {1, 3}, x.vno).outcome.ok);  // the answer that never came back
  EXPECT_FALSE(w->open(document::OpenMode::Reopen, y.vno));
  ASSERT_EQ(messages.seen.size(), 2u);
  EXPECT_EQ(messages.seen[0].text, kCompleteExistingText);
  EXPECT_EQ(messages.seen[1].text, "UN SAVED DC ITEMS RETREIVED.");
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 2);
  EXPECT_EQ(child<QLineEdit>(*w, "txt_vno")->text().toInt(), x.vno);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and unsaved = 0 and modify = 0", y.vno), 1);
}

TEST_F(DeliveryWindowTest, TheBulkConversionListsTheInvoiceItMade) {
  const SavedNote n = note({line(1, 10, "10.00", "5")});
  core::MessageRecorder messages(core::Answer::Yes);
  ConvertNotesWindow w(conn());
  show(w);
  auto* list = child<QListWidget>(w, "List1");
  ASSERT_GE(list->count(), 1);
  EXPECT_EQ(list->findItems("CITY MEDICALS KOCHI", Qt::MatchExactly).size(), 1);
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(list->item(i)->data(Qt::UserRole) == kCustomer);
  child<QLineEdit>(w, "tex")->setText("20/05/26");
  child<QLineEdit>(w, "tex2")->setText("10/05/26");
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1) << (messages.last() ? messages.last()->text.toStdString() : "");
  EXPECT_EQ(g1->item(0, 0)->text(), "CITY MEDICALS");
  EXPECT_EQ(g1->item(0, 2)->text(), "1");
  EXPECT_EQ(g1->item(0, 3)->text(), "105.00");
  EXPECT_EQ(g1->item(0, 4)->text().toInt(), n.vno);
  EXPECT_EQ(g1->item(0, 7)->text(), "3");
  EXPECT_EQ(value_of<long>("select count(*) from bills where op = 3 and vno = $1", n.vno), 1);
  // Every column shown has a heading; the two empty ones are not shown.
  for (int c = 0; c < g1->columnCount(); ++c)
    EXPECT_NE(g1->isColumnHidden(c), !g1->horizontalHeaderItem(c)->text().isEmpty()) << c;

  // A second run finds nothing left to convert, and says so.
  messages.seen.clear();
  QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
  EXPECT_EQ(g1->rowCount(), 0);
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "NO DELIVERY NOTES OF THE SELECTED PARTIES ARE PENDING IN THE PERIOD.");
}

// The invoice date could be left with a day outside the year, and a blank
// period box was let go without a word.
TEST_F(DeliveryWindowTest, TheConversionsDateBoxesAreLeftOnlyWithADateTheyTake) {
  core::MessageRecorder messages;
  ConvertNotesWindow w(conn());
  show(w);
  auto* tex = child<QLineEdit>(w, "tex");
  auto* tex1 = child<QLineEdit>(w, "tex1");
  auto* tex2 = child<QLineEdit>(w, "tex2");
  const auto leave = [&](QLineEdit* box, const QString& text) {
    box->setFocus();
    box->setText(text);
    (box == tex1 ? tex2 : tex1)->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
  };
  struct Case {
    const char* box;
    QString text;
    bool kept;
    const char* message;  // null: none
  };
  const Case cases[] = {
      {"tex", "01/04/27", true, nullptr},        // after the year's last day
      {"tex", "31/03/26", true, nullptr},        // before its first
      {"tex", "", true, nullptr},                // blank
      {"tex", "31/02/27", true, nullptr},        // no day at all
      {"tex", "31/03/27", false, nullptr},       // the year's last day
      {"tex2", "", true, "Invalid date."},       // a blank period box
      {"tex1", "32/01/26", true, "Invalid date."},
      {"tex2", "10/05/25", false, nullptr},      // a period may start before the year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " \"" + c.text.toStdString() + "\"");
    messages.seen.clear();
    auto* box = child<QLineEdit>(w, c.box);
    leave(box, c.text);
    EXPECT_EQ(box->hasFocus(), c.kept);
    if (c.kept && !c.message) EXPECT_EQ(box->selectionLength(), box->displayText().size());
    if (c.message) {
      ASSERT_EQ(messages.seen.size(), 1u);
      EXPECT_EQ(messages.seen[0].text, c.message);
      EXPECT_EQ(messages.seen[0].title, "Pelm");
    } else {
      EXPECT_TRUE(messages.seen.empty());
    }
    box->setText(c.box == std::string("tex") ? "20/05/26" : "10/05/26");  // a good date again
  }
}

TEST_F(DeliveryWindowTest, TheStatusLineNamesTheDocumentSavedLast) {
  // A delivery note's SAVE left an earlier bill's "BILL NO. 1 SAVED." on
  // the status line, as if the note had not been saved.
  core::MessageRecorder messages(core::Answer::Yes);
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(1024, 768);
  main.show();
  const auto status = [&main] { return main.statusBar()->currentMessage().toStdString(); };

  auto* invoice = new sale::InvoiceWindow(conn(), sale::kind_config(sale::InvoiceKind::Vat), 1);
  invoice->set_today(kBillDate);
  core::add_framed(area, invoice)->show();
  QApplication::processEvents();
  child<QLineEdit>(*invoice, "tex")->setText("10/05/26");
  choose(child<QComboBox>(*invoice, "combo_accounts"), kCustomer);
  add_line(*invoice, "parac", "10");
  QTest::mouseClick(child<QPushButton>(*invoice, "cmd_save"), Qt::LeftButton);
  const long bill_vno = value_of<long>("select max(vno) from bills where op = 3");
  EXPECT_EQ(status(), QString("CREDIT BILL NO. 1 SAVED.  V. NO %1").arg(bill_vno).toStdString());
  // A cash bill is numbered in its own series, and the line says which.
  child<QRadioButton>(*invoice, "Option1_0")->click();
  choose(child<QComboBox>(*invoice, "combo_accounts"), kCustomer);
  add_line(*invoice, "parac", "2");
  QTest::mouseClick(child<QPushButton>(*invoice, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(status(), QString("CASH BILL NO. 1 SAVED.  V. NO %1").arg(bill_vno + 1).toStdString());

  auto* note = window(2).release();
  core::add_framed(area, note)->show();
  QApplication::processEvents();
  choose(child<QComboBox>(*note, "combo_accounts"), kCustomer);
  add_line(*note, "parac", "5");
  child<QComboBox>(*note, "combo_del_boy")->setCurrentIndex(0);
  QTest::mouseClick(child<QPushButton>(*note, "cmd_save"), Qt::LeftButton);
  ASSERT_EQ(note->last_saved_dn_no(), 1);
  EXPECT_EQ(status(), QString("DELIVERY NOTE NO. 1 SAVED.  V. NO %1").arg(note->last_saved_vno()).toStdString());

  // The note billed: the invoice made is the one named now.
  auto* conversion = new ConvertNotesWindow(conn());
  core::add_framed(area, conversion)->show();
  QApplication::processEvents();
  auto* list = child<QListWidget>(*conversion, "List1");
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(list->item(i)->data(Qt::UserRole) == kCustomer);
  child<QLineEdit>(*conversion, "tex")->setText("20/05/26");
  child<QLineEdit>(*conversion, "tex2")->setText("10/05/26");
  QTest::mouseClick(child<QPushButton>(*conversion, "Command1"), Qt::LeftButton);
  EXPECT_EQ(status(), QString("CREDIT BILL NO. 2 SAVED.  V. NO %1").arg(note->last_saved_vno()).toStdString());
}

// "CREDIT BILL NO. 1 SAVED." stayed on the status line while the next bill
// was entered, and "SELECT ACCOUNT." on the help line after the customer
// was chosen: each goes once the next document is begun.
TEST_F(DeliveryWindowTest, WhatWasSaidOfTheLastDocumentGoesWhenTheNextIsBegun) {
  core::MessageRecorder messages(core::Answer::Yes);
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.resize(1024, 768);
  main.show();
  const auto status = [&main] { return main.statusBar()->currentMessage().toStdString(); };

  auto* invoice = new sale::InvoiceWindow(conn(), sale::kind_config(sale::InvoiceKind::Vat), 1);
  invoice->set_today(kBillDate);
  core::add_framed(area, invoice)->show();
  QApplication::processEvents();
  child<QLineEdit>(*invoice, "tex")->setText("10/05/26");
  auto* help = child<QLabel>(*invoice, "lbl_msg");
  QTest::mouseClick(child<QPushButton>(*invoice, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(help->text().toStdString(), "SELECT ACCOUNT.");
  choose(child<QComboBox>(*invoice, "combo_accounts"), kCustomer);
  EXPECT_EQ(help->text().toStdString(), "");
  add_line(*invoice, "parac", "10");
  QTest::mouseClick(child<QPushButton>(*invoice, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(status().substr(0, 24), "CREDIT BILL NO. 1 SAVED.");
  choose(child<QComboBox>(*invoice, "combo_accounts"), kCustomer);
  EXPECT_EQ(status(), "") << "the next bill begun";

  auto* note = window(2).release();
  core::add_framed(area, note)->show();
  QApplication::processEvents();
  choose(child<QComboBox>(*note, "combo_accounts"), kCustomer);
  add_line(*note, "parac", "5");
  child<QComboBox>(*note, "combo_del_boy")->setCurrentIndex(0);
  QTest::mouseClick(child<QPushButton>(*note, "cmd_save"), Qt::LeftButton);
  ASSERT_EQ(note->last_saved_dn_no(), 1);
  EXPECT_EQ(status().substr(0, 26), "DELIVERY NOTE NO. 1 SAVED.");
  choose(child<QComboBox>(*note, "combo_accounts"), kCustomer);
  EXPECT_EQ(status(), "") << "the next note begun";
}

// The conversion of chosen notes: nothing is billed until the
// irreversible question is answered Yes; then the chosen note is one
// invoice and leaves the list.
TEST_F(DeliveryWindowTest, TheSelectedConversionBillsTheChosenNoteOnlyAfterYes) {
  const SavedNote n = note({line(1, 10, "10.00", "5")});
  ConvertSingleWindow w(conn());
  show(w);
  choose(child<QComboBox>(w, "Combo1"), kCustomer);
  child<QLineEdit>(w, "tex2")->setText("10/05/26");
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  auto* list = child<QListWidget>(w, "List1");
  ASSERT_EQ(list->count(), 1);
  list->item(0)->setSelected(true);
  w.show_note_lines(0);
  ASSERT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 1);
  choose(child<QComboBox>(w, "Combo2"), kCustomer);
  child<QLineEdit>(w, "tex")->setText("20/05/26");
  {
    core::MessageRecorder no(core::Answer::No);
    QTest::mouseClick(child<QPushButton>(w, "Command4"), Qt::LeftButton);
    ASSERT_NE(no.last(), nullptr);
    EXPECT_EQ(no.last()->title, "Pelm : IRREVERSIBLE OPERATION");
  }
  EXPECT_EQ(value_of<long>("select count(*) from bills where op = 3 and vno = $1", n.vno), 0) << "No bills nothing";
  EXPECT_EQ(list->count(), 1);

  core::MessageRecorder yes(core::Answer::Yes);
  QTest::mouseClick(child<QPushButton>(w, "Command4"), Qt::LeftButton);
  ASSERT_NE(yes.last(), nullptr);
  EXPECT_EQ(yes.last()->text, "CONVERTED");
  EXPECT_EQ(value_of<long>("select count(*) from bills where op = 3 and vno = $1", n.vno), 1);
  EXPECT_EQ(list->count(), 0);
}

// The party's account went while the window held it in its list: the
// listing says so and lists nothing.
TEST_F(DeliveryWindowTest, TheSelectedConversionSaysSoWhenThePartysAccountIsGone) {
  note({line(1, 10, "10.00", "5")}, kSecondCustomer);
  ConvertSingleWindow w(conn());
  show(w);
  choose(child<QComboBox>(w, "Combo1"), kSecondCustomer);
  child<QLineEdit>(w, "tex2")->setText("10/05/26");
  exec("alter table ledger_acts disable trigger all");
  exec_params("delete from ledger_acts where code = $1", kSecondCustomer);
  exec("alter table ledger_acts enable trigger all");
  core::MessageRecorder messages;
  QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].title, "Pelm : FAILURE TO GET DATA");
  EXPECT_TRUE(messages.seen[0].text.startsWith("FAILURE TO ACCESS LEDGER ACCOUNT DETAILS BECAUSE OF UNKNOWN REASONS."));
  EXPECT_EQ(child<QListWidget>(w, "List1")->count(), 0);
}

}  // namespace
}  // namespace pelm::delivery::test
