// The firm's row of `super` and the options row of `cust_options` as a clerk
// with an SQL client meets them: what every workstation needs to run
// changes only through the windows that hold its right. A clerk without
// rights changes nothing of either, and everyone still logs on and saves;
// a clerk holding one window's right changes that window's columns and no
// others, and only values his window can write; an older file gets the
// rule at its log-on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/mainwindow/main_menu.h"
#include "core/settings/cust_options.h"
#include "core/settings/firm_details.h"
#include "core/startup/data_file_list.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "masters/products/rate_change.h"
#include "sale_invoice/invoice_saving.h"
#include "sale_invoice/sale_fixture.h"
#include "stock_reports/ims_files.h"
#include "support/second_user.h"

namespace pelm::sale::test {
namespace {

namespace st = core::settings;

class FirmRowBySqlTest : public SaleFixture {
 protected:
  FirmRowBySqlTest() {
    exec("update super set co_name = 'Lotus Pharma', kst = '32070012345', package1 = 1111, "
         "dt1 = '2026-04-01', dt2 = '2027-03-31'");
    exec("update cust_options set back_int = 0, auto_back = '-', cr_inv_copies = 1");
    lot(1, 7, "L5", "2027-06-30", 1000, 0, "10.00", "5");
  }
  ~FirmRowBySqlTest() override { core::end_session(); }

  sys::ServerAddress address() const {
    return {pelm::test::TestServer::get().socket_dir(), pelm::test::TestServer::get().port()};
  }

  // The administrator logs on as the program does: the log-on window opens
  // on the file, then GO.
  core::LogOnResult log_on_as_admin() {
    const auto window = core::load_log_on(address(), sys::Secrets{}, QString::fromStdString(file.name()));
    EXPECT_TRUE(window.ok) << window.notice.text.toStdString();
    return core::log_on({address(), sys::Secrets{}, QString::fromStdString(file.name()),
                         QString(pelm::test::kAdminName), QString(pelm::test::kAdminPassword), false});
  }

  // The administrator logs on, the file brought up to date, and off again.
  void admin_logs_on_and_off() {
    auto logged = log_on_as_admin();
    ASSERT_EQ(logged.outcome, core::LogOnOutcome::Ok) << logged.notice.text.toStdString();
    EXPECT_TRUE(logged.upgrade.ok());
    logged = {};
    core::end_session();
  }

