// Users > Add New as the administrator meets it with the names of different
// people: a name is refused as another user's only where it looks like his
// in one of the forms the program shows names in, capitals at the log-on
// and small letters in Modify, and the refusal says which user; a name
// refused for a character says which character. The server's add says the
// same to a clerk calling it with an SQL client.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/users.h"
#include "platform/db/role_password.h"
#include "settings_fixture.h"
#include "support/second_user.h"

namespace pelm::core::settings {
namespace {

class UserNamesTest : public SettingsTest {};

TEST_F(UserNamesTest, ANameIsRefusedOnlyWhereItLooksLikeAnotherUsersAndSaysWhose) {
  // The users already there; user 1 is "admin".
  for (const char* name : {"neil", "ali", "mili", "raji", "salesio", "sita"})
    ASSERT_TRUE(add_user(admin(), 1, name, "pw").ok) << name;
  test::SecondUser clerk(admin(), file, "adder");
  clerk.allow({"mnu_usr_add"});
  auto as_clerk = clerk.connect();

  struct Case {
    const char* name;
    const char* text;   // the refusal; null: the name is a new user's
    const char* title;  // the add window's
  };
  const Case cases[] = {
      // Different people: an i is no l, in capitals or in small letters.
      {"nell", nullptr, nullptr},
      {"all", nullptr, nullptr},
      {"mill", nullptr, nullptr},
      {"ADMlN", nullptr, nullptr},  // "admln", "ADMLN"
      // Alike in capitals, as the log-on lists them.
      {"raj1", "THIS USER NAME EXISTS. RAJ1 LOOKS LIKE THE USER RAJI.", "Pelm : REGRET"},
      {"SALES10", "THIS USER NAME EXISTS. SALES10 LOOKS LIKE THE USER SALESIO.", "Pelm : REGRET"},
      {"adm1n", "THIS USER NAME EXISTS. ADM1N LOOKS LIKE THE USER ADMIN.", "Pelm : REGRET"},
      // Alike in small letters, as Modify lists them.
      {"adrnin", "THIS USER NAME EXISTS. adrnin LOOKS LIKE THE USER admin.", "Pelm : REGRET"},
      {"mi1l", "THIS USER NAME EXISTS. mi1l LOOKS LIKE THE USER mill.", "Pelm : REGRET"},
      // "ne1l" is "nell" in small letters, but "NEIL" first in capitals.
      {"ne1l", "THIS USER NAME EXISTS. NE1L LOOKS LIKE THE USER NEIL.", "Pelm : REGRET"},
      // The same name in other letters.
      {"SITA", "THIS USER NAME EXISTS.", "Pelm : REGRET"},
      // A character no name takes, named.
      {"jos\u00E9", "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER \"\u00E9\" (U+00E9) IS NOT TAKEN IN A NAME.",
       "Pelm : INVALID DATA"},
      {"ram\u200Bkumar", "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER (U+200B) IS NOT TAKEN IN A NAME.",
       "Pelm : INVALID DATA"},
      // A Cyrillic A, in small letters as the box leaves it.
      {"\u0410DMIN", "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE CHARACTER \"\u0430\" (U+0430) IS NOT TAKEN IN A NAME.",
       "Pelm : INVALID DATA"},
      {"pelm_x", "NAME NOT ACCEPTED. USE ALTERNATE NAME. THE NAME IS KEPT FOR THE PROGRAM'S OWN ROLES.",
       "Pelm : INVALID DATA"},
  };
  const std::string verifier = db::scram_verifier("clerks-own");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromStdString(c.name);
    const auto told = check_new_user(admin(), name.toLower(), "pw", "pw");
    const Outcome added = add_user(admin(), 1, name, "pw");
    if (!c.text) {
      EXPECT_FALSE(told) << told->text.toStdString();
      EXPECT_TRUE(added.ok) << added.notice->text.toStdString();
      EXPECT_NO_THROW(sign_on(name.toLower(), "pw"));
      continue;
    }
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text.toStdString(), c.text);
    EXPECT_EQ(told->title.toStdString(), c.title);
    EXPECT_EQ(told->focus, "Text1");
    ASSERT_FALSE(added.ok);
    EXPECT_EQ(added.notice->text.toStdString(), c.text) << "the add itself says the same";
    // The server's add refuses it with the same words, whoever calls it.
    try {
      pqxx::work tx(*as_clerk);
      tx.exec_params("select pelm_add_user($1, $2)", name.toLower().toStdString(), verifier);
      ADD_FAILURE() << "the server's add took it";
    } catch (const pqxx::sql_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace pelm::core::settings
