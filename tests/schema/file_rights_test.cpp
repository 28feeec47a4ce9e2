// Rights on the server: each data file lets in only its own group; a clerk
// cannot rewrite the rights data or read the password columns; no
// application role can give itself server powers; the schema upgrade moves
// a file of the old shared group over to its own.
#include <gtest/gtest.h>

#include "platform/db/role_password.h"
#include "schema/file_rights.h"
#include "schema/schema_upgrade.h"
#include "support/test_server.h"

namespace pelm::schema {
namespace {

class FileRightsTest : public test::DataFileTest {
 protected:
  ~FileRightsTest() override {
    for (const auto& role : roles_) {
      try {
        pqxx::nontransaction tx(conn());
        tx.exec0("drop role if exists " + tx.quote_name(role));
      } catch (const std::exception&) {
      }
    }
  }

  // A user of `where` made by the file's own server function (as the test
  // server's superuser). Returns his role name.
  std::string add_clerk(const test::DataFile& where, const std::string& stem, const std::string& password) {
    const std::string name = stem + "_" + where.name();
    roles_.push_back(name);
    auto c = where.connect();
    pqxx::work tx(*c);
    tx.exec_params("select pelm_add_user($1, $2)", name, db::scram_verifier(password));
    tx.commit();
    return name;
  }

  std::unique_ptr<pqxx::connection> sign_on(const test::DataFile& where, const std::string& role,
                                             const std::string& password) {
    db::Target t = where.target();
    t.role = role;
    t.password = password;
    return db::open(t);
  }

  // Runs one statement as its own transaction; the server's message, or "" when it went through.
  // The server's error for `sql` run with `params` bound as $1, $2 ...; empty when it ran.
  static std::string refusal(pqxx::connection& c, const std::string& sql, const std::vector<std::string>& params = {}) {
    try {
      pqxx::work tx(c);
      tx.exec_params(sql, pqxx::prepare::make_dynamic_params(params));
      tx.commit();
      return "";
    } catch (const pqxx::sql_error& e) {
      return e.what();
    }
  }

