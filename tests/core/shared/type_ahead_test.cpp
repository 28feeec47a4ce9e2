// Typing into a list: "CASH DISCOUNT R" and Enter picked "CASH", the search
// stopping at the blank. The whole typed text chooses, blanks included, in
// the shared pick list and in any list a window fills itself, closed or
// dropped down.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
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
                         {43, "BANK OF INDIA"}};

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
    {"CASH DISCOUNT RX", "CASH DISCOUNT RECEIVED"},          // a letter no name goes on with is not taken
    {"CASH DISCOUNT R\bA", "CASH DISCOUNT ALLOWED"},         // Backspace takes the last letter back
    {"CITY  M", "CITY  MEDICALS"},                           // blanks as typed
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

}  // namespace
}  // namespace pelm::core
