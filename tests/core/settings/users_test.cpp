// Users: the row and the server role made, changed and removed together;
// the role is ordinary, the user's of this data file alone, and signs on to
// it; rights go with the user; a user of the same name in another firm's
// file is another person, with a password of his own.
#include <gtest/gtest.h>

#include "core/mainwindow/menu_rights.h"
#include "core/settings/permissions.h"
#include "core/settings/users.h"
#include "platform/db/role_password.h"
#include "settings_fixture.h"

namespace pelm::core::settings {
namespace {

class UsersTest : public SettingsTest {};

TEST_F(UsersTest, NewUserIsAnOrdinaryLowerCaseRoleThatSignsOnWithTheHashOfItsPasswordAsTyped) {
  const QString name = unique_name("Clerk");
  const Outcome out = add_user(admin(), 1, name.toUpper(), "Secret1");
  ASSERT_TRUE(out.ok) << (out.notice ? out.notice->details.toStdString() : "");

  pqxx::work tx(system());  // the password column is closed to the users
  auto row = tx.exec_params1("select userid, user1, password from users where user1 = $1", name.toStdString());
  EXPECT_EQ(row[1].as<std::string>(), name.toStdString());
  const std::string stored = row[2].as<std::string>();
  EXPECT_EQ(stored.find("Secret1"), std::string::npos);
  EXPECT_TRUE(db::verifier_matches(stored, "Secret1"));
  auto role = tx.exec_params1(
      "select rolsuper, rolcreatedb, rolcreaterole, rolcanlogin, pg_has_role(rolname, $2, 'member'), "
      "has_database_privilege(rolname, current_database(), 'CONNECT') from pg_roles where rolname = $1",
      role_of(name), file.group());
  EXPECT_FALSE(role[0].as<bool>());
  EXPECT_FALSE(role[1].as<bool>());
  EXPECT_FALSE(role[2].as<bool>());
  EXPECT_TRUE(role[3].as<bool>());
  EXPECT_TRUE(role[4].as<bool>());
  EXPECT_TRUE(role[5].as<bool>());
  tx.commit();

  // The password keeps its letter case, as the log-on takes it; the role reads the tables.
  auto user = sign_on(name, "Secret1");
  pqxx::read_transaction utx(*user);
  EXPECT_GE(utx.exec1("select count(*) from users")[0].as<int>(), 2);
  EXPECT_THROW(sign_on(name, "secret1"), std::exception);
}

TEST_F(UsersTest, NameThatNeedsQuotingMakesExactlyThatRole) {
  const QString name = unique_name("o'neil & d'souza -- drop role x");
  ASSERT_TRUE(add_user(admin(), 1, name, "pw'\\x").ok);
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles where rolname = $1", file.admin_role()), 1);
  auto user = sign_on(name, "pw'\\x");
  pqxx::read_transaction tx(*user);
  EXPECT_EQ(tx.exec1("select current_user")[0].as<std::string>(),
            "pelm_" + tx.exec1("select oid from pg_database where datname = current_database()")[0].as<std::string>() +
                "." + name.toStdString());
}

TEST_F(UsersTest, AddRefusals) {
  const QString name = unique_name("dup");
  ASSERT_TRUE(add_user(admin(), 1, name, "a").ok);
  struct Case {
    QString name, password, confirm, title, text, focus;
  } cases[] = {
      {"", "a", "a", "Pelm : INVALID DATA.", "INVALID USER NAME.", ""},
      {"  ", "a", "a", "Pelm : INVALID DATA.", "INVALID USER NAME.", ""},
      {"x", " ", " ", "Pelm : INVALID DATA.", "NULL PASSWORD IS NOT ALLOWED.", ""},
      {"x", "a", "b", "Pelm : REGRET", "CONFIRM YOUR NEW PASSWORD AGAIN.", "Text3"},
      {name.toUpper(), "a", "a", "Pelm : REGRET", "THIS USER NAME EXISTS.", "Text1"},
  };
  for (const auto& c : cases) {
    auto n = check_new_user(admin(), c.name, c.password, c.confirm);
    ASSERT_TRUE(n) << c.text.toStdString();
    EXPECT_EQ(n->title, c.title);
    EXPECT_EQ(n->text, c.text);
    EXPECT_EQ(n->focus, c.focus);
  }
  // The operation checks the name again (another workstation may have added it).
  const Outcome again = add_user(admin(), 1, name.toUpper(), "a");
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.notice->text, "THIS USER NAME EXISTS.");
}

// A role of the same name on the server (somebody's own, or one an older
// release shared between files) is not the new user's: he gets his own, and
// the other keeps its password and gets nothing of this file.
TEST_F(UsersTest, ARoleOfTheSameNameOnTheServerIsSomebodyElses) {
  const QString name = unique_name("stranger");
  exec("create role " + conn().quote_name(name.toStdString()) + " login password 'theirs'");
  const Outcome out = add_user(admin(), 1, name, "mine");
  ASSERT_TRUE(out.ok) << out.notice->details.toStdString();
  EXPECT_NO_THROW(sign_on(name, "mine"));
  db::Target t = file.target();
  t.role = name.toStdString();
  t.password = "theirs";
  EXPECT_THROW(db::open(t), std::exception) << "the stranger's role opens nothing of this file";
  t.database = db::kServerDatabase;
  EXPECT_NO_THROW(db::open(t)) << "and keeps its password";
  exec("drop role " + conn().quote_name(name.toStdString()));
}

// Two firms on one server, each with an administrator `admin` and a clerk
// `ram`: a password changed in one firm changes nothing of the other, and a
// name taken in one firm is free in the other.
TEST_F(UsersTest, EachFirmsUsersAreItsOwn) {
  test::DataFile firm_b;
  auto b_admin = firm_b.connect();
  ASSERT_TRUE(add_user(*b_admin, 1, "ram", "ram-of-b").ok);
  const Outcome a_ram = add_user(admin(), 1, "ram", "ram-of-a");
  ASSERT_TRUE(a_ram.ok) << "a name of another firm is free here: " << a_ram.notice->text.toStdString();

  const Outcome changed = change_password(admin(), 1, 1, test::kAdminPassword, "a-new-pw");
  ASSERT_TRUE(changed.ok) << changed.notice->details.toStdString();
  EXPECT_EQ(changed.notice->text, "SUCCESSFULLY CHANGED.");
  EXPECT_NO_THROW(sign_on("admin", "a-new-pw"));
  EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword, &firm_b)) << "firm B's administrator keeps his password";
  EXPECT_THROW(sign_on("admin", "a-new-pw", &firm_b), std::exception) << "A's new password opens nothing of B";
  db::Target a_into_b = file.target();
  a_into_b.password = "a-new-pw";
  a_into_b.database = firm_b.name();
  EXPECT_THROW(db::open(a_into_b), std::exception) << "nor does A's administrator's own role";

  EXPECT_NO_THROW(sign_on("ram", "ram-of-a"));
  EXPECT_NO_THROW(sign_on("ram", "ram-of-b", &firm_b));
  EXPECT_THROW(sign_on("ram", "ram-of-a", &firm_b), std::exception);
  EXPECT_NE(role_of("ram"), role_of("ram", &firm_b));

  // B's clerk goes with B's own rows; A's stays.
  ASSERT_TRUE(delete_user(*b_admin, 1, 2).ok);
  EXPECT_NO_THROW(sign_on("ram", "ram-of-a"));
}

