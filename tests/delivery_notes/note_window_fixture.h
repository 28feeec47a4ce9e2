// The note fixture with the delivery windows: the log-on of the fixed year
// under the VAT rules, the firm's options as new, and controls found by
// objectName.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QWidget>

#include "core/settings/cust_options.h"
#include "core/startup/logon_state.h"
#include "note_fixture.h"

namespace pelm::delivery::test {

class NoteWindowFixture : public NoteFixture {
 protected:
  NoteWindowFixture() {
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.vat_regime = 3;
    core::cust_opt() = core::CustOptions{};
    core::cust_opt().opt_taxation_type = 1;
  }
  // The control `name` of `w`; a missing control fails the test.
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
};

}  // namespace pelm::delivery::test
