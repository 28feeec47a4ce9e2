// Typing into a list: "CASH DISCOUNT R" and Enter picked "CASH", the search
// stopping at the blank. The whole typed text chooses, blanks included, in
// the shared pick list and in any list a window fills itself, closed or
// dropped down. A typed name that no entry begins with chose the entry that
// some later letters matched ("CITY MEDICALS" chose "MEDILINE
// DISTRIBUTORS"); it chooses nothing and the list says so. An entry found by
// typing was no choice to the window ("SUNDRY D" and Enter showed the group
// but not its fields): Enter, Tab or leaving the list makes it one.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/shared/picker.h"
#include "core/shared/type_ahead.h"
#include "support/keyboard.h"

namespace pelm::core {
namespace {

const PickList kAccounts{{1, "CASH"},
                         {40, "CASH DISCOUNT ALLOWED"},
                         {41, "CASH DISCOUNT RECEIVED"},
                         {42, "CITY  MEDICALS"},  // two blanks, as stored
                         {43, "BANK OF INDIA"},
                         {44, "MEDILINE DISTRIBUTORS"}};

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Types `keys` into `box` as a clerk does: '\b' is Backspace, '\n' the Down arrow.
void type(QWidget* box, const QString& keys) {
  for (const QChar c : keys) {
    if (c == '\b') QTest::keyClick(box, Qt::Key_Backspace);
    else if (c == '\n') QTest::keyClick(box, Qt::Key_Down);
    else test::type_as_keyboard(box, QString(c));  // Shift pressed and released around a capital
  }
}

struct Case {
  const char* typed;
  const char* chosen;  // "" for no entry
};

const Case kCases[] = {
    {"CASH", "CASH"},
    {"CASH D", "CASH DISCOUNT ALLOWED"},
    {"CASH DISCOUNT R", "CASH DISCOUNT RECEIVED"},
    {"cash discount r", "CASH DISCOUNT RECEIVED"},           // upper and lower case alike
    {"CASH DISCOUNT RX", ""},                                // a name no entry begins with chooses nothing
    {"CASH DISCOUNT RX\b", "CASH DISCOUNT RECEIVED"},        // ... until Backspace takes the letter back
    {"CASH DISCOUNT R\bA", "CASH DISCOUNT ALLOWED"},         // Backspace takes the last letter back
    {"CITY  M", "CITY  MEDICALS"},                           // blanks as typed
    {"CITY M", "CITY  MEDICALS"},                            // a run of blanks as one
    {"CITY TRADERS", ""},                                    // no later letters choose another entry
    {"CITY MEDICALSX", ""},
    {"B", "BANK OF INDIA"},
    {"CASH D\nB", "BANK OF INDIA"},                          // an arrow starts the typing again
    {"X", ""},
};

class TypeAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layout_ = new QVBoxLayout(&window_);
    window_.show();
    QApplication::setActiveWindow(&window_);
    settle();
  }
  // A list made fresh for each case, with the focus.
  template <typename Box>
  Box* fresh(Box* box) {
    layout_->addWidget(box);
    box->setFocus();
    settle();
    return box;
  }
  QWidget window_;
  QVBoxLayout* layout_ = nullptr;
};

TEST_F(TypeAheadTest, ThePickListTakesTheWholeTypedName) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    auto* picker = fresh(new Picker("combo_accounts", &window_));
    picker->fill(kAccounts);
    type(picker, c.typed);
    EXPECT_EQ(picker->currentText(), c.chosen);
    // Enter keeps the choice.
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(picker->currentText(), c.chosen);
    delete picker;
  }
}

TEST_F(TypeAheadTest, AListAWindowFillsItselfTakesItToo) {
  type_ahead_in_every_list();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    auto* box = fresh(new QComboBox(&window_));
    for (const auto& e : kAccounts) box->addItem(e.name, e.code);
    box->setCurrentIndex(-1);
    type(box, c.typed);
    EXPECT_EQ(box->currentText(), c.chosen);
    delete box;
  }
}

