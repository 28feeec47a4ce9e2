// The kit's transactions on the test server, as the file's administrator:
// statements outside a transaction block wait for a lock no longer than
// their bound while they run and leave the session's own lock wait as they
// found it; a transaction of with_retry's kind left without its commit
// writes nothing, and one committed writes.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/db/bounded.h"
#include "platform/db/retry.h"
#include "support/test_server.h"

namespace pelm::db {
namespace {

class BoundedTest : public test::DataFileTest {
 protected:
  std::string session_lock_wait() { return pqxx::nontransaction(conn()).exec1("show lock_timeout")[0].as<std::string>(); }
};

TEST_F(BoundedTest, StatementsLeaveTheSessionsLockWaitAsTheyFoundIt) {
  const struct {
    const char* session;  // the session's own lock wait before, if any
    const char* after;
  } cases[] = {
      {nullptr, "0"},
      {"'5s'", "5s"},
      {"1234", "1234ms"},  // the bound itself: nothing to give back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session ? c.session : "none");
    if (c.session) conn().set_variable("lock_timeout", c.session);
    {
      BoundedStatements tx(conn(), std::chrono::milliseconds(1234));
      EXPECT_EQ(tx.exec1("show lock_timeout")[0].as<std::string>(), "1234ms");
    }
    EXPECT_EQ(session_lock_wait(), c.after);
    pqxx::nontransaction(conn()).exec("reset lock_timeout");
  }
}

TEST_F(BoundedTest, ATransactionLeftWithoutItsCommitWritesNothing) {
  exec("create table t (n int)");
  share_with_users("t");
  {
    BoundedTransaction tx(conn(), {});
    tx.exec0("insert into t values (1)");
  }
  EXPECT_EQ(value("select count(*) from t"), 0);
  {
    BoundedTransaction tx(conn(), {});
    tx.exec0("insert into t values (2)");
    tx.commit();
  }
  EXPECT_EQ(value("select coalesce(sum(n), 0) from t"), 2);
  EXPECT_EQ(session_lock_wait(), "0") << "the bound was the transaction's alone";
}

}  // namespace
}  // namespace pelm::db
