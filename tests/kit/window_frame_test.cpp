// The window kit's frames and boxes inside an MDI area, without a data
// file: a maximised window fills the area when it becomes the active window
// in place of another, and not when the main window merely gets the focus
// back (a window arranged by Cascade stays so); a box locked after it was
// shown takes the focus neither by Tab nor by a click, and does again once
// open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

#include "core/shared/form_keys.h"
#include "core/shared/window_frame.h"

namespace pelm::core {
namespace {

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QWidget* boxes_window(const char* name) {
  auto* w = new QWidget;
  w->setObjectName(name);
  auto* column = new QVBoxLayout(w);
  for (const char* box : {"first", "middle", "last"}) {
    auto* b = new QLineEdit(w);
    b->setObjectName(box);
    column->addWidget(b);
  }
  return w;
}

TEST(WindowFrame, AMaximisedWindowFillsWhenActivatedInPlaceOfAnother) {
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  main.setCentralWidget(area);
  main.resize(900, 600);
  main.show();
  QApplication::setActiveWindow(&main);
  QWidget* filling = boxes_window("filling");
  maximise_on_activation(filling);
  QMdiSubWindow* a = add_framed(area, filling);
  QMdiSubWindow* b = add_framed(area, boxes_window("other"));
  a->show();
  b->show();
  area->setActiveSubWindow(a);
  settle();
  const QRect whole(QPoint(0, 0), area->viewport()->size());
  EXPECT_EQ(a->geometry(), whole);
  EXPECT_FALSE(a->isMaximized()) << "filled in the normal state: no other window changes state with it";

  const QRect arranged(40, 30, 300, 200);  // as Cascade or Tile leave it
  a->setGeometry(arranged);
  QApplication::setActiveWindow(nullptr);
  settle();
  QApplication::setActiveWindow(&main);
  settle();
  EXPECT_EQ(a->geometry(), arranged) << "the main window taking the focus back re-filled it";

  area->setActiveSubWindow(b);
  settle();
  area->setActiveSubWindow(a);
  settle();
  EXPECT_EQ(a->geometry(), whole);

  main.resize(800, 500);
  settle();
  EXPECT_EQ(a->geometry(), QRect(QPoint(0, 0), area->viewport()->size())) << "it follows the area's size";
}

TEST(WindowFrame, ABoxTakesTheFocusOnlyWhileItCanBeTypedIn) {
  pass_read_only_boxes();
  std::unique_ptr<QWidget> w(boxes_window("form"));
  w->show();
  QApplication::setActiveWindow(w.get());
  auto* first = w->findChild<QLineEdit*>("first");
  auto* middle = w->findChild<QLineEdit*>("middle");
  auto* last = w->findChild<QLineEdit*>("last");
  middle->setReadOnly(true);  // locked after it was shown
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_TRUE(last->hasFocus());
  QTest::keyClick(last, Qt::Key_Backtab);
  EXPECT_TRUE(first->hasFocus());
  QTest::mouseClick(middle, Qt::LeftButton);
  EXPECT_TRUE(first->hasFocus()) << "a click leaves the focus where it was";
  middle->setReadOnly(false);
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_TRUE(middle->hasFocus());
}

}  // namespace
}  // namespace pelm::core
