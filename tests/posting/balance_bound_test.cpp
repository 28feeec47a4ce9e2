// The balances' bound across sessions: several sessions of one clerk each
// write a day-book row that takes the cash to the bound, and commit in
// turn, in other orders, or while the administrator's receipt waits at its
// own commit. Whatever the order, no commit takes a balance past the bound
// away from nothing and none fails with "numeric field overflow": a commit
// that would is refused as the statement would have been (SQLSTATE 22003,
// the account named), the administrator's receipt saves or is told
// "INVALID DATA" (his own entry past the bound) or, refused at its commit,
// that the cash would pass the bound, naming it (and saves once the clerk's
// rows are gone), and the books are whole.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "posting/books_whole.h"
#include "schema/counter_rules.h"
#include "support/second_user.h"
#include "support/test_server.h"
#include "vouchers/voucher_posting.h"

namespace pelm::posting {
namespace {

using vouchers::AddedLine;

class BalanceBoundTest : public test::DataFileTest {
 protected:
  static constexpr int kCash = 1, kCustomer = 501, kExpense = 301;

  void SetUp() override {
    exec("insert into ledger_acts (code, name, type) values (501, 'MEDICO STORES', 24), (301, 'DISCOUNT ALLOWED', 29)");
  }

  // A cash receipt of 250 on account from the customer, as the receipt
  // window adds it.
  std::variant<AddedLine, core::Notice> receive() {
    vouchers::VoucherLine l;
    l.kind = vouchers::VoucherKind::Receipt;
    l.vdate = QDate(2026, 6, 10);
    l.party = kCustomer;
    l.counter = kCash;
    l.ref = vouchers::RefKind::OnAccount;
    l.reference = "ON ACCOUNT";
    l.amount = *Money::parse("250");
    return vouchers::add_line(conn(), l);
  }

