// The chart of accounts against a real data file: group moves and renames
// with their branches, the account fields by group kind, opening balances
// and the trial-balance identity, delete refusals, concurrent new keys.
#include <gtest/gtest.h>

#include <thread>

#include "masters/accounts/ledger_rows.h"
#include "platform/db/db_error.h"
#include "support/test_server.h"

namespace pelm::masters::accounts {
namespace {

// Calls the group and account functions directly on a test database, without windows, and compares
// their outcomes with the rows they leave. An outcome carries either a code or a refusal with its
// text and the field to focus, so tests assert which one they got before reading a refusal in
// depth. The fixture's helpers supply valid groups, parties and areas, and its trial-balance check
// is run after balances have been changed. Amounts are signed, debit above zero and credit below,
// and are kept in two separate books, opbal and un_opbal.
Money rs(const char* text) { return *Money::parse(text); }

// The add helpers report a refusal through EXPECT and still return the code, so a failed setup
// shows its refusal text first and then carries on into the test.
class LedgerRowsTest : public test::DataFileTest {
 protected:
  int an_area() {
    // Inserts TOWN just when it is absent, so repeated calls within a test give the same code and
    // no second row.
    exec("insert into area (name) select 'TOWN' where not exists (select 1 from area where name = 'TOWN')");
    return value<int>("select code from area where name = 'TOWN'");
  }
  // Leaving gp out passes no choice about gross profit, and the new group then gets 0 in
  // eff_pl_act.
  int add_group_under(const QString& name, int under, std::optional<bool> gp = std::nullopt) {
    auto out = add_group(conn(), {name, under, gp});
    EXPECT_TRUE(out.ok()) << (out.refusal ? out.refusal->text.toStdString() : "");
    return out.code;
  }
  // Packs a group into one string: name, direct parent's name, primary type, code of the branch's
  // top group, gross-profit flag. A group under Town Customers reads "Town Retail|Town
  // Customers|Asset|24|0", where 24 is the top group and not the direct parent. In SQL a null in
  // one column makes the whole string null, so a match also shows that the columns are filled.
  std::string group_row(int code) {
    return value<std::string>("select name || '|' || d_type || '|' || p_type || '|' || parent || '|' || eff_pl_act "
                              "from ledger_grps where code = " + std::to_string(code));
  }
  // The default group 24 is a party group, and adding a party is refused without an area text,
  // hence ANY. This fills no area code, so tests that later modify such a party set a.area first.
  int add_party(const QString& name, Money opbal = {}, Money un_opbal = {}, int group = 24) {
    Account a;
    a.name = name;
    a.group = group;
    a.area_text = "ANY";
    a.opbal = opbal;
    a.un_opbal = un_opbal;
    auto out = add_account(conn(), a);
    EXPECT_TRUE(out.ok()) << (out.refusal ? out.refusal->text.toStdString() : "");
    return out.code;
  }
  // Sum of current balances against sum of opening balances; postings move
  // equal debits and credits, so both sums agree in each book.
  void expect_trial_balance() {
    // The difference is taken per book, so an error in one cannot be hidden by the other. A sum
    // alone would still miss two accounts that are wrong by equal and opposite amounts, which is
    // why the accounts are also checked one by one below.
    EXPECT_EQ(value<std::string>("select (sum(clos_bal) - sum(opbal))::text from ledger_acts"), "0.00");
    EXPECT_EQ(value<std::string>("select (sum(un_clos_bal) - sum(un_opbal))::text from ledger_acts"), "0.00");
    // And every account: opening balance plus debits less credits.
    EXPECT_EQ(value<long>("select count(*) from ledger_acts a where clos_bal <> opbal"
                          " + coalesce((select sum(amount) from daybok where recact = a.code and unact <> 1), 0)"
                          " - coalesce((select sum(amount) from daybok where payact = a.code and unact <> 1), 0)"),
              0);
  }
};

TEST_F(LedgerRowsTest, NewGroupsInheritTheirBranchAndAreNumberedAbove90) {
  // 24 is Sundry Debtors. In a fresh data file the first added group gets 91, directly above the
  // default ones.
  const int customers = add_group_under("Town Customers", 24);
  EXPECT_EQ(customers, 91);
  EXPECT_EQ(group_row(customers), "Town Customers|Sundry Debtors|Asset|24|0");
  const int sub = add_group_under("Town Retail", customers);
  EXPECT_EQ(group_row(sub), "Town Retail|Town Customers|Asset|24|0") << "a group under a sub-group keeps the branch";
  // The kind comes from the branch: this group sits two levels down and still counts as a party
  // group.
  EXPECT_EQ(kind_of(*load_group(conn(), sub)), GroupKind::Party);

  // The flag passed as true ends up as the last figure, 1. The next group passes none and gets 0.
  EXPECT_EQ(group_row(add_group_under("Freight", 4, true)), "Freight|Expense|Expense|4|1");
  EXPECT_EQ(group_row(add_group_under("Vehicles", 1)), "Vehicles|Asset|Asset|1|0");

  // Adding trims the name and ignores case when it looks for a duplicate, so this one meets Town
  // Customers.
  auto dup = add_group(conn(), {"  town CUSTOMERS ", 24, {}});
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.refusal->text, "DUPLICATE GROUP NAME.");
  // The refusal also says where to put the cursor: the name when it is blank, the second field
  // when no parent is chosen.
  EXPECT_EQ(add_group(conn(), {"  ", 24, {}}).refusal->focus, Field::Name);
  EXPECT_EQ(add_group(conn(), {"Nowhere", 0, {}}).refusal->focus, Field::Second);
}

TEST_F(LedgerRowsTest, RenamingAndMovingAGroupCarriesItsSubGroupsInOneGo) {
  // Builds a branch three levels deep, with a neighbour beside it that no change to the branch may
  // touch.
  const int top = add_group_under("Upcountry", 24);
  const int mid = add_group_under("Hill Towns", top);
  const int leaf = add_group_under("Hill Chemists", mid);
  const int other = add_group_under("Local", 24);

  // Rename: the sub-group keeps naming its parent.
  ASSERT_TRUE(modify_group(conn(), top, {"Up Country", 24, false}).ok());
  // Sub-groups refer to their parent by name, so a rename that skipped them would leave mid
  // pointing at Upcountry, a group that no longer exists.
  EXPECT_EQ(group_row(mid), "Hill Towns|Up Country|Asset|24|0");

  // Move the branch under suppliers: every group below takes the new top group.
  ASSERT_TRUE(modify_group(conn(), top, {"Up Country", 23, std::nullopt}).ok());
  EXPECT_EQ(group_row(top), "Up Country|Sundry Creditors|Liabilities|23|0");
  EXPECT_EQ(group_row(mid), "Hill Towns|Up Country|Liabilities|23|0");
  // The leaf still names Hill Towns as its parent, but its type and top group have changed from
  // Asset and 24 to Liabilities and 23. The move therefore has to reach below the direct
  // sub-groups.
  EXPECT_EQ(group_row(leaf), "Hill Chemists|Hill Towns|Liabilities|23|0");
  EXPECT_EQ(group_row(other), "Local|Sundry Debtors|Asset|24|0") << "other branches untouched";

  // Move and rename at once, a middle group into the expenses.
  ASSERT_TRUE(modify_group(conn(), mid, {"Hill Expenses", 4, true}).ok());
  EXPECT_EQ(group_row(mid), "Hill Expenses|Expense|Expense|4|1");
  // The leaf takes the new parent name, type and top group, but its gross-profit flag stays 0
  // although mid was given 1: the flag is not handed down.
  EXPECT_EQ(group_row(leaf), "Hill Chemists|Hill Expenses|Expense|4|0");
  // The group that mid was taken out of keeps its own row unchanged.
  EXPECT_EQ(group_row(top), "Up Country|Sundry Creditors|Liabilities|23|0");
}

TEST_F(LedgerRowsTest, AGroupCannotBePutUnderItselfOrItsOwnBranch) {
  const int top = add_group_under("North", 24);
  const int mid = add_group_under("North East", top);
  const int leaf = add_group_under("North East Rural", mid);
  const std::string before = group_row(top);
  // Tries the group itself, its child and its grandchild, so a check of the direct parent alone
  // would not pass.
  for (int under : {top, mid, leaf}) {
    auto out = modify_group(conn(), top, {"North", under, std::nullopt});
    ASSERT_FALSE(out.ok()) << under;
    EXPECT_EQ(out.refusal->text, "INVALID DATA");
    EXPECT_EQ(out.refusal->focus, Field::Second);
  }
  // One comparison after the loop covers all three refusals, since a write by one of them would
  // show here.
  EXPECT_EQ(group_row(top), before);
  EXPECT_EQ(modify_group(conn(), top, {"North", 0, std::nullopt}).refusal->text, "INVALID SELECTION.");
  // The name is compared exactly: another group's name in another case passes.
  EXPECT_EQ(modify_group(conn(), mid, {"North", top, std::nullopt}).refusal->text, "DUPLICATE GROUP NAME.");
  // Adding a group ignores case when it looks for duplicates; modifying one does not.
  EXPECT_TRUE(modify_group(conn(), mid, {"NORTH", top, std::nullopt}).ok());
}

TEST_F(LedgerRowsTest, GroupDeleteRefusals) {
  // Groups 91 to 100 can be changed but never deleted.
  exec("insert into ledger_grps (code, name, p_type, d_type, parent) "
       "select g, 'Old Default ' || g, 'Asset', 'Asset', 1 from generate_series(91, 100) g");
  // With 91 to 100 filled above, this group and the ones after it get codes past the protected
  // range. Otherwise they would be refused as default groups before the reasons tested here came
  // up.
  const int with_account = add_group_under("Has Accounts", 24);
  add_party("Some Party", {}, {}, with_account);
  const int with_sub = add_group_under("Has Subs", 24);
  add_group_under("A Sub", with_sub);
  const int free = add_group_under("Free", 24);
  // 24 is a built-in group and 100 the upper edge of the protected range. The other two are
  // refused for what hangs below them.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {24, "DEFAULT GROUP. DELETION NOT PERMITTED"},
      {100, "DEFAULT GROUP. DELETION NOT PERMITTED"},
      {with_account, "A/C UNDER THIS GROUP EXIST IN LEDGER AND HENCE IT CANNOT BE DELETED."},
      {with_sub, "SUB GROUPS EXISITS UNDER THIS GROUP, HENCE CANNOT BE DELETED."},
  };
  for (const auto& c : cases) {
    auto out = delete_group(conn(), c.code);
    ASSERT_FALSE(out.ok()) << c.code;
    EXPECT_EQ(out.refusal->text, c.text);
    EXPECT_EQ(value<long>("select count(*) from ledger_grps where code = " + std::to_string(c.code)), 1);
  }
  // The same call on a group with neither accounts nor sub-groups succeeds, so the refusals above
  // come from their reasons and not from a delete that fails throughout.
  EXPECT_TRUE(delete_group(conn(), free).ok());
  EXPECT_EQ(value<long>("select count(*) from ledger_grps where code = " + std::to_string(free)), 0);
}

