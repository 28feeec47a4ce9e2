// The users' server functions as a clerk with an SQL client meets them: a
// name the server folds onto another user's is that user's name, whoever
// calls the function, and a name with a blank nobody sees is nobody's; a
// deleted user leaves no role behind, whatever his role made or was given,
// and neither does a deleted file; one clerk's sessions leave the server's
// connections to the others; only the administrator sets another user's
// password without the old one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/settings/users.h"
#include "core/startup/logon.h"
#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "schema/file_rights.h"
#include "schema/schema_upgrade.h"
#include "settings_fixture.h"
#include "support/second_user.h"

namespace pelm::core::settings {
namespace {

class UsersBySqlTest : public SettingsTest {
 protected:
  // The server's error for `sql` with `name` and `verifier` bound, run as
  // `who`; empty when it went through.
  static std::string refusal(pqxx::connection& who, const std::string& sql, const std::string& name,
                             const std::string& verifier) {
    try {
      pqxx::work tx(who);
      tx.exec_params(sql, name, verifier);
      tx.commit();
      return "";
    } catch (const pqxx::sql_error& e) {
      return e.sqlstate();
    }
  }

  int users() { return value<int>("select count(*) from users"); }
};

// A clerk whose one right is Users > Add calls the add function himself,
// with names that fold onto the administrator's or another clerk's: each is
// that user's name and is refused, and nobody's log-on changes. A name of
// his own makes a user of his own.
TEST_F(UsersBySqlTest, ANameFoldedOntoAnotherUsersIsRefusedWhoeverCallsTheAdd) {
  ASSERT_TRUE(add_user(admin(), 1, "ravi", "ravi-pw").ok);
  ASSERT_TRUE(add_user(admin(), 1, "kiran", "kiran-pw").ok);
  test::SecondUser clerk(admin(), file, "adder");
  clerk.allow({"mnu_usr_add"});
  auto as_clerk = clerk.connect();
  const std::string his = db::scram_verifier("clerks-own");
  const int before = users();

  const struct {
    const char* name;
    const char* sqlstate;
  } cases[] = {
      {"adm\u0130n", "22023"},   // capital I with a dot, lower() makes it 'admin': no ASCII letter
      {"ADMIN", "23505"},
      {"Admin", "23505"},
      {"rav\u0130", "22023"},
      {"Ravi", "23505"},
      {"\u212Airan", "22023"},   // the Kelvin sign: lower() makes it 'kiran'
      {" ravi", "22023"},        // blanks around a name: a second 'ravi' nobody could type
      {"ravi ", "22023"},
      {" clerk", "22023"},
      {"ra\tvi", "22023"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(*as_clerk, "select pelm_add_user($1, $2)", c.name, his), c.sqlstate) << c.name;
  }
  EXPECT_EQ(users(), before) << "no user was added";

  EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword)) << "the administrator keeps his password";
  EXPECT_THROW(sign_on("admin", "clerks-own"), std::exception) << "and only his";
  EXPECT_NO_THROW(sign_on("ravi", "ravi-pw"));
  EXPECT_NO_THROW(sign_on("kiran", "kiran-pw"));
  EXPECT_THROW(sign_on("ravi", "clerks-own"), std::exception);

  // A name of his own is a user of his own, with the role of that name alone.
  EXPECT_EQ(refusal(*as_clerk, "select pelm_add_user($1, $2)", "Neel", his), "");
  EXPECT_EQ(users(), before + 1);
  EXPECT_NO_THROW(sign_on("neel", "clerks-own"));
  EXPECT_NE(role_of("neel"), role_of("admin"));
  EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword));

  // Renamed onto another user's folded name: refused as well.
  const int neel = value<int>("select userid from users where user1 = 'Neel'");
  EXPECT_EQ(refusal(admin(), "select pelm_rename_user($1::integer, $2)", std::to_string(neel), "Admin"), "23505");
  EXPECT_EQ(refusal(admin(), "select pelm_rename_user($1::integer, $2)", std::to_string(neel), "adm\u0130n"),
            "22023");
  EXPECT_EQ(refusal(admin(), "select pelm_rename_user($1::integer, $2)", std::to_string(neel), "kiran "), "22023");
  EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword));
}

