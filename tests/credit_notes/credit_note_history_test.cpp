// The customer's sales history over several data files: two files of the
// firm and one of another firm on the same server, and a listed file that is
// gone; saved lines only, up to the I/P date, the old-expiry mark; the files
// left unread that are named (the firm's own of earlier years only); and the
// window showing it without waiting for it, the files it names in a space
// of their own.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <map>

#include "core/settings/users.h"
#include "core/startup/logon_state.h"
#include "core/startup/user_on_files.h"
#include "credit_notes/credit_note_history.h"
#include "credit_notes/credit_note_window.h"
#include "platform/db/connection.h"
#include "support/window_test.h"

namespace pelm::credit_notes {
namespace {

constexpr int kCustomer = 501;

class SalesHistoryTest : public test::WindowTest {
 protected:
  SalesHistoryTest() {
    setup(conn(), "ACME PHARMA");
    sell(conn(), 1, 3, 11, "2026-05-10", "2026-03-01");
    sell(conn(), 1, 3, 12, "2026-08-01", "2027-01-01");  // after the I/P date
    exec("insert into bills (code, invt_ref, mcode, cuscode, op, sqty, rate, tax_rate, dn_date, inv_date, "
         "inv_no_credit, unsaved, modify) values (90, 1, 7, 501, 3, 1, 9, 0, '2026-05-01', '2026-05-01', 99, 3, 2)");
    auto older = second.connect();
    setup(*older, " acme pharma ");
    sell(*older, 1, 2, 7, "2025-11-02", "2027-06-01");
    auto other = third.connect();
    setup(*other, "OTHER FIRM");
    sell(*other, 1, 2, 8, "2026-05-02", "2027-06-01");
  }

  static void setup(pqxx::connection& c, const char* firm) {
    pqxx::work tx(c);
    tx.exec_params("update super set co_name = $1", firm);
    tx.exec("insert into manufactures (man_code, man_name, shortname) values (1, 'ACME', 'AC') on conflict do nothing");
    tx.exec("insert into medicines (mcode, mname, packing, manufacturer) values (7, 'Paracip', '10 TAB', 1) "
            "on conflict do nothing");
    tx.exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO STORES', 24) on conflict do nothing");
    tx.exec("insert into inventory (code, mcode, p_sqty, p_fqty, op) values (1, 7, 100, 100, 1)");
    tx.commit();
  }
  // A saved credit-invoice line of the customer.
  static void sell(pqxx::connection& c, int code, int qty, int bill, const char* date, const char* expiry) {
    static int next = 10;
    pqxx::work tx(c);
    // The line's lot, which gives the line its batch and expiry.
    tx.exec_params("insert into inventory (code, mcode, p_sqty, p_fqty, op, batch, exp_dt) "
                   "values ($1, 7, 100, 100, 1, 'B9', $2)",
                   next + code, expiry);
    tx.exec_params("insert into bills (code, invt_ref, mcode, cuscode, op, sqty, fqty, rate, tax_rate, dn_date, "
                   "inv_date, inv_no_credit, batch, exp_dt) values ($1, $1, 7, $2, 3, $3, 1, 12.5, 0, $4, $4, $5, 'B9', $6)",
                   next++ + code, kCustomer, qty, date, bill, expiry);
    tx.commit();
  }

  FileConnector connector() {
    return [](const std::string& name) { return db::open(test::TestServer::get().admin_target(name)); };
  }
  std::vector<std::string> files() { return {file.name(), "pelm_gone_file", third.name(), second.name()}; }

