// The window "MOVE TO NEW FINANCIAL YEAR", found by its names: the rule
// boxes exclude each other; Yes makes the next year's file with its
// progress painted and then ends the program; No does nothing; another
// firm's file of the new name is refused and a name of the file's own typed;
// a file with no previous year says so; a previous year's file that his
// password of the new year does not open asks for his password of it, and
// each file that may be it in turn; a file whose recorded previous year is
// gone carries nothing of another firm's file of its letters.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/settings/users.h"
#include "core/shared/messages.h"
#include "maintenance/year_fixture.h"
#include "maintenance/year_ops.h"
#include "maintenance/year_window.h"
#include "support/keyboard.h"
#include "support/window_test.h"

namespace pelm::maintenance {
namespace {

class YearWindowTest : public test::WindowTest {
 protected:
  YearContext context() {
    return {.user = letters.target(),
            .owner = test::TestServer::get().system_target(db::kServerDatabase),
            .fy_start = QDate(2026, 4, 1),
            .fy_end = QDate(2027, 3, 31),
            .data_files = {QString::fromStdString(letters.name())},
            .scripts_dir = std::filesystem::path(PELM_SOURCE_DIR) / "createfile",
            .quit = [this] { ++quits; }};
  }
  // The next year's file made from `letters`, and the window's context in it.
  YearContext next_year() {
    const auto made = make_next_year_file({.user = letters.target(),
                                           .owner = test::TestServer::get().system_target(db::kServerDatabase),
                                           .data_file = letters.name(),
                                           .fy_start = QDate(2026, 4, 1),
                                           .fy_end = QDate(2027, 3, 31),
                                           .scripts_dir = std::filesystem::path(PELM_SOURCE_DIR) / "createfile"});
    if (!made.ok) throw std::runtime_error("the next year's file: " + made.message.toStdString());
    YearContext next = context();
    next.user = test::TestServer::get().admin_target(letters.next_year());
    next.fy_start = QDate(2027, 4, 1);
    next.fy_end = QDate(2028, 3, 31);
    next.data_files = {QString::fromStdString(letters.next_year()), QString::fromStdString(letters.name())};
    return next;
  }
  // `file`, as its superuser, made `firm`'s: SRI KRISHNA MEDICALS (101)
  // owes it `owed` on bill 10 of 10/11/26, in the open items and, where
  // `posted`, in the day book.
  static void firm_owed(const db::Target& file, const std::string& firm, int owed, bool posted) {
    auto c = db::open(file);
    pqxx::work tx(*c);
    tx.exec_params0("update super set co_name = $1", firm);
    tx.exec0("insert into ledger_acts (code, name, type, op_dt) "
             "values (101, 'SRI KRISHNA MEDICALS', 24, '2026-04-01')");
    if (posted)
      tx.exec_params0("insert into daybok (vno, v_type, bill_no, vdate, recact, payact, amount) "
                      "values (10, 'SR', '1', '2026-11-10', 101, 2, $1)",
                      owed);
    tx.exec_params0("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt) "
                    "values (10, '1', '2026-11-10', 'SR', 101, $1)",
                    owed);
    tx.commit();
  }
  static bool exists(const std::string& name) {
    auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*c);
    return !tx.exec_params("select 1 from pg_database where datname = $1", name).empty();
  }
  test::LetterFile letters;
  int quits = 0;
};

TEST_F(YearWindowTest, TheRuleBoxesExcludeEachOther) {
  YearWindow window(context());
  show(window);
  EXPECT_EQ(window.windowTitle(), "MOVE TO NEW FINANCIAL YEAR");
  auto* c1 = child<QCheckBox>(window, "Check1");
  auto* c2 = child<QCheckBox>(window, "Check2");
  EXPECT_TRUE(c1->isChecked());
  EXPECT_FALSE(c2->isChecked());
  QTest::mouseClick(c2, Qt::LeftButton, {}, QPoint(5, c2->height() / 2));
  EXPECT_TRUE(c2->isChecked());
  EXPECT_FALSE(c1->isChecked());
  QTest::mouseClick(c2, Qt::LeftButton, {}, QPoint(5, c2->height() / 2));
  EXPECT_FALSE(c1->isChecked());
  EXPECT_FALSE(c2->isChecked());
  QTest::mouseClick(c1, Qt::LeftButton, {}, QPoint(5, c1->height() / 2));
  EXPECT_TRUE(c1->isChecked());
  EXPECT_FALSE(c2->isChecked());
  snapshot(window, "fin_year");
}

TEST_F(YearWindowTest, NoChangesNothingAndYesMakesTheFileAndEndsTheProgram) {
  YearWindow window(context());
  show(window);
  {
    core::MessageRecorder no(core::Answer::No);
    QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
    ASSERT_EQ(no.seen.size(), 1u);
    EXPECT_EQ(no.seen[0].text.toStdString(),
              "THIS WILL CREATE NEW FILE FOR " + letters.name() + ". NEW FILE NAME WILL BE " + letters.next_year());
    EXPECT_FALSE(window.busy());
  }
  EXPECT_FALSE(exists(letters.next_year()));

  core::MessageRecorder yes(core::Answer::Yes);
  QSignalSpy done(&window, &YearWindow::finished);
  QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
  EXPECT_FALSE(child<QPushButton>(window, "Command1")->isEnabled());
  ASSERT_TRUE(done.wait(120000));
  EXPECT_TRUE(done.at(0).at(0).toBool());
  EXPECT_TRUE(exists(letters.next_year()));
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(yes.last()->text.toStdString(), "NEW FILE CREATED. SOFTWARE WILL EXIT NOW. OPEN FROM BEGINING.");
  EXPECT_EQ(child<QPushButton>(window, "Command2")->text().toStdString(), "ALL RECORDS TRANSFRRED SUCCUSSFULLY");
  auto* grid = child<QTableWidget>(window, "g1");
  ASSERT_NE(grid->item(99, 40), nullptr);
  EXPECT_EQ(grid->item(99, 40)->background().color(), QColor(239, 0, 0));
  EXPECT_EQ(grid->item(0, 16)->background().color(), QColor(140, 0, 0));
  EXPECT_EQ(grid->item(0, 19), nullptr);
  snapshot(window, "fin_year_done");
}

TEST_F(YearWindowTest, AFileOfTheNewNameIsDroppedAndMadeAgainOnlyAfterTwoYeses) {
  {
    auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*c);
    tx.exec0("create database " + tx.quote_name(letters.next_year()));
  }
  {
    auto c = db::open(test::TestServer::get().system_target(letters.next_year()));
    pqxx::work tx(*c);
    tx.exec("create table kept (x integer)");
    tx.commit();
  }
  const std::string found =
      letters.next_year() + "  ALREADRY FOUND. YOU WANT TO DELETE EXISTING  DATAFILE AND RECREATE AGAIN?";
  const std::string once = "ONCE DELETED SAME CAN NOT BE RECALLED. CONTINUE?";
  struct Case {
    std::vector<core::Answer> answers;
    std::vector<std::string> questions;  // after the first one
    bool made;
  } cases[] = {
      {{core::Answer::Yes, core::Answer::No}, {found}, false},
      {{core::Answer::Yes, core::Answer::Yes, core::Answer::No}, {found, once}, false},
      {{core::Answer::Yes, core::Answer::Yes, core::Answer::Yes, core::Answer::Ok}, {found, once}, true},
  };
  YearWindow window(context());
  show(window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    std::vector<core::Message> seen;
    core::set_answerer([&](const core::Message& m) {
      seen.push_back(m);
      return seen.size() <= c.answers.size() ? c.answers[seen.size() - 1] : core::Answer::Ok;
    });
    QSignalSpy done(&window, &YearWindow::finished);
    QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
    ASSERT_TRUE(done.wait(120000));
    core::set_answerer({});
    EXPECT_EQ(done.at(0).at(0).toBool(), c.made);
    ASSERT_GE(seen.size(), c.questions.size() + 1);
    for (std::size_t i = 0; i < c.questions.size(); ++i) {
      EXPECT_EQ(seen[i + 1].text.toStdString(), c.questions[i]);
      EXPECT_EQ(seen[i + 1].icon, core::Icon::Question);
      EXPECT_EQ(seen[i + 1].title, "Pelm");
    }
    EXPECT_EQ(quits, c.made ? 1 : 0);
    auto file = db::open(test::TestServer::get().system_target(letters.next_year()));
    pqxx::work tx(*file);
    EXPECT_EQ(tx.exec1("select count(*) from pg_tables where tablename = 'kept'")[0].as<int>(), c.made ? 0 : 1);
  }
}