TEST_F(LedgerRowsTest, AddedAccountTakesCodeAbove100TheYearStartAndItsBalances) {
  Account a;
  a.name = "  Shree Medicals ";
  a.group = 24;
  a.area_text = "";
  auto refused = add_account(conn(), a);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.refusal->text, "INVALID SELECTION") << "a party needs an area";
  // Typed text is enough to pass the area check, yet the area column stays 0 in the row read
  // below.
  a.area_text = "typed";
  // signed_balance joins amount and side: 1500 on the credit side gives -1500.00, and 250 on the
  // debit side gives 250.00.
  a.opbal = signed_balance(rs("1500"), Side::Cr);
  a.un_opbal = signed_balance(rs("250"), Side::Dr);
  a.addr1 = "New Market Road";
  a.disc = *Percent::parse("2.5");
  auto out = add_account(conn(), a);
  ASSERT_TRUE(out.ok());
  // The refused attempt before did not use up a code: the first account stored is 101.
  EXPECT_EQ(out.code, 101);
  // Shows what adding fills in by itself: the name is trimmed, both closing balances start at
  // their opening ones, an unset tin becomes a dash, and op_dt takes dt1 from super.
  EXPECT_EQ(value<std::string>("select name || '|' || opbal || '|' || clos_bal || '|' || un_opbal || '|' || un_clos_bal"
                               " || '|' || addr1 || '|' || tin || '|' || area || '|' || disc || '|' ||"
                               " (op_dt = (select dt1 from super)) from ledger_acts where code = 101"),
            "Shree Medicals|-1500.00|-1500.00|250.00|250.00|New Market Road|-|0|2.500|true");
  // Differs from the stored name in case alone and is still refused.
  a.name = "SHREE medicals";
  EXPECT_EQ(add_account(conn(), a).refusal->text, "THIS ACCOUNT EXISTS.");
  Account none;
  none.name = "No Group";
  EXPECT_EQ(add_account(conn(), none).refusal->text, "INVALID DATA.");
}

