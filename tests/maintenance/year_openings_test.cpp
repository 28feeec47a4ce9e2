// Inside the new year's file: the openings the carry gives, keeps and
// records, and the check of the books that holds each party's opening to
// the items carried onto him: a file an earlier release carried, openings
// a clerk typed, accounts opened in the new year.
#include <gtest/gtest.h>

#include "maintenance/year_carry_fixture.h"
#include "schema/schema_upgrade.h"

namespace pelm::maintenance {
namespace {

// A file whose items and openings an earlier release carried (both buttons:
// the cash at 1,063.00) keeps no record of what its openings hold (the
// upgrade made the table empty) nor of the rows its items came from. Once
// today's upgrade has run at log-on, a late receipt of 1.00 into the cash on
// bill 2 in the previous year and GET PREVIOUS PENDING BILLS alone bring
// CITY MEDICALS' opening with his items: 578.43 against items of 578.43. The
// cash's opening cannot be told from one typed there and stays; GET
// PREVIOUS CLOSING BALANCES gives it 1,064.00.
TEST_F(YearCarryTest, AFileAnEarlierReleaseCarriedBringsItsOpeningsWithThePendingBills) {
  city_medicals();
  exec("insert into daybok (vno, v_type, vdate, recact, payact, amount) values (12, 'JV', '2026-12-01', 1, 100, 1063)");
  ASSERT_TRUE(fetch_pending_bills(*here_conn, previous()).ok);
  ASSERT_TRUE(fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1)).ok);
  run(*here_system, "delete from carried_openings; update outstandings set old_code = 0; "
                    "comment on function public.pelm_carry_open_items(json, boolean) is 'pelm carry 5'");
  const auto report = schema::upgrade_schema(*here_system);
  ASSERT_TRUE(report.ok()) << report.failures.front();
  EXPECT_EQ(here_books(), "");

  receipt(system(), 20, "2027-03-31", 345, "1.00", 11);
  const CarryOutcome bills = fetch_pending_bills(*here_conn, previous());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  EXPECT_EQ(bills.message.toStdString(),
            "PENDING BILLS TRANSFERRED AGAIN: 0 ADDED, 1 CHANGED, 0 REMOVED.\nOPENING BALANCE UPDATED.");
  EXPECT_EQ(value_here("select opbal::text || ' against ' || (select sum(dr_amt - cr_amt) from outstandings "
                       "where party_act = 345 and adj_no = 0) from ledger_acts where code = 345"),
            "578.43 against 578.43");
  EXPECT_EQ(here_books(), "");
  const std::string openings = "select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                               "where code in (1, 345)";
  EXPECT_EQ(value_here(openings), "1 1063.00, 345 578.43");

  const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(balances.message.toStdString(), "OPENING BALANCE UPDATED.");
  EXPECT_EQ(value_here(openings), "1 1064.00, 345 578.43");
  EXPECT_EQ(here_books(), "");
}

// A file an earlier release carried, where only GET PREVIOUS PENDING BILLS
// was pressed and the accountant typed the audited openings: cash 5,000.00
// and CITY MEDICALS 570.00 against his bills of 579.43. Once today's upgrade
// has run, a late receipt of 1.00 on bill 2 in the previous year (into its
// cash, which closes at 1,064.00) and GET PREVIOUS PENDING BILLS alone bring
// the bill and keep both openings; the check names CITY MEDICALS'. GET
// PREVIOUS CLOSING BALANCES gives both their closing balances.
TEST_F(YearCarryTest, AnEarlierReleasesFileKeepsTheOpeningsTypedOverItsCarriedBillsTillTheClosingBalances) {
  city_medicals();
  exec("insert into daybok (vno, v_type, vdate, recact, payact, amount) values (12, 'JV', '2026-12-01', 1, 100, 1063)");
  ASSERT_TRUE(fetch_pending_bills(*here_conn, previous()).ok);
  run(*here_system, "update outstandings set old_code = 0; "
                    "comment on function public.pelm_carry_open_items(json, boolean) is 'pelm carry 5'");
  auto type_opening = [this](int code, const std::string& amount) {
    pqxx::work tx(*here_conn);
    tx.exec_params("update ledger_acts set opbal = $2::numeric where code = $1", code, amount);
    tx.commit();
  };
  type_opening(1, "5000.00");
  type_opening(345, "570.00");
  const auto report = schema::upgrade_schema(*here_system);
  ASSERT_TRUE(report.ok()) << report.failures.front();

  receipt(system(), 20, "2027-03-31", 345, "1.00", 11);
  const CarryOutcome bills = fetch_pending_bills(*here_conn, previous());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  EXPECT_EQ(bills.message.toStdString(), "PENDING BILLS TRANSFERRED AGAIN: 0 ADDED, 1 CHANGED, 0 REMOVED.");
  const std::string openings = "select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                               "where code in (1, 345)";
  EXPECT_EQ(value_here(openings), "1 5000.00, 345 570.00");
  EXPECT_EQ(here_books(), "OpeningOffItems: CITY MEDICALS (345): his opening in the accounts is 570.00 (debit "
                          "positive), where the items carried into it hold 578.43 and its part on account 0.00.\n");

  const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(balances.message.toStdString(), "OPENING BALANCE UPDATED.");
  EXPECT_EQ(value_here(openings), "1 1064.00, 345 578.43");
  EXPECT_EQ(here_books(), "");
}

