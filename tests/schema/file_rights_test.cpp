// Rights on the server: each data file lets in only its own group, and its
// users sign on as roles of that file alone; a clerk cannot rewrite the
// rights data or read the password columns, nor look into relations with
// pgstattuple; no application role can give itself server powers; no user
// takes a name kept for the program's roles, and a new file uses a group
// only when the program made it for that file; the schema upgrade moves a
// file of the old shared group over to its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "schema/counter_rules.h"
#include "schema/data_file_creation.h"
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
        pqxx::nontransaction tx(system());
        tx.exec0("drop role if exists " + tx.quote_name(role));
      } catch (const std::exception&) {
      }
    }
  }

  // A user of `where` made by the file's own server function, called as its
  // administrator. Returns his role name, his role of that file.
  std::string add_clerk(const test::DataFile& where, const std::string& stem, const std::string& password) {
    const std::string name = stem + "_" + where.name();
    auto c = where.connect();
    pqxx::work tx(*c);
    tx.exec_params("select pelm_add_user($1, $2)", name, db::scram_verifier(password));
    const std::string role = tx.exec_params1("select pelm_user_role($1)", name)[0].as<std::string>();
    tx.commit();
    return role;
  }

  // Allows the clerk whose role is `role` the menu items, and takes them
  // as his next log-on does.
  void allow(const std::string& role, std::initializer_list<const char*> items) {
    for (const char* item : items)
      exec_params("insert into protect (mnu_name, user_id, permit) select $2, userid, -1 from users "
                  "where pelm_user_role(user1) = $1",
                  role, std::string(item));
    exec_params("select pelm_take_rights(userid) from users where pelm_user_role(user1) = $1", role);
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
  // What a clerk needs still works: the user list, the menu rights, the
  // masters his rights' windows write.
  allow(clerk, {"repsmm"});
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

  // The server functions refuse a clerk without the right too, and he
  // cannot make or change a role through the one that makes users' roles.
  const std::string other = "other_" + file.name();
  EXPECT_NE(refusal(*c, "select pelm_add_user($1, $2)", {other, db::scram_verifier("x")}).find("permission denied"),
            std::string::npos);
  EXPECT_NE(refusal(*c, "select pelm_make_user_role($1, $2)", {other, db::scram_verifier("x")}), "");
  EXPECT_NE(refusal(*c, "select pelm_make_user_role('admin', $1)", {db::scram_verifier("taken")}), "");
  for (const std::string sql :
       {"select pelm_drop_user(1)", "select pelm_set_permission(2, 1, true)", "select pelm_remove_permissions(2)",
        "select pelm_reset_logged()", "select pelm_rename_user(1, 'boss')",
        "select pelm_make_rights_rows(1, '[{\"n\":\"mmsec\",\"c\":\"x\",\"o\":1,\"l\":1}]')"})
    EXPECT_NE(refusal(*c, sql).find("permission denied"), std::string::npos) << sql;
  EXPECT_EQ(value_of<int>("select count(*) from pg_roles where rolname = pelm_user_role($1)", other), 0);
  EXPECT_EQ(value<std::string>("select user1 from users where userid = 1"), "admin");
  EXPECT_NO_THROW(sign_on(file, file.admin_role(), test::kAdminPassword));

  // Nor can he try passwords against the verifiers the log-on proves them
  // by, set a role's password, or end another user's sessions.
  const std::string guess = db::scram_verifier("admin-secret");
  EXPECT_NE(refusal(*c, "select pelm_password_proved(1, $1)", {guess}).find("permission denied"), std::string::npos);
  EXPECT_NE(refusal(*c, "select pelm_restore_role_passwords()").find("permission denied"), std::string::npos);
  EXPECT_NE(refusal(*c, "select pelm_end_user_sessions(1, $1)", {guess}).find("permission denied"), std::string::npos);
  EXPECT_NE(refusal(*c, "select pelm_end_role_sessions($1)", {file.admin_role()}), "");
  pqxx::nontransaction alive(conn());
  EXPECT_NO_THROW(alive.exec("select 1")) << "the administrator's session stays";
}

