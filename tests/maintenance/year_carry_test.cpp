// Inside the new year's file: the previous year's file is found among the
// listed data files; its pending bills come over once, numbered from this
// file's counter, with what is left of them; its closing balances become
// this file's opening balances.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "maintenance/year_carry_fixture.h"
#include "platform/db/advisory.h"
#include "schema/carried_items.h"
#include "schema/schema_upgrade.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::maintenance {
namespace {

TEST_F(YearCarryTest, ThePreviousYearIsTheListedFileOfTheFirmWhoseYearEndsTheDayBefore) {
  db::Target user = here.target();
  const QStringList listed{QString::fromStdString(here.name()), "no_such_file", QString::fromStdString(file.name())};
  EXPECT_EQ(find_previous_year_file(user, listed, QDate(2027, 4, 1)).name, file.name());
  // An empty entry ends the list.
  const auto none = find_previous_year_file(
      user, {QString::fromStdString(here.name()), "", QString::fromStdString(file.name())}, QDate(2027, 4, 1));
  EXPECT_EQ(none.name, std::nullopt);
  EXPECT_EQ(none.message.toStdString(), "NO DATA FILE OF THE PREVIOUS YEAR WAS FOUND. NOTHING WAS CHANGED.");
  EXPECT_EQ(find_previous_year_file(user, listed, QDate(2027, 5, 1)).name, std::nullopt);
}

TEST_F(YearCarryTest, PendingBillsComeOverOnceNumberedFromTheCounterWithWhatIsLeft) {
  previous_items();
  auto out = fetch_pending_bills(*here_conn, previous());
  ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
  EXPECT_EQ(out.message.toStdString(), "PENDING BILLS TRANSFERRED.");
  EXPECT_EQ(out.items, 2);
  pqxx::work tx(*here_conn);
  const auto rows = tx.exec("select vno, old_vno, dr_amt::text, ori_dr_amt::text, ca_sale, adj_no, bill_no, "
                            "bill_dt::text from outstandings where v_type <> 'CN' order by vno");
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
  EXPECT_EQ(here_value<int>("select count(*) from outstandings"), 4);
  EXPECT_EQ(here_value<int>("select vno from sequences"), 42);
}

TEST_F(YearCarryTest, AFileWithoutTheCarryGetsItFromTheUpgradeAtLogOn) {
  // A file made before the carry was a server function, and one whose carry
  // is of an earlier release (no version on it).
  const struct {
    const char* older;
    bool carries_before;
  } cases[] = {{"drop function public.pelm_carry_open_items(json, boolean); drop table carried_openings", false},
               // The carry of an earlier release: one argument, no table of the openings.
               {"drop function public.pelm_carry_open_items(json, boolean); drop table carried_openings; "
                "create function public.pelm_carry_open_items(p json) returns integer language sql as 'select -1'; "
                "comment on function public.pelm_carry_open_items(json) is 'pelm carry 4'",
                false},
               {"comment on function public.pelm_carry_open_items(json, boolean) is null", true},
               // The record of the openings without the mark of those the carry set.
               {"alter table carried_openings drop column given; "
                "comment on function public.pelm_carry_open_items(json, boolean) is 'pelm carry 6'",
                true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.older);
    run(*here_system, "delete from outstandings; delete from ledger_acts where code = 101");
    exec("delete from outstandings; delete from ledger_acts where code in (101, 102)");
    run(*here_system, c.older);
    if (!c.carries_before) {
      previous_items();
      EXPECT_FALSE(fetch_pending_bills(*here_conn, previous()).ok);
      run(*here_system, "delete from outstandings; delete from ledger_acts where code = 101");
      exec("delete from outstandings; delete from ledger_acts where code in (101, 102)");
    }

    const auto report = schema::upgrade_schema(*here_system);
    EXPECT_TRUE(report.ok()) << report.failures.front();
    EXPECT_EQ(here_value("select obj_description('public.pelm_carry_open_items(json, boolean)'::regprocedure, "
                         "'pg_proc')"),
              schema::carried_items_version());
    EXPECT_EQ(here_value<int>("select count(*) from pg_proc where proname = 'pelm_carry_open_items'"), 1);
    previous_items();
    const auto out = fetch_pending_bills(*here_conn, previous());
    ASSERT_TRUE(out.ok) << out.message.toStdString() << "\n" << out.details.toStdString();
    EXPECT_EQ(out.items, 2);
    EXPECT_EQ(here_value<int>("select count(*) from outstandings where old_vno in (10, 11)"), 2);
    // The administrator writes what the openings hold, the table made by the upgrade too.
    const auto balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
    ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
    EXPECT_GT(here_value<int>("select count(*) from carried_openings"), 0);
  }
}

TEST_F(YearCarryTest, NothingToCarryAndAClerkWithoutTheRightChangeNothing) {
  // Only a credit note is open, which the making of this file carried: nothing to carry.
  exec("insert into outstandings (vno, v_type, party_act, ori_cr_amt) values (13, 'CN', 2, 80)");
  run(*here_system, "insert into outstandings (vno, v_type, party_act, ori_cr_amt, old_vno) values (7, 'CN', 2, 80, 13)");
  auto out = fetch_pending_bills(*here_conn, previous());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "NO PREVIOUS OUTSTANDING LIST FOUND. ABORTING TRANSFER.");
  EXPECT_EQ(here_value<int>("select count(*) from outstandings"), 1);
  // A bill open there of a party this file lacks: nothing to carry either,
  // and the party is named.
  exec("insert into ledger_acts (code, name, type, op_dt) values (109, 'GONE PHARMA', 24, '2026-04-01')");
  exec("insert into outstandings (vno, bill_no, v_type, party_act, ori_dr_amt) values (14, '5', 'SR', 109, 90)");
  out = fetch_pending_bills(*here_conn, previous());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "NO PREVIOUS OUTSTANDING LIST FOUND. ABORTING TRANSFER.");
  EXPECT_EQ(out.missing, QStringList{"GONE PHARMA"});
  EXPECT_EQ(here_value<int>("select count(*) from outstandings"), 1);
  exec("delete from outstandings; delete from ledger_acts where code = 109");
  run(*here_system, "delete from outstandings");

  previous_items();
  pelm::test::SecondUser clerk(*here_conn, here);
  auto clerk_conn = clerk.connect();
  out = fetch_pending_bills(*clerk_conn, previous());
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.toStdString(), "YOU ARE NOT AUTHORISED TO MOVE TO A NEW FINANCIAL YEAR.");
  out = fetch_closing_balances(*clerk_conn, previous(), QDate(2027, 4, 1));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(here_value<int>("select count(*) from outstandings"), 1);  // the credit note the making carried
  EXPECT_EQ(here_value<int>("select count(*) from carried_openings"), 0);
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

