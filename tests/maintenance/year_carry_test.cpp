// Inside the new year's file: the previous year's file is found among the
// listed data files; its pending bills come over once, numbered from this
// file's counter, with what is left of them; its closing balances become
// this file's opening balances.
#include <gtest/gtest.h>

#include "maintenance/year_carry.h"
#include "schema/carried_items.h"
#include "schema/schema_upgrade.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::maintenance {
namespace {

class YearCarryTest : public test::DataFileTest {
 protected:
  // `file` (from DataFileTest) is the previous year 2026-27; `here` the new one.
  YearCarryTest() : here_system(here.connect_system()), here_conn(here.connect()) {
    run(*here_system, "update super set dt1 = '2027-04-01', dt2 = '2028-03-31'");
  }
  ~YearCarryTest() override {
    here_conn.reset();
    here_system.reset();
  }
  static void run(pqxx::connection& c, const std::string& sql) {
    pqxx::work tx(c);
    tx.exec(sql);
    tx.commit();
  }
  template <typename T = std::string>
  T here_value(const std::string& sql) {
    pqxx::work tx(*here_conn);
    return tx.exec1(sql)[0].as<T>();
  }
  // The previous year's open items: a sale bill partly received, one of the
  // agent trade, a purchase bill paid in full, a pending credit note.
  void previous_items() {
    exec("insert into ledger_acts (code, name, type, op_dt) values (101, 'JOSE MEDICALS', 24, '2026-04-01'), "
         "(102, 'CIPLA LTD', 23, '2026-04-01')");
    exec("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt, ori_cr_amt, ca_sale) values "
         "(10, '1', '2026-05-01', 'SR', 101, 1000, 0, 0), (11, '2', '2026-06-01', 'SR', 101, 300, 0, 1), "
         "(12, 'P9', '2026-06-02', 'PB', 102, 0, 500, 0), (13, '3', '2026-07-01', 'CN', 101, 0, 80, 0)");
    exec("insert into outstandings (vno, v_type, party_act, ori_cr_amt, adj_no, adj_code) "
         "select 20, 'RT', 101, 400, 10, code from outstandings where vno = 10");
    exec("insert into outstandings (vno, v_type, party_act, ori_dr_amt, adj_no, adj_code) "
         "select 21, 'PT', 102, 500, 12, code from outstandings where vno = 12");
    run(*here_system, "insert into ledger_acts (code, name, type, op_dt) values (101, 'JOSE MEDICALS', 24, '2026-04-01')");
    run(*here_system, "update sequences set vno = 40");
  }
  db::Target previous() const { return file.target(); }

