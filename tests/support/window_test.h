// Base of window tests: a fresh data file (DataFileTest) plus finding a
// window's controls by objectName, typing into a box, showing a window as
// the active one and saving it as seen.
#pragma once

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include "support/test_server.h"
#include "support/keyboard.h"

namespace pelm::test {

// Puts `text` into `box`, the focus there, and presses Tab as a clerk would
// to leave it; true when the box kept the focus.
inline bool keeps_focus_on_tab(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->setText(text);
  QTest::keyClick(box, Qt::Key_Tab);
  QApplication::processEvents();
  return box->hasFocus();
}

class WindowTest : public DataFileTest {
 protected:
  // The control `name` of `w`; a missing control fails the test.
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Types `text` into the box `name` as a clerk would, over what it held.
  static void type(QWidget& w, const char* name, const QString& text) {
    auto* box = child<QLineEdit>(w, name);
    box->setFocus();
    box->selectAll();
    type_as_keyboard(box, text);
  }
  static void show(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
  // With PELM_SCREENSHOTS naming a folder, the window is saved there as seen.
  static void snapshot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS");
    if (dir.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(name + ".png"));
  }
};

}  // namespace pelm::test
