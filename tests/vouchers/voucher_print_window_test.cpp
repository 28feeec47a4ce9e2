// The voucher windows' prints through their buttons and the ledger panel:
// each opens the voucher shown on its window's layout and zoom, the contra
// and the debit note print nothing once NEW VOUCHER emptied the number, the
// credit note prints the note NEW VOUCHER finished, and a right click
// reprints only the rows its window knows. With PELM_PDF_DIR naming a
// folder each preview is kept there as a PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/shared/messages.h"
#include "platform/report/preview_window.h"
#include "support/window_test.h"
#include "vouchers/continuous_print_window.h"
#include "vouchers/voucher_window.h"

namespace pelm::vouchers {
namespace {

class VoucherPrintWindowTest : public test::WindowTest {
 protected:
  const Period year{QDate(2026, 4, 1), QDate(2027, 3, 31)};

  void SetUp() override {
    exec("insert into ledger_acts (code, name, type) values (501, 'Medico Stores', 24), (601, 'Pharma Dist', 23), "
         "(201, 'State Bank', 26), (301, 'Discount Allowed', 29)");
    // One voucher of each type on the customer, and a payment to the supplier.
    exec("insert into daybok (vno, vdate, recact, payact, amount, v_type, sl_no, narration) values "
         "(5, '2026-06-10', 1, 501, 100, 'RV', 1, 'cash received'), "
         "(6, '2026-06-11', 501, 301, 40, 'JV', 1, 'journal'), "
         "(7, '2026-06-12', 301, 501, 30, 'CN', 1, 'credit note'), "
         "(8, '2026-06-13', 601, 1, 70, 'PV', 1, 'cash paid'), "
         "(9, '2026-06-14', 201, 1, 50, 'CE', 1, 'cash to bank'), "
         "(10, '2026-06-15', 601, 301, 20, 'DN', 1, 'debit note')");
  }
  void TearDown() override { close_preview(); }