// A file where an earlier release let 'admİn' take the administrator's
// role with another password: the next run of the file's rights (the
// log-on's upgrade) gives the role back to user 1, with his password.
TEST_F(UsersBySqlTest, TheRightsRunGivesAFoldedNameBackToTheFirstUser) {
  const std::string other = db::scram_verifier("clerks-own");
  exec_params("insert into users (userid, user1, password) values (9, 'admİn', $1)", other);
  exec("alter role " + conn().quote_name(file.admin_role()) + " password " + conn().quote(other));
  ASSERT_THROW(sign_on("admin", test::kAdminPassword), std::exception);
  schema::adopt_file_group(system());
  EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword));
  EXPECT_THROW(sign_on("admin", "clerks-own"), std::exception);
}

// The users window's own check is the server's: 'ravİ', which a fold of
// case can make 'ravi', is refused for its dotted capital I.
TEST_F(UsersBySqlTest, TheUsersWindowFoldsNamesAsTheServerDoes) {
  ASSERT_TRUE(add_user(admin(), 1, "ravi", "ravi-pw").ok);
  auto n = check_new_user(admin(), "rav\u0130", "a", "a");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->text, "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER \"\u0130\" (U+0130) IS NOT TAKEN IN A NAME.");
}

// Names that look like another user's, or like a name with nothing around
// it: a blank nobody sees anywhere in the name, a space other than the
// keyboard's blank anywhere in it. Each is refused to the add and to the
// rename, whoever calls them; the keyboard's blank inside a name is a name.
TEST_F(UsersBySqlTest, NamesWithLookAlikeBlanksAreRefused) {
  ASSERT_TRUE(add_user(admin(), 1, "ram kumar", "ram-pw").ok) << "a blank inside a name";
  const std::string ram = std::to_string(user_id_of("ram kumar"));
  test::SecondUser clerk(admin(), file, "adder");
  clerk.allow({"mnu_usr_add", "mnu_usr_mod"});
  auto as_clerk = clerk.connect();
  const std::string his = db::scram_verifier("clerks-own");
  const int before = users();

  const char* look_alikes[] = {
      "ADMIN\u00A0",        // non-breaking space
      "\u00A0ADMIN",
      "AD\u200BMIN",        // zero-width space
      "ADMIN\u200C",        // zero-width non-joiner
      "\u200DADMIN",        // zero-width joiner
      "AD\u2060MIN",        // word joiner
      "AD\u00ADMIN",        // soft hyphen
      "\uFEFFADMIN",        // byte-order mark
      "ADMIN\u180E",        // Mongolian vowel separator
      "AD\u200EMIN",        // left-to-right mark
      "ADMIN\u2003",        // em space
      "ADMIN\u2007",        // figure space
      "\u3000ADMIN",        // ideographic space
      "ram\u00A0kumar",     // 'ram kumar' to the eye
      "ram\u202Fkumar",     // narrow no-break space
      "ram\u205Fkumar",     // medium mathematical space
      "ram\u2000kumar",
      "ram\u200Akumar",
  };
  for (const char* name : look_alikes) {
    EXPECT_EQ(refusal(*as_clerk, "select pelm_add_user($1, $2)", name, his), "22023") << name;
    EXPECT_EQ(refusal(admin(), "select pelm_add_user($1, $2)", name, his), "22023") << name;
    EXPECT_EQ(refusal(*as_clerk, "select pelm_rename_user($1::integer, $2)", ram, name), "22023") << name;
    EXPECT_EQ(refusal(admin(), "select pelm_rename_user($1::integer, $2)", ram, name), "22023") << name;
  }
  EXPECT_EQ(users(), before) << "no user was added";
  EXPECT_EQ(user_id_of("ram kumar"), std::stoi(ram)) << "nor renamed";
  EXPECT_NO_THROW(sign_on("ram kumar", "ram-pw"));
}