  // A credit bill of 10 units dated 10/05/26, saved on `conn` as user 1.
  SavedBill save_bill(pqxx::connection& conn) {
    const KindConfig& vat = kind_config(InvoiceKind::Vat);
    const AddResult added = add_invoice_line(conn, vat, {1, 1}, line(1, 10, "10.00", "5"));
    if (!added.outcome.ok) ADD_FAILURE() << "the line was refused: " << added.outcome.notice->text.toStdString();
    SaleBill b;
    b.customer = kCustomer;
    b.invoice_date = kBillDate;
    b.due_date = kBillDate.addDays(30);
    return save_sale_invoice(conn, vat, {1, 1}, b);
  }
};

// A menu item with every menu above it, as the rights window allows them.
std::vector<std::string> with_menus(const char* item) {
  std::vector<std::string> out;
  for (std::string name = item; !name.empty(); name = std::string(core::find_menu_item(name)->parent))
    out.push_back(name);
  return out;
}

// Each refused for a clerk holding no right; the firm's row and the options
// stay as the administrator left them, he logs on and saves a bill of May,
// and the start-up list shows the firm.
TEST_F(FirmRowBySqlTest, AClerkWithoutRightsChangesNeitherTheFirmsRowNorTheOptions) {
  auto details = st::load_firm_details(conn());
  details->city = "KOCHI";
  ASSERT_TRUE(st::save_firm_details(conn(), 1, *details).ok);
  ASSERT_TRUE(st::save_backup_options(conn(), 1, "/var/backups/pelm", 60).ok);
  const std::string firm = rows_of("super"), options = rows_of("cust_options");
  pelm::test::SecondUser clerk(conn(), file);
  auto as_clerk = clerk.connect();
  for (const char* sql : {
           "update super set package1 = 0",               // NOT A WHOLESALE DATABASE to everyone
           "update super set dt1 = '2026-06-01'",         // every save of May: INVALID DATE
           "update super set dt2 = '2026-04-30'",
           "update super set co_name = 'RENAMED'",        // the year's carry finds the firm by it
           "update super set ims_code = 77",
           "update super set to_taxed = '0'",             // no window writes it
           "insert into super (co_name, dt1, dt2, package1) values ('SECOND', '2026-04-01', '2027-03-31', 1111)",
           "delete from super",
           "truncate super",
           "update cust_options set back_int = -1",       // every workstation's backup off
           "update cust_options set auto_back = '/nonexistent'",
           "update cust_options set cr_inv_copies = 32767",
           "update cust_options set taxation_type = 4",
           "update cust_options set tot_ban = 1",
           "insert into cust_options default values",
           "delete from cust_options",
           "truncate cust_options",
       })
    EXPECT_EQ(refusal(*as_clerk, sql), "42501") << sql;
  EXPECT_EQ(rows_of("super"), firm);
  EXPECT_EQ(rows_of("cust_options"), options);

  auto logged = log_on_as_admin();
  ASSERT_EQ(logged.outcome, core::LogOnOutcome::Ok) << logged.notice.text.toStdString();
  EXPECT_EQ(core::logon_state().firm_name.toStdString(), "Lotus Pharma");
  EXPECT_EQ(core::logon_state().fy_start.toString(Qt::ISODate).toStdString(), "2026-04-01");
  const SavedBill saved = save_bill(*logged.session);
  EXPECT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();

  const auto listing = core::list_data_files(address(), sys::Secrets{});
  const auto row = std::find_if(listing.rows.begin(), listing.rows.end(), [&](const core::DataFileRow& r) {
    return r.database.toStdString() == file.name();
  });
  ASSERT_NE(row, listing.rows.end()) << "the start-up list lost the firm";
  EXPECT_EQ(row->company.toStdString(), "LOTUS PHARMA");
  EXPECT_EQ(row->package1, 1111);
  EXPECT_EQ(rows_of("super"), firm);
  EXPECT_EQ(rows_of("cust_options"), options);
}

// A clerk holding one window's right saves it through the window's
// operation, and changes by SQL none of the columns another right, or only
// SYSTEM, writes. The year is SYSTEM's: the administrator does not change it
// either.
TEST_F(FirmRowBySqlTest, AWindowsRightChangesItsOwnColumnsAndNoOthers) {
  pelm::test::SecondUser clerk(conn(), file);
  auto as_clerk = clerk.connect();
  const int id = clerk.id();
  struct Case {
    const char* item;
    std::function<bool(pqxx::connection&)> save;  // through the window's operation
    const char* saved;                            // true once the save is in the row
    std::vector<const char*> beyond;              // refused to him by SQL
  };
  const Case cases[] = {
      {"mmaster",
       [&](pqxx::connection& c) {
         auto d = st::load_firm_details(c);
         d->co_name = "LOTUS PHARMA (P) LTD";
         d->city = "KOCHI";
         return st::save_firm_details(c, id, *d).ok;
       },
       "select co_name = 'LOTUS PHARMA (P) LTD' and city = 'KOCHI' from super",
       {"update super set package1 = 0", "update super set dt1 = '2026-06-01'", "update super set ims_code = 5",
        "update cust_options set cr_inv_copies = 2"}},
      {"mnu_conf",
       [&](pqxx::connection& c) { return st::save_backup_options(c, id, "/var/backups/pelm", 60).ok; },
       "select auto_back = '/var/backups/pelm' and back_int = 60 from cust_options",
       {"update cust_options set cr_inv_copies = 32767", "update cust_options set taxation_type = 4",
        "update super set co_name = 'RENAMED'"}},
      {"mnu_cust_prt_opt",
       [&](pqxx::connection& c) {
         auto o = st::load_print_options(c);
         o->cr_inv_copies = 3;
         o->tot_ban = true;  // "View mode for Modify": the administrator's alone, kept as it was
         return st::save_print_options(c, id, *o).ok;
       },
       "select cr_inv_copies = 3 and tot_ban = 0 from cust_options",
       {"update cust_options set back_int = -1", "update cust_options set tot_ban = 1"}},
      {"mnu_cust_tax_opt",
       [&](pqxx::connection& c) { return st::save_taxation_type(c, id, 4, "gubrel", sys::Secrets{}).ok; },
       "select taxation_type = 4 from cust_options", {"update cust_options set auto_back = '/nonexistent'"}},
      {"mnu_ch_rates",
       [](pqxx::connection& c) { return masters::switch_vat_regime(c, 111) == "CHANGES DONE"; },
       "select package1 = 111 from super", {"update super set co_name = 'RENAMED'", "update super set dt2 = '2026-04-30'"}},
      {"mmims",
       [](pqxx::connection& c) {
         pqxx::work tx(c);
         stock_reports::change_ims_code(tx, "7");
         tx.commit();
         return true;
       },
       "select ims_code = 7 from super", {"update super set package1 = 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    clerk.forbid_all();
    for (const std::string& item : with_menus(c.item)) clerk.allow({item});
    EXPECT_TRUE(c.save(*as_clerk));
    EXPECT_TRUE(value<bool>(c.saved));
    for (const char* sql : c.beyond) EXPECT_EQ(refusal(*as_clerk, sql), "42501") << sql;
  }
  EXPECT_EQ(refusal(conn(), "update super set dt1 = '2026-06-01'"), "42501");
  EXPECT_EQ(value<std::string>("select dt1::text || ' ' || dt2::text from super"), "2026-04-01 2027-03-31");
}

// A user holding exactly one window's right, and the administrator, write
// by SQL only values that window can write: what every workstation reads
// (the kind of data file, copies, formats, the backup) stays as the
// administrator left it. He logs on and saves a bill of May, and the
// start-up list shows the firm.
TEST_F(FirmRowBySqlTest, NoUserWritesAValueItsWindowCannot) {
  auto details = st::load_firm_details(conn());
  details->city = "KOCHI";
  ASSERT_TRUE(st::save_firm_details(conn(), 1, *details).ok);
  ASSERT_TRUE(st::save_backup_options(conn(), 1, "/var/backups/pelm", 60).ok);
  const std::string firm = rows_of("super"), options = rows_of("cust_options");
  struct Case {
    const char* item;  // the right of the window that writes the column
    const char* sql;
    const char* sqlstate;
  };
  const Case cases[] = {
      // NOT A WHOLESALE DATABASE to every user, and the start-up list drops the firm.
      {"mnu_ch_rates", "update super set package1 = 0", "23514"},
      {"mnu_ch_rates", "update super set package1 = -1", "23514"},
      {"mnu_ch_rates", "update super set package1 = 5", "23514"},
      {"mmims", "update super set ims_code = -1", "23514"},
      {"mmaster", "update super set web_list = 2", "23514"},
      {"mmaster", "update super set kst = ' '", "23514"},
      // Every workstation's periodic backup off, or a dump every 30 seconds.
      {"mnu_conf", "update cust_options set back_int = 'NaN'", "23514"},
      {"mnu_conf", "update cust_options set back_int = -5", "23514"},
      {"mnu_conf", "update cust_options set back_int = 0.01", "23514"},
      {"mnu_conf", "update cust_options set back_int = 45", "23514"},
      {"mnu_conf", "update cust_options set back_int = 32767", "22003"},  // more than the column holds
      {"mnu_conf", "update cust_options set auto_back = ''", "23514"},
      {"mnu_cust_prt_opt", "update cust_options set cr_inv_copies = -5", "23514"},
      {"mnu_cust_prt_opt", "update cust_options set dc_copies = 32767", "23514"},  // every delivery note's prints
      {"mnu_cust_prt_opt", "update cust_options set bill_format = 5", "23514"},   // no such layout to print
      {"mnu_cust_prt_opt", "update cust_options set dc_format = 0", "23514"},
      {"mnu_cust_prt_opt", "update cust_options set sort_batch = 2", "23514"},
      {"mnu_cust_prt_opt", "update cust_options set low_profit = 'NaN'", "23514"},
      {"mnu_cust_prt_opt", "update cust_options set low_profit = -10000", "22003"},  // more than the column holds
      {"mnu_cust_prt_opt", "update cust_options set cash_paper = 'a4'", "23514"},
      {"mnu_cust_prt_opt", "update cust_options set db_paper = 'twelve_by_twelve'", "23514"},  // not a debit paper
      {"mnu_cust_prt_opt", "update cust_options set cr_inv_copies = 2, p_inv = 7", "23514"},
      {"mnu_cust_tax_opt", "update cust_options set taxation_type = 99", "23514"},
      {"mnu_cust_tax_opt", "update cust_options set taxation_type = 0", "23514"},
  };
  pelm::test::SecondUser clerk(conn(), file);
  auto as_clerk = clerk.connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    clerk.forbid_all();
    for (const std::string& item : with_menus(c.item)) clerk.allow({item});
    EXPECT_EQ(refusal(*as_clerk, c.sql), c.sqlstate) << "by the holder of " << c.item;
    EXPECT_EQ(refusal(conn(), c.sql), c.sqlstate) << "by the administrator";
  }
  EXPECT_EQ(refusal(conn(), "update cust_options set tot_ban = 2"), "23514");
  // The server's words name the column.
  try {
    pqxx::work tx(conn());
    tx.exec("update cust_options set back_int = 'NaN'");
    ADD_FAILURE() << "NaN went through";
  } catch (const pqxx::sql_error& e) {
    EXPECT_NE(std::string(e.what()).find("cust_options.back_int"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rows_of("super"), firm);
  EXPECT_EQ(rows_of("cust_options"), options);

  auto logged = log_on_as_admin();
  ASSERT_EQ(logged.outcome, core::LogOnOutcome::Ok) << logged.notice.text.toStdString();
  EXPECT_EQ(core::logon_state().vat_regime, 3);
  const SavedBill saved = save_bill(*logged.session);
  EXPECT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString();
  const auto listing = core::list_data_files(address(), sys::Secrets{});
  const auto row = std::find_if(listing.rows.begin(), listing.rows.end(), [&](const core::DataFileRow& r) {
    return r.database.toStdString() == file.name();
  });
  ASSERT_NE(row, listing.rows.end()) << "the start-up list lost the firm";
  EXPECT_EQ(row->package1, 1111);
  EXPECT_EQ(rows_of("super"), firm);
  EXPECT_EQ(rows_of("cust_options"), options);
}

// The VAT regime changes by SQL only as Change Rates And Tax changes it:
// the firm's TIN 11 characters, Karnataka's regime (11) for a TIN beginning
// 29, Maharashtra's (111) for one that does not past its blanks. A clerk
// holding that window's right alone meets the window's own answer at his
// SQL client, refused naming the TIN, and the regime stays.
TEST_F(FirmRowBySqlTest, TheVatRegimeChangesBySqlOnlyWithTheTinItsWindowAsks) {
  struct Case {
    const char* kst;
    int regime;
    const char* window;  // what the window's operation says
  };
  const char* wrong_tin =
      "CHANGE YOUR TIN IN MASTER DETALS AS SAME IS INCORRECT. ACTUAL TIN IS REQUIRED TO SET NEW RULES";
  const Case cases[] = {
      {"32070012345", 11, "THIS IS FOR KARNATAKA STATE. CHANGES NOT POSSIBLE"},
      {"29123456789", 11, "CHANGES DONE"},
      {"29123456789", 111, "THIS IS FOR MAHARASHTRA STATE. CHANGES NOT POSSIBLE"},
      {" 2912345678", 111, "THIS IS FOR MAHARASHTRA STATE. CHANGES NOT POSSIBLE"},
      {" 2912345678", 11, "THIS IS FOR KARNATAKA STATE. CHANGES NOT POSSIBLE"},
      {"32070012345", 111, "CHANGES DONE"},
      {"2912345678", 11, wrong_tin},
      {"320700123456", 111, wrong_tin},
      {"-", 1, wrong_tin},
  };
  pelm::test::SecondUser clerk(conn(), file);
  for (const std::string& item : with_menus("mnu_ch_rates")) clerk.allow({item});
  auto as_clerk = clerk.connect();
  for (const Case& c : cases) {
    const std::string sql = "update super set package1 = " + std::to_string(c.regime);
    SCOPED_TRACE(std::string("TIN '") + c.kst + "', " + sql);
    const bool done = std::string(c.window) == "CHANGES DONE";
    exec_params("update super set kst = $1, package1 = 1111", c.kst);
    if (done) {
      EXPECT_EQ(refusal(*as_clerk, sql), "");
    } else {
      try {
        pqxx::work tx(*as_clerk);
        tx.exec(sql);
        ADD_FAILURE() << "the regime went through";
      } catch (const pqxx::sql_error& e) {
        EXPECT_EQ(e.sqlstate(), "23514");
        EXPECT_NE(std::string(e.what()).find("super.kst '" + std::string(c.kst) + "'"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(value<int>("select package1 from super"), done ? c.regime : 1111);
    exec("update super set package1 = 1111");
    EXPECT_EQ(masters::switch_vat_regime(*as_clerk, c.regime).toStdString(), c.window);
    EXPECT_EQ(value<int>("select package1 from super"), done ? c.regime : 1111);
  }
}

// A value stored before (by SYSTEM, or before the rule) stays: a save of
// the row's other columns goes through, and only writing the column again
// is held to its window's values.
TEST_F(FirmRowBySqlTest, AValueStoredBeforeStaysUntilItsColumnIsWritten) {
  exec("update cust_options set back_int = 45, cr_inv_copies = -5, low_profit = 'NaN'");
  exec("update super set package1 = 1111, ims_code = 0");
  pelm::test::SecondUser clerk(conn(), file);
  for (const char* item : {"mnu_conf", "mnu_cust_tax_opt", "mnu_ch_rates", "mmaster"})
    for (const std::string& i : with_menus(item)) clerk.allow({i});
  auto as_clerk = clerk.connect();
  EXPECT_TRUE(st::save_backup_options(*as_clerk, clerk.id(), "/srv/elsewhere", 45).ok);  // the interval kept
  EXPECT_TRUE(st::save_taxation_type(*as_clerk, clerk.id(), 3, "gubrel", sys::Secrets{}).ok);
  auto details = st::load_firm_details(*as_clerk);
  details->city = "THRISSUR";
  EXPECT_TRUE(st::save_firm_details(*as_clerk, clerk.id(), *details).ok);
  EXPECT_EQ(refusal(*as_clerk, "update cust_options set back_int = 45, auto_back = '/srv/bak'"), "");
  EXPECT_EQ(refusal(*as_clerk, "update cust_options set back_int = 46"), "23514");
  EXPECT_EQ(value<std::string>("select back_int || ' ' || cr_inv_copies || ' ' || low_profit || ' ' || taxation_type "
                               "from cust_options"),
            "45.00 -5 NaN 3");
  EXPECT_EQ(value<std::string>("select city || ' ' || ims_code from super"), "THRISSUR 0");
}

// A file without the options row (an older release, or a row SYSTEM took
// away): a clerk without rights cannot make it, the holder of the
// configuration's right makes it with the defaults and his own values, but
// not with another window's.
TEST_F(FirmRowBySqlTest, TheOptionsRowAFileLacksIsMadeOnlyByAnOptionsWindowsRight) {
  exec("delete from cust_options");
  pelm::test::SecondUser bare(conn(), file, "bare");
  pelm::test::SecondUser clerk(conn(), file);
  for (const std::string& item : with_menus("mnu_conf")) clerk.allow({item});
  auto as_bare = bare.connect();
  auto as_clerk = clerk.connect();
  EXPECT_EQ(refusal(*as_bare, "insert into cust_options default values"), "42501");
  EXPECT_EQ(refusal(*as_clerk, "insert into cust_options (cr_inv_copies) values (32767)"), "42501");
  EXPECT_EQ(value<long>("select count(*) from cust_options"), 0);
  EXPECT_TRUE(st::save_backup_options(*as_clerk, clerk.id(), "/var/backups/pelm", 30).ok);
  EXPECT_EQ(value<std::string>("select auto_back || ' ' || back_int || ' ' || cr_inv_copies from cust_options"),
            "/var/backups/pelm 30.00 1");
}

// An older file, made before the rule: the SQL of a clerk who holds one
// options window's right goes through to another window's column until the
// administrator's next log-on brings the file up to date.
TEST_F(FirmRowBySqlTest, AnOlderFileGetsTheRuleAtItsLogOn) {
  exec("drop trigger if exists super_rights on super; drop trigger if exists super_rights_truncate on super; "
       "drop trigger if exists cust_options_rights on cust_options; "
       "drop trigger if exists cust_options_rights_truncate on cust_options; "
       "drop function if exists pelm_firm_rows_rule()");
  pelm::test::SecondUser clerk(conn(), file);
  for (const std::string& item : with_menus("mnu_cust_tax_opt")) clerk.allow({item});
  auto as_clerk = clerk.connect();
  ASSERT_EQ(refusal(*as_clerk, "update cust_options set back_int = 90"), "") << "the rule is what refuses";

  admin_logs_on_and_off();
  EXPECT_EQ(refusal(*as_clerk, "update cust_options set back_int = -1"), "42501");
  EXPECT_EQ(refusal(*as_clerk, "update super set package1 = 0"), "42501");
  EXPECT_EQ(value<double>("select back_int from cust_options"), 90.0);
}

// A file whose rule asks only the rights (its first version, its triggers
// given no values): the holder of a window's right writes what he likes
// until the administrator's next log-on brings the values.
TEST_F(FirmRowBySqlTest, AFileOfTheRulesFirstVersionGetsTheValuesAtItsLogOn) {
  exec("drop trigger cust_options_rights on cust_options; "
       "create trigger cust_options_rights before insert or update or delete on cust_options for each row "
       "execute function pelm_firm_rows_rule('{\"back_int\": \"mnu_conf\"}', '[\"mnu_conf\"]'); "
       "comment on function pelm_firm_rows_rule() is 'pelm firm rows 1'; "
       "create function pelm_firm_rows_guard(regclass, jsonb, jsonb, text) returns void language sql as ''");
  pelm::test::SecondUser clerk(conn(), file);
  for (const std::string& item : with_menus("mnu_conf")) clerk.allow({item});
  auto as_clerk = clerk.connect();
  ASSERT_EQ(refusal(*as_clerk, "update cust_options set back_int = -5"), "") << "the values are what refuse";

  admin_logs_on_and_off();
  EXPECT_EQ(refusal(*as_clerk, "update cust_options set back_int = 'NaN'"), "23514");
  EXPECT_EQ(refusal(*as_clerk, "update cust_options set back_int = 90"), "");
  EXPECT_EQ(refusal(*as_clerk, "update cust_options set cr_inv_copies = 2"), "42501");
  EXPECT_EQ(value<long>("select count(*) from pg_proc where proname = 'pelm_firm_rows_guard'"), 1);
}

}  // namespace
}  // namespace pelm::sale::test