// The name the year end gives is another firm's file: MED ONE AGENCIES
// made it from its own file of the same letters. MED TWO TRADERS' year end
// is refused before any question of dropping it, naming that firm; the
// clerk types a name of the file's own into the box that then asks for one
// (a capital he types is not taken) and the new year is made under it.
TEST_F(YearWindowTest, AnotherFirmsFileOfTheNewNameIsRefusedAndANameOfItsOwnIsTyped) {
  auto rename = [](const db::Target& file, const std::string& firm) {
    auto c = db::open(file);
    pqxx::work tx(*c);
    tx.exec_params("update super set co_name = $1", firm);
    tx.commit();
  };
  rename(letters.system_target(), "MED TWO TRADERS");
  test::DataFile theirs(letters.next_year());
  rename(theirs.system_target(), "MED ONE AGENCIES");
  const std::string own = letters.name() + "two2728";

  YearWindow window(context());
  show(window);
  std::vector<core::Message> seen;
  core::set_answerer([&](const core::Message& m) {
    seen.push_back(m);
    return m.buttons == core::Buttons::YesNo ? core::Answer::Yes : core::Answer::Ok;
  });
  QTimer asked;
  bool typed = false;
  QObject::connect(&asked, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (typed || !box || box->objectName() != "new_file_name") return;
    typed = true;
    auto* name = box->findChild<QLineEdit*>("txt_new_file");
    ASSERT_NE(name, nullptr);
    test::type_as_keyboard(name, "X" + QString::fromStdString(own));
    EXPECT_EQ(name->text().toStdString(), own);
    QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  asked.start(20);
  QSignalSpy done(&window, &YearWindow::finished);
  QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
  ASSERT_TRUE(done.wait(120000));
  core::set_answerer({});
  const bool made = done.at(0).at(0).toBool();
  if (made) test::drop_database(own);
  EXPECT_TRUE(typed);
  EXPECT_TRUE(made);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].text.toStdString(),
            "DATA FILE " + letters.next_year() + " IS THE FILE OF MED ONE AGENCIES, ANOTHER FIRM. IT IS LEFT AS IT IS "
            "AND NO NEW FILE WAS MADE. GIVE THE NEW FILE OF MED TWO TRADERS A NAME OF ITS OWN.");
  EXPECT_EQ(seen[2].text.toStdString(), "NEW FILE CREATED. SOFTWARE WILL EXIT NOW. OPEN FROM BEGINING.");
  EXPECT_EQ(quits, 1);
  auto c = db::open(theirs.system_target());
  pqxx::read_transaction tx(*c);
  EXPECT_EQ(tx.exec1("select co_name from super")[0].as<std::string>(), "MED ONE AGENCIES");
}