// A clerk made by the program, on a plain SQL client: the balances' moves,
// the number series and the server's log are written only by the rules'
// own functions. He still reads the counters and takes numbers (a series'
// with the right of a window that saves its documents, as of his log-on);
// he locks the counters as the start numbers' reset does only with its
// right, and a start number needs that right, on the server too.
TEST_F(FileRightsTest, ClerkWritesNoMoveNoCounterAndNothingIntoTheLog) {
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  auto c = sign_on(file, clerk, "pw-one");
  const char* refused[] = {
      "insert into ledger_moves (acct, book, amt) values (1, 0, 999)",
      "update ledger_moves set amt = 0",
      "delete from ledger_moves",
      "select setval('vno_seq', 1, false)",
      "select setval('bills_code_seq', 1)",
      "select setval('inv_code_seq', 1)",
      "update counter_series set next_no = 1",
      "delete from counter_series",
      "update sequences set cash_bill_no = 1",
      "update sequences set vno = 1",
      "update sequences_row set bills_code = 0",
      "select pg_logical_emit_message(true, 'x', repeat('x', 1000))",
      "select pg_logical_emit_message(false, 'x', 'x'::bytea)",
      "select pelm_set_start_number('cash_bill_no', 1)",
      "select pelm_take_series_number('cash_bill_no')",  // he saves no sale bill
      "select * from sequences for update",
  };
  for (const char* sql : refused) EXPECT_NE(refusal(*c, sql).find("permission denied"), std::string::npos) << sql;
  allow(clerk, {"mnu_sale"});
  // A sale bill's save takes the numbers of what it adds; it adds no lot
  // and does not lock the counters.
  for (const char* sql : {"select * from sequences for update", "select nextval('inv_code_seq')"})
    EXPECT_NE(refusal(*c, sql).find("permission denied"), std::string::npos) << sql;
  const char* allowed[] = {
      "select nextval('vno_seq'), nextval('bills_code_seq')",
      "select pelm_take_series_number('cash_bill_no')",
      "select count(*) from ledger_moves",
      "select pelm_log_on_disk()",
  };
  for (const char* sql : allowed) EXPECT_EQ(refusal(*c, sql), "") << sql;
  EXPECT_EQ(value<int>("select cash_bill_no from sequences"), 2) << "the number taken, nothing else";

  allow(clerk, {"mmstart"});
  EXPECT_EQ(refusal(*c, "select * from sequences for update"), "");
  EXPECT_NE(refusal(*c, "update sequences set cash_bill_no = 1").find("permission denied"), std::string::npos)
      << "the counters are locked through the view, never written";
  EXPECT_EQ(refusal(*c, "select pelm_set_start_number('cash_bill_no', 40)"), "");
  EXPECT_EQ(value<int>("select cash_bill_no from sequences"), 40);
  EXPECT_NE(refusal(*c, "select pelm_set_start_number('cash_bill_no', 0)"), "");
  EXPECT_FALSE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
}

// A file whose rights an older release set: the group wrote the moves and
// the counters, and everybody could write into the log. The upgrade closes
// them.
TEST_F(FileRightsTest, TheUpgradeTakesTheWritesOfTheRulesObjectsFromTheGroup) {
  const std::string g = conn().quote_name(file.group());
  exec("grant insert, update, delete on ledger_moves, counter_series, sequences_row to " + g);
  exec("grant update on sequence vno_seq, bills_code_seq, inv_code_seq to " + g);
  exec("grant execute on function pg_logical_emit_message(boolean, text, text) to public");
  exec("grant execute on function ledger_moves_apply() to " + g);
  EXPECT_TRUE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));

  const UpgradeReport report = upgrade_schema(system());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  EXPECT_FALSE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  auto c = sign_on(file, clerk, "pw-one");
  for (const char* sql : {"insert into ledger_moves (acct, book, amt) values (1, 0, 999)",
                          "update counter_series set next_no = 1", "select setval('vno_seq', 1, false)",
                          "select pg_logical_emit_message(true, 'x', 'x')"})
    EXPECT_NE(refusal(*c, sql).find("permission denied"), std::string::npos) << sql;
  EXPECT_FALSE(value_of<bool>("select has_function_privilege($1, 'ledger_moves_apply()', 'execute')", file.group()));
  EXPECT_EQ(value<std::string>("select proowner::regrole::text from pg_proc where proname = 'ledger_moves_apply'"),
            "pelm_rule_keeper");
}

