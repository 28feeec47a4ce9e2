// A user of the data file holds a lock in an open transaction (his own SQL
// client, with the right of a window that takes it: `lock table super`, a
// series' rows, the masters' key): the log-on, the settings and the masters
// wait for it no longer than a save does, then refuse, and write nothing.
// Once the holder lets go, the same operation goes through. One table: each
// operation with the lock it meets; without that right, a clerk cannot take
// the lock at all.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/settings/cust_options.h"
#include "core/settings/firm_details.h"
#include "core/settings/month_lock.h"
#include "core/settings/narrations.h"
#include "core/settings/start_numbers.h"
#include "core/mainwindow/main_window_startup.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "masters/manufacturer_rows.h"
#include "masters/products/product_rows.h"
#include "masters/products/rate_change.h"
#include "platform/db/db_error.h"
#include "platform/db/retry.h"
#include "schema/counters.h"
#include "support/held_lock.h"
#include "support/second_user.h"
#include "support/test_server.h"

namespace pelm::masters {
namespace {

using Clock = std::chrono::steady_clock;

class HeldLocksTest : public test::DataFileTest {
 protected:
  HeldLocksTest() {
    core::logon_state() = {};
    core::logon_state().cur_user_id = 1;
    exec("insert into manufactures (man_code, man_name, group_id) values (1, 'ACME LABS', 4), (2, 'ZEN PHARMA', 4)");
    exec("insert into prod_cat (prod_cat_code, prod_cat_name) values (1, 'TABLETS')");
    exec("insert into rak (code, name) values (1, 'R1')");
    exec("insert into medicines (mcode, mname, packing, manufacturer, category, rack_id) "
         "values (7, 'PARACETAMOL 500', '10X10', 1, 1, 1), (8, 'VITAMIN C', '10X10', 2, 1, 1)");
    exec("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, p_rate, s_rate1, mrp, mrp_in, incl, "
         "tax_rate, stk_status) values (1, 7, 2, 100, 0, 'B1', '2027-06-01', 80, 100, 105, 105, 1, 5, 1)");
    exec("insert into datalock (month) values (6)");
    exec("update ledger_acts set opbal = 250 where code = 5");
  }
  ~HeldLocksTest() override { core::logon_state() = {}; }

  // The operations run on the administrator's log-on connection.
  pqxx::connection& admin() { return conn(); }

  // Everything the operations below could write, as one text.
  std::string written() {
    return value<std::string>(
        "select concat_ws(' | ', "
        "(select string_agg(name || '=' || next_no, ',' order by name) from counter_series), "
        "(select string_agg(mcode || ':' || mname || ':' || packing, ',' order by mcode) from medicines), "
        "(select string_agg(man_code || ':' || group_id, ',' order by man_code) from manufactures), "
        "(select string_agg(month::text, ',' order by month) from datalock), "
        "(select string_agg(count || ':' || memo, ',' order by count) from narrations), "
        "(select md5(string_agg(c::text, ',')) from cust_options c), "
        "(select co_name || ':' || kst from super), "
        "(select string_agg(code || ':' || s_rate1 || ':' || ori_trp, ',' order by code) from inventory), "
        "(select opbal::text from ledger_acts where code = 5))");
  }