  std::vector<std::string> roles_;
};

TEST_F(FileRightsTest, ClerkOfOneFileCannotConnectToAnother) {
  test::DataFile other;
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  EXPECT_NO_THROW(sign_on(file, clerk, "pw-one"));
  try {
    sign_on(other, clerk, "pw-one");
    ADD_FAILURE() << "the clerk got into another firm's data file";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("permission denied for database"), std::string::npos) << e.what();
  }
  // Nor could the group of the first file be used there: it has no rights in the second.
  auto other_conn = other.connect();
  pqxx::work tx(*other_conn);
  EXPECT_FALSE(tx.exec_params1("select has_database_privilege($1, current_database(), 'connect')", file.group())[0]
                   .as<bool>());
  EXPECT_FALSE(tx.exec_params1("select has_table_privilege($1, 'ledger_acts', 'select')", file.group())[0].as<bool>());
  EXPECT_FALSE(tx.exec("select has_database_privilege('public', current_database(), 'connect')")[0][0].as<bool>());
  EXPECT_NE(file.group(), other.group());
}

TEST_F(FileRightsTest, ClerkCannotRewriteRightsOrReadPasswords) {
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  auto c = sign_on(file, clerk, "pw-one");
  // What a clerk needs still works: the user list, the menu rights, the masters.
  EXPECT_EQ(refusal(*c, "select userid, user1, logged from users"), "");
  EXPECT_EQ(refusal(*c, "select mnu_name, permit from protect"), "");
  EXPECT_EQ(refusal(*c, "select code, name, usr_nm from reps"), "");
  EXPECT_EQ(refusal(*c, "update reps set name = name where code = 0"), "");

  const char* refused[] = {
      "update users set user1 = 'x' where userid = 1",  // signing on as user 1
      "update users set password = '-' where userid = 1",
      "insert into users (userid, user1) values (99, 'x')",
      "delete from users where userid = 1",
      "update protect set permit = -1",
      "insert into protect (mnu_name, user_id, permit) values ('mmsec', 2, -1)",
      "delete from protect",
      "select password from users",
      "select * from users",
      "select pas_wd from reps",
      "select * from reps",
  };
  for (const char* sql : refused)
    EXPECT_NE(refusal(*c, sql).find("permission denied"), std::string::npos) << sql;

  // The server functions refuse a clerk without the right too.
  const std::string other = "other_" + file.name();
  roles_.push_back(other);
  EXPECT_NE(refusal(*c, "select pelm_add_user($1, $2)", {other, db::scram_verifier("x")}).find("permission denied"),
            std::string::npos);
  for (const std::string sql :
       {"select pelm_drop_user(1)", "select pelm_set_permission(2, 1, true)", "select pelm_remove_permissions(2)",
        "select pelm_reset_logged()", "select pelm_rename_user(1, 'boss')",
        "select pelm_make_rights_rows(1, '[{\"n\":\"mmsec\",\"c\":\"x\",\"o\":1,\"l\":1}]')"})
    EXPECT_NE(refusal(*c, sql).find("permission denied"), std::string::npos) << sql;
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles where rolname = $1", other), 0);
  EXPECT_EQ(value<std::string>("select user1 from users where userid = 1"), "admin");
}

TEST_F(FileRightsTest, AdministratorCannotTakeServerPowers) {
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  db::Target t = file.target();
  t.role = "admin";
  t.password = test::kAdminPassword;
  auto admin = db::open(t);
  EXPECT_EQ(value<bool>("select rolcreaterole or rolsuper or rolcreatedb from pg_roles where rolname = 'admin'"), false);
  const std::string refused[] = {
      "grant pg_execute_server_program to admin",
      "grant pg_read_server_files to admin",
      "alter role " + conn().quote_name(clerk) + " password 'taken'",
      "alter role \"SYSTEM\" password 'taken'",
      "create role intruder login password 'x'",
      "grant pelm_role_admin to admin",
      "set role pelm_role_admin",
  };
  for (const auto& sql : refused) EXPECT_NE(refusal(*admin, sql), "") << sql;
  EXPECT_NO_THROW(sign_on(file, clerk, "pw-one"));

  // The functions only reach the roles of this file's users.
  exec_params("insert into users (userid, user1, password) values (50, 'SYSTEM', $1)", db::scram_verifier("x"));
  EXPECT_NE(refusal(*admin, "select pelm_drop_user(50)"), "");
  EXPECT_EQ(value<int>("select count(*) from pg_roles where rolname = 'SYSTEM'"), 1);
}

TEST_F(FileRightsTest, UpgradeMovesAFileOfTheSharedGroupOver) {
  const std::string clerk = "old_" + file.name();
  roles_.push_back(clerk);
  // The shape of a file made by the older release: everyone in pelm_users,
  // which connects to every file and writes every table; users may make roles.
  exec("do $$ begin if not exists (select 1 from pg_roles where rolname = 'pelm_users') then "
       "create role pelm_users nologin; end if; end $$");
  exec("create role " + conn().quote_name(clerk) + " login createrole password 'pw-old' in role pelm_users");
  exec_params("insert into users (userid, user1, password) values (7, $1, '-')", clerk);
  exec("drop owned by " + conn().quote_name(file.group()));
  exec("drop role " + conn().quote_name(file.group()));
  exec("grant connect, temporary on database " + conn().quote_name(file.name()) + " to pelm_users");
  exec("grant select, insert, update, delete on all tables in schema public to pelm_users");
  exec("grant usage on schema public to pelm_users");
  exec("comment on function pelm_file_group() is 'older'");
  EXPECT_TRUE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));

  const UpgradeReport report = upgrade_schema(conn());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  EXPECT_FALSE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
  EXPECT_FALSE(value<bool>("select has_database_privilege('pelm_users', current_database(), 'connect')"));
  EXPECT_FALSE(value<bool>("select has_table_privilege('pelm_users', 'daybok', 'select')"));
  EXPECT_TRUE(value_of<bool>("select pg_has_role($1, $2, 'member')", clerk, file.group()));
  EXPECT_TRUE(value_of<bool>("select pg_has_role('admin', $1, 'member')", file.group()));
  EXPECT_FALSE(value_of<bool>("select rolcreaterole from pg_roles where rolname = $1", clerk));

  auto c = sign_on(file, clerk, "pw-old");
  EXPECT_EQ(refusal(*c, "select count(*) from daybok"), "");
  EXPECT_NE(refusal(*c, "update users set user1 = 'x' where userid = 1"), "");
}

}  // namespace
}  // namespace pelm::schema
