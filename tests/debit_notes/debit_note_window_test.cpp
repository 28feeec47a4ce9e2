// The debit note windows through their controls: the lines of an instance
// brought back into their own window, the main road from the party to
// SAVE, closing refused with lines, and the agent window's parties.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <memory>

#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "debit_fixture.h"
#include "debit_notes/debit_note_window.h"
#include "debit_notes/debit_saving.h"

namespace pelm::debit::test {
namespace {

// Drives DebitNoteWindow through its named controls, as a user would, and checks the grid, labels,
// messages and the rows of bills behind them. Each window is tied to a trade and a number, and
// unsaved lines found for that pair come back into it when it opens. The constructor resets the
// logon state and options, which are shared by the whole process, so it has to run before a window
// is built. The helpers build a window with a fixed date, show it, and find its controls by object
// name.
class DebitNoteWindowTest : public DebitFixture {
 protected:
  // Assigning a fresh CustOptions drops whatever an earlier test left in the shared options; the
  // taxation type has to be set after that.
  DebitNoteWindowTest() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
    lot(11, 7, "P1", 20, 5, "20.00", "12.5");
    lot(13, 7, "A1", 30, 0, "18.00", "4", 13, 1);
  }
  // A missing control is reported by its name, which shows at once which one was renamed or
  // removed.
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The day is fixed and typed into tex, day first, so the results do not depend on the date of
  // the test run.
  std::unique_ptr<DebitNoteWindow> window(Trade trade, int instance) {
    auto w = std::make_unique<DebitNoteWindow>(conn(), debit_kind(trade), instance);
    w->set_today(kNoteDate);
    child<QLineEdit>(*w, "tex")->setText("10/05/26");
    return w;
  }
  // Focus and key presses need an active window, and processEvents lets the pending show and
  // activation events run before the test goes on.
  static void show(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
};

TEST_F(DebitNoteWindowTest, EachWindowBringsBackOnlyTheLinesOfItsTradeAndNumber) {
  // The lines are written before any window exists, as if the program had stopped with them open.
  ASSERT_TRUE(add_debit_line(conn(), debit_kind(Trade::Own), {1, 2}, line(11, 3, "20.00")).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), debit_kind(Trade::Agent), {1, 2}, line(13, 4, "18.00")).outcome.ok);
  core::MessageRecorder messages;
  auto own = window(Trade::Own, 2);
  show(*own);
  ASSERT_EQ(own->lines().size(), 1u);
  EXPECT_EQ(own->lines()[0].batch.toStdString(), "P1");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text.toStdString(), "UN SAVED DEBIT NOTE  ITEMS RETREIVED.");
  // The recovered lines already carry a date, so the date field is locked.
  EXPECT_FALSE(child<QLineEdit>(*own, "tex")->isEnabled());
  // The sum of 67.50 lies halfway between two rupees and goes up.
  EXPECT_EQ(child<QLabel>(*own, "inv_value")->text().toStdString(), "68.00");  // 60.00 + 7.50, rounded

  auto agent = window(Trade::Agent, 2);
  show(*agent);
  ASSERT_EQ(agent->lines().size(), 1u);
  EXPECT_EQ(agent->lines()[0].batch.toStdString(), "A1");
  // Window 1 of the same trade stays empty, because the lines were added under number 2.
  auto other = window(Trade::Own, 1);
  show(*other);
  EXPECT_TRUE(other->lines().empty());
}

