// The document window base: closing refused while lines are held, Escape
// closing pop-ups in order and never the window, Enter moving on, the focus
// colour and its leave colours, the states, and recovery at first showing.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "document/date_boxes.h"
#include "document/document_window.h"
#include "support/window_test.h"

namespace pelm::document {
namespace {

// The smallest window on the base class. Its overrides count or record the base's calls, and the
// rows of the grid play the held lines, so `unsaved_rows` decides whether closing is refused.
class SampleDocument : public DocumentWindow {
 public:
  explicit SampleDocument(int unsaved_rows) : DocumentWindow("sample", "Sample", 2), unsaved_rows_(unsaved_rows) {
    auto* layout = new QVBoxLayout(this);
    first = new QLineEdit(this);
    first->setObjectName("first");
    second = new QLineEdit(this);
    second->setObjectName("second");
    popup_a = new QWidget(this);
    popup_b = new QWidget(this);
    button = new QPushButton("&Go", this);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(button);
    // A width of 0 hides the column; the tests find the grid under the object name g1.
    layout->addWidget(make_lines_grid({"PRODUCT", "HIDDEN", "QTY"}, {4000, 0, 800}));
    // The order of these calls is the order in which Escape closes the pop-ups, one for each
    // press.
    add_escape_step(popup_a);
    add_escape_step(popup_b);
    // The second field gets its own colour for losing the focus; the first, without one, turns
    // white.
    set_leave_colour(second, QColor(0xEB, 0xE3, 0xD3));
    set_close_refusal("SAVE SAMPLES");
  }
  QLineEdit* first;
  QLineEdit* second;
  QWidget* popup_a;
  QWidget* popup_b;
  QPushButton* button;
  int recoveries = 0;
  std::vector<DocumentState> states;
  int before_close_calls = 0;

 protected:
  // Answers recovery alone; the result tells the base whether lines were found.
  bool open_document(OpenMode mode, int) override {
    if (mode != OpenMode::Recover) return false;
    ++recoveries;
    lines_grid()->setRowCount(unsaved_rows_);
    return unsaved_rows_ > 0;
  }
  void apply_state(DocumentState s) override { states.push_back(s); }
  // Counts attempts to close, refused ones included.
  void before_close() override { ++before_close_calls; }

 private:
  int unsaved_rows_;
};

class DocumentWindowTest : public test::WindowTest {};

// The focus and leave colours are read back from the palette's Base role, the background of a text
// field.
QColor base_of(QWidget* w) { return w->palette().color(QPalette::Base); }

TEST_F(DocumentWindowTest, RecoveredLinesKeepTheWindowOpenUntilTheyAreGone) {
  core::MessageRecorder messages;
  SampleDocument w(2);
  show(w);
  show(w);  // a second showing does not load the lines again
  EXPECT_EQ(w.recoveries, 1);
  EXPECT_EQ(w.instance(), 2);
  EXPECT_EQ(w.line_count(), 2);
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  ASSERT_NE(messages.last(), nullptr);
  EXPECT_EQ(messages.last()->text, "SAVE SAMPLES");
  EXPECT_EQ(messages.last()->title, "Pelm");
  EXPECT_EQ(messages.last()->icon, core::Icon::Critical);  // unless the window gives its own
  w.set_close_refusal("SAVE SAMPLES", core::Icon::None);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(messages.last()->icon, core::Icon::None);
  // Emptying the grid is enough to lift the refusal: the rows present at the moment of closing
  // decide.
  w.lines_grid()->setRowCount(0);
  EXPECT_TRUE(w.close());
  // Two refused attempts and the accepted one; the accepted one adds no message.
  EXPECT_EQ(w.before_close_calls, 3);
  EXPECT_EQ(messages.seen.size(), 2u);
}

// The window holds no lines, so closing it would not be refused. That it is still visible after
// the third Escape shows that the key does not close it, rather than that a refusal stopped it.
TEST_F(DocumentWindowTest, EscapeClosesPopupsInOrderAndNeverTheWindow) {
  SampleDocument w(0);
  show(w);
  w.popup_a->show();
  w.popup_b->show();
  w.first->setFocus();
  QTest::keyClick(w.first, Qt::Key_Escape);
  EXPECT_FALSE(w.popup_a->isVisible());
  EXPECT_TRUE(w.popup_b->isVisible());
  QTest::keyClick(w.first, Qt::Key_Escape);
  EXPECT_FALSE(w.popup_b->isVisible());
  QTest::keyClick(w.first, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
}

TEST_F(DocumentWindowTest, EnterMovesOnAndFocusColoursFollow) {
  SampleDocument w(0);
  show(w);
  w.first->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(base_of(w.first), core::kFocusColour);
  QTest::keyClick(w.first, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), w.second);
  EXPECT_EQ(base_of(w.first), QColor(Qt::white));
  EXPECT_EQ(base_of(w.second), core::kFocusColour);
  QTest::keyClick(w.second, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), w.button);
  EXPECT_EQ(base_of(w.second), QColor(0xEB, 0xE3, 0xD3));
  int pressed = 0;
  QObject::connect(w.button, &QPushButton::clicked, [&] { ++pressed; });
  // On a button Return presses it instead of moving the focus on.
  QTest::keyClick(w.button, Qt::Key_Return);
  EXPECT_EQ(pressed, 1);
}

TEST_F(DocumentWindowTest, StatesAndGrid) {
  SampleDocument w(0);
  w.set_state(DocumentState::Modification);
  w.set_state(DocumentState::ReadOnly);
  EXPECT_EQ(w.state(), DocumentState::ReadOnly);
  EXPECT_EQ(w.states, (std::vector<DocumentState>{DocumentState::Modification, DocumentState::ReadOnly}));
  auto* g1 = child<QTableWidget>(w, "g1");
  EXPECT_EQ(g1->columnCount(), 3);
  EXPECT_TRUE(g1->isColumnHidden(1));
  EXPECT_EQ(g1->horizontalHeaderItem(2)->text(), "QTY");
}

// Two-digit years are read as 20yy. A missing digit, an unfilled mask or a day that does not exist
// gives an invalid date. A month stands for its first day: 03/28 is 1 March 2028.
TEST(DateBoxes, CompleteDatesOnly) {
  EXPECT_EQ(date_of("01/04/26"), QDate(2026, 4, 1));
  EXPECT_FALSE(date_of("31/02/26").isValid());
  EXPECT_FALSE(date_of("__/__/__").isValid());
  EXPECT_FALSE(date_of("1/04/26").isValid());
  EXPECT_EQ(month_of("03/28"), QDate(2028, 3, 1));
  EXPECT_FALSE(month_of("13/28").isValid());
  EXPECT_FALSE(month_of("__/__").isValid());
  EXPECT_EQ(date_text(QDate(2026, 12, 5)), "05/12/26");
  EXPECT_EQ(month_text(QDate(2028, 3, 1)), "03/28");
}

}  // namespace
}  // namespace pelm::document
