// The window side of an operation on the test server: a refusal thrown by
// the work reaches the window as its message, with the named control
// focused and its text selected, after one attempt and with nothing
// written; a failed read is told as "<what> COULD NOT BE READ." and gives
// no result (so no empty list is shown as though nothing were there), and
// a read behind another workstation's lock in a save's words, whichever
// window tells it (a lost connection told as lost); work that goes through
// is committed and its result returned.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QVBoxLayout>
#include <functional>

#include "core/shared/date_box.h"
#include "core/shared/field_mark.h"
#include "core/shared/form_keys.h"
#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "platform/db/db_error.h"
#include "support/held_lock.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::core {
namespace {

class RunTest : public test::DataFileTest {
 protected:
  RunTest() {
    exec("create table run_probe (n int)");
    share_with_users("run_probe");
    auto* v = new QVBoxLayout(&window);
    for (const char* name : {"txt_amount", "txt_narration"}) {
      auto* e = new QLineEdit(&window);
      e->setObjectName(name);
      e->setText("typed text");
      v->addWidget(e);
    }
    date = new DateBox("tex", &window);
    date->setEnabled(false);
    v->addWidget(date);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    session = file.connect();
  }
  int probes() {
    pqxx::read_transaction tx(*session);
    return tx.exec1("select count(*) from run_probe")[0].as<int>();
  }
  QWidget window;
  DateBox* date;
  std::unique_ptr<pqxx::connection> session;
};

TEST_F(RunTest, ARefusalReachesTheWindowWithItsTextAndFocusAfterOneAttempt) {
  MessageRecorder messages;
  int attempts = 0;
  const bool done = run(&window, *session, "DATA CAN NOT BE UPDATED.", [&](pqxx::work& tx) {
    ++attempts;
    tx.exec0("insert into run_probe values (1)");
    throw Refused("AMOUNT CAN NOT BE ZERO", "txt_amount", "Pelm : INVALID DATA");
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(attempts, 1) << "a refusal is never tried again";
  EXPECT_EQ(probes(), 0) << "nothing of the refused work stays";
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].title, "Pelm : INVALID DATA");
  EXPECT_EQ(messages.seen[0].text, "AMOUNT CAN NOT BE ZERO");
  auto* amount = window.findChild<QLineEdit*>("txt_amount");
  EXPECT_TRUE(amount->hasFocus());
  EXPECT_EQ(amount->selectedText(), "typed text") << "the field is marked";
}

TEST_F(RunTest, ARefusedDateEnablesItsBoxToBeTypedAgain) {
  MessageRecorder messages;
  const auto r = run(&window, *session, "X", [&](pqxx::work&) -> int { throw Refused("INVALID DATE", "tex"); });
  EXPECT_FALSE(r.has_value());
  EXPECT_TRUE(date->isEnabled());
  EXPECT_TRUE(date->hasFocus());
}

// "INVALID DATA" said which box only to a user who saw the caret: the box
// now shows the focus colour, in a window that colours nothing itself,
// until the focus leaves it, and then has its own colours back.
TEST_F(RunTest, TheRefusedBoxShowsTheFocusColourUntilItIsLeft) {
  MessageRecorder messages;
  auto* amount = window.findChild<QLineEdit*>("txt_amount");
  auto* narration = window.findChild<QLineEdit*>("txt_narration");
  const QColor own = amount->palette().color(QPalette::Base);
  narration->setFocus();
  refuse_at(amount, "Pelm : INVALID DATA", "INVALID DATA");
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "INVALID DATA");
  EXPECT_TRUE(amount->hasFocus());
  EXPECT_EQ(amount->palette().color(QPalette::Base), kFocusColour);
  narration->setFocus();
  EXPECT_EQ(amount->palette().color(QPalette::Base), own);

  // The same for the box a refused operation names.
  run(&window, *session, "X", [&](pqxx::work&) { throw Refused("INVALID SELECTION", "txt_narration"); });
  EXPECT_TRUE(narration->hasFocus());
  EXPECT_EQ(narration->palette().color(QPalette::Base), kFocusColour);
}