  test::DataFile here;
  // SYSTEM's connection to the new year, for the fixture's writes and the
  // upgrade; the administrator's, on which the carry runs.
  std::unique_ptr<pqxx::connection> here_system, here_conn;
};

TEST_F(YearCarryTest, ThePreviousYearIsTheListedFileWhoseYearEndsTheDayBefore) {
  db::Target user = here.target();
  const QStringList listed{QString::fromStdString(here.name()), "no_such_file", QString::fromStdString(file.name())};
  EXPECT_EQ(find_previous_year_file(user, listed, QDate(2027, 4, 1)), file.name());
  // An empty entry ends the list.
  EXPECT_EQ(find_previous_year_file(user, {QString::fromStdString(here.name()), "", QString::fromStdString(file.name())},
                                    QDate(2027, 4, 1)),
            std::nullopt);
  EXPECT_EQ(find_previous_year_file(user, listed, QDate(2027, 5, 1)), std::nullopt);
}

TEST_F(YearCarryTest, PendingBillsComeOverOnceNumberedFromTheCounterWithWhatIsLeft) {
  previous_items();
  auto out = fetch_pending_bills(*here_conn, previous());
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  EXPECT_EQ(out.message.toStdString(), "PENDING BILLS TRANSFERRED.");
  EXPECT_EQ(out.items, 2);
  pqxx::work tx(*here_conn);
  const auto rows = tx.exec("select vno, old_vno, dr_amt::text, ori_dr_amt::text, ca_sale, adj_no, bill_no, "
                            "bill_dt::text from outstandings order by vno");
  tx.commit();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].as<int>(), 40);
  EXPECT_EQ(rows[0][1].as<int>(), 10);
  EXPECT_EQ(rows[0][2].as<std::string>(), "600.00");
  EXPECT_EQ(rows[0][6].as<std::string>(), "1");
  EXPECT_EQ(rows[0][7].as<std::string>(), "2026-05-01");
  EXPECT_EQ(rows[1][0].as<int>(), 41);
  EXPECT_EQ(rows[1][1].as<int>(), 11);
  EXPECT_EQ(rows[1][4].as<int>(), 1);
  EXPECT_EQ(here_value<int>("select vno from sequences"), 42);

  // A receipt in the new year goes down from what was left.
  run(*here_system, "insert into outstandings (vno, v_type, party_act, ori_cr_amt, adj_no, adj_code) "
                  "select 42, 'RT', 101, 100, 40, code from outstandings where vno = 40");
  EXPECT_EQ(here_value("select dr_amt::text from outstandings where vno = 40"), "500.00");

  // A second transfer is refused and changes nothing.
  out = fetch_pending_bills(*here_conn, previous());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND TRANSFER IS DENIED.");
  EXPECT_EQ(here_value<int>("select count(*) from outstandings"), 3);
  EXPECT_EQ(here_value<int>("select vno from sequences"), 42);
}

TEST_F(YearCarryTest, AFileWithoutTheCarryGetsItFromTheUpgradeAtLogOn) {
  // A file made before the carry was a server function, and one whose carry
  // is of an earlier release (no version on it).
  const struct {
    const char* older;
    bool carries_before;
  } cases[] = {{"drop function public.pelm_carry_open_items(json)", false},
               {"comment on function public.pelm_carry_open_items(json) is null", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.older);
    run(*here_system, "delete from outstandings; delete from ledger_acts where code = 101");
    exec("delete from outstandings; delete from ledger_acts where code in (101, 102)");
    run(*here_system, c.older);
    if (!c.carries_before) {
      previous_items();
      EXPECT_FALSE(fetch_pending_bills(*here_conn, previous()).ok);
      run(*here_system, "delete from ledger_acts where code = 101");
      exec("delete from outstandings; delete from ledger_acts where code in (101, 102)");
    }

    const auto report = schema::upgrade_schema(*here_system);
    EXPECT_TRUE(report.ok()) << report.failures.front();
    EXPECT_EQ(here_value("select obj_description('public.pelm_carry_open_items(json)'::regprocedure, 'pg_proc')"),
              schema::carried_items_version());
    previous_items();
    const auto out = fetch_pending_bills(*here_conn, previous());
    ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
    EXPECT_EQ(out.items, 2);
    EXPECT_EQ(here_value<int>("select count(*) from outstandings where old_vno in (10, 11)"), 2);
  }
}

TEST_F(YearCarryTest, NothingToCarryAndAClerkWithoutTheRightChangeNothing) {
  // Only a credit note is open: nothing to carry.
  exec("insert into outstandings (vno, v_type, party_act, ori_cr_amt) values (13, 'CN', 2, 80)");
  auto out = fetch_pending_bills(*here_conn, previous());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "NO PREVIOUS OUTSTANDING LIST FOUND. ABORTING TRANSFER.");

  previous_items();
  pelm::test::SecondUser clerk(*here_conn, here);
  auto clerk_conn = clerk.connect();
  out = fetch_pending_bills(*clerk_conn, previous());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "YOU ARE NOT AUTHORISED TO MOVE TO A NEW FINANCIAL YEAR.");
  out = fetch_closing_balances(*clerk_conn, previous(), QDate(2027, 4, 1));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(here_value<int>("select count(*) from outstandings"), 0);
  EXPECT_EQ(here_value<int>("select vno from sequences"), 40);
}