TEST_F(YearWindowTest, WithoutAPreviousYearTheFetchesSaySo) {
  YearWindow window(context());
  show(window);
  core::MessageRecorder yes(core::Answer::Yes);
  for (const char* button : {"Command3", "Command4"}) {
    QSignalSpy done(&window, &YearWindow::finished);
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
    ASSERT_TRUE(done.wait(60000)) << button;
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_EQ(yes.last()->text.toStdString(), "NO DATA FILE OF THE PREVIOUS YEAR WAS FOUND. NOTHING WAS CHANGED.");
  }
}

// A previous year that holds no open item: the pending bills say so, as a
// plain word with the information icon, and carry nothing.
TEST_F(YearWindowTest, APreviousYearWithNothingOpenIsToldWithTheInformationIcon) {
  YearWindow window(next_year());
  show(window);
  core::MessageRecorder yes(core::Answer::Yes);
  QSignalSpy done(&window, &YearWindow::finished);
  QTest::mouseClick(child<QPushButton>(window, "Command3"), Qt::LeftButton);
  ASSERT_TRUE(done.wait(60000));
  EXPECT_FALSE(done.at(0).at(0).toBool());
  EXPECT_EQ(yes.last()->text.toStdString(), "NO PREVIOUS OUTSTANDING LIST FOUND. ABORTING TRANSFER.");
  EXPECT_EQ(yes.last()->title.toStdString(), "Pelm");
  EXPECT_EQ(yes.last()->icon, core::Icon::Information);
}

