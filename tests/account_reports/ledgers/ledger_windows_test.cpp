// The ledger windows driven through their controls over the fixed day book:
// the interactive ledger's lines, book options and month buttons; the
// drill-down into a voucher window registered by name (right, busy window,
// the question); a cash book printed to PDF; opening bills entered in the
// window; the bill-to-bill statement hiding cleared bills.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "account_reports/ledgers/ledger_windows.h"
#include "account_reports/ledgers/voucher_drilldown.h"
#include "core/mainwindow/menu_rights.h"
#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/startup/logon_state.h"
#include "day_book_fixture.h"

namespace pelm::ledgers::test {
namespace {

// A receipt window as the vouchers subsystem registers it.
class FakeReceipts : public QWidget, public OpensVouchers {
 public:
  FakeReceipts() { setObjectName("Receipts"); }
  bool holds_voucher() const override { return busy; }
  bool open_voucher(const QString& v_type, int vno) override {
    opened.push_back(v_type + ":" + QString::number(vno));
    return true;
  }
  bool busy = false;
  QStringList opened;
};

class LedgerWindowsTest : public DayBookTest {
 protected:
  LedgerWindowsTest() {
    auto& s = core::logon_state();
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    s.cur_user_id = 1;
    s.firm_name = "PELM PHARMA";
  }
  ~LedgerWindowsTest() override {
    core::logon_state().cur_user_id = 1;
    core::set_current_rights({});
  }
  template <typename T>
  static T* child(QWidget& w, const char* name) {
    auto* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void pick(QComboBox* c, int data) {
    const int at = c->findData(data);
    ASSERT_GE(at, 0);
    c->setCurrentIndex(at);
    emit c->activated(at);
  }
  static QString cell(QTableView* g, int row, int col) { return g->model()->index(row, col).data().toString(); }
};

TEST_F(LedgerWindowsTest, LedgerShowsOpeningLinesTotalsAndClosing) {
  LedgerWindow w(conn());
  w.show();
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  child<QLineEdit>(w, "tex1")->setText("01/05/26");
  child<QLineEdit>(w, "tex2")->setText("31/05/26");
  child<QPushButton>(w, "Command1")->click();
  auto* g1 = child<QTableView>(w, "g1");
  ASSERT_EQ(g1->model()->rowCount(), 7);  // opening, 4 vouchers, blank, totals
  EXPECT_EQ(cell(g1, 0, 1), "Op Bal");
  EXPECT_EQ(cell(g1, 0, 2), "1300.00");
  EXPECT_EQ(cell(g1, 2, 3), "400.00");
  EXPECT_EQ(cell(g1, 2, 5), "R7");
  EXPECT_EQ(cell(g1, 4, 3), "0.00");  // the journal on both sides
  EXPECT_EQ(cell(g1, 6, 0), "31/05/26");
  EXPECT_EQ(cell(g1, 6, 2), "2539.00");
  EXPECT_EQ(cell(g1, 6, 3), "600.00");
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "1939.00  Dr.");

  child<QRadioButton>(w, "Option3")->setChecked(true);  // Unaccounted
  child<QPushButton>(w, "Command1")->click();
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "100.00  Cr.");
  pick(child<QComboBox>(w, "Combo1"), kSupplier);  // a new account empties the lines
  EXPECT_EQ(g1->model()->rowCount(), 0);
  EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "0.00");
}

TEST_F(LedgerWindowsTest, DoubleClickOpensTheVoucherInItsWindowByName) {
  QMdiArea area;
  core::WindowRegistry registry(&area);
  FakeReceipts* receipts = nullptr;
  core::WindowRegistry::register_window("Receipts", [&] { return receipts = new FakeReceipts; });
  LedgerWindow w(conn());
  w.set_window_opener([&](const QString& name, const QString& caption) { return registry.open(name, caption); });
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  child<QLineEdit>(w, "tex1")->setText("01/05/26");
  child<QLineEdit>(w, "tex2")->setText("31/05/26");
  child<QPushButton>(w, "Command1")->click();

  {
    core::MessageRecorder yes(core::Answer::Yes);
    w.open_voucher_at(0);  // the opening row
    w.open_voucher_at(1);  // a sale: not opened
    EXPECT_TRUE(yes.seen.empty());
    w.open_voucher_at(2);  // receipt 21
    ASSERT_EQ(yes.seen.size(), 1u);
    EXPECT_EQ(yes.seen[0].text, "OPEN FOR MODIFICATION?");
    EXPECT_EQ(yes.seen[0].title, "Pelm");
    ASSERT_NE(receipts, nullptr);
    EXPECT_EQ(receipts->opened, QStringList{"RV:21"});

    receipts->busy = true;  // a voucher on screen there: nothing happens
    w.open_voucher_at(3);
    EXPECT_EQ(yes.seen.size(), 1u);
    EXPECT_EQ(receipts->opened.size(), 1);
    receipts->busy = false;
  }
  {
    core::logon_state().cur_user_id = 2;  // a clerk without "Voucher Modification"
    core::MessageRecorder yes(core::Answer::Yes);
    w.open_voucher_at(3);
    EXPECT_TRUE(yes.seen.empty());
    core::set_current_rights({"mnu_vouc_mod"});
    w.open_voucher_at(3);
    EXPECT_EQ(receipts->opened, (QStringList{"RV:21", "RV:22"}));
  }
  core::WindowRegistry::unregister_all();
}