// Entries made in the previous year after the carry (a receipt of 1.00
// dated 31/03 saved there after both buttons; later a receipt settling a
// bill whole and a return) come over with either button pressed again: the
// items not settled here follow the previous year's, the openings with them,
// and the books agree. A press with nothing new is the second transfer the
// pending bills refuse.
TEST_F(YearCarryTest, ALateEntryInThePreviousYearComesOverWithEitherButton) {
  city_medicals();
  CarryOutcome bills = fetch_pending_bills(*here_conn, previous());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  const int bill2 = value_here<int>("select vno from outstandings where old_vno = 11");
  EXPECT_EQ(value_here("select opbal::text from ledger_acts where code = 345"), "579.43");

  receipt(system(), 20, "2027-03-31", 345, "1.00", 11);
  bills = fetch_pending_bills(*here_conn, previous());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  EXPECT_EQ(bills.message.toStdString(),
            "PENDING BILLS TRANSFERRED AGAIN: 0 ADDED, 1 CHANGED, 0 REMOVED.\nOPENING BALANCE UPDATED.");
  EXPECT_EQ(value_here("select opbal::text from ledger_acts where code = 345"), "578.43");
  EXPECT_EQ(value_here("select dr_amt::text || ' of ' || ori_dr_amt::text || ' VNO ' || vno from outstandings "
                       "where old_vno = 11"),
            "25.00 of 25.00 VNO " + std::to_string(bill2));
  EXPECT_EQ(here_books(), "");
  // The other button finds the openings as they are; the pending bills
  // again have nothing new.
  balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString();
  EXPECT_EQ(balances.message.toStdString(), "OPENING BALANCE UPDATED.");
  const std::string before = carried_state();
  bills = fetch_pending_bills(*here_conn, previous());
  EXPECT_FALSE(bills.ok);
  EXPECT_EQ(bills.message.toStdString(), "THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND TRANSFER IS DENIED.");
  EXPECT_EQ(carried_state(), before);

  // Bill 1 received whole and a return of 5.00 on 31/03, then the balances first.
  receipt(system(), 21, "2027-03-31", 345, "553.43", 10);
  bill(system(), "CN", 22, "4", "2027-03-31", 345, "5.00");
  balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(balances.message.toStdString(),
            "OPENING BALANCE UPDATED.\nPENDING BILLS TRANSFERRED AGAIN: 1 ADDED, 0 CHANGED, 1 REMOVED.");
  EXPECT_EQ(value_here("select opbal::text from ledger_acts where code = 345"), "20.00");
  EXPECT_EQ(value_here("select string_agg(v_type || ' ' || old_vno || ' ' || (dr_amt - cr_amt), ', ' order by old_vno) "
                       "from outstandings"),
            "SR 11 25.00, CN 22 -5.00");
  EXPECT_EQ(here_books(), "");
  auto old = file.connect();
  EXPECT_EQ(posting::books_report(posting::check_books(*old)), "");
}