// A clerk's `update ledger_acts set clos_bal = 9999999999999.99` stopped
// every other save with "numeric field overflow", and his call of
// ledger_balance_apply moved a balance with no day-book row. The balances
// are the rules' alone; a clerk with the accounts' modification right still
// changes everything else of an account, and his opening balance still
// moves the current one by the rule. Nor does his session take the locks
// of the series' queue or of another user's log-on, nor any advisory lock
// of its own: only the program's locks, through the file's function, of
// what his rights write.
TEST_F(FileRightsTest, AClerkWritesNoBalanceAndTakesNoLockOfTheRules) {
  exec("insert into ledger_grps (code, name, parent) values (91, 'DEBTORS', 24)");
  exec("insert into ledger_acts (code, name, type, opbal) values (101, 'CUSTOMER A', 91, 500)");
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  const std::string other = add_clerk(file, "other", "pw-two");
  const int other_id = value_of<int>("select userid from users where pelm_user_role(user1) = $1", other);
  const int clerk_id = value_of<int>("select userid from users where pelm_user_role(user1) = $1", clerk);
  auto c = sign_on(file, clerk, "pw-one");
  EXPECT_NE(refusal(*c, "select pelm_take_lock('pelm.masters.ledger_acts', 101)").find("permission denied"),
            std::string::npos)
      << "the lock of a table his rights do not write";
  allow(clerk, {"moddell"});
  const std::vector<std::pair<std::string, std::vector<std::string>>> refused = {
      {"update ledger_acts set clos_bal = 9999999999999.99", {}},
      {"update ledger_acts set un_clos_bal = 1 where code = 101", {}},
      {"select ledger_balance_apply(array[101], array[0], array[5.0])", {}},
      {"select pg_advisory_lock(hashtext('pelm.counter_series'), hashtext('cash_bill_no'))", {}},
      {"select pg_advisory_xact_lock(hashtext('pelm.counter_series'), hashtext('cash_bill_no'))", {}},
      {"select pg_try_advisory_lock($1::integer, $2::integer)", {std::to_string(kLogOnLockClass), std::to_string(other_id)}},
      {"select pg_advisory_lock(42)", {}},
      {"select pg_advisory_lock_shared(42)", {}},
      {"select pg_advisory_xact_lock(42)", {}},
      {"select pg_try_advisory_xact_lock(43)", {}},
      {"select pelm_take_log_on($1::integer)", {std::to_string(other_id)}},
  };
  for (const auto& [sql, params] : refused)
    EXPECT_NE(refusal(*c, sql, params).find("permission denied"), std::string::npos) << sql;
  EXPECT_EQ(refusal(*c, "update ledger_acts set name = 'CUSTOMER A1', opbal = 600 where code = 101"), "");
  EXPECT_EQ(value<std::string>("select clos_bal::text from ledger_acts where code = 101"), "600.00");
  EXPECT_EQ(refusal(*c, "select pelm_take_lock('pelm.masters.ledger_acts', 101)"), "");
  EXPECT_EQ(refusal(*c, "select pelm_take_log_on($1::integer)", {std::to_string(clerk_id)}), "");
  EXPECT_FALSE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
}

// A file whose rights an older release set: the group updated the whole of
// ledger_acts, called ledger_balance_apply, and took any advisory lock. The
// upgrade closes them, and a column the upgrade adds later is updated by
// the accounts' modification right.
TEST_F(FileRightsTest, TheUpgradeTakesTheBalancesAndTheRulesLocksFromTheGroup) {
  const std::string g = conn().quote_name(file.group());
  exec("grant update on ledger_acts to " + g);
  exec("grant execute on function ledger_balance_apply(integer[], integer[], numeric[]) to " + g);
  exec("grant execute on function pg_advisory_lock(integer, integer), pg_advisory_lock(bigint) to public");
  exec("comment on view sequences is 'pelm counters 5'");
  EXPECT_TRUE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
  const UpgradeReport report = upgrade_schema(system());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  EXPECT_FALSE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  auto c = sign_on(file, clerk, "pw-one");
  allow(clerk, {"moddell"});
  for (const char* sql : {"update ledger_acts set clos_bal = 1", "select ledger_balance_apply(null, null, null)",
                          "select pg_advisory_lock(1, 2)", "select pg_advisory_lock(2)"})
    EXPECT_NE(refusal(*c, sql).find("permission denied"), std::string::npos) << sql;
  EXPECT_EQ(refusal(*c, "update ledger_acts set name = name, opbal = opbal"), "");
  EXPECT_EQ(value<std::string>("select proowner::regrole::text from pg_proc where proname = 'ledger_balance_apply'"),
            "pelm_rule_keeper");

  exec("alter table ledger_acts add column later_note varchar(10) not null default '-'");
  EXPECT_TRUE(value_of<bool>(file_rights_needed_sql(), file_rights_version())) << "a column the right cannot update";
  ASSERT_TRUE(upgrade_schema(system()).ok());
  EXPECT_EQ(refusal(*c, "update ledger_acts set later_note = 'X'"), "");
}