TEST_F(DebitNoteWindowTest, ANoteRefusedForLinesTheWindowHoldsUnseenBringsThoseLinesBack) {
  // A window whose reopening answer was lost shows an empty grid: a second
  // note is refused, and the first one's lines come back to it.
  const DebitKind& own = debit_kind(Trade::Own);
  NoteHead head;
  head.party = kSupplier;
  head.note_date = kNoteDate;
  head.del_boy = 3;
  // Note x gets two lines and note y one, so the row count further down tells which of them came
  // back.
  ASSERT_TRUE(add_debit_line(conn(), own, {1, 3}, line(11, 3, "20.00")).outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), own, {1, 3}, line(11, 2, "20.00")).outcome.ok);
  const SavedNote x = save_debit_note(conn(), own, {1, 3}, head);
  ASSERT_TRUE(x.outcome.ok);
  ASSERT_TRUE(add_debit_line(conn(), own, {1, 3}, line(11, 1, "20.00")).outcome.ok);
  const SavedNote y = save_debit_note(conn(), own, {1, 3}, head);
  ASSERT_TRUE(y.outcome.ok);
  core::MessageRecorder messages;
  // At this point number 3 holds no open line, so the window starts with an empty grid.
  auto w = window(Trade::Own, 3);
  show(*w);
  // Called directly on the connection, so the database gives x to window 3 while the window itself
  // knows nothing of it.
  ASSERT_TRUE(reopen_debit_note(conn(), own, {1, 3}, x.vno).outcome.ok);  // the answer that never came back
  // The window asks for y, is refused, and then loads what it really holds: the two lines and the
  // VNO of x.
  EXPECT_FALSE(w->open(document::OpenMode::Reopen, y.vno));
  ASSERT_FALSE(messages.seen.empty());
  EXPECT_EQ(messages.seen.back().text.toStdString(), "UN SAVED DEBIT NOTE  ITEMS RETREIVED.");
  EXPECT_EQ(child<QTableWidget>(*w, "g1")->rowCount(), 2);
  EXPECT_EQ(child<QLineEdit>(*w, "txt_vno")->text().toInt(), x.vno);
  EXPECT_EQ(value_of<long>("select count(*) from bills where vno = $1 and unsaved = 0 and modify = 0", y.vno), 1)
      << "the other note stays as saved";
}

TEST_F(DebitNoteWindowTest, PartyProductBatchAddAndSave) {
  core::MessageRecorder messages;
  auto w = window(Trade::Own, 1);
  show(*w);
  auto* party = child<QComboBox>(*w, "combo_accounts");
  // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so the
  // test sends it itself.
  party->setCurrentIndex(party->findData(kSupplier));
  emit party->activated(party->currentIndex());
  auto* p = child<QLineEdit>(*w, "txt_product");
  p->setFocus();
  // Three letters are enough for the product search; with two it finds nothing.
  QTest::keyClicks(p, "par");
  QTest::keyClick(p, Qt::Key_Return);  // the batches
  QTest::keyClick(p, Qt::Key_Return);  // the first batch
  EXPECT_EQ(child<QLineEdit>(*w, "txt_batch")->text().toStdString(), "P1");
  child<QLineEdit>(*w, "txt_sqty")->setText("4");
  QTest::mouseClick(child<QPushButton>(*w, "cmd_add"), Qt::LeftButton);
  ASSERT_EQ(w->lines().size(), 1u);
  EXPECT_EQ(w->lines_grid()->rowCount(), 1);
  // 20 - 4 leaves 16: the stock is taken at ADD, before SAVE.
  EXPECT_EQ(left(11), 16);
  // The line belongs to this party, so the box is locked once a line exists.
  EXPECT_FALSE(party->isEnabled());

  // Closing with a line is refused, with the error icon.
  EXPECT_FALSE(w->close());
  // The next two lines read through this pointer, so the test stops here if no message was
  // recorded.
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text.toStdString(), "SAVE BEFORE CLOSING.");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);

  // Pressed once without a delivery boy: the refusal appears in lbl_msg and the line stays in the
  // window for the second press.
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(child<QLabel>(*w, "lbl_msg")->text().toStdString(), "SELECT DELIVERY BOY.");
  auto* boys = child<QComboBox>(*w, "combo_del_boy");
  boys->setCurrentIndex(boys->findData(3));
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_TRUE(w->lines().empty());
  EXPECT_GT(w->last_saved_vno(), 0);
  EXPECT_EQ(count("select count(*) from bills where op = 4 and unsaved = 0 and inv_no_debit = 1 and del_boy = 3"), 1);
  // With the lines saved the window is empty, and the same close that was refused before now goes
  // through.
  EXPECT_TRUE(w->close());
}