// A receipt of the previous year with two advances, CITY MEDICALS 100.00 on
// line 1 and RAVI STORES 200.00 on line 2, carried by both buttons. Here a
// bill of RAVI STORES takes his advance; there a late bill of CITY MEDICALS
// of 31/03 for 300.00 takes hers. Both buttons pressed again pair each
// advance with its own line: hers goes (her late bill comes, 200.00 open),
// his stays on his bill, and the books of both years agree.
TEST_F(YearCarryTest, EachCarriedItemFollowsItsOwnLineOfAVoucherOfTwoParties) {
  exec("insert into ledger_acts (code, name, type, op_dt) values (345, 'CITY MEDICALS', 24, '2026-04-01'), "
       "(346, 'RAVI STORES', 24, '2026-04-01')");
  exec("update sequences set vno = 100");
  advance(system(), 20, 1, "2027-03-10", 345, "100.00");
  advance(system(), 20, 2, "2027-03-10", 346, "200.00");
  run(*here_system, "insert into ledger_acts (code, name, type, op_dt) values (345, 'CITY MEDICALS', 24, '2026-04-01'), "
                    "(346, 'RAVI STORES', 24, '2026-04-01')");
  run(*here_system, "update sequences set vno = 42");
  CarryOutcome bills, balances;
  carry_both(*here_conn, previous(), bills, balances);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(value_here("select string_agg(party_act || ' VNO ' || vno || ' ' || cr_amt, ', ' order by vno) "
                       "from outstandings"),
            "345 VNO 42 100.00, 346 VNO 43 200.00");

  const int his_bill = next_vno();
  bill(*here_system, "SR", his_bill, "1", "2027-04-05", 346, "500.00");
  take(*here_system, value_here<long>("select code from outstandings where vno = 43"), his_bill);
  bill(system(), "SR", 21, "9", "2027-03-31", 345, "300.00");
  take(system(), value<long>("select code from outstandings where vno = 20 and sl_no = 1"), 21);

  carry_both(*here_conn, previous(), bills, balances);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  EXPECT_EQ(bills.message.toStdString(),
            "PENDING BILLS TRANSFERRED AGAIN: 1 ADDED, 0 CHANGED, 1 REMOVED.\nOPENING BALANCE UPDATED.");
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(balances.message.toStdString(), "OPENING BALANCE UPDATED.");
  EXPECT_EQ(value_here("select string_agg(party_act || ' ' || bill_no || ' ' || (dr_amt - cr_amt) || ' taken by ' || "
                       "adj_no, ', ' order by party_act, code) from outstandings where old_vno <> 0"),
            "345 9 200.00 taken by 0, 346 ADVANCE -200.00 taken by " + std::to_string(his_bill));
  EXPECT_EQ(value_here("select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                       "where code in (345, 346)"),
            "345 200.00, 346 -200.00");
  EXPECT_EQ(value_here("select dr_amt::text from outstandings where vno = " + std::to_string(his_bill)), "300.00");
  EXPECT_EQ(here_books(), "");
  auto old = file.connect();
  EXPECT_EQ(posting::books_report(posting::check_books(*old)), "");
}

// An item settled here that the previous year changed since the carry is
// never written again: both buttons refuse alike, name it, say what to do
// and write nothing, not even the items and openings they could bring. With
// the settlement undone, both go.
TEST_F(YearCarryTest, AnItemSettledHereThatThePreviousYearChangedStopsBothButtons) {
  city_medicals();
  ASSERT_TRUE(fetch_pending_bills(*here_conn, previous()).ok);
  ASSERT_TRUE(fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1)).ok);
  const int bill2 = value_here<int>("select vno from outstandings where old_vno = 11");
  const int receipt_here = next_vno();
  receipt(*here_system, receipt_here, "2027-04-10", 345, "10.00", bill2);
  receipt(system(), 20, "2027-03-31", 345, "1.00", 11);  // bill 2, settled here
  receipt(system(), 21, "2027-03-31", 345, "3.00", 10);  // bill 1, not
  const std::string before = carried_state();
  const std::string refusal =
      "THESE ITEMS HAVE CHANGED IN THE PREVIOUS YEAR'S FILE SINCE THEY WERE CARRIED, AND ARE SETTLED IN THIS FILE:\n\n"
      "SALE BILL NO. 2 OF CITY MEDICALS (VNO " + std::to_string(bill2) + ")\n\n"
      "UNDO THEIR SETTLEMENTS HERE, GET THE PENDING BILLS AND THE CLOSING BALANCES AGAIN, THEN SETTLE THEM AGAIN. "
      "NOTHING WAS CHANGED.";
  const CarryOutcome bills = fetch_pending_bills(*here_conn, previous());
  EXPECT_FALSE(bills.ok);
  EXPECT_EQ(bills.message.toStdString(), refusal);
  const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  EXPECT_FALSE(balances.ok);
  EXPECT_EQ(balances.message.toStdString(), refusal);
  EXPECT_EQ(carried_state(), before);

  run(*here_system, "delete from outstandings where vno = $1", receipt_here);
  run(*here_system, "delete from daybok where vno = $1", receipt_here);
  const CarryOutcome again = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(again.ok) << again.message.toStdString() << "\n" << again.details.toStdString();
  EXPECT_EQ(value_here("select string_agg(old_vno || ' ' || dr_amt, ', ' order by old_vno) from outstandings"),
            "10 550.43, 11 25.00");
  EXPECT_EQ(value_here("select opbal::text from ledger_acts where code = 345"), "575.43");
  EXPECT_EQ(here_books(), "");
}