// Names that look like another user's, or hold a character that does not
// show as itself: a new name holds ASCII letters and digits, the keyboard's
// blank inside and . - _ ' & @ alone, and of those a name that looks like
// another user's in capitals (0 as O, 1 as I) or in small letters (0 as o,
// 1 as l, rn as m) is that user's. Each is refused to the add and to the rename,
// whoever calls them, through the program and by SQL, and by the users
// window's own check before them; ordinary names are names. A name stored
// before, outside the set, is kept and logs on.
TEST_F(UsersBySqlTest, NewNamesHoldOnlyCharactersThatShowAsThemselvesAndLookLikeNoOnesElse) {
  ASSERT_TRUE(add_user(admin(), 1, "ravi", "ravi-pw").ok);
  const int ravi = user_id_of("ravi");
  const std::string ravi_id = std::to_string(ravi);
  test::SecondUser clerk(admin(), file, "adder");
  clerk.allow({"mfile", "mnu_usr", "mnu_usr_add", "mnu_usr_mod"});
  auto as_clerk = clerk.connect();
  const std::string his = db::scram_verifier("clerks-own");
  const int before = users();

  struct Case {
    std::string name;
    const char* add;     // the add's SQLSTATE
    const char* rename;  // the rename's, of ravi
  };
  std::vector<Case> cases = {
      {"admin\u2800", "22023", "22023"},        // braille pattern blank
      {"admin\U0001D173", "22023", "22023"},    // musical symbols shown as nothing
      {"admin\U0001D17A", "22023", "22023"},
      {"admin\uFFF9", "22023", "22023"},        // interlinear annotation anchor
      {"\u0410D\u041CIN", "22023", "22023"},    // Cyrillic A and EM
      {"adm1n", "23505", "23505"},              // ADMIN in capitals
      {"ADM1N", "23505", "23505"},
      {"adrnin", "23505", "23505"},             // admin in small letters
      {"AdM|n", "22023", "22023"},              // | is no mark of a name
      {"\u0930\u093E\u092E", "22023", "22023"}, // Devanagari
      {"s\u00EDta", "22023", "22023"},          // accented letters
      {"ram\u00E9", "22023", "22023"},
      {"ADM\u0130N", "22023", "22023"},
  };
  for (const char* blank : {"ADMIN\u00A0", "\u00A0ADMIN", "AD\u200BMIN", "ADMIN\u200C", "\u200DADMIN", "AD\u2060MIN",
                            "AD\u00ADMIN", "\uFEFFADMIN", "ADMIN\u180E", "AD\u200EMIN", "ADMIN\u2003", "ADMIN\u2007",
                            "\u3000ADMIN", "ram\u00A0kumar", "ram\u202Fkumar", "ram\u205Fkumar", "ram\u2000kumar",
                            "ram\u200Akumar"})
    cases.push_back({blank, "22023", "22023"});
  cases.push_back({"RAV1", "23505", nullptr});  // RAVI in capitals: a rename of ravi is his to make

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(*as_clerk, "select pelm_add_user($1, $2)", c.name, his), c.add);
    EXPECT_EQ(refusal(admin(), "select pelm_add_user($1, $2)", c.name, his), c.add);
    const QString name = QString::fromStdString(c.name);
    EXPECT_FALSE(add_user(*as_clerk, clerk.id(), name, "pw").ok);
    EXPECT_FALSE(add_user(admin(), 1, name, "pw").ok);
    const auto told = check_new_user(admin(), name, "pw", "pw");
    ASSERT_TRUE(told) << "the window's own check lets it through";
    EXPECT_TRUE(told->text.startsWith("THIS USER NAME EXISTS.") ||
                told->text.startsWith("NAME NOT ACCEPTED. USE ALTERNATE NAME"))
        << told->text.toStdString();
    if (!c.rename) continue;
    EXPECT_EQ(refusal(*as_clerk, "select pelm_rename_user($1::integer, $2)", ravi_id, c.name), c.rename);
    EXPECT_EQ(refusal(admin(), "select pelm_rename_user($1::integer, $2)", ravi_id, c.name), c.rename);
    EXPECT_FALSE(rename_user(*as_clerk, clerk.id(), ravi, name).ok);
    EXPECT_FALSE(rename_user(admin(), 1, ravi, name).ok);
  }
  EXPECT_EQ(check_new_user(admin(), "ADM1N", "pw", "pw")->text, "THIS USER NAME EXISTS. ADM1N LOOKS LIKE THE USER ADMIN.");
  EXPECT_EQ(check_new_user(admin(), "\u0410D\u041CIN", "pw", "pw")->text,
            "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER \"\u0410\" (U+0410) IS NOT TAKEN IN A NAME.");
  const Outcome alike = rename_user(admin(), 1, ravi, "adrnin");
  EXPECT_EQ(alike.notice->text, "THIS USER NAME IS ALREADY IN USE. CHOOSE ANOTHER. adrnin LOOKS LIKE THE USER admin.");
  EXPECT_EQ(alike.notice->title, "Pelm : DUPLICATE DATA");
  EXPECT_EQ(rename_user(admin(), 1, ravi, "s\u00EDta").notice->text,
            "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER \"\u00ED\" (U+00ED) IS NOT TAKEN IN A NAME.");
  EXPECT_EQ(users(), before) << "no user was added";
  EXPECT_EQ(value_of<std::string>("select user1 from users where userid = $1", ravi), "ravi") << "nor renamed";

  // Ordinary names: the users window's and the server's.
  for (const char* name : {"RAM", "SITA K"}) {
    EXPECT_FALSE(check_new_user(*as_clerk, name, "pw", "pw")) << name;
    EXPECT_TRUE(add_user(*as_clerk, clerk.id(), name, "pw").ok) << name;
    EXPECT_NO_THROW(sign_on(QString(name).toLower(), "pw")) << name;
  }
  for (const char* name : {"D'SOUZA", "ram.k"}) {
    EXPECT_EQ(refusal(admin(), "select pelm_add_user($1, $2)", name, his), "") << name;
    EXPECT_NO_THROW(sign_on(name, "clerks-own")) << name;
  }
  EXPECT_EQ(refusal(admin(), "select pelm_rename_user($1::integer, $2)", ravi_id, "RAV1"), "") << "like his own name";
  const Outcome renamed = rename_user(*as_clerk, clerk.id(), ravi, "r&d-team@ho_me");
  EXPECT_TRUE(renamed.ok) << renamed.notice->details.toStdString();
  EXPECT_NO_THROW(sign_on("r&d-team@ho_me", "ravi-pw"));

  // A name an earlier release stored is kept: the rights run makes its
  // role and the log-on takes it, as its list shows it.
  exec_params("insert into users (userid, user1, password) values (90, 's\u012Bt\u0101', $1)",
              db::scram_verifier("sita-pw"));
  schema::adopt_file_group(system());
  EXPECT_NO_THROW(sign_on("s\u012Bt\u0101", "sita-pw"));
  const auto logged = log_on({{test::TestServer::get().socket_dir(), test::TestServer::get().port()}, sys::Secrets{},
                              QString::fromStdString(file.name()), QString("s\u012Bt\u0101").toUpper(), "sita-pw",
                              false});
  EXPECT_EQ(logged.outcome, LogOnOutcome::Ok) << logged.notice.details.toStdString();
  EXPECT_EQ(value_of<std::string>("select user1 from users where userid = $1", 90), "s\u012Bt\u0101");
}

