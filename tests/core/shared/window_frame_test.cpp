// Windows in their frames inside a main window of 1024x768: what a window
// told in passing goes when another window comes to the front, a drop-down
// list opens as wide as its longest item, and a figure box shows its
// longest figure whole.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>

#include "core/shared/field_mark.h"
#include "core/shared/window_frame.h"

namespace pelm::core {
namespace {

class WindowFrameTest : public ::testing::Test {
 protected:
  WindowFrameTest() {
    area_ = new QMdiArea(&main_);
    main_.setCentralWidget(area_);
    main_.setGeometry(0, 0, 1024, 768);
    main_.show();
    QApplication::setActiveWindow(&main_);
  }
  // A window with its message lines, framed in the main window.
  QWidget* window(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* col = new QVBoxLayout(w);
    for (const char* line : {"lbl_msg", "lbl_msg1", "err_msg", "lbl_cls"}) {
      auto* l = new QLabel(w);
      l->setObjectName(line);
      col->addWidget(l);
    }
    add_framed(area_, w)->show();
    QApplication::processEvents();
    return w;
  }
  static QLabel* line(QWidget* w, const char* name) { return w->findChild<QLabel*>(name); }
  void activate(QWidget* w) {
    area_->setActiveSubWindow(mdi_frame(w));
    QApplication::processEvents();
  }
  QString status() const { return main_.statusBar()->currentMessage(); }

  QMainWindow main_;
  QMdiArea* area_ = nullptr;
};

// "CASH BILL NO. 1 SAVED" stayed on the status line while another window
// with its own unsaved lines was in front, and "INVALID SELECTION" under a
// window's lines after the clerk had gone on to another window.
TEST_F(WindowFrameTest, WhatAWindowToldGoesWhenAnotherComesToTheFront) {
  QWidget* invoice = window("Invoice");
  QWidget* debit = window("debit_note");
  activate(invoice);
  show_on_status_line(invoice, "CASH BILL NO. 1 SAVED.  V. NO 4");
  for (const char* name : {"lbl_msg", "lbl_msg1", "err_msg", "lbl_cls"}) line(invoice, name)->setText("INVALID SELECTION");
  EXPECT_EQ(status(), "CASH BILL NO. 1 SAVED.  V. NO 4");

  activate(debit);
  EXPECT_EQ(status(), "") << "the bill saved is not the debit note's news";
  for (const char* name : {"lbl_msg", "lbl_msg1", "err_msg"}) EXPECT_EQ(line(invoice, name)->text(), "") << name;
  EXPECT_EQ(line(invoice, "lbl_cls")->text(), "INVALID SELECTION") << "no message line: kept";

  // The debit note's own news stays while it is in front, and goes after.
  show_on_status_line(debit, "DEBIT NOTE NO. 2 SAVED.  V. NO 5");
  line(debit, "lbl_msg1")->setText("INVALID SELECTION");
  activate(debit);
  EXPECT_EQ(status(), "DEBIT NOTE NO. 2 SAVED.  V. NO 5");
  EXPECT_EQ(line(debit, "lbl_msg1")->text(), "INVALID SELECTION");
  activate(invoice);
  EXPECT_EQ(status(), "");
  EXPECT_EQ(line(debit, "lbl_msg1")->text(), "");

  // What the main window itself shows there is no window's to take away.
  main_.statusBar()->showMessage("BACKUP FOLDER NOT FOUND");
  activate(debit);
  EXPECT_EQ(status(), "BACKUP FOLDER NOT FOUND");
}

// The invoice's customer list showed "GREEN CROSS PH...CY".
TEST_F(WindowFrameTest, ADropDownIsAsWideAsItsLongestItem) {
  QWidget* w = window("Invoice");
  auto* combo = new QComboBox(w);
  w->layout()->addWidget(combo);
  combo->setMinimumWidth(150);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(6);
  combo->addItems({"CITY MEDICALS", "GREEN CROSS PHARMACY AND SURGICALS DISTRIBUTORS", "RAM"});
  QApplication::processEvents();
  ASSERT_LT(combo->width(), 300);
  combo->showPopup();
  QApplication::processEvents();
  QAbstractItemView* view = combo->view();
  QWidget* popup = view->window();
  ASSERT_TRUE(popup->isVisible());
  const int longest = view->fontMetrics().horizontalAdvance("GREEN CROSS PHARMACY AND SURGICALS DISTRIBUTORS");
  EXPECT_GE(view->viewport()->width(), longest) << "the name whole";
  EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(popup->geometry())) << "on the screen";
  combo->hidePopup();
}

// The debit note's RATE box showed "6.50" for 16.50.
TEST_F(WindowFrameTest, ABoxShowsItsLongestFigureWhole) {
  QWidget* w = window("debit_note");
  auto* rate = new QLineEdit(w);
  rate->setMaximumWidth(20);
  show_whole(rate, "99999.99");
  rate->setText("99999.99");
  w->layout()->addWidget(rate);
  QApplication::processEvents();
  const QRect text = rate->contentsRect() - rate->textMargins();
  EXPECT_GE(text.width(), rate->fontMetrics().horizontalAdvance("99999.99")) << rate->width();
}

}  // namespace
}  // namespace pelm::core