TEST_F(TypeAheadTest, TheTypingStartsAgainWhenTheListTakesTheFocusOrIsChosenOtherwise) {
  auto* picker = fresh(new Picker("combo_accounts", &window_));
  picker->fill(kAccounts);
  type(picker, "CASH D");
  auto* other = fresh(new QComboBox(&window_));
  other->addItem("ONE");
  picker->setFocus();
  settle();
  type(picker, "BANK");
  EXPECT_EQ(picker->currentText(), "BANK OF INDIA");
  picker->choose(1);  // the program chooses
  type(picker, "CITY");
  EXPECT_EQ(picker->currentText(), "CITY  MEDICALS");
  // A blank first opens the list, as before.
  picker->clear_choice();
  QTest::keyClick(picker, Qt::Key_Space);
  settle();
  EXPECT_TRUE(picker->view()->isVisible());
  picker->hidePopup();
}

TEST_F(TypeAheadTest, TheDroppedDownListMovesItsHighlightAndEnterTakesIt) {
  auto* picker = fresh(new Picker("combo_accounts", &window_));
  picker->fill(kAccounts);
  picker->showPopup();
  settle();
  QAbstractItemView* view = picker->view();
  ASSERT_TRUE(view->isVisible());
  type(view, "CASH DISCOUNT R");
  EXPECT_EQ(view->currentIndex().data().toString(), "CASH DISCOUNT RECEIVED");
  QTest::keyClick(view, Qt::Key_Return);
  settle();
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(picker->code(), 41);
}

TEST_F(TypeAheadTest, ANameNoEntryBeginsWithDropsTheChoiceAndSaysSo) {
  auto* picker = fresh(new Picker("combo_accounts", &window_));
  picker->fill(kAccounts);
  picker->choose(44);  // MEDILINE DISTRIBUTORS, chosen before
  settle();
  const QColor placeholder = picker->palette().color(QPalette::PlaceholderText);
  type(picker, "CITY MEDICALZ");
  EXPECT_EQ(picker->code(), 0);
  EXPECT_EQ(picker->placeholderText(), "NOT IN THE LIST: CITY MEDICALZ");
  EXPECT_EQ(picker->palette().color(QPalette::PlaceholderText), QColor(Qt::red));
  QSignalSpy activated(picker, &QComboBox::activated);
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(picker->code(), 0) << "Enter chooses nothing";
  EXPECT_EQ(activated.count(), 0);
  // Backspace finds the entry again, and the list looks as before.
  type(picker, "CITY MEDICALZ\b");
  EXPECT_EQ(picker->code(), 42);
  EXPECT_TRUE(picker->placeholderText().isEmpty());
  EXPECT_EQ(picker->palette().color(QPalette::PlaceholderText), placeholder);
  // Chosen otherwise, the words go too.
  QTest::keyClick(picker, Qt::Key_Return);  // the typing starts again
  type(picker, "Q");
  EXPECT_EQ(picker->code(), 0);
  EXPECT_EQ(picker->placeholderText(), "NOT IN THE LIST: Q");
  picker->choose(43);
  EXPECT_TRUE(picker->placeholderText().isEmpty());
  // The program clearing the choice of a marked list leaves it without one.
  type(picker, "Q");
  picker->clear_choice();
  EXPECT_EQ(picker->code(), 0);
}

TEST_F(TypeAheadTest, TheDroppedDownListTakesNothingForANameNoEntryBeginsWith) {
  auto* picker = fresh(new Picker("combo_accounts", &window_));
  picker->fill(kAccounts);
  picker->choose(44);
  picker->showPopup();
  settle();
  QAbstractItemView* view = picker->view();
  ASSERT_TRUE(view->isVisible());
  type(view, "CITY MEDICALZ");
  EXPECT_FALSE(view->currentIndex().isValid()) << "nothing highlighted";
  QTest::keyClick(view, Qt::Key_Return);
  settle();
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(picker->code(), 0);
  EXPECT_EQ(picker->placeholderText(), "NOT IN THE LIST: CITY MEDICALZ");
}

