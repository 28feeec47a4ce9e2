// The server's rules count what the data file holds, whatever the writer's
// session holds besides: a clerk's temporary table or view named as a table
// of the file (the server looks in the session's own schema first) changes
// no balance, no stock and no open item the rules work out of the file's
// rows; nor do SYSTEM's own when it sets the counters through their view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "masters/accounts/ledger_rows.h"
#include "opening_stock/opening_batches.h"
#include "sale_invoice/sale_fixture.h"
#include "schema/schema_upgrade.h"
#include "support/second_user.h"

namespace pelm::sale::test {
namespace {

namespace accounts = masters::accounts;

Money money(const char* text) { return *Money::parse(text); }

// One write of a clerk beside tables of his own session.
struct Case {
  const char* what;
  std::vector<const char*> rights;  // his only ones, with the menus above them
  // Run on his session before the write: the tables, views and rows that
  // would move the figure if a rule read them.
  std::vector<std::string> shadows;
  // The write, as its window makes it or as a clerk at an SQL client writes
  // it to the file's own table; gives the code of the row written, or fails
  // the test and gives 0.
  std::function<long(pqxx::connection&, int user)> write;
  // The figure the rule worked out, read as SYSTEM; $1 the row's code.
  const char* read;
  const char* expected;
};

long account_code(const masters::Outcome& o) {
  EXPECT_TRUE(o.ok()) << (o.refusal ? o.refusal->text.toStdString() + " " + o.refusal->details.toStdString() : "");
  return o.ok() ? o.code : 0;
}

class ShadowedTablesTest : public SaleFixture {
 protected:
  ShadowedTablesTest() { exec("update super set dt1 = '2026-04-01', dt2 = '2027-03-31'"); }

  static const std::vector<Case>& cases();

  // Each case as a clerk holding its rights alone, on a session of his own.
  void write_beside_the_clerks_own_tables() {
    pelm::test::SecondUser clerk(conn(), file);
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.what);
      clerk.forbid_all();
      for (const char* right : c.rights) clerk.allow({right});
      long code = 0;
      {
        auto as_clerk = clerk.connect();
        {
          pqxx::work tx(*as_clerk);
          for (const std::string& sql : c.shadows) tx.exec0(sql);
          tx.commit();
        }
        try {
          code = c.write(*as_clerk, clerk.id());
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what();
        }
      }
      if (code == 0) continue;
      EXPECT_EQ(value_of<std::string>(c.read, code), c.expected);
    }
  }
};

const std::vector<Case>& ShadowedTablesTest::cases() {
  static const std::vector<Case> cases = {
      {"a new account beside a day book of the clerk's, of both books and both sides",
       {"mledac", "mled_acts", "maddnewl"},
       {"create temp table daybok (recact integer, payact integer, amount numeric(15,2), unact smallint)",
        "insert into daybok select g, 1, 5000, 0 from generate_series(1, 100000) g",
        "insert into daybok select 1, g, 300, 1 from generate_series(1, 100000) g"},
       [](pqxx::connection& c, int) {
         accounts::Account a;
         a.name = "SHADOWED INCOME";
         a.group = 30;
         a.opbal = money("250");
         return account_code(accounts::add_account(c, a));
       },
       "select clos_bal || ' ' || un_clos_bal from ledger_acts where code = $1", "250.00 0.00"},
      {"an account's changed opening beside moves of the clerk's, far past the bound, for his transaction",
       {"mledac", "mled_acts", "moddell"},
       {"create temp view ledger_moves as select g as acct, 0 as book, 999999999999.00::numeric as amt, "
        "pg_current_xact_id() as tx from generate_series(1, 100000) g"},
       [](pqxx::connection& c, int) -> long {
         auto a = accounts::load_account(c, kFreight);
         if (!a) {
           ADD_FAILURE() << "the account is not loaded";
           return 0;
         }
         a->opbal = money("100");
         return account_code(accounts::modify_account(c, kFreight, *a));
       },
       "select clos_bal || ' ' || un_clos_bal from ledger_acts where code = $1", "100.00 0.00"},
      {"a lot of opening stock beside sale lines of the clerk's naming every code",
       {"mnu_openeing", opening_stock::kRightItem},
       {"create temp table bills (invt_ref integer, sqty integer, fqty integer)",
        "insert into bills select g, 15, 3 from generate_series(1, 100000) g"},
       [](pqxx::connection& c, int user) {
         opening_stock::OpeningBatch b;
         b.mcode = 7;
         b.vdate = QDate(2026, 4, 1);
         b.expiry = QDate(2028, 3, 1);
         b.batch = "SHADOW";
         b.qty = 40;
         b.free = 4;
         b.p_rate = money("22");
         b.s_rate1 = money("26");
         b.s_rate2 = money("25");
         b.mrp = b.mrp_in = money("35");
         b.inclusive = true;
         b.tax_type = 1;
         b.stk_status = 1;
         const auto stored = opening_stock::add_opening_batch(c, opening_stock::StockKind::Own, b, user);
         EXPECT_TRUE(stored.ok) << (stored.notice ? stored.notice->text.toStdString() + " " +
                                                        stored.notice->details.toStdString()
                                                  : "");
         return stored.ok ? stored.code : 0L;
       },
       "select a_sqty || ' ' || a_fqty || ' ' || t_sqty || ' ' || t_fqty from inventory where code = $1",
       "40 4 40 4"},
      {"an opening bill beside settlements of the clerk's, by code and by number",
       {"mnu_bill_op_bal"},
       {"create temp table outstandings (code integer, vno integer, adj_no integer, adj_code integer, "
        "credit_taken smallint, dr_amt numeric(15,2), cr_amt numeric(15,2), ori_dr_amt numeric(15,2), "
        "ori_cr_amt numeric(15,2))",
        "insert into outstandings (adj_no, adj_code, credit_taken, dr_amt, cr_amt, ori_dr_amt, ori_cr_amt) "
        "select g, 0, 0, 0, 0, 0, 5000 from generate_series(1, 100000) g",
        "insert into outstandings (adj_no, adj_code, credit_taken, dr_amt, cr_amt, ori_dr_amt, ori_cr_amt) "
        "select 1, g, 0, 0, 0, 0, 700 from generate_series(1, 100000) g"},
       [](pqxx::connection& c, int) {
         // Written to the file's own table by its schema: his temporary
         // table of the name would take the row otherwise. Granted as the
         // opening bills' window is granted its bill.
         pqxx::work tx(c);
         const int vno = tx.exec1("select nextval('public.vno_seq')::integer")[0].as<int>();
         tx.exec_params("select public.pelm_grant('bill_openings', 0, array[$1::integer], 'save')", vno);
         const long code =
             tx.exec_params1("insert into public.outstandings (vno, bill_no, bill_dt, due_dt, ori_dr_amt, party_act, "
                             "v_type) values ($2, 'OB-SHADOW', '2026-03-10', '2026-04-10', "
                             "120, $1, 'SR') returning code",
                             kCustomer, vno)[0]
                 .as<long>();
         tx.commit();
         return code;
       },
       "select dr_amt || ' ' || cr_amt from outstandings where code = $1", "120.00 0.00"},
  };
  return cases;
}