TEST_F(UsersTest, UserWithoutTheRightCannotAdd) {
  const QString clerk = unique_name("clerk");
  ASSERT_TRUE(add_user(admin(), 1, clerk, "pw").ok);
  const int id = user_id_of(clerk);
  const QString other = unique_name("other");
  const Outcome out = add_user(admin(), id, other, "pw");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.notice->title, "Pelm : PERMISSION DENIED.");
  EXPECT_EQ(user_id_of(other), 0);
  EXPECT_FALSE(may_list_users(id).ok);
  EXPECT_EQ(may_list_users(id).notice->text, "SUPER USER COMMAND. YOU ARE NOT ALLOWED TO VIEW DETAILS.");
  EXPECT_TRUE(may_list_users(1).ok);
}

TEST_F(UsersTest, DeletedAndReAddedUserStartsWithNoRights) {
  const QString first = unique_name("first");
  ASSERT_TRUE(add_user(admin(), 1, first, "pw").ok);
  const int id = user_id_of(first);
  std::vector<PermissionLine> lines;
  ASSERT_TRUE(permission_lines(admin(), 1, id, lines).ok);
  for (const auto& l : lines) ASSERT_TRUE(set_permission(admin(), 1, id, l.code, true).ok);

  const Outcome gone = delete_user(admin(), 1, id);
  ASSERT_TRUE(gone.ok) << gone.notice->details.toStdString();
  EXPECT_EQ(gone.notice->text, "SUCCESSFULLY DELETED.");
  EXPECT_EQ(value<int>("select count(*) from protect where user_id = " + std::to_string(id)), 0);
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles where rolname = $1", role_of(first)), 0);

  // Rows left behind by an older version of the program must not count either.
  exec_params("insert into protect (mnu_name, user_id, permit) values ('mfile', $1, -1)", id);
  const QString second = unique_name("second");
  ASSERT_TRUE(add_user(admin(), 1, second, "pw").ok);
  ASSERT_EQ(user_id_of(second), id);  // the id is given again
  EXPECT_EQ(value<int>("select count(*) from protect where permit <> 0 and user_id = " + std::to_string(id)), 0);
  EXPECT_TRUE(load_menu_permissions(admin(), id).allowed.empty());
}