TEST_F(YearCarryTest, ClosingBalancesOfTheAccountedBookBecomeOpeningBalances) {
  exec("insert into ledger_acts (code, name, type, opbal, op_dt) values (101, 'JOSE MEDICALS', 24, 1000, '2026-04-01'), "
       "(102, 'CIPLA LTD', 23, 0, '2026-04-01'), (104, 'RENT', 29, 0, '2026-04-01')");
  exec("insert into daybok (vno, vdate, recact, payact, amount, unact) values "
       "(1, '2026-05-01', 101, 102, 500, 0), (2, '2026-06-01', 102, 101, 2000, 0), "
       "(3, '2026-06-02', 101, 102, 999, 1), (4, '2026-06-03', 104, 102, 70, 0)");
  run(*here_system, "insert into ledger_acts (code, name, type, opbal, op_dt) values "
                  "(101, 'JOSE MEDICALS', 24, 0, '2026-04-01'), (102, 'CIPLA LTD', 23, 0, '2026-04-01'), "
                  "(103, 'NEW PARTY', 24, 77, '2027-05-01'), (105, 'OLD PARTY', 24, 9, '2027-01-01'), "
                  "(104, 'RENT', 29, 0, '2026-04-01'), (106, 'POSTAGE', 29, 5, '2027-06-01')");
  const auto out = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  EXPECT_EQ(out.message.toStdString(), "OPENING BALANCE UPDATED.");
  EXPECT_EQ(out.missing, QStringList{"OLD PARTY"});
  struct Case {
    int code;
    const char* opbal;
  } cases[] = {{101, "-500.00"},  // 1000 + 500 - 2000; the unaccounted 999 stays out
               {102, "1430.00"},  // 0 + 2000 - 500 - 70
               {103, "77.00"},    // opened this year: kept
               {105, "9.00"},     // not in the previous file: kept
               {104, "0.00"},     // an expense account starts at 0
               {106, "0.00"}};
  for (const auto& c : cases)
    EXPECT_EQ(here_value("select opbal::text from ledger_acts where code = " + std::to_string(c.code)), c.opbal)
        << c.code;
  // The closing balance follows the opening one.
  EXPECT_EQ(here_value("select clos_bal::text from ledger_acts where code = 101"), "-500.00");
}


// Both carries, as the window runs them one after the other.
void carry_both(pqxx::connection& here, const db::Target& previous, CarryOutcome& bills, CarryOutcome& balances) {
  bills = fetch_pending_bills(here, previous);
  balances = fetch_closing_balances(here, previous, QDate(2027, 4, 1));
}

TEST_F(YearCarryTest, AnAccountIsCarriedOnlyOntoTheAccountOfItsCodeNameAndGroup) {
  // The previous year: five parties, each with a bill of 1000 posted.
  exec("insert into ledger_acts (code, name, type, op_dt) values (101, 'ANAND AGENCIES', 24, '2026-04-01'), "
       "(103, 'JOSE MEDICALS', 24, '2026-04-01'), (104, 'KIRAN TRADERS', 24, '2026-04-01'), "
       "(105, 'LAL STORES', 24, '2026-04-01'), (106, 'MANI PHARMA', 24, '2026-04-01')");
  for (int p : {101, 103, 104, 105, 106}) {
    exec_params("insert into daybok (vno, v_type, vdate, recact, payact, amount, unact) "
                "values ($1::int, 'SR', '2026-05-01', $1::int, 2, 1000, 0)",
                p);
    exec_params("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt) "
                "values ($1::int, $1::int::text, '2026-05-01', 'SR', $1::int, 1000)",
                p);
  }
  // Here the file was made early: 103 is a new party of this year under
  // another name, 104 stands in another group, 105 is gone, and 106 was
  // written without an opening date.
  run(*here_system, "insert into ledger_acts (code, name, type, op_dt, opbal) values "
                  "(101, 'ANAND AGENCIES', 24, '2026-04-01', 0), (103, 'RAVI STORES', 24, '2027-04-01', 55), "
                  "(104, 'KIRAN TRADERS', 23, '2026-04-01', 0), (106, 'MANI PHARMA', 24, null, 0)");
  CarryOutcome bills, balances;
  carry_both(*here_conn, previous(), bills, balances);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(bills.items, 2);
  const QStringList not_found{"JOSE MEDICALS", "KIRAN TRADERS", "LAL STORES"};
  EXPECT_EQ(bills.missing, not_found);
  EXPECT_EQ(balances.missing, not_found);

  struct Case {
    int code;
    const char* opbal;
    const char* open;  // what its open items here add up to
  } cases[] = {{101, "1000.00", "1000.00"},
               {103, "55.00", "0"},  // RAVI keeps his own; JOSE's bill is not his
               {104, "0.00", "0"},
               {106, "1000.00", "1000.00"}};
  for (const auto& c : cases) {
    const std::string code = std::to_string(c.code);
    EXPECT_EQ(here_value("select opbal::text from ledger_acts where code = " + code), c.opbal) << c.code;
    EXPECT_EQ(here_value("select coalesce(sum(dr_amt - cr_amt), 0)::text from outstandings where adj_no = 0 and "
                         "party_act = " + code),
              c.open)
        << c.code;
  }
}