  static report::ReportPreview* preview() { return report::ReportPreview::current(); }
  static void close_preview() {
    if (auto* p = preview()) p->close();
    QApplication::processEvents();
  }
  // What the preview shows: its layout, zoom and rows; "none" without one.
  static std::string shown(const char* pdf) {
    auto* p = preview();
    if (!p) return "none";
    const QByteArray dir = qgetenv("PELM_PDF_DIR");
    if (!dir.isEmpty()) {
      EXPECT_TRUE(p->export_pdf(QString::fromLocal8Bit(dir) + "/" + pdf + ".pdf"));
    }
    return p->report_name() + " " + std::to_string(p->zoom()) + "% " + std::to_string(p->data().rows.size());
  }
  static void choose(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }
  // Right-clicks the panel's row of type `v_type`.
  static void right_click(QTableWidget* panel, const QString& v_type) {
    for (int r = 0; r < panel->rowCount(); ++r)
      if (panel->item(r, 1) && panel->item(r, 1)->text() == v_type) {
        panel->scrollToItem(panel->item(r, 1));
        QTest::mouseClick(panel->viewport(), Qt::RightButton, {}, panel->visualItemRect(panel->item(r, 1)).center());
        return;
      }
    ADD_FAILURE() << "no " << v_type.toStdString() << " row in the panel";
  }
};

TEST_F(VoucherPrintWindowTest, PrintShowsTheVoucherAtItsWindowsZoom) {
  core::MessageRecorder messages;
  struct Case {
    VoucherKind kind;
    int vno;
    const char* print;
    const char* after_new_voucher;
  };
  const Case cases[] = {
      {VoucherKind::Receipt, 5, "acc_rpts/receipts_s.report 120% 1", "acc_rpts/receipts_s.report 120% 1"},
      {VoucherKind::Payment, 8, "acc_rpts/payments_s.report 100% 1", "acc_rpts/payments_s.report 100% 1"},
      {VoucherKind::Contra, 9, "acc_rpts/receipt_s.report 100% 1", "none"},
      // A credit note prints the note last added or finished, not one reopened.
      {VoucherKind::CreditNote, 7, "none", "acc_rpts/cr_voucher_s.report 120% 1"},
      {VoucherKind::DebitNote, 10, "acc_rpts/receipt_s.report 100% 1", "none"},
  };
  for (const auto& c : cases) {
    const char* window = rules_of(c.kind).window;
    SCOPED_TRACE(window);
    VoucherWindow w(conn(), c.kind, year);
    show(w);
    w.open_number(c.vno);
    ASSERT_EQ(child<QTableWidget>(w, "g1")->rowCount(), 1);
    child<QPushButton>(w, "cmd_print")->click();
    EXPECT_EQ(shown(window), c.print);
    close_preview();
    child<QPushButton>(w, "cmd_new")->click();
    child<QPushButton>(w, "cmd_print")->click();
    EXPECT_EQ(shown(window), c.after_new_voucher) << "PRINT after NEW VOUCHER";
    close_preview();
  }
  VoucherWindow w(conn(), VoucherKind::Receipt, year);
  show(w);
  w.open_number(5);
  child<QPushButton>(w, "Command2")->click();
  EXPECT_EQ(shown("payinslip"), "acc_rpts/payinslip_s.report 120% 1");
  for (const auto& m : messages.seen) ADD_FAILURE() << m.text.toStdString();
}

// A right click on a journal or a credit note printed it on a voucher
// layout: the receipt window prints its receipts only, the payment window
// its payments.
TEST_F(VoucherPrintWindowTest, APanelRowPrintsOnlyInTheWindowThatPrintsItsType) {
  core::MessageRecorder messages;
  struct Case {
    VoucherKind kind;
    const char* party;
    const char* v_type;
    const char* shown;
  };
  const Case cases[] = {
      {VoucherKind::Receipt, "MEDICO STORES", "RV", "acc_rpts/receipts_s.report 100% 1"},
      {VoucherKind::Receipt, "MEDICO STORES", "JV", "none"},
      {VoucherKind::Receipt, "MEDICO STORES", "CN", "none"},
      {VoucherKind::Receipt, "MEDICO STORES", "Op Bal", "none"},
      {VoucherKind::Payment, "PHARMA DIST", "PV", "acc_rpts/payments_s.report 100% 1"},
      {VoucherKind::Payment, "MEDICO STORES", "RV", "none"},
      {VoucherKind::Payment, "MEDICO STORES", "JV", "none"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(rules_of(c.kind).window) + " " + c.v_type;
    SCOPED_TRACE(what);
    VoucherWindow w(conn(), c.kind, year);
    show(w);
    child<QLineEdit>(w, "tex")->setText("20/06/26");
    choose(child<QComboBox>(w, "combo_accounts"), c.party);
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    right_click(child<QTableWidget>(w, "g2"), c.v_type);
    EXPECT_EQ(shown(("reprint_" + what).c_str()), c.shown);
    close_preview();
  }
  EXPECT_EQ(value("select count(*) from daybok"), 6) << "a right click changes nothing";
  for (const auto& m : messages.seen) ADD_FAILURE() << m.text.toStdString();
}

// Every receipt of the customer in one report, large and unzoomed.
TEST_F(VoucherPrintWindowTest, ContinuousPrintingShowsEveryVoucherOfTheTypeUnzoomed) {
  core::MessageRecorder messages;
  exec("insert into daybok (vno, vdate, recact, payact, amount, v_type, sl_no) values "
       "(11, '2026-07-01', 201, 501, 25, 'RV', 1)");
  ContinuousPrintWindow w(conn());
  show(w);
  choose(child<QComboBox>(w, "Combo1"), "MEDICO STORES");
  choose(child<QComboBox>(w, "Combo2"), "RV");
  child<QPushButton>(w, "Command1")->click();
  EXPECT_EQ(shown("continuous"), "acc_rpts/c_receipts_s.report 100% 2");
  for (const auto& m : messages.seen) ADD_FAILURE() << m.text.toStdString();
}

}  // namespace
}  // namespace pelm::vouchers