TEST_F(UsersTest, ChangePasswordChecksTheOldOneAndMovesRoleAndRowTogether) {
  const QString name = unique_name("changer");
  ASSERT_TRUE(add_user(admin(), 1, name, "old").ok);
  const int id = user_id_of(name);

  const Outcome wrong = change_password(admin(), 1, id, "OLD", "new");
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.notice->text, "INVALID OLD PASSWORD. HENCE PERMISSION TO CHANGE PASSWORD DENIED.");
  EXPECT_EQ(wrong.notice->focus, "Text2");
  EXPECT_NO_THROW(sign_on(name, "old"));

  const Outcome ok = change_password(admin(), 1, id, "old", "New2");
  ASSERT_TRUE(ok.ok) << ok.notice->details.toStdString();
  EXPECT_EQ(ok.notice->text, "SUCCESSFULLY CHANGED.");
  EXPECT_NO_THROW(sign_on(name, "New2")) << "kept as typed";
  EXPECT_THROW(sign_on(name, "new2"), std::exception);
  EXPECT_THROW(sign_on(name, "old"), std::exception);
  EXPECT_TRUE(db::verifier_matches(
      value_of<std::string>("select password from users where userid = $1", id), "New2"));
  EXPECT_FALSE(change_password(admin(), 1, id, "new2", "x").ok) << "the old one too is typed as it was set";

  // The user changes his own password on his own connection.
  auto own = sign_on(name, "New2");
  exec("insert into protect (mnu_name, user_id, permit) select name, " + std::to_string(id) +
       ", -1 from (values ('mfile'), ('mnu_usr'), ('mnu_usr_mod')) v(name)");
  exec("select pelm_take_rights(" + std::to_string(id) + ")");  // as his next log-on takes them
  const Outcome self = change_password(*own, id, id, "New2", "third");
  ASSERT_TRUE(self.ok) << self.notice->details.toStdString();
  EXPECT_NO_THROW(sign_on(name, "third"));
}

TEST_F(UsersTest, RenamedUserSignsOnByHisNewNameAndIsDroppedWithIt) {
  const QString name = unique_name("before");
  ASSERT_TRUE(add_user(admin(), 1, name, "pw").ok);
  const int id = user_id_of(name);
  const QString renamed = unique_name("after");

  const Outcome ok = rename_user(admin(), 1, id, renamed.toUpper());
  ASSERT_TRUE(ok.ok) << ok.notice->details.toStdString();
  EXPECT_EQ(user_id_of(renamed), id);
  EXPECT_NO_THROW(sign_on(renamed, "pw"));
  EXPECT_THROW(sign_on(name, "pw"), std::exception);

  // Another user's name is in use; a role of that name elsewhere on the
  // server is somebody else's and takes nothing from this one.
  const Outcome taken = rename_user(admin(), 1, id, "admin");
  ASSERT_FALSE(taken.ok);
  EXPECT_EQ(taken.notice->text, "THIS USER NAME IS ALREADY IN USE. CHOOSE ANOTHER. ");
  EXPECT_EQ(taken.notice->title, "Pelm : DUPLICATE DATA");
  const QString stranger = unique_name("stranger");
  exec("create role " + conn().quote_name(stranger.toStdString()));
  ASSERT_TRUE(rename_user(admin(), 1, id, stranger).ok);
  EXPECT_NO_THROW(sign_on(stranger, "pw"));
  exec("drop role " + conn().quote_name(stranger.toStdString()));
  ASSERT_TRUE(rename_user(admin(), 1, id, renamed).ok);

  // The administrator keeps his name.
  EXPECT_FALSE(rename_user(admin(), 1, 1, unique_name("chief")).ok);
  EXPECT_EQ(value<std::string>("select user1 from users where userid = 1"), "admin");

  const std::string role = role_of(renamed);
  ASSERT_TRUE(delete_user(admin(), 1, id).ok);
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles where rolname = $1", role), 0);
}