// One clerk with an SQL client opens session after session as his role:
// the server refuses him long before he holds the server's connections,
// room left for every connection a workstation of the program opens for
// one user, and the administrator still gets in. A role an earlier release
// made without the bound gets it at the log-on's upgrade.
TEST_F(UsersBySqlTest, AClerksRoleHoldsOnlySoManySessions) {
  test::SecondUser clerk(admin(), file, "sleeper");
  {
    std::vector<std::unique_ptr<pqxx::connection>> held;
    std::string refused;
    while (held.size() < 60 && refused.empty()) {
      try {
        held.push_back(clerk.connect());
      } catch (const db::DbError& e) {
        refused = e.details();
      }
    }
    EXPECT_NE(refused.find("too many connections for role"), std::string::npos) << held.size() << ": " << refused;
    EXPECT_LT(held.size(), 60u);
    EXPECT_GE(held.size(), 20u) << "the program's own connections for one user";
    EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword)) << "the administrator gets in";
  }
  // His sessions closed, he gets in again (a closed session's server
  // process may take a moment to go).
  bool again = false;
  for (int i = 0; i < 50 && !again; ++i) {
    try {
      clerk.connect();
      again = true;
    } catch (const db::DbError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  EXPECT_TRUE(again);

  exec("alter role " + conn().quote_name(clerk.role()) + " connection limit -1");
  // An earlier release's bound, more than a user's work needs: brought down too.
  exec("alter role " + conn().quote_name(file.admin_role()) + " connection limit 30");
  exec("comment on function pelm_file_group() is 'pelm file rights 5'");
  EXPECT_TRUE(value_of<bool>(schema::file_rights_needed_sql(), schema::file_rights_version()));
  const schema::UpgradeReport report = schema::upgrade_schema(system());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  EXPECT_EQ(value_of<int>("select rolconnlimit from pg_roles where rolname = $1", clerk.role()),
            schema::kUserRoleSessions);
  EXPECT_EQ(value_of<int>("select rolconnlimit from pg_roles where rolname = $1", file.admin_role()),
            schema::kUserRoleSessions);
}

// A clerk who has written to the day book cannot be deleted: the
// administrator shuts him out by setting his password without the old one,
// which then opens nothing. Another clerk holding Users > Modify cannot
// skip the old password, through the program or with an SQL client, nor
// can the administrator for his own.
TEST_F(UsersBySqlTest, TheAdministratorAloneSetsAnotherUsersPasswordWithoutTheOldOne) {
  ASSERT_TRUE(add_user(admin(), 1, "leaver", "leaver-pw").ok);
  const int leaver = user_id_of("leaver");
  exec("insert into daybok (vno, userid, recact, payact) values (1, " + std::to_string(leaver) + ", 1, 2)");
  ASSERT_FALSE(delete_user(admin(), 1, leaver).ok);

  test::SecondUser clerk(admin(), file, "keeper");
  clerk.allow({"mfile", "mnu_usr", "mnu_usr_mod"});
  auto as_clerk = clerk.connect();
  const std::string other = db::scram_verifier("taken-over");
  const Outcome by_clerk = change_password(*as_clerk, clerk.id(), leaver, "", "taken-over");
  EXPECT_FALSE(by_clerk.ok);
  EXPECT_EQ(by_clerk.notice->text, "INVALID OLD PASSWORD. HENCE PERMISSION TO CHANGE PASSWORD DENIED.");
  auto without_old = [&](pqxx::connection& who, int user) {
    pqxx::work tx(who);
    tx.exec_params("select pelm_change_password($1, null, $2)", user, other);
    tx.commit();
  };
  EXPECT_THROW(without_old(*as_clerk, leaver), pqxx::insufficient_privilege);
  EXPECT_THROW(without_old(*as_clerk, 1), pqxx::insufficient_privilege);
  EXPECT_THROW(without_old(admin(), 1), pqxx::insufficient_privilege) << "the administrator gives his own old one";
  const Outcome own = change_password(admin(), 1, 1, "", "taken-over");
  EXPECT_FALSE(own.ok);
  EXPECT_EQ(own.notice->text, "INVALID OLD PASSWORD. HENCE PERMISSION TO CHANGE PASSWORD DENIED.");
  EXPECT_NO_THROW(sign_on("leaver", "leaver-pw"));
  EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword));

  const Outcome shut = change_password(admin(), 1, leaver, "", "locked-out");
  ASSERT_TRUE(shut.ok) << shut.notice->details.toStdString();
  EXPECT_EQ(shut.notice->text, "SUCCESSFULLY CHANGED.");
  EXPECT_THROW(sign_on("leaver", "leaver-pw"), std::exception) << "his old password opens nothing";
  EXPECT_NO_THROW(sign_on("leaver", "locked-out"));
}

