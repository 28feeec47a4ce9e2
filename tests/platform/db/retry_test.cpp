// The retry pattern: work that clashes with another workstation is run again
// up to the caller's limit; a refusal that another try cannot mend (a check
// constraint) ends at once; running out of attempts gives the caller's text
// and leaves nothing written.
#include <gtest/gtest.h>

#include "platform/db/retry.h"
#include "support/test_server.h"

namespace pelm::db {
namespace {

class RetryTest : public test::DataFileTest {};

TEST_F(RetryTest, TransientFailuresAreRetriedUntilTheWorkSucceeds) {
  int calls = 0;
  const long got = with_retry(conn(), {.attempts = 5, .failure_text = "DATA CAN NOT BE UPDATED. TRY AGAIN."},
                              [&](pqxx::work& tx) {
                                tx.exec0("update sequences set vno = vno + 1");
                                if (++calls < 3) throw pqxx::sql_error("deadlock", "q", "40P01");
                                return tx.exec1("select vno from sequences")[0].as<long>();
                              });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(got, 2) << "the two failed attempts were rolled back";
}

TEST_F(RetryTest, GivesUpAfterTheLimitWithTheCallersText) {
  int calls = 0;
  try {
    with_retry(conn(), {.attempts = 4, .failure_text = "DATA CAN NOT BE UPDATED. TRY AGAIN."}, [&](pqxx::work& tx) {
      tx.exec0("update sequences set vno = vno + 1");
      ++calls;
      throw pqxx::sql_error("could not serialize", "q", "40001");
    });
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.user_text(), "DATA CAN NOT BE UPDATED. TRY AGAIN.");
    EXPECT_EQ(e.sqlstate(), "40001");
  }
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(value("select vno from sequences"), 1);
}

TEST_F(RetryTest, ACheckViolationIsNotRetried) {
  exec("insert into inventory (code, mcode, p_sqty) values (1, 1, 5)");
  int calls = 0;
  EXPECT_THROW(with_retry(conn(), {.attempts = 250, .failure_text = "NO STOCK"},
                          [&](pqxx::work& tx) {
                            ++calls;
                            tx.exec0("insert into bills (code, invt_ref, sqty) values (1, 1, 6)");
                          }),
               DbError);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(value("select a_sqty from inventory where code = 1"), 5);
}

}  // namespace
}  // namespace pelm::db