TEST_F(LedgerRowsTest, ModifyWritesTheFieldsTheGroupKindAsksFor) {
  const int code = add_party("Ganesh Agencies");
  Account a = *load_account(conn(), code);
  a.tin = "TIN1";
  a.cst = "CST1";
  a.addr1 = "Main Road";
  a.state = "Kerala";
  a.fax = "FAX";
  a.licence1 = "DL1";
  a.contact = "Ravi";
  a.area = an_area();
  a.city = 7;
  a.credit_days = 30;
  a.credit_amount = rs("5000");
  a.disc = Percent::whole(3);
  a.stop_billing = true;
  // Built once and run after each save, so the three rows below are read in the same way.
  const std::string row_sql =
      "select name || '|' || tin || '|' || cst || '|' || addr1 || '|' || state || '|' || fax || '|' || licence1 || '|'"
      " || contact || '|' || city || '|' || credit_lmt_days || '|' || credit_lmt_amt || '|' || disc || '|' ||"
      " stop_billing from ledger_acts where code = " + std::to_string(code);
  // The same filled-in account is saved under three kinds of group, so a dash or 0 in a row comes
  // from the save and not from the input. A party keeps all the fields, a bank keeps tin, address,
  // state and city, and a plain account keeps none of these. The discount survives in all three,
  // and the name ends up in capitals.
  const struct {
    int group;
    const char* row;
  } cases[] = {
      {24, "GANESH AGENCIES|TIN1|CST1|Main Road|Kerala|FAX|DL1|Ravi|7|30|5000.00|3.000|1"},   // party
      {26, "GANESH AGENCIES|TIN1|-|Main Road|Kerala|-|-|-|7|0|0.00|3.000|0"},                // bank
      {29, "GANESH AGENCIES|-|-|-|-|-|-|-|0|0|0.00|3.000|0"},                                // plain
  };
  for (const auto& c : cases) {
    a.group = c.group;
    ASSERT_TRUE(modify_account(conn(), code, a).ok()) << c.group;
    EXPECT_EQ(value<std::string>(row_sql), c.row) << c.group;
  }
  // A party without a chosen area is refused; a default account keeps its name and group.
  a.group = 24;
  // Modifying wants an area code, unlike adding, which made do with text. The focus goes to
  // Field::Notes.
  a.area = 0;
  EXPECT_EQ(modify_account(conn(), code, a).refusal->focus, Field::Notes);
  Account cash = *load_account(conn(), 1);
  cash.name = "Petty Cash";
  cash.group = 29;
  // The call succeeds although the new name and group are dropped: account 1 still reads CASH in
  // group 25.
  ASSERT_TRUE(modify_account(conn(), 1, cash).ok());
  EXPECT_EQ(value<std::string>("select name || '|' || type from ledger_acts where code = 1"), "CASH|25");
  // Renaming onto another account in another case is refused, onto its own name allowed.
  const int other = add_party("Other Party");
  Account o = *load_account(conn(), other);
  // a.area was set to 0 above, so this takes a real area code, which a party needs to get as far
  // as the name check.
  o.area = a.area == 0 ? an_area() : a.area;
  o.name = "ganesh agencies";
  EXPECT_EQ(modify_account(conn(), other, o).refusal->text, "THIS LEDGER A/C ALREADY EXISTS.");
  o.name = "other PARTY";
  EXPECT_TRUE(modify_account(conn(), other, o).ok());
  o.group = 0;
  EXPECT_EQ(modify_account(conn(), other, o).refusal->title, " Pelm : DATA NOT TRACED.");
}