// Two workstations pressing GET PREVIOUS PENDING BILLS at once after a late
// entry: one brings it, the other waits for it and finds nothing new.
TEST_F(YearCarryTest, TwoWorkstationsPressingAtOnceCarryOnce) {
  city_medicals();
  ASSERT_TRUE(fetch_pending_bills(*here_conn, previous()).ok);
  ASSERT_TRUE(fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1)).ok);
  receipt(system(), 20, "2027-03-31", 345, "1.00", 11);

  // A third workstation holds the carry back until both have pressed.
  auto holder = here.connect();
  pqxx::work held(*holder);
  held.exec_params(db::kNamedXactLock, std::string("pelm.year_carry"), 0);  // as the carry takes it
  CarryOutcome outcomes[2];
  std::thread desks[2];
  for (int i = 0; i < 2; ++i)
    desks[i] = std::thread([&, i] {
      auto desk = here.connect();
      outcomes[i] = fetch_pending_bills(*desk, previous());
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  held.commit();
  for (auto& d : desks) d.join();

  const int went = (outcomes[0].ok ? 1 : 0) + (outcomes[1].ok ? 1 : 0);
  EXPECT_EQ(went, 1) << outcomes[0].message.toStdString() << " / " << outcomes[1].message.toStdString();
  for (const auto& o : outcomes)
    EXPECT_EQ(o.message.toStdString(), o.ok ? "PENDING BILLS TRANSFERRED AGAIN: 0 ADDED, 1 CHANGED, 0 REMOVED.\n"
                                              "OPENING BALANCE UPDATED."
                                            : "THIS OPERATION HAS BEEN CARRIED OUT EARLIER. SECOND TRANSFER IS DENIED.");
  EXPECT_EQ(value_here("select string_agg(old_vno || ' ' || dr_amt, ', ' order by old_vno) from outstandings"),
            "10 553.43, 11 25.00");
  EXPECT_EQ(here_books(), "");

  // A desk that waited reads the previous year as it stands once its turn
  // comes: a receipt of 2.00 saved there meanwhile comes over.
  pqxx::work again(*holder);
  again.exec_params(db::kNamedXactLock, std::string("pelm.year_carry"), 0);  // as the carry takes it
  CarryOutcome waited;
  std::thread desk([&] {
    auto c = here.connect();
    waited = fetch_closing_balances(*c, previous(), QDate(2027, 4, 1));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  receipt(system(), 21, "2027-03-31", 345, "2.00", 11);
  again.commit();
  desk.join();
  ASSERT_TRUE(waited.ok) << waited.message.toStdString() << "\n" << waited.details.toStdString();
  EXPECT_EQ(value_here("select string_agg(old_vno || ' ' || dr_amt, ', ' order by old_vno) from outstandings"),
            "10 553.43, 11 23.00");
  EXPECT_EQ(value_here("select opbal::text from ledger_acts where code = 345"), "576.43");
}

}  // namespace
}  // namespace pelm::maintenance