// Inside the new file both buttons refuse alike as the carry stands, under
// one title: the pending bills pressed again with nothing new, and the
// closing balances when a bill settled here changed in the previous year.
TEST_F(YearWindowTest, BothCarryButtonsRefuseAsTheCarryStandsUnderOneTitle) {
  auto old = db::open(letters.system_target());
  auto write = [](pqxx::connection& c, const std::string& sql) {
    pqxx::work tx(c);
    tx.exec(sql);
    tx.commit();
  };
  write(*old, "insert into ledger_acts (code, name, type, op_dt) values (345, 'CITY MEDICALS', 24, '2026-04-01'); "
              "update sequences set vno = 100; "
              "insert into daybok (vno, v_type, bill_no, vdate, recact, payact, amount) "
              "values (11, 'SR', '2', '2027-03-20', 345, 2, 26); "
              "insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt) "
              "values (11, '2', '2027-03-20', 'SR', 345, 26)");
  YearWindow window(next_year());
  show(window);
  core::MessageRecorder yes(core::Answer::Yes);
  auto press = [&](const char* button) {
    QSignalSpy done(&window, &YearWindow::finished);
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
    EXPECT_TRUE(done.wait(60000)) << button;
    return !done.isEmpty() && done.at(0).at(0).toBool();
  };
  EXPECT_TRUE(press("Command3"));
  EXPECT_EQ(yes.last()->text.toStdString(), "PENDING BILLS TRANSFERRED.");
  EXPECT_TRUE(press("Command4"));
  EXPECT_EQ(yes.last()->text.toStdString(), "OPENING BALANCE UPDATED.");

  EXPECT_FALSE(press("Command3"));
  EXPECT_EQ(yes.last()->title.toStdString(), "Pelm CAN NOT PROCEED.");
  EXPECT_EQ(yes.last()->text.toStdString(), "THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND TRANSFER IS DENIED.");

  // A receipt here takes 10.00 of the bill; the previous year receives 1.00 on it late.
  auto here = db::open(test::TestServer::get().system_target(letters.next_year()));
  write(*here, "insert into outstandings (vno, v_type, party_act, ori_cr_amt, adj_no, adj_code, sl_no) "
               "select nextval('vno_seq'), 'RV', 345, 10, vno, code, 1 from outstandings where old_vno = 11");
  write(*old, "insert into outstandings (vno, v_type, party_act, ori_cr_amt, adj_no, adj_code, sl_no) "
              "select 20, 'RV', 345, 1, vno, code, 1 from outstandings where vno = 11 and adj_no = 0");
  EXPECT_FALSE(press("Command4"));
  EXPECT_EQ(yes.last()->title.toStdString(), "Pelm CAN NOT PROCEED.");
  EXPECT_TRUE(yes.last()->text.startsWith("THESE ITEMS HAVE CHANGED IN THE PREVIOUS YEAR'S FILE"))
      << yes.last()->text.toStdString();
  snapshot(window, "fin_year_refused");
}