TEST_F(LedgerWindowsTest, MonthButtonsScrollToTheFirstVoucherOfTheMonth) {
  for (int d = 1; d <= 40; ++d) post(100 + d, "2026-05-15", kCustomer, 2, "1.00", "SR", 0);
  post(200, "2026-07-02", kCustomer, 2, "1.00", "SR", 0);
  for (int d = 1; d <= 40; ++d) post(300 + d, "2026-08-10", kCustomer, 2, "1.00", "SR", 0);
  LedgerWindow w(conn());
  w.resize(900, 400);
  w.show();
  QApplication::processEvents();
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  child<QPushButton>(w, "Command1")->click();
  QApplication::processEvents();
  auto* g1 = child<QTableView>(w, "g1");
  child<QPushButton>(w, "Command26")->click();  // July
  QApplication::processEvents();
  EXPECT_EQ(g1->model()->index(g1->rowAt(0), 0).data().toString(), "02/07/26");
  child<QPushButton>(w, "Command15")->click();  // HOME
  QApplication::processEvents();
  EXPECT_EQ(g1->rowAt(0), 0);
}

TEST_F(LedgerWindowsTest, CashBookPrintsToPdf) {
  QTemporaryDir dir;
  CashBookWindow w(conn());
  w.set_reports_dir(std::filesystem::path(PELM_SOURCE_DIR) / "reports");
  const QString pdf = dir.filePath("daybok.pdf");
  w.set_pdf_target(pdf);
  pick(child<QComboBox>(w, "Combo1"), kCashAccount);
  child<QLineEdit>(w, "tex1")->setText("01/05/26");
  child<QLineEdit>(w, "tex2")->setText("31/05/26");
  core::MessageRecorder messages;
  w.show_report();
  EXPECT_TRUE(messages.seen.empty()) << (messages.last() ? messages.last()->text.toStdString() : "");
  ASSERT_TRUE(w.last_report());
  EXPECT_EQ(w.last_report()->rows.size(), 10u);
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(LedgerWindowsTest, OpeningBillsAddedInTheWindow) {
  OpeningBillsWindow w(conn());
  pick(child<QComboBox>(w, "Combo_act"), kCustomer);
  child<QLineEdit>(w, "txt_bill_no")->setText("OB1");
  child<QLineEdit>(w, "tex1")->setText("15/03/26");
  child<QLineEdit>(w, "tex2")->setText("15/04/26");
  child<QLineEdit>(w, "txt_dr_bill")->setText("250");
  child<QComboBox>(w, "Combo1")->setCurrentText("SR");
  core::MessageRecorder messages;
  child<QPushButton>(w, "Command1")->click();
  EXPECT_TRUE(messages.seen.empty());
  pick(child<QComboBox>(w, "Combo_act"), kCustomer);
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 1);
  EXPECT_EQ(g1->item(0, 1)->text(), "OB1");
  EXPECT_EQ(g1->item(0, 4)->text(), "250.00");

  child<QLineEdit>(w, "tex1")->setText("01/04/26");  // the first day of the year: refused
  child<QPushButton>(w, "Command1")->click();
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "INVALID DATA. ");
}

TEST_F(LedgerWindowsTest, BillToBillHidesClearedBills) {
  exec("insert into outstandings (vno, bill_no, bill_dt, ori_dr_amt, party_act) values "
       "(20, 'S2', '2026-05-01', 1239, 201), (10, 'S1', '2026-04-10', 300, 201)");
  exec("insert into outstandings (vno, v_type, ori_cr_amt, adj_no, party_act) values (21, 'RV', 300, 10, 201)");
  BillToBillWindow w(conn());
  core::MessageRecorder messages;
  pick(child<QComboBox>(w, "Combo1"), kCustomer);
  auto* g1 = child<QTableWidget>(w, "g1");
  ASSERT_EQ(g1->rowCount(), 3);
  EXPECT_EQ(g1->item(0, 0)->text(), "S1");
  EXPECT_TRUE(g1->isRowHidden(0));  // cleared
  EXPECT_FALSE(g1->isRowHidden(2));
  EXPECT_EQ(g1->item(2, 4)->text(), "1239.00");
  child<QCheckBox>(w, "Check1")->click();
  EXPECT_FALSE(g1->isRowHidden(0));
  EXPECT_EQ(child<QLabel>(w, "Label1")->text(), "790.00");  // opening and every posting of both books
}

}  // namespace
}  // namespace pelm::ledgers::test
