// Connection strings and login roles against the test server: a role whose
// name and password hold quotes, backslashes and blanks is made and signs on
// with exactly that password; a wrong password is refused by the server.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "support/test_server.h"

namespace pelm::db {
namespace {

TEST(ConnectionString, QuotesEveryValue) {
  Target t{.host = "/tmp/x y", .port = 5444, .database = "db", .role = "o'brien", .password = "a\\b' c"};
  const auto s = connection_string(t);
  EXPECT_NE(s.find("host='/tmp/x y'"), std::string::npos);
  EXPECT_NE(s.find("user='o\\'brien'"), std::string::npos);
  EXPECT_NE(s.find("password='a\\\\b\\' c'"), std::string::npos);
}

TEST(ConnectionString, HasTimeoutKeepalivesAndTheSslModeQuoted) {
  Target t{.host = "db.example", .database = "db", .role = "r", .sslmode = "require"};
  const auto s = connection_string(t);
  for (const char* part : {"connect_timeout='10'", "keepalives='1'", "keepalives_idle='60'",
                           "keepalives_interval='10'", "keepalives_count='6'", "sslmode='require'", "port='5444'"})
    EXPECT_NE(s.find(part), std::string::npos) << part << " in " << s;
  EXPECT_NE(connection_string(Target{}).find("sslmode='prefer'"), std::string::npos);
}

TEST(ScramVerifier, MatchesOnlyItsPassword) {
  const auto v = scram_verifier("s3cret pass");
  EXPECT_EQ(v.rfind("SCRAM-SHA-256$4096:", 0), 0u);
  EXPECT_TRUE(verifier_matches(v, "s3cret pass"));
  EXPECT_FALSE(verifier_matches(v, "s3cret pas"));
  EXPECT_FALSE(verifier_matches("plain text", "plain text"));
  EXPECT_NE(scram_verifier("x"), scram_verifier("x")) << "each verifier has its own salt";
}

class LoginRoleTest : public test::DataFileTest {
 protected:
  // Roles are made and dropped as SYSTEM.
  void TearDown() override {
    pqxx::work tx(system());
    for (const auto& r : made_) {
      tx.exec0("drop owned by " + tx.quote_name(r));
      tx.exec0("drop role " + tx.quote_name(r));
    }
    tx.commit();
  }
  void make(const std::string& role, const std::string& password) {
    pqxx::work tx(system());
    create_login_role(tx, role, password);
    tx.exec0("grant connect on database " + tx.quote_name(file.name()) + " to " + tx.quote_name(role));
    tx.commit();
    made_.push_back(role);
  }
  Target as(const std::string& role, const std::string& password) {
    auto t = file.target();
    t.role = role;
    t.password = password;
    return t;
  }
  std::vector<std::string> made_;
};

TEST_F(LoginRoleTest, NameAndPasswordWithQuotesSignOnAsTyped) {
  const std::string role = "D'SOUZA \"JR\"";
  const std::string password = "it's a \\ pass";
  make(role, password);

  auto c = open(as(role, password));
  pqxx::nontransaction tx(*c);
  EXPECT_EQ(tx.exec1("select current_user")[0].as<std::string>(), role);
  auto attrs = tx.exec_params1("select rolsuper, rolcreatedb, rolcreaterole from pg_roles where rolname = $1", role);
  EXPECT_FALSE(attrs[0].as<bool>());
  EXPECT_FALSE(attrs[1].as<bool>());
  EXPECT_FALSE(attrs[2].as<bool>());
}

TEST_F(LoginRoleTest, WrongPasswordIsRefusedWithoutShowingIt) {
  make("CLERK1", "right-one");
  try {
    open(as("CLERK1", "wrong-one"));
    FAIL() << "a wrong password signed on";
  } catch (const DbError& e) {
    EXPECT_EQ(e.sqlstate(), "08000");
    EXPECT_EQ(std::string(e.what()).find("wrong-one"), std::string::npos);
  }
}

TEST_F(LoginRoleTest, ChangedPasswordReplacesTheOld) {
  make("CLERK2", "first");
  {
    pqxx::work tx(system());
    set_role_password(tx, "CLERK2", "second");
    tx.commit();
  }
  EXPECT_THROW(open(as("CLERK2", "first")), DbError);
  EXPECT_NO_THROW(open(as("CLERK2", "second")));
}

class HeldSessionTest : public test::DataFileTest {
 protected:
  void terminate(pqxx::connection& c) {
    value("select count(*) from pg_terminate_backend(" + std::to_string(c.backendpid()) + ")");
  }
};

// libpqxx reconnects a lost connection by itself at the next transaction;
// a connection that holds session state must fail as lost instead, and come
// back only through reconnect(), which takes the state again.
TEST_F(HeldSessionTest, ALostConnectionIsNotReconnectedBehindItsHoldersBack) {
  // A plain advisory lock stands for the session's state; the users take
  // theirs only through the file's functions, so SYSTEM holds it here.
  auto c = file.connect_system();
  hold_session_state(*c);
  {
    pqxx::nontransaction tx(*c);
    tx.exec("select pg_advisory_lock(4242)");
  }
  const int pid = c->backendpid();
  terminate(*c);
  for (int i = 0; i < 2; ++i) {
    try {
      pqxx::work tx(*c);
      tx.exec("select 1");
      FAIL() << "the lost connection was reconnected silently";
    } catch (const std::exception& e) {
      const DbError d = to_db_error(e, "FAILED");
      EXPECT_TRUE(d.connection_lost()) << d.sqlstate() << " " << e.what();
      EXPECT_EQ(d.user_text(), kConnectionLostText);
    }
  }

  int setups = 0;
  reconnect(*c, [&](pqxx::connection& conn) {
    ++setups;
    pqxx::nontransaction tx(conn);
    ASSERT_TRUE(tx.exec1("select pg_try_advisory_lock(4242)")[0].as<bool>());
  });
  EXPECT_EQ(setups, 1);
  EXPECT_NE(c->backendpid(), pid);
  EXPECT_EQ(value("select count(*) from pg_locks where locktype = 'advisory' and objid = 4242 and pid = " +
                  std::to_string(c->backendpid())),
            1);
}

TEST_F(HeldSessionTest, AReconnectWhoseSetUpIsRefusedLeavesTheConnectionClosed) {
  auto c = file.connect();
  hold_session_state(*c);
  terminate(*c);
  EXPECT_THROW(reconnect(*c, [](pqxx::connection&) { throw DbError("TAKEN", "held elsewhere"); }), DbError);
  EXPECT_FALSE(c->is_open());
  EXPECT_THROW(pqxx::work tx(*c), pqxx::broken_connection) << "still no silent reconnect";
}

}  // namespace
}  // namespace pelm::db