// At the start of the new year the administrator sets a new password in
// the new file (Users > Modify). After a late entry he presses both carry
// buttons: the previous year's file, which keeps his old password, is
// named and his password of it asked for in the box `file_password`. A
// wrong one is refused, naming the file and him, and carries nothing; his
// old password carries the bills, and the balances after them without
// asking again.
TEST_F(YearWindowTest, ANewPasswordInTheNewYearAsksForTheOldFilesAndCarries) {
  {
    auto old = db::open(letters.system_target());
    pqxx::work tx(*old);
    tx.exec("insert into ledger_acts (code, name, type, op_dt) values (345, 'CITY MEDICALS', 24, '2026-04-01'); "
            "update sequences set vno = 100; "
            "insert into daybok (vno, v_type, bill_no, vdate, recact, payact, amount) "
            "values (11, 'SR', '2', '2027-03-20', 345, 2, 26); "
            "insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt) "
            "values (11, '2', '2027-03-20', 'SR', 345, 26)");
    tx.commit();
  }
  YearContext next = next_year();
  {
    auto admin = db::open(next.user);
    const auto changed = core::settings::change_password(*admin, 1, 1, test::kAdminPassword, "new-year-pw");
    ASSERT_TRUE(changed.ok);
    ASSERT_EQ(changed.notice->text.toStdString(), "SUCCESSFULLY CHANGED.");
  }
  next.user.password = "new-year-pw";
  YearWindow window(next);
  show(window);
  core::MessageRecorder yes(core::Answer::Yes);
  // The box, each time it asks: what it says, and the password typed.
  std::vector<QString> typed = {"not-his-pw", test::kAdminPassword};
  std::vector<QString> asked;
  QTimer box_watch;
  QObject::connect(&box_watch, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box->objectName() != "file_password") return;
    QStringList texts;
    for (auto* label : box->findChildren<QLabel*>()) texts << label->text();
    asked.push_back(texts.join(' '));
    auto* password = box->findChild<QLineEdit*>("txt_file_password");
    ASSERT_NE(password, nullptr);
    test::type_as_keyboard(password, asked.size() <= typed.size() ? typed[asked.size() - 1] : QString());
    QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  box_watch.start(20);
  auto press = [&](const char* button) {
    QSignalSpy done(&window, &YearWindow::finished);
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
    EXPECT_TRUE(done.wait(60000)) << button;
    return !done.isEmpty() && done.at(0).at(0).toBool();
  };
  const std::string file = letters.name();
  const std::string asking = "YOUR PASSWORD OF THIS FILE DOES NOT OPEN DATA FILE " + file + ".\nPASSWORD OF USER admin "
                             "IN DATA FILE " + file + ":";

  EXPECT_FALSE(press("Command3"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].toStdString(), asking);
  EXPECT_EQ(yes.last()->text.toStdString(),
            "DATA FILE " + file + " REFUSED THE PASSWORD GIVEN FOR USER admin. NOTHING WAS CHANGED.");
  auto here = db::open(test::TestServer::get().system_target(letters.next_year()));
  auto carried = [&here] {
    pqxx::read_transaction tx(*here);
    return tx.exec1("select coalesce(string_agg(old_vno || ' ' || dr_amt, ', '), '') || ' / ' || "
                    "(select opbal::text from ledger_acts where code = 345) from outstandings where old_vno <> 0")[0]
        .as<std::string>();
  };
  EXPECT_EQ(carried(), " / 0.00");

  EXPECT_TRUE(press("Command3"));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(yes.last()->text.toStdString(), "PENDING BILLS TRANSFERRED.");
  EXPECT_TRUE(press("Command4"));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(yes.last()->text.toStdString(), "OPENING BALANCE UPDATED.");
  EXPECT_EQ(carried(), "11 26.00 / 26.00");
  for (const auto& m : yes.seen)
    EXPECT_EQ(m.text.toStdString().find("NO DATA FILE OF THE PREVIOUS YEAR"), std::string::npos);
}

// Two firms: SHAH AND SONS' file (listed first) and SHAH
// TRADERS' own both make the name of SHAH TRADERS' new year, a file of an
// earlier release (no record of its origin) whose administrator has a new
// password that neither takes, and SHAH AND SONS has a password of its own.
// The box asks for SHAH AND SONS' file, then for his own; given wrong for
// both, the first is named as refusing the password given and both are
// asked for again; his old password of his own file carries its 2,222.00,
// never SHAH AND SONS' 10.00.
TEST_F(YearWindowTest, EachFileThatMayBeThePreviousYearIsAskedForInTurn) {
  auto write = [](const db::Target& file, const std::string& sql) {
    auto c = db::open(file);
    pqxx::work tx(*c);
    tx.exec(sql);
    tx.commit();
  };
  firm_owed(letters.system_target(), "SHAH TRADERS", 2222, false);
  test::DataFile sons(letters.name() + "1");
  firm_owed(sons.system_target(), "SHAH AND SONS", 10, false);
  {
    auto c = sons.connect();
    ASSERT_TRUE(core::settings::change_password(*c, 1, 1, test::kAdminPassword, "sons-pw").ok);
  }
  YearContext next = next_year();
  write(test::TestServer::get().system_target(letters.next_year()), "delete from made_from");
  {
    auto admin = db::open(next.user);
    ASSERT_TRUE(core::settings::change_password(*admin, 1, 1, test::kAdminPassword, "new-year-pw").ok);
  }
  next.user.password = "new-year-pw";
  next.data_files = {QString::fromStdString(sons.name()), QString::fromStdString(letters.name()),
                     QString::fromStdString(letters.next_year())};
  YearWindow window(next);
  show(window);
  core::MessageRecorder yes(core::Answer::Yes);
  // The files the box asks for, each time it asks, and the passwords typed.
  const std::vector<QString> typed = {test::kAdminPassword, "not-his-pw", test::kAdminPassword,
                                      test::kAdminPassword};
  std::vector<std::string> asked;
  QTimer box_watch;
  QObject::connect(&box_watch, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box->objectName() != "file_password") return;
    const QString text = box->findChild<QLabel*>()->text();
    asked.push_back(text.section("DATA FILE ", 1, 1).section('.', 0, 0).toStdString());
    auto* password = box->findChild<QLineEdit*>("txt_file_password");
    ASSERT_NE(password, nullptr);
    test::type_as_keyboard(password, asked.size() <= typed.size() ? typed[asked.size() - 1] : QString());
    QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  box_watch.start(20);
  auto press = [&] {
    QSignalSpy done(&window, &YearWindow::finished);
    QTest::mouseClick(child<QPushButton>(window, "Command3"), Qt::LeftButton);
    EXPECT_TRUE(done.wait(60000));
    return !done.isEmpty() && done.at(0).at(0).toBool();
  };
  EXPECT_FALSE(press());
  EXPECT_EQ(asked, (std::vector<std::string>{sons.name(), letters.name()}));
  EXPECT_EQ(yes.last()->text.toStdString(),
            "DATA FILE " + sons.name() + " REFUSED THE PASSWORD GIVEN FOR USER admin. NOTHING WAS CHANGED.");
  EXPECT_TRUE(press());
  EXPECT_EQ(asked, (std::vector<std::string>{sons.name(), letters.name(), sons.name(), letters.name()}));
  EXPECT_EQ(yes.last()->text.toStdString(), "PENDING BILLS TRANSFERRED.");
  auto here = db::open(test::TestServer::get().system_target(letters.next_year()));
  pqxx::read_transaction tx(*here);
  EXPECT_EQ(tx.exec1("select string_agg(old_vno || ' ' || dr_amt, ', ') from outstandings")[0].as<std::string>(),
            "10 2222.00");
}

