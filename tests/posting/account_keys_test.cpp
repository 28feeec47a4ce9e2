// Every posting names accounts that exist, whoever writes it: the day book's
// and the open items' account columns are keyed to the accounts, a row
// naming an account the file does not have is refused with the account's
// code (the text a window shows), and an account that rows name cannot be
// deleted by any writer.
#include <gtest/gtest.h>

#include <functional>

#include "platform/money/money_sql.h"
#include "posting/day_book.h"
#include "posting/ledger_identity.h"
#include "posting/open_items.h"
#include "posting/posting_error.h"
#include "support/test_server.h"

namespace pelm::posting {
namespace {

class AccountKeysTest : public test::DataFileTest {
 protected:
  void SetUp() override { exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO STORES', 24)"); }

 public:
  DayRow row(int recact, int payact) {
    DayRow r;
    r.vno = 12;
    r.v_type = "JV";
    r.vdate = QDate(2026, 6, 1);
    r.recact = recact;
    r.payact = payact;
    r.amount = *Money::parse("25.00");
    return r;
  }
  long rows_written() {
    return value("select (select count(*) from daybok) + (select count(*) from outstandings)");
  }
};

struct MissingCase {
  const char* what;
  std::int32_t account;
  std::function<void(pqxx::work&, AccountKeysTest&)> write;
};

TEST_F(AccountKeysTest, ARowNamingAnAccountThatDoesNotExistIsRefusedNamingIt) {
  // The fault: such a row was written, and the trial balance was off by its amount.
  std::int64_t saved = 0;
  {
    pqxx::work tx(conn());
    saved = write_row(tx, row(501, 1));
    tx.commit();
  }
  const std::vector<MissingCase> cases = {
      {"a debit to an account never made", 9001, [](pqxx::work& tx, AccountKeysTest& t) { write_row(tx, t.row(9001, 1)); }},
      {"a credit to an account never made", 9002, [](pqxx::work& tx, AccountKeysTest& t) { write_row(tx, t.row(1, 9002)); }},
      {"a saved row rewritten to another account", 9004,
       [&](pqxx::work& tx, AccountKeysTest& t) {
         DayRow r = t.row(501, 9004);
         r.code = saved;
         write_row(tx, r);
       }},
      {"an open item of a party never made", 9003,
       [](pqxx::work& tx, AccountKeysTest&) {
         OpenItem item;
         item.vno = 12;
         item.v_type = "JV";
         item.party_act = 9003;
         item.bill_no = "ADVANCE";
         item.amount = *Money::parse("25.00");
         open_item(tx, item);
       }},
  };
  const long before = rows_written();
  for (const auto& c : cases) {
    pqxx::work tx(conn());
    try {
      c.write(tx, *this);
      ADD_FAILURE() << c.what << ": written";
    } catch (const PostingError& e) {
      EXPECT_EQ(e.fault(), PostingFault::MissingAccount) << c.what;
      EXPECT_EQ(e.account(), c.account) << c.what;
      EXPECT_EQ(e.user_text(), "ACCOUNT CODE " + std::to_string(c.account) +
                                   " DOES NOT EXIST. IT MAY HAVE BEEN DELETED. SELECT THE ACCOUNT AGAIN.")
          << c.what;
    }
  }
  EXPECT_EQ(rows_written(), before);
  EXPECT_EQ(value("select recact * 10000 + payact from daybok"), 501 * 10000 + 1);
  EXPECT_EQ(test::ledger_identity_faults(conn()), std::vector<std::string>{});
}

TEST_F(AccountKeysTest, AnAccountThatRowsNameCannotBeDeletedByAnyWriter) {
  {
    pqxx::work tx(conn());
    write_row(tx, row(501, 1));
    tx.commit();
  }
  EXPECT_THROW(exec("delete from ledger_acts where code = 501"), pqxx::foreign_key_violation);
  exec("delete from daybok");
  {
    pqxx::work tx(conn());
    OpenItem item;
    item.vno = 12;
    item.v_type = "JV";
    item.party_act = 501;
    item.amount = *Money::parse("25.00");
    open_item(tx, item);
    tx.commit();
  }
  EXPECT_THROW(exec("delete from ledger_acts where code = 501"), pqxx::foreign_key_violation);
  exec("delete from outstandings");
  exec("delete from ledger_acts where code = 501");
  EXPECT_EQ(value("select count(*) from ledger_acts where code = 501"), 0);
}

}  // namespace
}  // namespace pelm::posting