// The debit note showed its lines cut to a few letters ("CO… SY…"), its
// party caption with a bare "&", and after SAVE the refusal of the press
// before ("SELECT DELIVERY BOY.") beside "DEBIT NOTE 1 SAVED.".
TEST_F(DebitNoteWindowTest, CellsWholeCaptionMarkedAndOnlyTheLastMessageAfterSave) {
  core::MessageRecorder messages;
  ASSERT_TRUE(add_debit_line(conn(), debit_kind(Trade::Own), {1, 1}, line(11, 3, "20.00")).outcome.ok);
  auto w = window(Trade::Own, 1);  // the line comes back into its window
  show(*w);
  ASSERT_EQ(w->lines().size(), 1u);
  QTableWidget* g1 = w->lines_grid();
  ASSERT_EQ(g1->rowCount(), 1);
  for (int c = 0; c < g1->columnCount(); ++c) {
    // Hidden columns and cells without an item show no text, so they have no width to check.
    if (g1->isColumnHidden(c) || !g1->item(0, c)) continue;
    // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, which is why
    // the grid is cast to its base class.
    EXPECT_GE(g1->columnWidth(c), static_cast<QAbstractItemView*>(g1)->sizeHintForColumn(c))
        << g1->horizontalHeaderItem(c)->text().toStdString() << " cuts \"" << g1->item(0, c)->text().toStdString()
        << "\"";
  }

  auto* caption = child<QLabel>(*w, "Label113");
  EXPECT_EQ(caption->text().toStdString(), "CUSTOMER ( &5 )");
  // QLabel treats & as the mark of a shortcut key only when it has a buddy; without one the
  // character is drawn.
  EXPECT_EQ(caption->buddy(), child<QComboBox>(*w, "combo_accounts")) << "the & is shown as typed";
  auto* customer = child<QComboBox>(*w, "combo_accounts");
  customer->setEnabled(false);  // as after the first line
  // The focus starts elsewhere, so finding it in the party box afterwards proves that Alt+5 moved
  // it there.
  child<QLineEdit>(*w, "txt_product")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::AltModifier);
  EXPECT_TRUE(customer->isEnabled()) << "Alt+5 opens the party box as a click on the caption does";
  EXPECT_TRUE(customer->hasFocus());

  customer->setCurrentIndex(customer->findData(kSupplier));
  emit customer->activated(customer->currentIndex());
  auto* lbl_msg = child<QLabel>(*w, "lbl_msg");
  auto* lbl_msg1 = child<QLabel>(*w, "lbl_msg1");
  lbl_msg1->setText("INVALID QUANTITY");  // a message of the line entry before
  auto* boys = child<QComboBox>(*w, "combo_del_boy");
  // Index -1 means no delivery boy, which makes the first press of SAVE fail.
  boys->setCurrentIndex(-1);
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  EXPECT_EQ(lbl_msg->text().toStdString(), "SELECT DELIVERY BOY.");
  // Even a refused SAVE clears the line entry's message, so one message is visible at a time.
  EXPECT_EQ(lbl_msg1->text().toStdString(), "");
  boys->setCurrentIndex(boys->findData(3));
  QTest::mouseClick(child<QPushButton>(*w, "cmd_save"), Qt::LeftButton);
  // The success text replaces the refusal of the press before in the same label.
  EXPECT_EQ(lbl_msg->text().toStdString(), "DEBIT NOTE 1 SAVED.");
  EXPECT_EQ(lbl_msg1->text().toStdString(), "");
}

TEST_F(DebitNoteWindowTest, TheAgentWindowsListOfNotesTurnsGreyWhenLeft) {
  auto agent = window(Trade::Agent, 1);
  show(*agent);
  // The colour is read from the palette's Base role. The own window is checked too, as the grey
  // belongs to the agent window alone.
  EXPECT_EQ(child<QComboBox>(*agent, "combo_bills")->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
  auto own = window(Trade::Own, 1);
  show(*own);
  EXPECT_NE(child<QComboBox>(*own, "combo_bills")->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
}

TEST_F(DebitNoteWindowTest, TheAgentWindowOffersSuppliersOnly) {
  auto own = window(Trade::Own, 1);
  auto agent = window(Trade::Agent, 1);
  // findData gives -1 for a code that is not in the list, so >= 0 means offered and < 0 means not
  // offered.
  EXPECT_GE(child<QComboBox>(*own, "combo_accounts")->findData(kCustomer), 0);
  EXPECT_GE(child<QComboBox>(*own, "combo_accounts")->findData(kSupplier), 0);
  EXPECT_LT(child<QComboBox>(*agent, "combo_accounts")->findData(kCustomer), 0);
  EXPECT_GE(child<QComboBox>(*agent, "combo_accounts")->findData(kSupplier), 0);
  EXPECT_EQ(child<QComboBox>(*agent, "combo_man")->itemText(0).toStdString(), "ALL");
}

}  // namespace
}  // namespace pelm::debit::test
