// The sale fixture with an invoice window: controls found by objectName, the
// window shown as the active one, made for an instance on the bill date, and
// the fixture's customer chosen as a user chooses him.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "sale_fixture.h"
#include "sale_invoice/invoice_window.h"

namespace pelm::sale::test {

class InvoiceWindowFixture : public SaleFixture {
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
  std::unique_ptr<InvoiceWindow> window(int instance, InvoiceKind kind = InvoiceKind::Vat) {
    auto w = std::make_unique<InvoiceWindow>(conn(), kind_config(kind), instance);
    w->set_today(kBillDate);
    child<QLineEdit>(*w, "tex")->setText("10/05/26");
    return w;
  }
  void choose_customer(InvoiceWindow& w) {
    auto* c = child<QComboBox>(w, "combo_accounts");
    c->setCurrentIndex(c->findData(kCustomer));
    emit c->activated(c->currentIndex());
  }
};

}  // namespace pelm::sale::test
