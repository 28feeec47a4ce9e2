// The upgrade at log-on: on a current file it changes nothing and waits for
// no one; on a file made before the latest columns, indexes, tables and
// fixed rows it brings the file to exactly the shape of a new one; and it
// never removes the stock checks, not even for a moment.
#include <gtest/gtest.h>

#include <algorithm>

#include "older_counters.h"
#include "schema/schema_upgrade.h"
#include "support/test_server.h"

namespace pelm::schema {
namespace {

class UpgradeTest : public test::DataFileTest {
 protected:
  // Everything the upgrade is responsible for, in a comparable form.
  std::vector<std::string> shape() {
    std::vector<std::string> out;
    pqxx::work tx(system());
    for (const auto& r : tx.exec(
             "select table_name || '.' || column_name || ' ' || data_type || coalesce('(' || character_maximum_length || ')', '') "
             "|| coalesce(' ' || numeric_precision || ',' || numeric_scale, '') || ' null=' || is_nullable "
             "|| ' default=' || coalesce(column_default, '') from information_schema.columns "
             "where table_schema = 'public' order by 1"))
      out.push_back(r[0].as<std::string>());
    for (const auto& r : tx.exec("select indexname || ' ' || indexdef from pg_indexes where schemaname = 'public' order by 1"))
      out.push_back(r[0].as<std::string>());
    for (const auto& r : tx.exec("select conrelid::regclass::text || ' ' || conname || ' ' || pg_get_constraintdef(oid) "
                                 "from pg_constraint where connamespace = 'public'::regnamespace order by 1"))
      out.push_back(r[0].as<std::string>());
    for (const auto& r : tx.exec(
             "select 'row ' || t || ' ' || n from (select 'salesman' t, name n from salesman where code = 0 union all "
             "select 'deliveryboy', name from deliveryboy where code = 0 union all "
             "select 'reps', name from reps where code = 0 union all select 'area', code::text from area where code = 0 "
             "union all select 'acct ' || code, name || ' in ' || type from ledger_acts where code in (34, 35)) x order by 1"))
      out.push_back(r[0].as<std::string>());
    for (const auto& r : tx.exec("select 'extension ' || extname from pg_extension order by 1"))
      out.push_back(r[0].as<std::string>());
    for (const auto& r : tx.exec("select 'function ' || p.oid::regprocedure::text || ' ' || "
                                 "coalesce(obj_description(p.oid, 'pg_proc'), '') from pg_proc p "
                                 "where p.pronamespace = 'public'::regnamespace order by 1"))
      out.push_back(r[0].as<std::string>());
    return out;
  }
  // Lines in one shape and not the other, for a readable failure.
  static std::vector<std::string> difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out;
    for (const auto& x : a)
      if (std::find(b.begin(), b.end(), x) == b.end()) out.push_back("- " + x);
    for (const auto& x : b)
      if (std::find(a.begin(), a.end(), x) == a.end()) out.push_back("+ " + x);
    return out;
  }
  unsigned stock_check_oid() {
    return value<unsigned>("select oid from pg_constraint where conname = 'inventory_a_sqty_check'");
  }
};

TEST_F(UpgradeTest, RunningItOnACurrentFileChangesNothing) {
  const auto before = shape();
  const unsigned check = stock_check_oid();
  for (int run = 0; run < 2; ++run) {
    auto report = upgrade_schema(system());
    EXPECT_TRUE(report.ok()) << report.failures.front();
  }
  EXPECT_EQ(difference(before, shape()), std::vector<std::string>{});
  EXPECT_EQ(stock_check_oid(), check) << "the stock check was dropped and made again";
}

TEST_F(UpgradeTest, DoesNotWaitForWorkstationsThatAreSaving) {
  auto other = file.connect();
  pqxx::work saving(*other);
  saving.exec0("insert into inventory (code, mcode, p_sqty) values (1, 1, 10)");
  saving.exec0("insert into bills (code, invt_ref, sqty, rate, mcode, tax_rate) values (1, 1, 2, 10, 1, 5)");
  saving.exec("select nextval('vno_seq'), pelm_take_series_number('credit_bill_no')");

  exec("alter role current_user set lock_timeout = '3s'");
  auto fresh = file.connect_system();  // the upgrade's SYSTEM, with the lock timeout
  auto report = upgrade_schema(*fresh);
  EXPECT_TRUE(report.ok()) << report.failures.front();
  saving.commit();
}

TEST_F(UpgradeTest, BringsAnOlderFileToTodaysShape) {
  const auto current = shape();
  // The counter row as older files keep it: the table `sequences`.
  exec(test::kOlderCountersSql);
  exec("drop table orders; drop table datalock;"
       "alter table sequences drop column inv_no_cash_ca, drop column cr_note_no_ca;"
       "alter table sequences alter column vno drop default;"
       "alter table bills drop column rate2, drop column note, drop column m_lock;"
       "alter table inventory drop column out_state, drop column m_lock;"
       "alter table ledger_acts drop column sales_man;"
       "alter table super drop column web_list, drop column ims_code;"
       "alter table daybok drop column jv_act, drop column vat_dn;"
       "alter table daybok alter column mrp_tot_4old type integer;"
       "alter table cust_options drop column back_int, drop column auto_back, drop column inc_width;"
       "alter table medicines drop column com_code, drop column min_stk;"
       "alter table manufactures drop column group_id;"
       "alter table reps drop column usr_nm, drop column pas_wd;"
       "alter table protect drop column level;"
       "drop table protect; create table protect (code serial primary key, mnu_name varchar(50) not null default '-', "
       "user_id integer not null default 0, permit smallint not null default 0, unique (user_id, mnu_name));"
       "drop index bills_vno; drop index out_party; drop index inv_stk_status;"
       // Indexes older files have that repeat a key or lead another index.
       "create index bills_code on bills (code); create index day_code on daybok (code);"
       "create index recact on daybok (recact); create index payact on daybok (payact);"
       "alter table inventory drop constraint inventory_a_sqty_check;"
       "delete from reps where code = 0; delete from area where code = 0;"
       "update ledger_acts set type = 26 where code = 35;"
       "drop extension pgstattuple;"
       "alter table daybok drop constraint daybok_recact_fkey, drop constraint daybok_payact_fkey;"
       "alter table outstandings drop constraint outstandings_party_act_fkey;"
       "drop function pelm_carry_open_items(json, boolean); drop table carried_openings; drop table made_from;"
       "alter table outstandings drop column old_code;"
       "alter table daybok drop constraint daybok_amount_number;");
  ASSERT_FALSE(difference(current, shape()).empty());

  auto report = upgrade_schema(system());
  EXPECT_TRUE(report.ok()) << report.failures.front();
  EXPECT_EQ(difference(current, shape()), std::vector<std::string>{});
}

TEST_F(UpgradeTest, MissingOldRateAccountsAreAdded) {
  exec("delete from ledger_acts where code in (34, 35)");
  upgrade_schema(system());
  pqxx::work tx(conn());
  EXPECT_EQ(tx.exec1("select name || '/' || type from ledger_acts where code = 34")[0].as<std::string>(), "PURCAHSE 4%/34");
  EXPECT_EQ(tx.exec1("select name || '/' || type from ledger_acts where code = 35")[0].as<std::string>(), "I.P. VAT4%/21");
  // Opened on the file's first day, so that the year end carries them.
  EXPECT_EQ(tx.exec1("select count(*) from ledger_acts where code in (34, 35) and "
                     "op_dt is distinct from (select dt1 from super)")[0].as<int>(),
            0);
}

TEST_F(UpgradeTest, AFailingStepIsReportedAndTheRestStillRun) {
  // A lot already below 0 (a file whose checks were lost) cannot take the check back.
  exec("alter table inventory drop constraint inventory_a_sqty_check");
  exec("insert into inventory (code, mcode, p_sqty) values (1, 1, 1)");
  exec("update inventory set a_sqty = -3 where code = 1");
  exec("delete from area where code = 0");
  auto report = upgrade_schema(system());
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_NE(report.failures[0].find("inventory_a_sqty_check"), std::string::npos);
  EXPECT_EQ(value("select count(*) from area where code = 0"), 1) << "a later step still ran";
}

TEST_F(UpgradeTest, PostingsToAccountsThatDoNotExistAreReportedAndNewOnesRefused) {
  // A file from before the keys, whose day book and open items name
  // accounts deleted long ago: the keys are added at once for every new
  // posting, the old rows are left as they are and their codes reported.
  exec("alter table daybok drop constraint daybok_recact_fkey, drop constraint daybok_payact_fkey;"
       "alter table outstandings drop constraint outstandings_party_act_fkey;"
       "insert into daybok (vno, v_type, recact, payact, amount) values (1, 'JV', 9999, 1, 25);"
       "insert into outstandings (vno, v_type, party_act, ori_dr_amt) values (1, 'JV', 9998, 25)");
  const auto checked = [&] {
    return value<std::string>("select string_agg(conname || '=' || convalidated, ' ' order by conname) "
                              "from pg_constraint where conname like '%act_fkey'");
  };
  auto report = upgrade_schema(system());
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_NE(report.failures[0].find("9998, 9999"), std::string::npos) << report.failures[0];
  EXPECT_EQ(checked(),
            "daybok_payact_fkey=false daybok_recact_fkey=false outstandings_party_act_fkey=false");
  EXPECT_THROW(exec("insert into daybok (vno, recact, payact, amount) values (2, 9997, 1, 5)"),
               pqxx::foreign_key_violation);
  EXPECT_EQ(value("select count(*) from daybok") + value("select count(*) from outstandings"), 2);

  // Once the accounts are made again, the next log-on checks the old rows.
  exec("insert into ledger_acts (code, name, type) values (9999, 'OLD PARTY', 24), (9998, 'OLDER PARTY', 24)");
  report = upgrade_schema(system());
  EXPECT_TRUE(report.ok()) << report.failures.front();
  EXPECT_EQ(checked(), "daybok_payact_fkey=true daybok_recact_fkey=true outstandings_party_act_fkey=true");
}

// A file from before the check that day-book amounts are numbers, where a
// clerk's NaN row was written and deleted again (its accounts' balances NaN
// since), and where a NaN row and a NaN opening still stand. The upgrade
// runs to its end: the check refuses every new NaN at once, the balances
// the day book and the openings account for are made again, and the row
// still NaN is reported and kept, the check unchecked for it, until it is
// written again. The accounts still NaN take their postings meanwhile.
TEST_F(UpgradeTest, AnAmountThatIsNoNumberStopsNoUpgradeAndIsReportedUntilWrittenAgain) {
  exec("alter table daybok drop constraint daybok_amount_number;"
       "insert into ledger_acts (code, name, type, opbal) values (101, 'CUSTOMER A', 24, 500), "
       "(102, 'CUSTOMER B', 24, 0), (103, 'CUSTOMER C', 24, 0);"
       "insert into daybok (vno, v_type, recact, payact, amount) values (1, 'JV', 101, 2, 'NaN'), (2, 'JV', 101, 2, 40);"
       "delete from daybok where vno = 1;"
       "insert into daybok (vno, v_type, recact, payact, amount) values (3, 'JV', 102, 12, 'NaN');"
       // As an earlier release let a clerk write it.
       "alter table ledger_acts disable trigger ledger_opening_rule;"
       "update ledger_acts set opbal = 'NaN', clos_bal = 'NaN' where code = 103;"
       "alter table ledger_acts enable trigger ledger_opening_rule");
  const int nan_row = value<int>("select code from daybok where vno = 3");
  const auto balance = [&](int code) {
    return value_of<std::string>("select clos_bal::text from ledger_acts where code = $1", code);
  };
  const auto checked = [&] {
    return value<std::string>("select convalidated::text from pg_constraint where conname = 'daybok_amount_number'");
  };
  ASSERT_EQ(balance(101), "NaN");

  auto report = upgrade_schema(system());
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_NE(report.failures[0].find("day-book rows whose amounts are no number: " + std::to_string(nan_row)),
            std::string::npos)
      << report.failures[0];
  EXPECT_EQ(checked(), "false");
  EXPECT_EQ(balance(101), "540.00");
  EXPECT_EQ(balance(2), "-40.00");
  EXPECT_EQ(balance(102), "NaN");
  EXPECT_EQ(balance(103), "NaN");
  EXPECT_THROW(exec("insert into daybok (vno, v_type, recact, payact, amount) values (4, 'JV', 101, 2, 'NaN')"),
               pqxx::check_violation);
  exec("insert into daybok (vno, v_type, recact, payact, amount) values (5, 'JV', 102, 103, 5)");

  exec("delete from daybok where vno = 3; update ledger_acts set opbal = 0 where code = 103");
  report = upgrade_schema(system());
  EXPECT_TRUE(report.ok()) << report.failures.front();
  EXPECT_EQ(checked(), "true");
  EXPECT_EQ(balance(102), "5.00");
  EXPECT_EQ(balance(103), "-5.00");
  EXPECT_EQ(balance(12), "0.00");
  EXPECT_EQ(value("select count(*) from ledger_acts a where clos_bal <> opbal + coalesce((select sum(case when "
                  "d.recact = a.code then d.amount else -d.amount end) from daybok d where a.code in (d.recact, "
                  "d.payact) and d.recact <> d.payact and d.unact <> 1), 0)"),
            0);
}

}  // namespace
}  // namespace pelm::schema