  std::string cash() {
    return value<std::string>("select clos_bal::text || '/' || un_clos_bal::text from ledger_acts where code = 1");
  }
  long past_the_bound() {
    return value_of("select count(*) from ledger_acts where abs(clos_bal) > $1::numeric or abs(un_clos_bal) > $1::numeric",
                    std::string(schema::kLargestBalance));
  }
};

// One step of a case: "I3" session 3 of the clerk writes his row; "H3" it
// applies its moves at once (set constraints all immediate), holding the
// cash's row until it ends; "C3" it commits; "A" the administrator's
// receipt (while a session holds the cash, it runs until it waits for it,
// and is seen to its end after the last step). `refused`: the SQLSTATE the
// step is refused with, "" when it goes through.
struct Step {
  std::string what;
  std::string refused;
};

// What the clerk's rows move: "dr" debit the cash (away from nothing, as
// the receipt does), "cr" credit it, "un" debit it in "No Accounts".
struct Case {
  const char* what;
  const char* rows;
  std::vector<Step> steps;
  bool admin_saved;  // whether the administrator's receipt was saved
  const char* cash;  // clos_bal/un_clos_bal of the cash after the steps
  // What the administrator is told where his receipt was refused: refused
  // at its statement, his own entry takes the cash past the bound; at its
  // commit, the clerk's commit did, and the account is named.
  const char* told = "INVALID DATA";
};

const std::string kOverflow = "numeric field overflow";

TEST_F(BalanceBoundTest, NoCommitInAnyOrderTakesABalancePastTheBound) {
  const std::string past = "22003";
  std::vector<Step> ten_in_turn;
  for (int s = 0; s <= 10; ++s) ten_in_turn.push_back({"I" + std::to_string(s), ""});
  for (int s = 0; s <= 10; ++s) ten_in_turn.push_back({"C" + std::to_string(s), s == 0 ? "" : past});
  ten_in_turn.push_back({"A", ""});
  const Case cases[] = {
      {"eleven sessions commit in turn, then the receipt", "dr", ten_in_turn, false, "999999999999.99/0.00"},
      {"the receipt waits at its commit for the clerk's", "dr", {{"I0", ""}, {"I1", ""}, {"H0", ""}, {"A", ""},
       {"C0", ""}, {"C1", past}}, false, "999999999999.99/0.00",
       "THE BALANCE OF ACCOUNT 1 (CASH) WOULD COME TO 1000000000249.99, PAST 999999999999.99 EITHER WAY. NOTHING WAS "
       "SAVED."},
      {"the receipt saves between the clerk's row and his commit", "dr", {{"I0", ""}, {"A", ""}, {"C0", past}}, true,
       "250.00/0.00"},
      {"commits in the reverse order, a row after them", "dr", {{"I0", ""}, {"I1", ""}, {"I2", ""}, {"C2", ""},
       {"C1", past}, {"C0", past}, {"I3", past}, {"A", ""}}, false, "999999999999.99/0.00"},
      {"the clerk's rows take the cash the other way", "cr", {{"I0", ""}, {"I1", ""}, {"H0", ""}, {"A", ""},
       {"C0", ""}, {"C1", past}}, true, "-999999999749.99/0.00"},
      {"the clerk's rows in No Accounts", "un", {{"I0", ""}, {"I1", ""}, {"C0", ""}, {"A", ""}, {"C1", past}}, true,
       "250.00/999999999999.99"},
  };
  test::SecondUser clerk_user(conn(), file);
  clerk_user.allow({"mdaybok", "mmul_jv"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string row =
        std::string("insert into daybok (vno, vdate, recact, payact, amount, v_type, unact) values (0, '2026-06-10', ") +
        (std::string(c.rows) == "cr" ? "301, 1" : "1, 301") + ", " + schema::kLargestBalance + ", 'JV', " +
        (std::string(c.rows) == "un" ? "1" : "0") + ")";
    struct Session {
      std::unique_ptr<pqxx::connection> conn;
      std::unique_ptr<pqxx::work> tx;
      bool failed = false;
    };
    std::map<int, Session> sessions;
    std::future<std::variant<AddedLine, core::Notice>> admin;
    std::vector<std::string> messages;
    for (const auto& step : c.steps) {
      SCOPED_TRACE(step.what);
      if (step.what == "A") {
        admin = std::async(std::launch::async, [&] { return receive(); });
        // Until it ends or waits for a lock a session holds.
        for (int i = 0; i < 1000 && admin.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i)
          if (value_of("select count(*) from pg_stat_activity where usename = $1 and wait_event_type = 'Lock'",
                       file.admin_role()) > 0)
            break;
        continue;
      }
      Session& s = sessions[std::stoi(step.what.substr(1))];
      ASSERT_FALSE(s.failed) << "a step of a session refused before";
      if (!s.conn) {
        s.conn = clerk_user.connect();
        s.tx = std::make_unique<pqxx::work>(*s.conn);
        // Granted its rows as the journal's window is granted a voucher.
        s.tx->exec("select public.pelm_grant('voucher:JV', 0, array[0], 'save')");
      }
      std::string refused;
      try {
        if (step.what[0] == 'I') s.tx->exec0(row);
        if (step.what[0] == 'H') s.tx->exec0("set constraints all immediate");
        if (step.what[0] == 'C') s.tx->commit();
      } catch (const pqxx::sql_error& e) {
        refused = e.sqlstate();
        messages.push_back(e.what());
        EXPECT_NE(std::string(e.what()).find("account 1 (CASH)"), std::string::npos) << e.what();
        s.failed = true;
      }
      EXPECT_EQ(refused, step.refused) << (messages.empty() ? "" : messages.back());
      EXPECT_EQ(past_the_bound(), 0) << cash();
    }
    ASSERT_TRUE(admin.valid());
    const auto saved = admin.get();
    sessions.clear();
    EXPECT_EQ(past_the_bound(), 0) << cash();
    EXPECT_EQ(cash(), c.cash);
    for (const auto& m : messages) EXPECT_EQ(m.find(kOverflow), std::string::npos) << m;
    if (const auto* n = std::get_if<core::Notice>(&saved)) {
      EXPECT_FALSE(c.admin_saved) << n->text.toStdString() << " " << n->details.toStdString();
      EXPECT_EQ(n->text.toStdString(), c.told);
      EXPECT_NE(n->details.toStdString().find("CASH"), std::string::npos) << n->details.toStdString();
      EXPECT_EQ(n->details.toStdString().find(kOverflow), std::string::npos) << n->details.toStdString();
      EXPECT_EQ(value("select count(*) from daybok where v_type <> 'JV'"), 0) << "nothing of the receipt saved";
    } else {
      EXPECT_TRUE(c.admin_saved);
    }
    test::expect_books_whole(conn());

    // The clerk's rows taken out: the receipt saves.
    exec("delete from daybok where v_type = 'JV'");
    if (!c.admin_saved) {
      const auto again = receive();
      if (const auto* n = std::get_if<core::Notice>(&again))
        ADD_FAILURE() << n->text.toStdString() << " " << n->details.toStdString();
    }
    EXPECT_EQ(cash(), "250.00/0.00");
    test::expect_books_whole(conn());
    exec("delete from outstandings; delete from daybok");
  }
}

}  // namespace
}  // namespace pelm::posting