TEST_F(FileRightsTest, AdministratorCannotTakeServerPowers) {
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  auto admin = file.connect();
  const std::string me = conn().quote_name(file.admin_role());
  EXPECT_EQ(value_of<bool>("select rolcreaterole or rolsuper or rolcreatedb from pg_roles where rolname = $1",
                           file.admin_role()),
            false);
  const std::string refused[] = {
      "grant pg_execute_server_program to " + me,
      "grant pg_read_server_files to " + me,
      "alter role " + conn().quote_name(clerk) + " password 'taken'",
      "alter role \"SYSTEM\" password 'taken'",
      "create role intruder login password 'x'",
      "grant pelm_role_admin to " + me,
      "set role pelm_role_admin",
  };
  for (const auto& sql : refused) EXPECT_NE(refusal(*admin, sql), "") << sql;
  EXPECT_NO_THROW(sign_on(file, clerk, "pw-one"));

  // The functions only reach the roles of this file's users: a row named
  // like the server's superuser stands for a role of this file, never for
  // the superuser.
  const std::string stored = db::scram_verifier("x");
  exec_params("insert into users (userid, user1, password) values (50, 'SYSTEM', $1)", stored);
  EXPECT_NE(refusal(*admin, "select pelm_change_password(50, $1, $2)", {stored, db::scram_verifier("taken")}), "");
  EXPECT_EQ(refusal(*admin, "select pelm_drop_user(50)"), "");
  EXPECT_EQ(value<int>("select count(*) from pg_roles where rolname = 'SYSTEM'"), 1);
  EXPECT_EQ(value<int>("select count(*) from users where userid = 50"), 0);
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

  const UpgradeReport report = upgrade_schema(system());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  EXPECT_FALSE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
  EXPECT_FALSE(value<bool>("select has_database_privilege('pelm_users', current_database(), 'connect')"));
  EXPECT_FALSE(value<bool>("select has_table_privilege('pelm_users', 'daybok', 'select')"));
  // The clerk signs on as a role of this file with the password of the role
  // he signed on as (his row holds none); the shared role gets nothing here.
  const std::string own = value_of<std::string>("select pelm_user_role($1)", clerk);
  EXPECT_TRUE(value_of<bool>("select pg_has_role($1, $2, 'member')", own, file.group()));
  EXPECT_FALSE(value_of<bool>("select pg_has_role($1, $2, 'member')", clerk, file.group()));
  EXPECT_TRUE(value_of<bool>("select pg_has_role($1, $2, 'member')", file.admin_role(), file.group()));
  EXPECT_FALSE(value_of<bool>("select rolcreaterole from pg_roles where rolname = $1", own));
  EXPECT_THROW(sign_on(file, clerk, "pw-old"), std::exception);

  auto c = sign_on(file, own, "pw-old");
  EXPECT_EQ(refusal(*c, "select count(*) from daybok"), "");
  EXPECT_NE(refusal(*c, "update users set user1 = 'x' where userid = 1"), "");
}

// A new data file made by the creation scripts, with its own administrator.
class NewFileRightsTest : public FileRightsTest {
 protected:
  NewFileRightsTest() {
    name_ = "t_new_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_);
    admin_ = "boss_" + name_;
  }
  ~NewFileRightsTest() override {
    test::drop_database(name_);
    auto c = server();
    pqxx::nontransaction tx(*c);
    tx.exec0("drop role if exists " + tx.quote_name(group_of(name_)));
  }
  // The roles the program made for the users of a file of this name.
  int user_roles_of(const std::string& database) {
    return on_server<int>("select count(*) from pg_roles where substring(shobj_description(oid, 'pg_authid') "
                          "from '^Pelm user .* of data file (.*), database oid [0-9]+$') = $1",
                          database);
  }
  static std::unique_ptr<pqxx::connection> server() {
    return db::open(test::TestServer::get().system_target(db::kServerDatabase));
  }
  static std::string group_of(const std::string& database) { return "pelm_" + database + "_users"; }
  NewDataFile new_file() const {
    return {.database = name_, .firm_name = "NEW PHARMA", .fy_start = "2026-04-01", .fy_end = "2027-03-31",
            .package1 = 1111, .admin_name = admin_, .admin_password = "boss-secret"};
  }
  void create(const NewDataFile& f) {
    create_data_file(test::TestServer::get().system_target(""), f, std::filesystem::path(PELM_SOURCE_DIR) / "createfile");
  }
  template <typename T>
  T on_server(const std::string& sql, const std::string& param) {
    auto c = server();
    pqxx::nontransaction tx(*c);
    return tx.exec_params1(sql, param)[0].as<T>();
  }
  bool database_exists(const std::string& name) {
    return on_server<bool>("select exists (select 1 from pg_database where datname = $1)", name);
  }
  bool role_exists(const std::string& name) {
    return on_server<bool>("select exists (select 1 from pg_roles where rolname = $1)", name);
  }
  // The groups `name` is a member of (pelm_file_users, which marks every
  // user's role and holds no right, left out).
  int memberships(const std::string& name) {
    return on_server<int>("select count(*) from pg_auth_members m join pg_roles r on r.oid = m.member "
                          "join pg_roles g on g.oid = m.roleid where r.rolname = $1 and g.rolname <> 'pelm_file_users'",
                          name);
  }