// A file where an earlier release let two rows fold onto one name and share
// its role, whose password is the first row's. Whichever of the two is
// deleted, his password opens nothing any more, and the one left signs on
// with his own password as himself.
TEST_F(UsersBySqlTest, ADeletedUserOfAFoldedPairLeavesHisPasswordOpeningNothing) {
  ASSERT_TRUE(add_user(admin(), 1, "ravi", "ravi-pw").ok);
  ASSERT_TRUE(add_user(admin(), 1, "kiran", "kiran-pw").ok);
  const int ravi = user_id_of("ravi"), kiran = user_id_of("kiran");
  const int ravi2 = kiran + 1, kiran2 = kiran + 2;
  exec_params("insert into users (userid, user1, password) values ($1, 'Ravi', $2)", ravi2,
              db::scram_verifier("ravi2-pw"));
  exec_params("insert into users (userid, user1, password) values ($1, 'KIRAN', $2)", kiran2,
              db::scram_verifier("kiran2-pw"));
  schema::adopt_file_group(system());  // the log-on's rights run
  ASSERT_NO_THROW(sign_on("ravi", "ravi-pw"));
  ASSERT_THROW(sign_on("ravi", "ravi2-pw"), std::exception);
  // The second KIRAN's password set through the program went onto the role.
  ASSERT_TRUE(change_password(admin(), 1, kiran2, "kiran2-pw", "kiran2-new").ok);
  ASSERT_NO_THROW(sign_on("kiran", "kiran2-new"));

  // The first of a pair goes: the role is the second's, with his password.
  ASSERT_TRUE(delete_user(admin(), 1, ravi).ok);
  EXPECT_THROW(sign_on("ravi", "ravi-pw"), std::exception) << "the deleted user's password opens nothing";
  {
    auto left = sign_on("Ravi", "ravi2-pw");
    pqxx::read_transaction tx(*left);
    EXPECT_EQ(tx.exec1("select pelm_caller_id()")[0].as<int>(), ravi2);
  }
  // The second of a pair goes: the role is the first's again, with his.
  ASSERT_TRUE(delete_user(admin(), 1, kiran2).ok);
  EXPECT_THROW(sign_on("kiran", "kiran2-new"), std::exception) << "the deleted user's password opens nothing";
  {
    auto left = sign_on("kiran", "kiran-pw");
    pqxx::read_transaction tx(*left);
    EXPECT_EQ(tx.exec1("select pelm_caller_id()")[0].as<int>(), kiran);
  }
}