TEST_F(LedgerRowsTest, OpeningBalanceChangesKeepTheTrialBalanceIdentity) {
  // Worked through for Party P: the first book opens at -2500 and the 700 debit makes it -1800;
  // the second opens at 100 and the 55 credit makes it 45. The test inserts day book rows and
  // writes no closing balance itself.
  const int p = add_party("Party P", rs("-2500"), rs("100"));
  const int q = add_party("Party Q", rs("4000"));
  exec("insert into daybok (vno, recact, payact, amount, unact) values "
       "(1, " + std::to_string(p) + ", 1, 700, 0), (2, 1, " + std::to_string(q) + ", 300, 0), "
       "(3, " + std::to_string(q) + ", " + std::to_string(p) + ", 55, 1)");
  expect_trial_balance();

  Account a = *load_account(conn(), p);
  EXPECT_EQ(a.opbal, rs("-2500"));
  a.area = an_area();
  a.opbal = signed_balance(rs("1000"), Side::Dr);
  a.un_opbal = signed_balance(rs("40"), Side::Cr);
  ASSERT_TRUE(modify_account(conn(), p, a).ok());
  // Changing an opening balance moves the closing one by the same difference. From -2500 to 1000
  // is +3500, so -1800 becomes 1700.00; from 100 to -40 is -140, so 45 becomes -95.00. Overwriting
  // the closing balance with the opening one would lose the postings.
  EXPECT_EQ(value<std::string>("select clos_bal || '|' || un_clos_bal from ledger_acts where code = " + std::to_string(p)),
            "1700.00|-95.00");
  expect_trial_balance();
  // Saving unchanged moves nothing.
  ASSERT_TRUE(modify_account(conn(), p, *load_account(conn(), p)).ok());
  EXPECT_EQ(value<std::string>("select clos_bal::text from ledger_acts where code = " + std::to_string(p)), "1700.00");
  expect_trial_balance();
}