TEST_F(TypeAheadTest, AnEntryFoundByTypingIsChosenOnEnterTabOrLeaving) {
  // Each way of leaving the list sends `activated` once, for the typed entry.
  struct Leaving {
    const char* what;
    std::function<void(QComboBox*)> leave;
  };
  auto* next = fresh(new QLineEdit(&window_));
  const Leaving ways[] = {
      {"Enter", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
      {"Tab", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Tab); }},
      {"a click elsewhere", [next](QComboBox*) { next->setFocus(Qt::MouseFocusReason); }},
  };
  for (const Leaving& way : ways) {
    SCOPED_TRACE(way.what);
    auto* picker = fresh(new Picker("Combo1", &window_));
    picker->fill(kAccounts);
    QSignalSpy activated(picker, &QComboBox::activated);
    QSignalSpy text_activated(picker, &QComboBox::textActivated);
    type(picker, "CASH DISCOUNT R");
    EXPECT_EQ(activated.count(), 0) << "typing alone chooses nothing yet";
    way.leave(picker);
    settle();
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), picker->findData(41));
    ASSERT_EQ(text_activated.count(), 1);
    EXPECT_EQ(text_activated.at(0).at(0).toString(), "CASH DISCOUNT RECEIVED");
    // Once: coming back and leaving again sends no second one.
    picker->setFocus();
    settle();
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);
    delete picker;
  }
  // A message box taking the focus is no leaving: nothing is sent then.
  auto* picker = fresh(new Picker("Combo1", &window_));
  picker->fill(kAccounts);
  QSignalSpy activated(picker, &QComboBox::activated);
  type(picker, "BANK");
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(picker, &away);
  EXPECT_EQ(activated.count(), 0);
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(activated.count(), 1);
}

// A list the clerk types into kept the customer chosen before while it
// showed another name: the window billed the customer it no longer showed.
TEST_F(TypeAheadTest, AListTypedIntoChoosesTheNameLeftInItOrNone) {
  type_ahead_in_every_list();
  auto* next = fresh(new QLineEdit(&window_));
  struct Case {
    const char* typed;
    const char* leaving;  // "Enter", "Tab" or "click"
    int chosen;           // the code, 0 for none
    bool activated;
  } cases[] = {
      {"NOBODY AT ALL", "Enter", 0, false},
      {"NOBODY AT ALL", "Tab", 0, false},
      {"NOBODY AT ALL", "click", 0, false},
      {"", "Tab", 0, false},                     // the name wiped out: nobody
      {"bank of india", "Tab", 43, true},         // the whole name typed is a choice
      {"bank of india", "click", 43, true},
      {"BANK OF INDIA", "Enter", 43, true},       // the list's own Enter
      {"CASH DISCOUNT RECEIVED", "Tab", 41, false},  // the entry as it was: no new choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.leaving);
    auto* box = fresh(new Picker("combo_accounts", &window_));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->fill(kAccounts);
    box->choose(41);
    QSignalSpy activated(box, &QComboBox::activated);
    box->lineEdit()->selectAll();
    test::type_as_keyboard(box, c.typed);
    if (*c.typed == 0) QTest::keyClick(box, Qt::Key_Delete);
    const std::string leaving = c.leaving;
    if (leaving == "Enter") QTest::keyClick(box, Qt::Key_Return);
    else if (leaving == "Tab") QTest::keyClick(box, Qt::Key_Tab);
    else next->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(box->code(), c.chosen);
    EXPECT_EQ(box->currentText().toUpper(), QString(c.typed).toUpper()) << "the text stays as typed";
    EXPECT_EQ(activated.count(), c.activated ? 1 : 0);
    delete box;
  }
}

}  // namespace
}  // namespace pelm::core