TEST_F(UsersTest, ServerChecksTheCallerNotTheIdHeClaims) {
  const QString clerk = unique_name("claimer");
  ASSERT_TRUE(add_user(admin(), 1, clerk, "pw").ok);
  const int id = user_id_of(clerk);
  auto own = sign_on(clerk, "pw");
  const QString other = unique_name("made");

  // The clerk's program claims to be user 1; the server knows better.
  EXPECT_FALSE(add_user(*own, 1, other, "pw").ok);
  EXPECT_FALSE(delete_user(*own, 1, id).ok);
  EXPECT_FALSE(change_password(*own, 1, 1, test::kAdminPassword, "mine").ok);
  EXPECT_FALSE(rename_user(*own, 1, id, unique_name("boss")).ok);
  EXPECT_EQ(user_id_of(other), 0);
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles where rolname = $1", role_of(other)), 0);
  EXPECT_EQ(user_id_of(clerk), id);
  EXPECT_NO_THROW(sign_on("admin", test::kAdminPassword));

  // The list of users still reads for him, without the passwords, and his
  // main window makes his own rights rows (all denied), nobody else's.
  EXPECT_FALSE(list_users(*own).empty());
  EXPECT_TRUE(make_rights_rows(*own, id));
  EXPECT_GT(value<int>("select count(*) from protect where user_id = " + std::to_string(id)), 0);
  EXPECT_EQ(value<int>("select count(*) from protect where permit <> 0 and user_id = " + std::to_string(id)), 0);
  EXPECT_FALSE(make_rights_rows(*own, id + 1));
  EXPECT_EQ(value<int>("select count(*) from protect where user_id = " + std::to_string(id + 1)), 0);
}

// The old password is asked of every user, and of the administrator for
// his own; the administrator sets another user's without it.
TEST_F(UsersTest, PasswordChangeBoxChecks) {
  struct Case {
    int actor, id;
    QString name, old_pw, new_pw, retyped, text, focus;
  } cases[] = {
      {1, 0, "a", "o", "n", "n", "INVALID USER NAME.", "Combo1"},
      {1, 2, " ", "o", "n", "n", "INVALID USER NAME.", "Combo1"},
      {3, 2, "a", "", "n", "n", "INVALID OLD PASSWORD.", "Text2"},
      {2, 2, "a", " ", "n", "n", "INVALID OLD PASSWORD.", "Text2"},
      {1, 1, "admin", "", "n", "n", "INVALID OLD PASSWORD.", "Text2"},
      {1, 2, "a", "", " ", " ", "INVALID PASSWORD.", "Text3"},
      {3, 2, "a", "o", " ", " ", "INVALID PASSWORD.", "Text3"},
      {3, 2, "a", "o", "n", "m", "INVALID PASSWORD.", "Text3"},
  };
  for (const auto& c : cases) {
    auto n = check_password_change(c.actor, c.id, c.name, c.old_pw, c.new_pw, c.retyped);
    ASSERT_TRUE(n) << c.actor << " for " << c.id;
    EXPECT_EQ(n->text, c.text);
    EXPECT_EQ(n->title, "Pelm : INVALID DATA");
    EXPECT_EQ(n->focus, c.focus);
  }
  EXPECT_FALSE(check_password_change(3, 2, "a", "o", "n", "n"));
  EXPECT_FALSE(check_password_change(1, 2, "a", "", "n", "n"));
  EXPECT_FALSE(check_password_change(1, 1, "admin", "o", "n", "n"));
}

TEST_F(UsersTest, DeleteRefusalsInTheirOrder) {
  const QString name = unique_name("worker");
  ASSERT_TRUE(add_user(admin(), 1, name, "pw").ok);
  const std::string id = std::to_string(user_id_of(name));
  auto refusal = [&] { return delete_user(admin(), 1, std::stoi(id)).notice->text.toStdString(); };

  EXPECT_EQ(delete_user(admin(), 1, 1).notice->text.toStdString(),
            "SUPER USER CAN ONLY BE MODIFIED. THIS ACCOUNT CAN NOT BE DELETED.");
  exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, mrp, mrp_in, incl, tax_rate, "
       "tax_act, sale_act, stk_status) values (1, 7, 2, 1000, 0, 'B1', '2027-06-01', 80, 100, 105, 1, 5, 12, 2, 1)");
  exec("insert into bills (code, invt_ref, sqty, fqty, rate, userid) values (1, 1, 1, 0, 100, " + id + ")");
  EXPECT_EQ(refusal(), "THIS USER NAME HAS BEEN RECORDED IN BOOKINGS AND HENCE CANNOT BE DELETED. ");
  exec("update inventory set userid = " + id);
  EXPECT_EQ(refusal(), "THIS USER NAME HAS BEEN RECORDED IN PURCHASES AND HENCE CANNOT BE DELETED. ");
  exec("insert into daybok (vno, userid, recact, payact) values (1, " + id + ", 1, 2)");
  EXPECT_EQ(refusal(), "THIS USER NAME HAS BEEN RECORDED IN DAY BOOK  AND HENCE CANNOT BE DELETED. ");
  EXPECT_EQ(value<int>("select count(*) from users where userid = " + id), 1);
  EXPECT_NO_THROW(sign_on(name, "pw"));
}

}  // namespace
}  // namespace pelm::core::settings