  std::string name_, admin_;
  static inline int counter_ = 0;
};

TEST_F(FileRightsTest, NoUserTakesANameKeptForTheProgramsRoles) {
  add_clerk(file, "clerk", "pw-one");
  const std::string clerk = "clerk_" + file.name();
  const int clerk_id = value_of<int>("select userid from users where user1 = $1", clerk);
  const std::string kept[] = {"pelm_" + file.name() + "_users", "pelm_later_users", "PELM_ROLE_ADMIN", "Pelm_x",
                              "pg_monitor", "pg_anything", "SYSTEM", "system", "brask", "BRASK", "Brask1"};
  for (const auto& name : kept) {
    SCOPED_TRACE(name);
    EXPECT_NE(refusal(conn(), "select pelm_add_user($1, $2)", {name, db::scram_verifier("x")})
                  .find("KEPT FOR THE PROGRAM'S OWN ROLES"),
              std::string::npos);
    EXPECT_NE(refusal(conn(), "select pelm_rename_user($1, $2)", {std::to_string(clerk_id), name})
                  .find("KEPT FOR THE PROGRAM'S OWN ROLES"),
              std::string::npos);
    EXPECT_TRUE(reserved_role_name(name));
  }
  EXPECT_EQ(value_of<int>("select count(*) from users where user1 <> $1 and userid <> 1", clerk), 0);
  EXPECT_EQ(value_of<std::string>("select user1 from users where userid = $1", clerk_id), clerk);
  // Names that merely hold the words are anybody's.
  for (const std::string name : {"pelmer", "systems", "xpelm_", "brasko"}) EXPECT_FALSE(reserved_role_name(name)) << name;
}

TEST_F(FileRightsTest, AClerkCannotLookIntoRelationsWithPgstattuple) {
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  auto c = sign_on(file, clerk, "pw-one");
  for (const std::string sql : {"select * from pgstattuple('users')", "select * from pgstattuple('public.users'::regclass)",
                                "select * from pgstatindex('users_pkey')", "select pg_relpages('users')",
                                "select * from pgstattuple_approx('daybok'::regclass)"})
    EXPECT_NE(refusal(*c, sql).find("permission denied for function"), std::string::npos) << sql;
  // The table maintenance, as the program's superuser, still reads them.
  EXPECT_GE(value<int>("select count(*) from pgstatindex('users_pkey')"), 1);
  EXPECT_FALSE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
}