TEST_F(LedgerRowsTest, BalancesRoundTripExactly) {
  // The pairs use opposite signs to test both directions at once. The 0.005 pair has to stay last,
  // because the check after the loop expects the 0.01 it leaves behind.
  const struct {
    const char* opbal;
    const char* un_opbal;
  } cases[] = {
      {"12345678901.25", "-12345678901.25"}, {"0.30", "-0.30"}, {"-999999999999.99", "999999999999.99"},
      {"0.01", "-0.01"},                     {"0.005", "-0.005"},  // half a paisa: away from zero
  };
  const int code = add_party("Round Trip");
  for (const auto& c : cases) {
    Account a = *load_account(conn(), code);
    a.area = an_area();
    a.opbal = rs(c.opbal);
    a.un_opbal = rs(c.un_opbal);
    a.credit_amount = rs("12345678901.25");
    ASSERT_TRUE(modify_account(conn(), code, a).ok()) << c.opbal;
    const Account back = *load_account(conn(), code);
    // Rounding the expected value matters for 0.005 alone, which comes back as 0.01; the other
    // amounts already have two decimals.
    EXPECT_EQ(back.opbal, round_to_paisa(rs(c.opbal))) << c.opbal;
    EXPECT_EQ(back.un_opbal, round_to_paisa(rs(c.un_opbal))) << c.un_opbal;
    EXPECT_EQ(back.credit_amount, rs("12345678901.25"));
    // Saved again unchanged, nothing moves.
    ASSERT_TRUE(modify_account(conn(), code, back).ok());
    EXPECT_EQ(load_account(conn(), code)->opbal, back.opbal);
  }
  EXPECT_EQ(load_account(conn(), code)->opbal, rs("0.01"));
  // 0.1 + 0.2 is 0.3 to the paisa, and so is the server's sum of it.
  Account a = *load_account(conn(), code);
  a.area = an_area();
  a.opbal = rs("0.1") + rs("0.2");
  ASSERT_TRUE(modify_account(conn(), code, a).ok());
  EXPECT_EQ(value<std::string>("select (opbal - 0.3)::text from ledger_acts where code = " + std::to_string(code)),
            "0.00");
  // A balance that rounds to 10^13 no longer fits numeric(15,2): refused before the server.
  a.opbal = rs("9999999999999.995");
  // 9999999999999.995 rounds up to 10000000000000.00, which has 14 figures before the point where
  // the column has room for 13. The check has to look at the rounded value to catch it.
  EXPECT_EQ(modify_account(conn(), code, a).refusal, invalid_data(Field::None));
  // One past the largest balance the books keep (the server's rule): refused before the server too.
  a.opbal = rs("1000000000000");
  // The table above saved 999999999999.99, so the limit lies between that and this amount, one
  // paisa higher.
  EXPECT_EQ(modify_account(conn(), code, a).refusal, invalid_data(Field::None));
  // Both refused saves left the earlier balance alone.
  EXPECT_EQ(load_account(conn(), code)->opbal, rs("0.3"));
  expect_trial_balance();
}