  // The files as the year end names them: the open file of 2026-27 (as the
  // log-on sees it; the fixture's own file stands in for it), its firm's
  // file of 2025-26 (`second`) and another firm's file of the same letters
  // and year (`third`, as shah12627 beside shah2627).
  static std::string letters() {
    static const std::string base = "hs" + test::process_letters();
    return base;
  }
  // The log-on state of the open file, with what the start-up list read of
  // the other two (`listed`).
  core::LogOnState open_file(bool listed) const {
    core::LogOnState s;
    s.data_file = QString::fromStdString(letters() + "2627");
    s.firm_name = "ACME PHARMA";
    s.fy_start = QDate(2026, 4, 1);
    s.fy_end = QDate(2027, 3, 31);
    if (listed)
      s.data_file_rows = {{QString::fromStdString(second.name()), "ACME PHARMA", QDate(2025, 4, 1), QDate(2026, 3, 31)},
                          {QString::fromStdString(third.name()), "OTHER FIRM", QDate(2025, 4, 1), QDate(2026, 3, 31)}};
    return s;
  }
  // The administrator of each older file sets a password of his own there.
  void older_files_refuse_him() {
    for (const auto* older : {&second, &third}) {
      auto c = older->connect();
      ASSERT_TRUE(core::settings::change_password(*c, 1, 1, test::kAdminPassword, "older-pw").ok);
    }
  }

  test::DataFile second{letters() + "2526"}, third{letters() + "12526"};
  const HistoryRequest request{Trade::Own, kCustomer, 7, QDate(2026, 7, 15)};
};

TEST_F(SalesHistoryTest, FilesOfTheFirmInListOrderSavedLinesUpToTheDate) {
  const auto rows = sales_history(connector(), files(), "ACME PHARMA", request);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].reference, 11);
  EXPECT_EQ(rows[0].type, "CREDIT");
  EXPECT_EQ(rows[0].rate, *Money::parse("12.5"));
  EXPECT_TRUE(rows[0].old_expiry);  // 03/26 is four months before 07/26
  EXPECT_EQ(rows[1].reference, 7);
  EXPECT_FALSE(rows[1].old_expiry);
  EXPECT_TRUE(sales_history(connector(), files(), "ACME PHARMA", {Trade::Agent, kCustomer, 7, request.ip_date}).empty());
}

// A window's reader opens each file once: later picks reuse the connections
// (and still see lines saved since), another firm's file is not opened
// again, and a file that could not be opened is tried again at each pick.
TEST_F(SalesHistoryTest, TheReaderKeepsItsFilesOpenBetweenPicks) {
  std::map<std::string, int> opened;
  HistoryReader reader(
      [&opened](const std::string& name) {
        ++opened[name];
        return db::open(test::TestServer::get().admin_target(name));
      },
      files(), "ACME PHARMA");
  EXPECT_EQ(reader.read(request).size(), 2u);
  sell(conn(), 2, 4, 13, "2026-06-01", "2027-01-01");
  const auto rows = reader.read(request);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].reference, 13);
  EXPECT_EQ(opened[file.name()], 1);
  EXPECT_EQ(opened[second.name()], 1);
  EXPECT_EQ(opened[third.name()], 1);  // another firm's: looked at once
  EXPECT_EQ(opened["pelm_gone_file"], 2);
  // A file whose connection broke is opened afresh and read.
  exec_params("select pg_terminate_backend(pid) from pg_stat_activity where datname = $1 and pid <> pg_backend_pid()",
              file.name());
  EXPECT_EQ(reader.read(request).size(), 3u);
  EXPECT_EQ(opened[file.name()], 2);
}

// Read as the administrator of this file, the user of his name in each,
// where the older files' administrators set passwords of their own: of the
// files left unread, only the firm's own file of an earlier year is named,
// as refusing him. Another firm's file of the same letters (the start-up
// list gives its firm) and a listed file that is gone, of another name, are
// passed over in silence; without what the list read, the name alone
// cannot tell the two older files apart, and a file of the firm whose
// year is not an earlier one is no file to name.
TEST_F(SalesHistoryTest, OnlyTheFirmsOwnEarlierFilesLeftUnreadAreNamed) {
  older_files_refuse_him();
  const std::string refused = " (LOG-ON REFUSED)";
  core::LogOnState later = open_file(true);
  later.data_file_rows[0].fy_start = QDate(2026, 4, 1);
  later.data_file_rows[0].fy_end = QDate(2027, 3, 31);
  const struct {
    const char* what;
    core::LogOnState state;
    std::vector<std::string> named;
  } cases[] = {
      {"as listed", open_file(true), {second.name() + refused}},
      {"not listed", open_file(false), {third.name() + refused, second.name() + refused}},
      {"listed of this year", later, {}},
  };
  auto as_user = std::make_shared<core::UserOnFiles>(test::TestServer::get().admin_target(file.name()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryReader reader([as_user](const std::string& name) { return as_user->open(name); }, files(), "ACME PHARMA",
                         core::earlier_year_files(c.state));
    std::vector<std::string> unread;
    const auto rows = reader.read(request, &unread);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reference, 11);
    EXPECT_EQ(unread, c.named);
  }
}

