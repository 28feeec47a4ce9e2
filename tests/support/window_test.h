// Base of window tests: a fresh data file (DataFileTest) plus finding a
// window's controls by objectName and showing a window as the active one.
#pragma once

#include <QApplication>
#include <QWidget>

#include "support/test_server.h"

namespace pelm::test {

class WindowTest : public DataFileTest {
 protected:
  // The control `name` of `w`; a missing control fails the test.
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void show(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
};

}  // namespace pelm::test