TEST_F(LedgerRowsTest, AccountDeleteRefusedWhileUsedAnywhere) {
  const std::string refusal = "TRANSACTIONS BELONGING TO THIS PARTY EXIST IN RECORDS. THIS A/C CANNOT BE DELETED.";
  // Each entry makes the account used in one place alone, so a delete check that forgot a table
  // fails on that entry by name.
  const struct {
    const char* what;
    std::string insert;  // %1 is the account
  } uses[] = {
      {"day book debit", "insert into daybok (recact, payact, amount) values (%1, 1, 10)"},
      {"day book credit", "insert into daybok (recact, payact, amount) values (1, %1, 10)"},
      {"open item", "insert into outstandings (party_act) values (%1)"},
      {"stock-out line", "insert into bills (code, cuscode, mcode, rate, tax_rate) values (1, %1, 0, 0, 0)"},
      {"stock lot", "insert into inventory (code, supcode) values (1, %1)"},
      {"order", "insert into orders (supcode) values (%1)"},
  };
  for (const auto& use : uses) {
    // The account of the previous round is still there, since its delete was refused, so each
    // round needs a name of its own.
    const int code = add_party(QString("User Of ") + use.what);
    exec(QString::fromStdString(use.insert).arg(code).toStdString());
    auto out = delete_account(conn(), code);
    ASSERT_FALSE(out.ok()) << use.what;
    EXPECT_EQ(out.refusal->text.toStdString(), refusal) << use.what;
    // Asking for the refusal without deleting must give the same answer as the delete itself.
    EXPECT_EQ(account_delete_refusal(conn(), code)->text.toStdString(), refusal);
    EXPECT_EQ(value<long>("select count(*) from ledger_acts where code = " + std::to_string(code)), 1);
  }
  // Account 1 also appears in the day book rows inserted above, so getting this text shows that
  // the default check comes before the check for use.
  auto def = delete_account(conn(), 1);
  EXPECT_EQ(def.refusal->text, "DEFAULT ACCOUNT. DELETION NOT PERMITTED.");
  const int free = add_party("Unused");
  EXPECT_TRUE(delete_account(conn(), free).ok());
  EXPECT_EQ(value<long>("select count(*) from ledger_acts where code = " + std::to_string(free)), 0);
}

TEST_F(LedgerRowsTest, TwoWorkstationsAddingAtOnceGetDistinctCodes) {
  constexpr int kEach = 8;
  // Each thread writes to its own vector, so the two need no lock between them.
  std::vector<int> codes[2];
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&, w] {
      // Each thread opens its own connection, because a pqxx connection must not be used by two
      // threads at once. It also makes them separate sessions for the server, as two workstations
      // are.
      auto conn = file.connect();
      for (int i = 0; i < kEach; ++i) {
        Account a;
        a.name = QString("WS%1 Account %2").arg(w).arg(i);
        // Group 29 is a plain one, so no area is needed, and the thread number in the name rules
        // out a duplicate refusal.
        a.group = 29;
        codes[w].push_back(add_account(*conn, a).code);
        codes[w].push_back(add_group(*conn, {QString("WS%1 Group %2").arg(w).arg(i), 29, {}}).code);
      }
    });
  // Both threads must be finished before the counts are read and before the locals they refer to
  // go out of scope.
  for (auto& t : threads) t.join();
  // Two threads with 8 accounts each give 16 distinct codes. An add that was refused or lost to a
  // clash would leave fewer.
  EXPECT_EQ(value<long>("select count(distinct code) from ledger_acts where code > 100"), 2 * kEach);
  EXPECT_EQ(value<long>("select count(*) from ledger_grps where code > 90"), 2 * kEach);
  EXPECT_EQ(value<long>("select min(code) from ledger_acts where code > 100"), 101);
}

TEST_F(LedgerRowsTest, LiveListStartsAtFourCharactersAndNamesCityAndGroup) {
  add_party("Amrit Pharma");
  EXPECT_FALSE(account_live_list(conn(), "amr").has_value());
  EXPECT_FALSE(account_live_list(conn(), " amr ").has_value()) << "counted trimmed";
  // Five characters are enough, and they match in the middle of the name.
  auto found = account_live_list(conn(), "rit P");
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->rows.size(), 1u);
  EXPECT_EQ(found->rows[0].name, "AMRIT PHARMA");
  // The dash stands where the city would be, as this party has none. The groups list runs parallel
  // to the rows by index.
  EXPECT_EQ(found->rows[0].second, "-");
  EXPECT_EQ(found->groups[0], "Sundry Debtors");
  // No group has code 999, so the account now points nowhere. The list still comes back, but with
  // missing set. The stored name is in mixed case here, although the list shows it in capitals.
  exec("update ledger_acts set type = 999 where name = 'Amrit Pharma'");
  EXPECT_TRUE(account_live_list(conn(), "amrit")->missing.has_value());
}

}  // namespace
}  // namespace pelm::masters::accounts