// SHAH TRADERS' year end made its new year from its own file and recorded
// it; that file is gone since. SHAH AND SONS' file of the same letters is
// listed and opens with the administrator's password, the sample's: both
// buttons carry nothing of it (its bill of 10.00, its closing balance) and
// name the file the record names, with its firm.
TEST_F(YearWindowTest, TheRecordedFileGoneCarriesNothingFromAnotherFirmsFileOfItsLetters) {
  firm_owed(letters.system_target(), "SHAH TRADERS", 2222, true);
  test::DataFile sons(letters.name() + "1");
  firm_owed(sons.system_target(), "SHAH AND SONS", 10, true);
  YearContext next = next_year();
  test::drop_database(letters.name());
  ASSERT_FALSE(exists(letters.name()));
  next.data_files = {QString::fromStdString(sons.name()), QString::fromStdString(letters.next_year())};

  YearWindow window(next);
  show(window);
  core::MessageRecorder yes(core::Answer::Yes);
  auto here = db::open(test::TestServer::get().system_target(letters.next_year()));
  auto carried = [&here] {
    pqxx::read_transaction tx(*here);
    return tx.exec1("select coalesce(string_agg(old_vno || ' ' || dr_amt, ', '), '') || ' / ' || "
                    "(select opbal::text from ledger_acts where code = 101) from outstandings where old_vno <> 0")[0]
        .as<std::string>();
  };
  const std::string before = carried();
  for (const char* button : {"Command3", "Command4"}) {
    SCOPED_TRACE(button);
    QSignalSpy done(&window, &YearWindow::finished);
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
    ASSERT_TRUE(done.wait(60000));
    EXPECT_FALSE(done.at(0).at(0).toBool());
    ASSERT_NE(yes.last(), nullptr);
    EXPECT_EQ(yes.last()->text.toStdString(),
              "THIS FILE WAS MADE FROM DATA FILE " + letters.name() + " OF SHAH TRADERS, WHICH WAS NOT FOUND. NO "
              "OTHER DATA FILE OF THE PREVIOUS YEAR OF SHAH TRADERS WAS FOUND, AND NOTHING IS CARRIED FROM ANOTHER "
              "FIRM'S FILE. NOTHING WAS CHANGED.");
    EXPECT_EQ(yes.last()->title.toStdString(), "Pelm");
    EXPECT_EQ(carried(), before);
  }
  EXPECT_EQ(before, " / 0.00");
}

}  // namespace
}  // namespace pelm::maintenance