TEST_F(NewFileRightsTest, AUserNamedLikeALaterFilesGroupGetsNothingOfIt) {
  // Another firm's user took the name of the group that file name_ would get
  // (as an older release let him), with a password he knows.
  const std::string squatter = group_of(name_);
  roles_.push_back(squatter);
  exec("create role " + conn().quote_name(squatter) + " login password 'squat'");
  exec_params("insert into users (userid, user1, password) values (60, $1, '-')", squatter);
  exec("grant " + conn().quote_name(file.group()) + " to " + conn().quote_name(squatter));

  try {
    create(new_file());
    ADD_FAILURE() << "the file was made with a group somebody else holds";
  } catch (const pqxx::sql_error& e) {
    EXPECT_EQ(e.sqlstate(), "42710");
    EXPECT_NE(std::string(e.what()).find("is not the group of data file " + name_ + ": it can log in"),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(database_exists(name_));
  EXPECT_EQ(user_roles_of(name_), 0) << "nothing is made";
  EXPECT_EQ(memberships(squatter), 1) << "only his own file's group";

  // Nor a NOLOGIN role of that name that the program did not make.
  exec("alter role " + conn().quote_name(squatter) + " nologin");
  EXPECT_THROW(create(new_file()), pqxx::sql_error);
  EXPECT_FALSE(database_exists(name_));
  exec("drop owned by " + conn().quote_name(squatter));
  exec("drop role " + conn().quote_name(squatter));

  // With the name free, the file is made and marks its group as its own.
  create(new_file());
  EXPECT_TRUE(on_server<std::string>("select shobj_description(oid, 'pg_authid') from pg_roles where rolname = $1",
                                     squatter)
                  .starts_with("Pelm group of data file " + name_ + ", database oid "));
}

// The name of another file's user is free for the new file's
// administrator: two people, two roles, two passwords.
TEST_F(NewFileRightsTest, AnotherFilesUserNameIsFreeForTheNewFilesAdministrator) {
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  NewDataFile f = new_file();
  f.admin_name = "clerk_" + file.name();
  create(f);
  const std::string boss = test::TestServer::get().role_of(name_, f.admin_name);
  EXPECT_NE(boss, clerk);
  EXPECT_NO_THROW(sign_on(file, clerk, "pw-one")) << "his password is his still";
  EXPECT_EQ(memberships(clerk), 1);
  db::Target t = test::TestServer::get().system_target(name_);
  t.role = boss;
  t.password = "boss-secret";
  EXPECT_NO_THROW(db::open(t));
  t.database = file.name();
  EXPECT_THROW(db::open(t), std::exception) << "the new administrator gets nothing of the other file";
  t.role = clerk;
  t.password = "pw-one";
  t.database = name_;
  EXPECT_THROW(db::open(t), std::exception) << "nor its clerk anything of the new one";

  f.admin_name = " System ";
  EXPECT_THROW(create(f), std::invalid_argument);
  f.admin_name = "pelm_boss";
  EXPECT_THROW(create(f), std::invalid_argument);
}

TEST_F(NewFileRightsTest, AGroupLeftByADroppedFileOfTheSameNameComesWithoutItsUsers) {
  create(new_file());
  const std::string old_clerk = "clerk_" + name_;
  roles_.push_back(old_clerk);
  std::string old_clerk_role;
  {
    db::Target t = test::TestServer::get().system_target(name_);
    t.role = test::TestServer::get().role_of(name_, admin_);  // added by the file's administrator, as the users window does
    t.password = "boss-secret";
    roles_.push_back(t.role);
    auto c = db::open(t);
    pqxx::work tx(*c);
    tx.exec_params("select pelm_add_user($1, $2)", old_clerk, db::scram_verifier("old"));
    old_clerk_role = tx.exec_params1("select pelm_user_role($1)", old_clerk)[0].as<std::string>();
    roles_.push_back(old_clerk_role);
    tx.commit();
  }
  {
    // Dropped by hand: its users' roles stay behind, members of its group.
    auto c = server();
    pqxx::nontransaction tx(*c);
    tx.exec0("drop database " + tx.quote_name(name_) + " with (force)");
  }
  ASSERT_TRUE(role_exists(group_of(name_)));
  ASSERT_EQ(memberships(old_clerk_role), 1);

  create(new_file());
  EXPECT_EQ(memberships(old_clerk_role), 0) << "the dropped file's user is no member of the new file's group";
  auto c = db::open(test::TestServer::get().system_target(name_));
  pqxx::work tx(*c);
  EXPECT_TRUE(tx.exec_params1("select pg_has_role(pelm_user_role($1), $2, 'member')", admin_, group_of(name_))[0]
                  .as<bool>());
  EXPECT_EQ(tx.exec1("select shobj_description(oid, 'pg_authid') = pelm_group_mark() from pg_roles "
                     "where rolname = pelm_file_group()")[0]
                .as<bool>(),
            true);
}

TEST_F(FileRightsTest, TheUpgradeMarksTheGroupAnOlderReleaseMade) {
  const std::string clerk = add_clerk(file, "clerk", "pw-one");
  exec("comment on role " + conn().quote_name(file.group()) + " is null");
  exec("comment on function pelm_file_group() is 'older'");
  EXPECT_TRUE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
  const UpgradeReport report = upgrade_schema(system());
  ASSERT_TRUE(report.ok()) << report.failures.front();
  EXPECT_FALSE(value_of<bool>(file_rights_needed_sql(), file_rights_version()));
  EXPECT_TRUE(value_of<bool>("select pg_has_role($1, $2, 'member')", clerk, file.group()));
  EXPECT_NO_THROW(sign_on(file, clerk, "pw-one"));
}

}  // namespace
}  // namespace pelm::schema
