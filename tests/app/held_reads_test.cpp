// A clerk with no right holds a table in an open transaction (his own SQL
// client: `lock table ... in access exclusive mode`): the log-on with the
// main window's first reads, SHOW of List Of Opening Balance, of the
// account list and of the product list, and a document window's opening
// each wait for it no longer than a save would, then say so, and the log-on
// opens no main window half read and may be tried again. With nothing held
// each of them reads as before. One table of locks, each met by every read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <optional>

#include "core/mainwindow/main_window.h"
#include "core/settings/cust_options.h"
#include "core/shared/messages.h"
#include "core/startup/logon.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/welcome_window.h"
#include "masters/accounts/ledger_windows.h"
#include "masters/products/product_windows.h"
#include "platform/db/db_error.h"
#include "platform/report/preview_window.h"
#include "sale_invoice/invoice_window.h"
#include "sample_session.h"
#include "support/held_lock.h"
#include "support/keyboard.h"
#include "support/second_user.h"

namespace pelm {
namespace {

using Clock = std::chrono::steady_clock;

// With the lock wait shortened to 300 ms (test::ShortLockWait), a read that
// waits no longer than a save does ends well within this; one that waits for
// the holder waits until the server ends the holder's session.
constexpr auto kBound = std::chrono::seconds(15);
constexpr auto kHolderEnded = std::chrono::seconds(30);

// How a read ended: read, or told the message.
struct Ended {
  bool read = false;
  QString told;  // the messages shown, one a line
};

QString texts(const core::MessageRecorder& messages) {
  QStringList out;
  for (const auto& m : messages.seen) out << m.text;
  return out.join('\n');
}

core::MainWindow* shown_main_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<core::MainWindow*>(w); m && m->isVisible()) return m;
  return nullptr;
}

