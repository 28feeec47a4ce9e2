// The small book and the hands of the credit-note window tests: a maker, two
// products, two racks, two salesmen, an expense account for the panel's
// additions and deductions, and three customers (one with his salesman, one
// without, one with a salesman the list lacks); user 1 logged
// on in regime 0 for the year 2026-27; typing into a box, choosing the
// customer, filling and adding a line as a clerk does, and a saved note
// reopened.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/startup/logon_state.h"
#include "credit_notes/credit_note_window.h"
#include "support/window_test.h"

namespace pelm::credit_notes {

class CreditNoteWindowFixture : public test::WindowTest {
 protected:
  CreditNoteWindowFixture() {
    exec("insert into manufactures (man_code, man_name, shortname) values (1, 'ACME', 'AC')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values (7, 'Paracip', '10 TAB', 1), "
         "(8, 'Zincol', '1 BTL', 1)");
    exec("insert into rak (code, name) values (3, 'R3'), (4, 'R4')");
    exec("insert into salesman (code, name) values (2, 'ravi'), (5, 'mohan')");
    exec("insert into ledger_grps (code, name, parent, p_type) values (901, 'INDIRECT', 0, 'EXPENSE')");
    exec("insert into ledger_acts (code, name, type) values (301, 'FREIGHT', 901)");
    exec("insert into ledger_acts (code, name, type, sales_man) values (501, 'MEDICO STORES', 24, 2), "
         "(502, 'CITY PHARMA', 24, 0), (503, 'NEW CHEMISTS', 24, 9)");
    auto& s = core::logon_state();
    s.cur_user_id = 1;
    s.vat_regime = 0;
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
  }

  template <typename T>
  T* at(QWidget& w, const char* name) { return child<T>(w, name); }
  void choose_customer(QWidget& w, int code = 501) {
    auto* c = at<QComboBox>(w, "combo_accounts");
    c->setCurrentIndex(c->findData(code));
    emit c->activated(c->currentIndex());
  }
  // The product picked from its first letters and the line's boxes typed.
  void fill_line(QWidget& w, const QString& product, const char* qty, const char* rate, const char* vat) {
    type(w, "txt_product", product);
    ASSERT_TRUE(at<QTableWidget>(w, "g")->isVisible());
    QTest::keyClick(at<QLineEdit>(w, "txt_product"), Qt::Key_Return);
    at<QComboBox>(w, "combo_inv_type")->setCurrentIndex(0);
    type(w, "txt_batch", "B1");
    type(w, "tex_exp", "0328");
    type(w, "txt_p_qty", qty);
    type(w, "txt_p_rate", rate);
    type(w, "txt_p_tax", vat);
    type(w, "txt_mrp_in", "30");
    type(w, "txt_tax_rate", vat);
    type(w, "txt_s_rate1", rate);
    at<QComboBox>(w, "combo_rak")->setCurrentIndex(1);
  }
  // A line of Paracip, 20 a unit at 4 %, added.
  void add_line(QWidget& w, const char* qty) {
    fill_line(w, "PAR", qty, "20", "4");
    at<QPushButton>(w, "cmd_add")->click();
  }
  // A note of one line saved, then listed and reopened in the same window;
  // returns its VNO.
  int save_and_reopen_note(CreditNoteWindow& w) {
    choose_customer(w);
    add_line(w, "10");
    at<QPushButton>(w, "cmd_save")->click();
    const int vno = w.last_saved_vno();
    EXPECT_GT(vno, 0);
    choose_customer(w);
    at<QPushButton>(w, "pre_bills")->click();
    QTest::keyClick(at<QComboBox>(w, "Combo_bills"), Qt::Key_Return);
    return vno;
  }
  static QString focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : ""; }
};

}  // namespace pelm::credit_notes