TEST_F(YearCarryTest, ANegativeOpenItemIsCarriedAndTheNoAccountsBookWithIt) {
  // 101: a bill of 500 cut below the 969.60 received on it; 102: a bill of
  // 1000 in the accounted book and one of 250 in the "No Accounts" book.
  exec("insert into ledger_acts (code, name, type, op_dt) values (101, 'JOSE MEDICALS', 24, '2026-04-01'), "
       "(102, 'RAVI STORES', 24, '2026-04-01')");
  exec("insert into daybok (vno, v_type, vdate, recact, payact, amount, unact) values "
       "(10, 'SR', '2026-05-01', 101, 2, 500, 0), (11, 'RV', '2026-05-02', 1, 101, 969.60, 0), "
       "(12, 'SR', '2026-05-03', 102, 2, 1000, 0), (13, 'SR', '2026-05-04', 102, 2, 250, 1)");
  exec("insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt, unact) values "
       "(10, '1', '2026-05-01', 'SR', 101, 500, 0), (12, '3', '2026-05-03', 'SR', 102, 1000, 0), "
       "(13, '4', '2026-05-04', 'SR', 102, 250, 1)");
  exec("insert into outstandings (vno, v_type, party_act, ori_cr_amt, adj_no, adj_code) "
       "select 11, 'RV', 101, 969.60, 10, code from outstandings where vno = 10");
  run(*here_system, "insert into ledger_acts (code, name, type, op_dt) values (101, 'JOSE MEDICALS', 24, '2026-04-01'), "
                  "(102, 'RAVI STORES', 24, '2026-04-01')");
  CarryOutcome bills, balances;
  carry_both(*here_conn, previous(), bills, balances);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(bills.items, 3);
  EXPECT_TRUE(bills.missing.isEmpty());
  struct Case {
    int code, book;
    const char *opening, *closing, *open;
  } cases[] = {{101, 0, "-469.60", "-469.60", "-469.60"},
               {102, 0, "1000.00", "1000.00", "1000.00"},
               {102, 1, "250.00", "250.00", "250.00"},
               {101, 1, "0.00", "0.00", "0"}};
  for (const auto& c : cases) {
    const std::string code = std::to_string(c.code);
    const std::string prefix = c.book ? "un_" : "";
    SCOPED_TRACE(code + " book " + std::to_string(c.book));
    EXPECT_EQ(here_value("select " + prefix + "opbal::text from ledger_acts where code = " + code), c.opening);
    EXPECT_EQ(here_value("select " + prefix + "clos_bal::text from ledger_acts where code = " + code), c.closing);
    EXPECT_EQ(here_value("select coalesce(sum(dr_amt - cr_amt), 0)::text from outstandings where adj_no = 0 and "
                         "party_act = " + code + " and unact = " + std::to_string(c.book)),
              c.open);
  }
}

}  // namespace
}  // namespace pelm::maintenance
