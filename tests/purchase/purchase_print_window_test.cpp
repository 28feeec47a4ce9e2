// PRINT of the purchase window (off until a bill is saved in the window,
// then the preview of that bill in the chosen layout) and the list of
// purchases awaiting accounts, `pur_unacc`.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "platform/report/preview_window.h"
#include "purchase/pur_unacc_window.h"
#include "purchase/purchase_window.h"
#include "support/window_test.h"

namespace pelm::purchase {
namespace {

// Drives the real windows against a data file. The log-on state, the ledger and the unsaved line
// have to agree on user 1 and supplier 150 for the purchase window to find its line.
class PurchasePrintWindowTest : public test::WindowTest {
 protected:
  PurchasePrintWindowTest() {
    auto& s = core::logon_state();
    // Must be the user in unsaved_line(), or the window would not take that line back.
    s.cur_user_id = 1;
    // The range runs from last January to the end of next year, so today's date, used for the
    // line, falls inside it: on any day of 2026 it is 2025-01-01 to 2027-12-31.
    s.fy_start = QDate(QDate::currentDate().year() - 1, 1, 1);
    s.fy_end = QDate(QDate::currentDate().year() + 1, 12, 31);
    exec("insert into ledger_grps (code, name, parent, p_type) values (900, 'CREDITORS', 23, 'LIABILITY'), "
         "(901, 'INDIRECT', 0, 'EXPENSE')");
    exec("insert into ledger_acts (code, name, type) values (150, 'Apex Traders', 900), (301, 'Freight', 901)");
    exec("insert into manufactures (man_code, man_name) values (1, 'Maker One')");
    exec("insert into medicines (mcode, mname, packing, manufacturer) values (1, 'PARACIN 500', '10 TAB', 1)");
    exec("insert into rak (code, name) values (5, 'SHELF A')");
  }
  // A line left unsaved by this user, which the window takes back when shown.
  void unsaved_line(int qty) {
    PurchaseLine l;
    l.mcode = 1;
    l.batch = "B7";
    l.expiry = QDate(2029, 6, 1);
    l.qty = qty;
    l.rate = Money::parse("100").value();
    l.mrp = l.mrp_in = Money::parse("150").value();
    const QDate today = QDate::currentDate();
    add_purchase_line(conn(), PurchaseKind::Own, 1, {150, "", today, today, 0}, l);
  }
  // Keeps the preview's PDF when asked to, for looking at the print.
  static void keep_pdf(const char* name) {
    const QByteArray dir = qgetenv("PELM_PDF_DIR");
    // Does nothing without an open preview or when the variable is unset, so an ordinary run
    // writes no files.
    if (auto* p = report::ReportPreview::current(); p && !dir.isEmpty())
      EXPECT_TRUE(p->export_pdf(QString::fromLocal8Bit(dir) + "/" + name));
  }
  static QString previewed() {
    auto* p = report::ReportPreview::current();
    // Gives an empty name when no preview is open, so the comparison fails instead of a null
    // pointer being followed.
    return p ? QString::fromStdString(p->report_name()) : QString();
  }
};

TEST_F(PurchasePrintWindowTest, PrintShowsTheBillSavedLastInTheWindow) {
  // Set up before the window, so that messages raised from its opening onwards are in the list
  // checked at the end.
  core::MessageRecorder messages(core::Answer::Ok);
  unsaved_line(10);
  PurchaseWindow w(conn(), PurchaseKind::Own);
  show(w);
  // Lets queued events run before the button and the grid are looked at.
  QApplication::processEvents();
  auto* print = child<QPushButton>(w, "cmd_print");
  EXPECT_FALSE(print->isEnabled());  // nothing saved in this window yet
  ASSERT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 1);

  type(w, "txt_bill_no", "A-1");
  type(w, "txt_pur_4", "1000");
  type(w, "txt_vat_4", "50");
  child<QPushButton>(w, "cmd_save")->click();
  // The data file starts without bills, so the highest number is that of the bill just saved.
  const int vno = value<int>("select max(vno) from daybok");
  ASSERT_GT(vno, 0);
  EXPECT_TRUE(print->isEnabled());

  // Check1 has not been ticked yet, which gives the upright layout.
  print->click();
  EXPECT_EQ(previewed(), "invoices/purchase.report");
  keep_pdf("purchase.pdf");
  // The next bill's lines are not the printed bill: PRINT still shows the saved one.
  unsaved_line(3);
  child<QCheckBox>(w, "Check1")->setChecked(true);
  // F12 must do what the button does; the changed report name shows that the tick box was read
  // anew for this print.
  QTest::keyClick(&w, Qt::Key_F12);
  EXPECT_EQ(previewed(), "invoices/purchase_land.report");
  keep_pdf("purchase_land.pdf");
  for (const auto& m : messages.seen) EXPECT_NE(m.icon, core::Icon::Critical) << m.text.toStdString();
  // The current preview is shared through a static call, so one left open could be seen by a later
  // test.
  if (auto* p = report::ReportPreview::current()) p->close();
}

// Writes the lots by hand, with no day-book rows, which leaves bill 700 awaiting its accounts.
TEST_F(PurchasePrintWindowTest, PendingListShowsEachSavedBillOnce) {
  exec("insert into inventory (code, vno, mcode, supcode, op, pur_bill_no, pur_bill_dt, vdate, p_sqty) values "
       "(1, 700, 1, 150, 2, 'IMP-1', date '2026-06-01', date '2026-06-03', 10), "
       "(2, 700, 1, 150, 2, 'IMP-1', date '2026-06-01', date '2026-06-03', 20), "
       "(3, 700, 1, 150, 2, 'IMP-1', date '2026-06-01', date '2026-06-03', 30), "
       "(4, 0, 1, 150, 2, '-', null, null, 5)");
  // Marks the fourth lot as held in a window; together with its number 0 it belongs to no saved
  // bill and must not be listed.
  exec("update inventory set unsaved = 2, modify = 1 where code = 4");
  PendingPurchasesWindow w(conn());
  show(w);
  EXPECT_EQ(w.objectName(), "pur_unacc");
  EXPECT_EQ(w.windowTitle(), "List of Purchases Bill whose accounting is pending.");
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->columnCount(), 10);
  EXPECT_EQ(g1->horizontalHeaderItem(0)->text(), "NAME");
  EXPECT_EQ(g1->horizontalHeaderItem(3)->text(), "I.P DATE");
  // Three lots under number 700 make one row, and the held lot adds none.
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, 0)->text(), "APEX TRADERS");
  EXPECT_EQ(g1->item(0, 1)->text(), "IMP-1");
  EXPECT_EQ(g1->item(0, 2)->text(), "01/06/26");
  EXPECT_EQ(g1->item(0, 3)->text(), "03/06/26");
  EXPECT_EQ(g1->editTriggers(), QAbstractItemView::NoEditTriggers);
  // Saves a picture when the variable names a directory; no check depends on it.
  if (const QByteArray dir = qgetenv("PELM_SCREENSHOT_DIR"); !dir.isEmpty()) {
    w.resize(1024, 400);
    w.grab().save(QString::fromLocal8Bit(dir) + "/pur_unacc.png");
  }
}

}  // namespace
}  // namespace pelm::purchase