// A clerk makes what he can on the server: the server's own database is
// closed to him, and a large object in his file and one another firm's
// clerk gave him the use of keep nothing of him once the administrator
// deletes him through the program; nor does his firm's file, deleted,
// leave a role of its users on the server.
TEST_F(UsersBySqlTest, ADeletedUserLeavesNoRoleThatCanLogOn) {
  ASSERT_TRUE(add_user(admin(), 1, "hari", "hari-pw").ok);
  const int hari = user_id_of("hari");
  const std::string hari_role = role_of("hari");
  {
    db::Target t = file.target();
    t.role = hari_role;
    t.password = "hari-pw";
    t.database = db::kServerDatabase;
    EXPECT_THROW(db::open(t), std::exception) << "the server's own database lets no file's user in";
    t.database = "template1";
    EXPECT_THROW(db::open(t), std::exception);
  }
  {
    auto as_hari = sign_on("hari", "hari-pw");
    pqxx::work tx(*as_hari);
    tx.exec("select lo_create(0)");
    tx.commit();
  }
  const Outcome gone = delete_user(admin(), 1, hari);
  ASSERT_TRUE(gone.ok) << gone.notice->details.toStdString();
  EXPECT_EQ(gone.notice->text, "SUCCESSFULLY DELETED.");
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles where rolname = $1", hari_role), 0);

  // Another firm's clerk names him in a grant of that firm's file, which
  // this file cannot undo: the role stays with no log-on and no group.
  ASSERT_TRUE(add_user(admin(), 1, "gopal", "gopal-pw").ok);
  const int gopal = user_id_of("gopal");
  const std::string gopal_role = role_of("gopal");
  test::DataFile firm_b;
  {
    auto b_admin = firm_b.connect();
    pqxx::work tx(*b_admin);
    const auto lo = tx.exec1("select lo_create(0)")[0].as<unsigned>();
    tx.exec0("grant select on large object " + std::to_string(lo) + " to " + tx.quote_name(gopal_role));
    tx.commit();
  }
  const Outcome named = delete_user(admin(), 1, gopal);
  ASSERT_TRUE(named.ok) << named.notice->details.toStdString();
  EXPECT_EQ(user_id_of("gopal"), 0);
  EXPECT_THROW(sign_on("gopal", "gopal-pw"), std::exception);
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles r where r.rolname = $1 and (r.rolcanlogin "
                          "or exists (select 1 from pg_auth_members m where m.member = r.oid))",
                          gopal_role),
            0);

  // A firm's file deleted with a clerk who made a large object in it.
  auto firm_c = std::make_unique<test::DataFile>();
  const std::string c_name = firm_c->name();
  std::string c_clerk;
  {
    auto c_admin = firm_c->connect();
    ASSERT_TRUE(add_user(*c_admin, 1, "mohan", "mohan-pw").ok);
    c_clerk = role_of("mohan", firm_c.get());
    db::Target t = firm_c->target();
    t.role = c_clerk;
    t.password = "mohan-pw";
    auto as_mohan = db::open(t);
    pqxx::work tx(*as_mohan);
    tx.exec("select lo_create(0)");
    tx.commit();
  }
  const std::string prefix = c_clerk.substr(0, c_clerk.find('.'));
  {
    pqxx::nontransaction tx(system());
    ASSERT_TRUE(schema::drop_data_file(tx, c_name, true));
  }
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles where starts_with(rolname, $1)", prefix + "."), 0)
      << "no role of the deleted file's users is left";
}

}  // namespace
}  // namespace pelm::core::settings