TEST_F(RunTest, TheStatusLineOfTheMainWindowHoldingTheWindow) {
  QMainWindow main;
  auto* inner = new QWidget;
  auto* box = new QLineEdit(inner);
  main.setCentralWidget(inner);
  show_on_status_line(box, "BILL NO. 7 SAVED.  V. NO 12");
  EXPECT_EQ(main.statusBar()->currentMessage(), "BILL NO. 7 SAVED.  V. NO 12");
  show_on_status_line(&window, "nowhere");  // no main window: nothing happens
}

TEST_F(RunTest, AFailedReadIsToldAndGivesNoList) {
  MessageRecorder messages;
  const auto rows = read(&window, *session, "THE BILLS", [](pqxx::read_transaction& tx) {
    std::vector<int> list;
    for (const auto& row : tx.exec("select n from no_such_table")) list.push_back(row[0].as<int>());
    return list;
  });
  EXPECT_FALSE(rows.has_value());
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "THE BILLS COULD NOT BE READ.");
  EXPECT_FALSE(messages.seen[0].details.isEmpty()) << "the server's words behind the text";
}

// A clerk's SQL client holds the table in an open transaction: the read
// waits no longer than a save would, then says so in the save's words.
TEST_F(RunTest, AReadBehindAClerksLockIsToldInASavesWords) {
  const test::ShortLockWait short_wait;
  test::SecondUser clerk(conn(), file);
  auto holder = clerk.connect();
  const auto held = test::hold_at_most(*holder, "lock table run_probe in access exclusive mode", std::chrono::seconds(5));
  MessageRecorder messages;
  const auto n = read(&window, *session, "THE BILLS",
                      [](pqxx::read_transaction& tx) { return tx.exec1("select count(*) from run_probe")[0].as<int>(); });
  EXPECT_FALSE(n.has_value());
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text.toStdString(), db::kReadHeldText);
}

// However a window tells a failed read (a list, a print, a window that
// opens), it is told one way: its own title and text with the server's
// words, a lock another workstation held in the read's own words, and a
// connection lost as lost (the read's text would have the clerk look for a
// fault in his data).
TEST_F(RunTest, AFailedReadIsToldOneWayWhicheverWindowTellsIt) {
  const test::ShortLockWait short_wait;
  test::SecondUser clerk(conn(), file);
  auto holder = clerk.connect();
  const struct {
    const char* what;
    std::function<void()> read;
    std::string text;
  } cases[] = {
      {"a failure", [&] { db::BoundedRead(*session).exec("select n from no_such_table"); }, "USERS CAN NOT BE LISTED."},
      {"a lock held",
       [&] {
         const auto held = test::hold_at_most(*holder, "lock table run_probe in access exclusive mode", std::chrono::seconds(5));
         db::BoundedRead(*session).exec("select count(*) from run_probe");
       },
       db::kReadHeldText},
      {"a lost connection",
       [&] {
         const int pid = session->backendpid();
         exec("select pg_terminate_backend(" + std::to_string(pid) + ", 5000)");
         db::BoundedRead(*session).exec("select 1");
       },
       db::kConnectionLostText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageRecorder messages;
    try {
      c.read();
      ADD_FAILURE() << "the read went through";
    } catch (const std::exception& e) {
      show_read_failure(&window, "Pelm : DATA MISSING", "USERS CAN NOT BE LISTED.", e);
    }
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text.toStdString(), c.text);
    EXPECT_FALSE(messages.seen[0].details.isEmpty()) << "the server's words behind the text";
  }
}

TEST_F(RunTest, WorkThatGoesThroughIsCommittedAndGivesItsResult) {
  MessageRecorder messages;
  const auto n = run(&window, *session, "X", [](pqxx::work& tx) {
    tx.exec0("insert into run_probe values (7)");
    return 7;
  });
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 7);
  EXPECT_EQ(probes(), 1);
  EXPECT_TRUE(messages.seen.empty());
}

}  // namespace
}  // namespace pelm::core