// CITY MEDICALS (345) owes bills of 553.43 and 26.00, the cash took 1,063.00
// by a journal. After GET PREVIOUS PENDING BILLS the administrator types
// openings, in both books, over accounts of before the year and of this
// year. GET PREVIOUS CLOSING BALANCES gives every account of before the year
// its closing balance whatever was typed over it, every income and expense
// account 0 whenever opened, and keeps the openings of the others opened in
// this year. Pressed after a late receipt of 1.00 in the previous year, GET
// PREVIOUS PENDING BILLS changes no opening typed since (the check names
// it) while the cash it gave follows; GET PREVIOUS CLOSING BALANCES gives
// the typed one again.
TEST_F(YearCarryTest, TheClosingBalancesGiveEveryAccountOfBeforeTheYearItsClosingWhateverWasTyped) {
  city_medicals();
  exec("insert into daybok (vno, v_type, vdate, recact, payact, amount) values (12, 'JV', '2026-12-01', 1, 100, 1063)");
  run(*here_system, "insert into ledger_acts (code, name, type, op_dt) values (350, 'NEW BANK', 26, '2027-04-05'), "
                    "(351, 'POSTAGE', 29, '2027-04-05')");
  ASSERT_TRUE(fetch_pending_bills(*here_conn, previous()).ok);
  auto type_opening = [this](int code, const std::string& amount, const std::string& un_amount) {
    pqxx::work tx(*here_conn);
    tx.exec_params("update ledger_acts set opbal = $2::numeric, un_opbal = $3::numeric where code = $1", code, amount,
                   un_amount);
    tx.commit();
  };
  const struct {
    int code;
    const char *typed, *un_typed, *opening, *un_opening;
  } cases[] = {{1, "5000.00", "20.00", "1063.00", "0.00"},   // CASH
               {345, "570.00", "0.00", "579.43", "0.00"},    // CITY MEDICALS
               {100, "0.00", "0.00", "-1063.00", "0.00"},    // PROFIT & LOSS A/C, left blank
               {2, "-50.00", "-5.00", "0.00", "0.00"},       // VAT SALES 5 %, an income account
               {350, "300.00", "10.00", "300.00", "10.00"},  // NEW BANK, opened in this year
               {351, "5.00", "1.00", "0.00", "0.00"}};       // POSTAGE, an expense account opened in this year
  for (const auto& c : cases) type_opening(c.code, c.typed, c.un_typed);
  const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(balances.message.toStdString(), "OPENING BALANCE UPDATED.");
  EXPECT_TRUE(balances.missing.isEmpty()) << balances.missing.join(", ").toStdString();
  for (const auto& c : cases)
    EXPECT_EQ(value_here("select opbal || ' / ' || un_opbal from ledger_acts where code = " + std::to_string(c.code)),
              std::string(c.opening) + " / " + c.un_opening)
        << c.code;
  EXPECT_EQ(here_books(), "");

  type_opening(345, "570.00", "0.00");
  receipt(system(), 20, "2027-03-31", 345, "1.00", 11);
  const CarryOutcome bills = fetch_pending_bills(*here_conn, previous());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  EXPECT_EQ(bills.message.toStdString(),
            "PENDING BILLS TRANSFERRED AGAIN: 0 ADDED, 1 CHANGED, 0 REMOVED.\nOPENING BALANCE UPDATED.");
  const std::string openings = "select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                               "where code in (1, 345)";
  EXPECT_EQ(value_here(openings), "1 1064.00, 345 570.00");
  EXPECT_EQ(here_books(), "OpeningOffItems: CITY MEDICALS (345): his opening in the accounts is 570.00 (debit "
                          "positive), where the items carried into it hold 578.43 and its part on account 0.00.\n");
  ASSERT_TRUE(fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1)).ok);
  EXPECT_EQ(value_here(openings), "1 1064.00, 345 578.43");
  EXPECT_EQ(here_books(), "");
}