TEST_F(SalesHistoryTest, TheWindowShowsItWithoutWaiting) {
  // The masters the window starts with: a rack, and an expense account for
  // the panel's additions and deductions.
  exec("insert into rak (code, name) values (3, 'R3')");
  exec("insert into ledger_grps (code, name, parent, p_type) values (901, 'INDIRECT', 0, 'EXPENSE')");
  exec("insert into ledger_acts (code, name, type) values (301, 'FREIGHT', 901)");
  auto& s = core::logon_state();
  s.cur_user_id = 1;
  s.fy_start = QDate(2026, 4, 1);
  s.fy_end = QDate(2027, 3, 31);
  older_files_refuse_him();
  CreditNoteWindow w(conn(), Trade::Own);
  auto as_user = std::make_shared<core::UserOnFiles>(test::TestServer::get().admin_target(file.name()));
  w.set_history_source([as_user](const std::string& name) { return as_user->open(name); }, files(), "ACME PHARMA",
                       core::earlier_year_files(open_file(true)));
  show(w);
  w.resize(1024, 768);
  auto* customers = child<QComboBox>(w, "combo_accounts");
  customers->setCurrentIndex(customers->findData(kCustomer));
  emit customers->activated(customers->currentIndex());
  child<QLineEdit>(w, "tex")->setText("15/07/26");
  QSignalSpy shown(&w, &CreditNoteWindow::history_shown);
  auto* product = child<QLineEdit>(w, "txt_product");
  product->setFocus();
  QTest::keyClicks(product, "PAR");
  QTest::keyClick(product, Qt::Key_Return);
  EXPECT_EQ(product->text(), "PARACIP");
  ASSERT_TRUE(shown.wait(20000));
  EXPECT_EQ(shown.at(0).at(0).toInt(), 1);
  auto* g3 = child<QTableWidget>(w, "g3");
  EXPECT_TRUE(g3->isVisible());
  EXPECT_EQ(g3->item(0, 0)->text(), "11");
  // The firm's older file that refused him is named, in a space of its own
  // beneath the line grid, over neither the grid nor the history.
  auto* unread = child<QLabel>(w, "lbl_history_unread");
  QApplication::processEvents();
  EXPECT_TRUE(unread->isVisible());
  EXPECT_EQ(unread->text().toStdString(),
            "SALES HISTORY NOT READ FROM DATA FILES: " + second.name() + " (LOG-ON REFUSED)");
  auto* g1 = child<QTableWidget>(w, "g1");
  const QRect label(unread->mapTo(&w, QPoint(0, 0)), unread->size());
  EXPECT_FALSE(label.intersects(QRect(g1->mapTo(&w, QPoint(0, 0)), g1->size())));
  EXPECT_FALSE(label.intersects(g3->geometry()));
  EXPECT_TRUE(w.rect().contains(label));
  snapshot(w, "credit_note_history");

  // A history with no row (nothing sold by the I/P date): the name stays
  // clear of the grid's headings.
  child<QLineEdit>(w, "tex")->setText("01/01/26");
  QSignalSpy again(&w, &CreditNoteWindow::history_shown);
  product->setFocus();
  product->clear();
  QTest::keyClicks(product, "PAR");
  QTest::keyClick(product, Qt::Key_Return);
  ASSERT_TRUE(again.wait(20000));
  EXPECT_EQ(again.at(0).at(0).toInt(), 0);
  QApplication::processEvents();
  snapshot(w, "credit_note_history_none");
  EXPECT_TRUE(unread->isVisible());
  EXPECT_FALSE(QRect(unread->mapTo(&w, QPoint(0, 0)), unread->size())
                   .intersects(QRect(g1->mapTo(&w, QPoint(0, 0)), g1->size())));
}

}  // namespace
}  // namespace pelm::credit_notes