class HeldReads : public test::SampleSession {
 protected:
  void SetUp() override {
    SampleSession::SetUp();
    core::set_program_ender([](int) {});
    // The welcome window's settings: this server.
    QFile a(settings_.filePath("adrs.txt"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(QByteArray::fromStdString(test::TestServer::get().socket_dir()));
    QFile p(settings_.filePath("port.txt"));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(QByteArray::number(test::TestServer::get().port()));
    // A user who logs on at the log-on window (a password of eight letters
    // at most); his rights rows are read as the main window starts.
    typist_.emplace(conn(), file, "typist", "Ty8pist");
  }
  void TearDown() override {
    SampleSession::TearDown();
    core::set_program_ender({});
    typist_.reset();
  }

  // The typist logs on as the start-up windows take him through it: the
  // data file chosen, his password typed, Enter; read when the main window
  // opened.
  Ended log_on() {
    core::end_session();  // the fixture's own session: the log-on keeps its own
    core::MessageRecorder messages;
    Ended out;
    {
      core::WelcomeWindow welcome(settings_.path().toStdString(), sys::Secrets{}, 1);
      auto* grid = welcome.findChild<QTableWidget*>("g");
      grid->setRowCount(1);
      grid->setItem(0, 0, new QTableWidgetItem(QString::fromStdString(file.name())));
      grid->setItem(0, 1, new QTableWidgetItem("SAMPLE PHARMA DISTRIBUTORS"));
      grid->setCurrentCell(0, 1);
      grid->selectRow(0);
      welcome.choose_data_file();
      QPointer<core::LoginWindow> login = welcome.login_window();
      if (!login || !login->isVisible()) {
        out.told = "the log-on window did not open: " + texts(messages);
        return out;
      }
      auto* users = login->findChild<QListWidget*>("List1");
      const auto own = users->findItems(QString::fromStdString(typist_->name()).toUpper(), Qt::MatchExactly);
      if (own.isEmpty()) {
        out.told = "the typist is not listed";
        login->close();
        return out;
      }
      users->setCurrentItem(own.first());
      // His password typed, then Enter in the box: GO.
      auto* password = login->findChild<QLineEdit*>("txtPassword");
      password->setFocus();
      test::type_as_keyboard(password, QString::fromStdString(typist_->password()));
      QTest::keyClick(password, Qt::Key_Return);
      settle();
      out.read = shown_main_window() != nullptr;
      if (!out.read && login && !login->isVisible()) out.told = "the log-on window went away";
      if (login) login->close();
    }
    if (!out.read || !messages.seen.empty()) out.told += texts(messages);
    // Closing the main window ends the session; a session left by a log-on
    // that did not open one ends here.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    settle();
    core::end_session();
    core::keep_session(file.connect());
    return out;
  }

  // SHOW in a list window: read when its preview opened.
  template <class Window>
  Ended show_list(Window& window) {
    if (auto* open = report::ReportPreview::current()) open->close();
    settle();
    window.show();
    core::MessageRecorder messages;
    QTest::mouseClick(window.template findChild<QPushButton*>("Command1"), Qt::LeftButton);
    settle();
    Ended out{report::ReportPreview::current() != nullptr, texts(messages)};
    if (auto* open = report::ReportPreview::current()) open->close();
    window.close();
    return out;
  }

  // The sale invoice window opens (its lists, and the lines its user left
  // unsaved): read when it said nothing.
  Ended open_invoice() {
    core::MessageRecorder messages;
    sale::InvoiceWindow window(conn(), sale::kind_config(sale::InvoiceKind::Vat), 1);
    window.show();
    settle();
    window.close();
    return {messages.seen.empty(), texts(messages)};
  }

  QTemporaryDir settings_;
  std::optional<test::SecondUser> typist_;
};

TEST_F(HeldReads, EachReadWaitsNoLongerThanASaveThenSaysSoAndReadsOnceTheHolderLetsGo) {
  const test::ShortLockWait short_wait;
  test::SecondUser clerk(conn(), file);
  const QString held = db::kReadHeldText;
  const QString log_on_held = core::kFileHeldText;  // the log-on's own reads (its upgrade's), as before
  struct Lock {
    const char* what;
    const char* right;  // the clerk's: a window of it writes the table he holds
    const char* sql;    // empty: nothing held
    // What each read ends with: empty, read; else the message.
    QString log_on, opening_balances, accounts, products, invoice;
  } locks[] = {
      {"nothing held", nullptr, "", {}, {}, {}, {}, {}},
      {"the options", "mnu_conf", "lock table cust_options in access exclusive mode", held, {}, {}, {}, {}},
      {"the bills", "mnu_sale", "lock table bills in access exclusive mode", held, {}, {}, {}, held},
      {"the accounts", "moddell", "lock table ledger_acts in access exclusive mode", log_on_held, held, held, {}, held},
      {"the day book", "mmul_jv", "lock table daybok in access exclusive mode", log_on_held, {}, {}, {}, {}},
      {"the products", "mnu_modmed", "lock table medicines in access exclusive mode", {}, {}, {}, held, held},
      {"the makers", "mnu_modman", "lock table manufactures in access exclusive mode", {}, {}, {}, held, held},
  };
  masters::accounts::AccountListWindow opening_balances(conn(), masters::accounts::AccountListWindow::Kind::OpeningBalance);
  masters::accounts::AccountListWindow accounts(conn(), masters::accounts::AccountListWindow::Kind::Ledger);
  masters::ProductListWindow products(conn());
  for (const Lock& lock : locks) {
    SCOPED_TRACE(lock.what);
    // The clerk logged on with that right alone.
    clerk.forbid_all();
    if (lock.right) clerk.allow({lock.right});
    auto holder = clerk.connect();
    std::unique_ptr<pqxx::work> holding;
    if (*lock.sql) holding = test::hold_at_most(*holder, lock.sql, kHolderEnded);
    const struct {
      const char* read;
      const QString& expected;
      std::function<Ended()> run;
    } reads[] = {
        {"the log-on with its first reads", lock.log_on, [&] { return log_on(); }},
        {"SHOW of List Of Opening Balance", lock.opening_balances, [&] { return show_list(opening_balances); }},
        {"SHOW of the account list", lock.accounts, [&] { return show_list(accounts); }},
        {"SHOW of the product list", lock.products, [&] { return show_list(products); }},
        {"the invoice window's opening", lock.invoice, [&] { return open_invoice(); }},
    };
    for (const auto& r : reads) {
      SCOPED_TRACE(r.read);
      const auto start = Clock::now();
      const Ended ended = r.run();
      const auto took = Clock::now() - start;
      EXPECT_LT(took, kBound) << std::chrono::duration<double>(took).count() << " s";
      if (r.expected.isEmpty()) {
        EXPECT_TRUE(ended.read) << ended.told.toStdString();
        EXPECT_TRUE(ended.told.isEmpty()) << ended.told.toStdString();
      } else {
        // Told, once or for each of its reads, and nothing else.
        EXPECT_FALSE(ended.read) << "read beside the held lock";
        EXPECT_FALSE(ended.told.isEmpty());
        for (const QString& told : ended.told.split('\n', Qt::SkipEmptyParts))
          EXPECT_EQ(told.toStdString(), r.expected.toStdString());
      }
    }
    holding.reset();
    // Told, the user may try again: once the holder let go, GO opens the
    // main window.
    if (!lock.log_on.isEmpty()) {
      EXPECT_TRUE(log_on().read) << "the log-on once the holder let go";
    }
  }
  // Without such a right, a clerk cannot hold a table from a read at all.
  clerk.forbid_all();
  auto without_right = clerk.connect();
  for (const Lock& lock : locks) {
    if (!lock.right) continue;
    SCOPED_TRACE(lock.what);
    EXPECT_EQ(refusal(*without_right, lock.sql), "42501");
  }
}

}  // namespace
}  // namespace pelm