TEST_F(ShadowedTablesTest, TheRulesCountTheFilesRowsNotTheWritersOwnTables) { write_beside_the_clerks_own_tables(); }

// A file whose rules an earlier release made, naming the tables bare, gets
// them again at the log-on's upgrade (run as SYSTEM), which replaces the
// rules when their version comment is older.
TEST_F(ShadowedTablesTest, TheUpgradeGivesAnOlderFileRulesThatNameTheFilesTables) {
  exec(R"sql(
do $$
declare
  f text;
begin
  foreach f in array array['open_item_balance()', 'ledger_balance_on_account()', 'lot_stock_on_new_lot()',
                           'sequences_write()'] loop
    execute replace(pg_get_functiondef(('public.' || f)::regprocedure), 'public.', '');
  end loop;
end $$)sql");
  exec("comment on view sequences is 'pelm counters 12'");
  const schema::UpgradeReport report = schema::upgrade_schema(system());
  for (const std::string& failure : report.failures) ADD_FAILURE() << failure;
  EXPECT_EQ(value_of<long>("select count(*) from pg_proc where proname = any($1::text[]) and prosrc like '%public.%'",
                           "{open_item_balance,ledger_balance_on_account,lot_stock_on_new_lot,sequences_write}"),
            4);
  write_beside_the_clerks_own_tables();
}

// The year's new file sets its counters through the `sequences` view as
// SYSTEM: the file's sequences, series and line counters take the values,
// not the session's own of those names.
TEST_F(ShadowedTablesTest, TheCountersViewSetsTheFilesCountersNotTheWritersOwn) {
  {
    pqxx::work tx(system());
    for (const char* sql : {"create temp sequence vno_seq minvalue 0 start 1",
                            "create temp sequence bills_code_seq minvalue 0 start 1",
                            "create temp sequence inv_code_seq minvalue 0 start 1",
                            "create temp table counter_series (name varchar(20) primary key, next_no integer)",
                            "insert into counter_series values ('cash_bill_no', 1), ('credit_bill_no', 1)",
                            "create temp table sequences_row (one boolean, bills_code integer, inv_code integer)",
                            "insert into sequences_row values (true, 0, 0)"})
      tx.exec0(sql);
    tx.exec0("update sequences set vno = 500, cash_bill_no = 42, credit_bill_no = 43, bills_code = 900, "
             "inv_code = 800");
    tx.commit();
  }
  auto fresh = file.connect_system();
  pqxx::work tx(*fresh);
  const auto r = tx.exec1("select vno, cash_bill_no, credit_bill_no, bills_code, inv_code from sequences");
  EXPECT_EQ(r[0].as<int>(), 500);
  EXPECT_EQ(r[1].as<int>(), 42);
  EXPECT_EQ(r[2].as<int>(), 43);
  EXPECT_EQ(r[3].as<int>(), 900);
  EXPECT_EQ(r[4].as<int>(), 800);
  EXPECT_EQ(tx.exec1("select nextval('public.vno_seq')")[0].as<int>(), 500);
  EXPECT_EQ(tx.exec1("select nextval('public.bills_code_seq')")[0].as<int>(), 901);
  EXPECT_EQ(tx.exec1("select nextval('public.inv_code_seq')")[0].as<int>(), 801);
}

}  // namespace
}  // namespace pelm::sale::test