  core::LogOnResult log_on_as_admin() {
    return core::log_on({{test::TestServer::get().socket_dir(), test::TestServer::get().port()},
                         sys::Secrets{},
                         QString::fromStdString(file.name()),
                         "ADMIN",
                         test::kAdminPassword,
                         false});
  }
};

// What the user is told when the operation did not go through; nothing when it did.
using Told = std::optional<QString>;
template <class T>
Told told(const T& outcome) {
  if (outcome.ok) return std::nullopt;
  return outcome.notice ? outcome.notice->text : QString("(refused without a message)");
}
Told told_product(const ProductOutcome& out) {
  if (out.ok()) return std::nullopt;
  return out.refusal->refusal.text;
}
// An operation that throws its failure (as the product and rate operations do).
Told thrown(const std::function<Told()>& op) {
  try {
    return op();
  } catch (const db::DbError& e) {
    return QString::fromStdString(e.user_text());
  }
}

TEST_F(HeldLocksTest, EachOperationRefusesWithinItsBoundAndWritesNothing) {
  const test::ShortLockWait short_wait;
  test::SecondUser clerk(conn(), file);
  const auto firm = core::settings::load_firm_details(admin());
  ASSERT_TRUE(firm);
  struct Case {
    const char* what;
    bool clerk;         // held by a clerk; else by the administrator's other connection
    const char* right;  // the clerk's: a window of it takes what he holds
    std::string held;   // run in the holder's open transaction
    std::function<Told()> run;
    QString refusal = db::kLockHeldText;
  } cases[] = {
      {"log-on, behind the firm's header", true, "mmaster", "lock table super",
       [&]() -> Told {
         auto r = log_on_as_admin();
         return r.outcome == core::LogOnOutcome::Ok ? Told{} : Told{r.notice.text};
       },
       core::kFileHeldText},
      {"log-on, behind the accounts its upgrade reads", true, "moddell", "lock table ledger_acts",
       [&]() -> Told {
         auto r = log_on_as_admin();
         return r.outcome == core::LogOnOutcome::Ok ? Told{} : Told{r.notice.text};
       },
       core::kFileHeldText},
      {"opening the log-on window, behind the firm's header", true, "mmaster", "lock table super",
       [&]() -> Told {
         auto r = core::load_log_on({test::TestServer::get().socket_dir(), test::TestServer::get().port()}, {},
                                    QString::fromStdString(file.name()));
         if (r.ok) return std::nullopt;
         EXPECT_TRUE(r.held) << "the start-up window stays";
         return r.notice.text;
       },
       core::kFileHeldText},
      {"SET start number, behind the series' rows", true, "mnu_trapl", "select * from sequences for update",
       [&] { return told(core::settings::set_start_number(admin(), 1, schema::Counter::CashBillNo, 500)); }},
      {"SET start number, behind the bills", true, "mnu_sale", "lock table bills",
       [&] { return told(core::settings::set_start_number(admin(), 1, schema::Counter::CreditBillNo, 500)); }},
      {"RESET ALL, behind the bills", false, nullptr, "lock table bills",
       [&] {
         core::settings::StartNumbers n{};
         return told(core::settings::reset_all_start_numbers(admin(), 1, n));
       }},
      {"product ADD, behind the masters' key", false, nullptr,
       "select pelm_take_lock('pelm.masters.medicines', 0)",
       [&] {
         Product p{"ASPIRIN 75", "10X14", "0", 1, 1, 1, "", "0", "0"};
         return told_product(add_product(admin(), p));
       }},
      {"product ADD, behind the products", true, "mnu_modmed", "lock table medicines",
       [&] {
         Product p{"ASPIRIN 150", "10X14", "0", 1, 1, 1, "", "0", "0"};
         return told_product(add_product(admin(), p));
       }},
      {"product MODIFY, behind its row", true, "mnu_modmed", "select 1 from medicines where mcode = 7 for update",
       [&] {
         Product p{"PARACETAMOL 650", "10X10", "0", 1, 1, 1, "", "0", "0"};
         return told_product(modify_product(admin(), 7, p));
       }},
      {"product DELETE, behind its row", true, "mnu_modmed", "select 1 from medicines where mcode = 8 for update",
       [&] { return told_product(delete_product(admin(), 8)); }},
      {"rate change, behind the lots", true, "mnu_ch_rates", "lock table inventory",
       [&] {
         change_rates(admin(), std::nullopt, "5", "5");
         return Told{};
       }},
      {"maker's group, behind its row", true, "mmgrp", "select 1 from manufactures where man_code = 2 for update",
       [&] {
         remove_from_group(admin(), 2);
         return Told{};
       }},
      {"month LOCK, behind the LOCK of another desk", false, nullptr,
       "select pelm_take_lock('pelm.month_lock', 0)",
       [&] { return told(core::settings::lock_month(admin(), 1, 4)); }},
      {"month LOCK, behind the locked months", true, "mnu_m_lock", "lock table datalock",
       [&] { return told(core::settings::lock_month(admin(), 1, 5)); }},
      {"month UNLOCK, behind the locked months", true, "mnu_m_lock", "lock table datalock",
       [&] { return told(core::settings::unlock_month(admin(), 1, 6)); }},
      {"narrations, behind the narrations", true, "mmv_def", "lock table narrations",
       [&] { return told(core::settings::save_receipt_narrations(admin(), 1, "CASH RECEIVED", "BY CHEQUE")); }},
      {"options, behind the options", true, "mnu_conf", "lock table cust_options",
       [&] { return told(core::settings::save_backup_options(admin(), 1, "/tmp/elsewhere", 30)); }},
      {"firm details, behind the firm's header", true, "mmaster", "lock table super",
       [&] {
         auto d = *firm;
         d.kst = "32110099999";
         return told(core::settings::save_firm_details(admin(), 1, d));
       }},
      {"the log-on's clearing of account 5, behind the accounts", true, "moddell", "lock table ledger_acts",
       [&] {
         core::clear_account_five_opening(admin());
         return Told{};
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = written();
    // The clerk holds what he may take, as he logged on with that right
    // alone; the administrator's other connection is his own SQL client.
    if (c.clerk) {
      clerk.forbid_all();
      clerk.allow({c.right});
    }
    auto holder = c.clerk ? clerk.connect() : file.connect();
    {
      pqxx::work held(*holder);
      held.exec(c.held);
      const auto started = Clock::now();
      const Told refused = thrown(c.run);
      EXPECT_LT(Clock::now() - started, std::chrono::seconds(5)) << "waited beyond its bound";
      ASSERT_TRUE(refused) << "went through beside the held lock";
      EXPECT_EQ(refused->toStdString(), c.refusal.toStdString());
    }
    holder.reset();
    EXPECT_EQ(written(), before) << "nothing written";
    const Told after = thrown(c.run);
    EXPECT_FALSE(after) << "once let go: " << after.value_or("").toStdString();
  }
  // Without the right whose window takes it, a clerk cannot hold it at all.
  clerk.forbid_all();
  auto without_right = clerk.connect();
  for (const auto& c : cases) {
    if (!c.clerk) continue;
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal(*without_right, c.held), "42501");
  }
}

}  // namespace
}  // namespace pelm::masters