// CITY MEDICALS (345), with bills of 553.43 and 26.00 and 100.00 received on
// account, closes the previous year at 479.43; LATE PARTY (346), opened there
// on 30/03/27 with a bill of 500.00 and 100.00 received on account, at
// 400.00, and is opened again here on 05/04/27 at 400.00. Once GET PREVIOUS
// PENDING BILLS has carried their bills, the check holds each opening to his
// closing balance, left blank or typed: 479.43 typed between the buttons
// agrees, his bills alone or 0 are named. GET PREVIOUS CLOSING BALANCES
// gives CITY MEDICALS 479.43 and keeps LATE PARTY's opening.
TEST_F(YearCarryTest, TheCheckHoldsAnOpeningTypedBetweenTheButtonsToTheClosingBalance) {
  city_medicals();
  receipt(system(), 12, "2026-12-01", 345, "100.00", 0);
  exec("insert into ledger_acts (code, name, type, op_dt) values (346, 'LATE PARTY', 24, '2027-03-30')");
  bill(system(), "SR", 30, "77", "2027-03-30", 346, "500.00");
  receipt(system(), 31, "2027-03-31", 346, "100.00", 0);
  run(*here_system, "insert into ledger_acts (code, name, type, op_dt, opbal) values "
                    "(346, 'LATE PARTY', 24, '2027-04-05', 400)");
  ASSERT_TRUE(fetch_pending_bills(*here_conn, previous()).ok);
  const std::string off = "OpeningOffItems: CITY MEDICALS (345): his opening in the accounts is ";
  const std::string holds = " (debit positive), where the items carried into it hold 579.43 and its part on account "
                            "-100.00.\n";
  const struct {
    const char* typed;
    std::string named;
  } cases[] = {{"479.43", ""}, {"579.43", off + "579.43" + holds}, {"0", off + "0.00" + holds}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    pqxx::work tx(*here_conn);
    tx.exec_params("update ledger_acts set opbal = $1::numeric where code = 345", std::string(c.typed));
    tx.commit();
    EXPECT_EQ(here_books(), c.named);
  }
  const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(value_here("select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                       "where code in (345, 346)"),
            "345 479.43, 346 400.00");
  EXPECT_EQ(here_books(), "");
}

// 103 NEW CHEMISTS (group 24) came in the previous year's last days with a
// bill of 500; here the clerk opened 103 NEW CHEMISTS on 05/04 with the
// opening he knew (500, or a guess of 300). Both buttons carry his bill onto
// him as an open item; his opening stays the clerk's, and the check of the
// books holds it to the bill carried onto him: the guess is named.
TEST_F(YearCarryTest, PendingBillsLandOnTheAccountOfTheSameCodeNameAndGroupOpenedInTheNewYear) {
  exec("insert into ledger_acts (code, name, type, op_dt) values (103, 'NEW CHEMISTS', 24, '2027-03-20')");
  exec("update sequences set vno = 100");
  bill(system(), "SR", 30, "77", "2027-03-25", 103, "500.00");
  for (const char* typed : {"500", "300"}) {
    SCOPED_TRACE(typed);
    run(*here_system, "delete from carried_openings; delete from outstandings; delete from ledger_acts where code = 103");
    run(*here_system, std::string("insert into ledger_acts (code, name, type, op_dt, opbal) values "
                                  "(103, 'NEW CHEMISTS', 24, '2027-04-05', ") + typed + ")");
    const CarryOutcome bills = fetch_pending_bills(*here_conn, previous());
    ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
    EXPECT_EQ(bills.message.toStdString(), "PENDING BILLS TRANSFERRED.");
    EXPECT_EQ(bills.items, 1);
    EXPECT_TRUE(bills.missing.isEmpty()) << bills.missing.join(", ").toStdString();
    const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
    ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
    EXPECT_TRUE(balances.missing.isEmpty()) << balances.missing.join(", ").toStdString();
    EXPECT_EQ(value_here("select opbal::text || ' / ' || clos_bal::text from ledger_acts where code = 103"),
              std::string(typed) + ".00 / " + typed + ".00");
    EXPECT_EQ(value_here("select string_agg(bill_no || ' ' || dr_amt, ', ') from outstandings where party_act = 103"),
              "77 500.00");
    EXPECT_EQ(here_books(), std::string(typed) == "500"
                                ? ""
                                : "OpeningOffItems: NEW CHEMISTS (103): his opening in the accounts is 300.00 (debit "
                                  "positive), where the items carried into it hold 500.00 and its part on account "
                                  "0.00.\n");
  }
}

// LATE PARTY (345) was opened on 30/03/27 in the previous year with a bill
// of 500.00 left open, and opened again here on 05/04/27 with 300.00 typed,
// as was 346 NEW PARTY, who has no bills. Both buttons keep 300.00 and land
// the bill on 345. The check names both openings: 346's against no bills,
// 345's against his bill of 500.00, before and after a receipt here of
// 500.00 settles that bill and leaves his ledger at 200.00 credit with
// nothing open.
TEST_F(YearCarryTest, TheCheckNamesAnOpeningOfTheNewYearOffTheBillsCarriedOntoIt) {
  exec("insert into ledger_acts (code, name, type, op_dt) values (345, 'LATE PARTY', 24, '2027-03-30')");
  exec("update sequences set vno = 100");
  bill(system(), "SR", 30, "77", "2027-03-30", 345, "500.00");
  run(*here_system, "insert into ledger_acts (code, name, type, op_dt, opbal) values "
                    "(345, 'LATE PARTY', 24, '2027-04-05', 300), (346, 'NEW PARTY', 24, '2027-04-05', 300)");
  const CarryOutcome bills = fetch_pending_bills(*here_conn, previous());
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(value_here("select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                       "where code in (345, 346)"),
            "345 300.00, 346 300.00");
  EXPECT_EQ(value_here("select string_agg(bill_no || ' ' || dr_amt, ', ') from outstandings where party_act = 345"),
            "77 500.00");
  const std::string named =
      "ItemsOffLedger: NEW PARTY (346): his ledger in the accounts stands at 300.00 (debit positive), his open items "
      "at 0.\n"
      "OpeningOffItems: LATE PARTY (345): his opening in the accounts is 300.00 (debit positive), where the items "
      "carried into it hold 500.00 and its part on account 0.00.\n";
  EXPECT_EQ(here_books(), named);

  const int bill_here = value_here<int>("select vno from outstandings where old_vno = 30");
  receipt(*here_system, next_vno(), "2027-04-10", 345, "500.00", bill_here);
  EXPECT_EQ(value_here("select clos_bal::text || ' / ' || (select sum(dr_amt - cr_amt) from outstandings "
                       "where party_act = 345 and adj_no = 0) from ledger_acts where code = 345"),
            "-200.00 / 0.00");
  EXPECT_EQ(here_books(), named);
}

// The check of the books on a file carried by the two buttons: the
// previous year's on-account receipt is part of the opening, a carried item
// has its postings in that year, and a party renamed here keeps the credit
// note the making of the file carried onto him out of his books. It still
// finds an opening off its items: before the balances come, after an
// opening typed over, and with an item carried twice.
TEST_F(YearCarryTest, TheCheckOfTheBooksKnowsWhatACarriedOpeningHolds) {
  city_medicals();
  exec("insert into ledger_acts (code, name, type, op_dt) values (346, 'RAVI STORES', 24, '2026-04-01'), "
       "(347, 'LAL STORES', 24, '2026-04-01')");
  receipt(system(), 12, "2026-12-01", 345, "100.00", 0);      // on account
  bill(system(), "CN", 13, "1", "2027-01-05", 346, "40.00");  // pending credit note
  bill(system(), "SR", 14, "3", "2027-02-01", 346, "200.00");
  bill(system(), "SR", 16, "4", "2027-02-02", 346, "70.00", 1);  // the "No Accounts" book
  bill(system(), "CN", 15, "2", "2027-01-06", 347, "30.00");
  auto old = file.connect();
  ASSERT_EQ(posting::books_report(posting::check_books(*old)), "");
  // The making carried the pending credit notes; LAL STORES is LAL & SONS here.
  run(*here_system, "insert into ledger_acts (code, name, type, op_dt) values (346, 'RAVI STORES', 24, '2026-04-01'), "
                    "(347, 'LAL & SONS', 24, '2026-04-01')");
  run(*here_system, "insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_cr_amt, old_vno) values "
                    "(1, '1', '2027-01-05', 'CN', 346, 40, 13), (2, '2', '2027-01-06', 'CN', 347, 30, 15)");

  ASSERT_TRUE(fetch_pending_bills(*here_conn, previous()).ok);
  // The items came, the openings not yet: each party's is held to his
  // closing balance there (LAL & SONS holds none of LAL STORES' note).
  EXPECT_EQ(here_books(),
            "OpeningOffItems: CITY MEDICALS (345): his opening in the accounts is 0.00 (debit positive), where the "
            "items carried into it hold 579.43 and its part on account -100.00.\n"
            "OpeningOffItems: RAVI STORES (346): his opening in the accounts is 0.00 (debit positive), where the items "
            "carried into it hold 160.00 and its part on account 0.00.\n"
            "OpeningOffItems: RAVI STORES (346): his opening in the \"No Accounts\" book is 0.00 (debit positive), "
            "where the items carried into it hold 70.00 and its part on account 0.00.\n");
  const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(value_here("select string_agg(code || ' ' || opbal || ' ' || un_opbal, ', ' order by code) from "
                       "ledger_acts where code between 345 and 347"),
            "345 479.43 0.00, 346 160.00 70.00, 347 0.00 0.00");
  EXPECT_EQ(here_books(), "");

  // The administrator types another opening for RAVI STORES.
  {
    pqxx::work tx(*here_conn);
    tx.exec("update ledger_acts set opbal = 170 where code = 346");
    tx.commit();
  }
  EXPECT_EQ(here_books(), "OpeningOffItems: RAVI STORES (346): his opening in the accounts is 170.00 (debit "
                          "positive), where the items carried into it hold 160.00 and its part on account 0.00.\n");
  run(*here_system, "update ledger_acts set opbal = 160 where code = 346");
  // Bill 2 carried a second time (as a second transfer once could).
  run(*here_system, "insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt, old_vno) "
                    "select nextval('vno_seq'), bill_no, bill_dt, v_type, party_act, ori_dr_amt, old_vno "
                    "from outstandings where old_vno = 11");
  EXPECT_EQ(here_books(), "OpeningOffItems: CITY MEDICALS (345): his opening in the accounts is 479.43 (debit "
                          "positive), where the items carried into it hold 605.43 and its part on account -100.00.\n");
}

// The previous year sold CITY MEDICALS 579.43 and had no transfer to
// profit and loss: GET PREVIOUS CLOSING BALANCES leaves the new year's
// openings at that year's result, and the check of the openings (which
// CHECK THE BOOKS lists) names it with the difference; a late purchase of
// 180.00 in cash in the previous year, carried again, moves it. Once the
// year's income and expense are transferred to profit and loss (the rows
// the transfer writes) and the balances carried again, the openings
// balance, and the previous year's always did.
TEST_F(YearCarryTest, ANewYearCarriedWithoutTheTransferToProfitAndLossIsToldItsOpeningsDoNotBalance) {
  city_medicals();
  auto openings = [this] {
    auto c = here.connect();
    pqxx::read_transaction tx(*c);
    return posting::books_report(posting::check_openings(tx));
  };
  auto previous_openings = [this] {
    pqxx::read_transaction tx(system());
    return posting::books_report(posting::check_openings(tx));
  };
  auto carry = [this] {
    const CarryOutcome balances = fetch_closing_balances(*here_conn, previous(), QDate(2027, 4, 1));
    ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  };
  EXPECT_EQ(openings(), "");
  carry();
  EXPECT_EQ(openings(), "OpeningsUnbalanced: The openings in the accounts do not balance: the debit openings are "
                        "579.43 and the credit openings 0.00, a difference of 579.43 (debit positive).\n");

  exec("insert into daybok (vno, v_type, vdate, recact, payact, amount) values (12, 'PB', '2027-03-31', 16, 1, 180)");
  carry();
  EXPECT_EQ(openings(), "OpeningsUnbalanced: The openings in the accounts do not balance: the debit openings are "
                        "579.43 and the credit openings 180.00, a difference of 399.43 (debit positive).\n");

  exec("insert into daybok (vno, v_type, vdate, recact, payact, amount) values "
       "(13, 'YE', '2027-03-31', 2, 100, 579.43), (14, 'YE', '2027-03-31', 100, 16, 180)");
  carry();
  EXPECT_EQ(openings(), "");
  EXPECT_EQ(previous_openings(), "");
}

}  // namespace
}  // namespace pelm::maintenance
