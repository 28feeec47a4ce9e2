// The server restarted (stopped and started, or killed and started) between
// a line's ADD and SAVE: the session's connection is found again, with its
// second-log-on lock, by the SAVE itself, which goes through with the line
// it had; nothing is lost and nothing saved twice. A server still down at
// SAVE refuses it, the lines kept, and the next SAVE once it is back goes
// through. The test restarts a server of its own: the run's shared server
// serves other tests meanwhile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/system/local_cluster.h"
#include "platform/system/tool_runner.h"
#include "posting/books_whole.h"
#include "sale_invoice/invoice_saving.h"
#include "schema/data_file_creation.h"
#include "stock_out/bill_lines.h"
#include "support/test_server.h"

namespace pelm::sale::test {
namespace {

namespace fs = std::filesystem;

// A cluster of this test's own in a temporary folder, with one data file.
class PrivateServer {
 public:
  PrivateServer() {
    char pattern[] = "/tmp/pelm-restart-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the pattern must be a writable array and
    // is read only after the call.
    if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    // Connections name the socket folder as their host, and there the port is only part of the
    // socket file's name. The folder is what tells this server from another on the same port.
    setup_ = {.data_dir = root_ / "data",
              .socket_dir = root_ / "socket",
              .port = 5432,
              .superuser = "SYSTEM",
              .trust_superuser_on_socket = true};
    // The folder must belong to the server's account before init() writes in it, because
    // PostgreSQL refuses to run as root.
    sys::make_owned_dir(root_, owner());
    cluster_ = std::make_unique<sys::LocalCluster>(setup_);
    cluster_->init();
    cluster_->start();
    auto server = db::open(target(db::kServerDatabase));
    // CREATE DATABASE can't run inside a transaction block, hence the nontransaction. template0
    // accepts an encoding other than the one template1 was made with.
    pqxx::nontransaction(*server).exec0("create database " + server->quote_name(kFile) +
                                        " template template0 encoding 'UTF8'");
    schema::NewDataFile file{.database = kFile,
                             .firm_name = "A B PHARMA",
                             .fy_start = "2026-04-01",
                             .fy_end = "2027-03-31",
                             .package1 = 1111,
                             .admin_name = "ADMIN",
                             .admin_password = pelm::test::kAdminPassword};
    // The scripts come first: the administrator is set up in the file they build.
    schema::run_creation_scripts(target(kFile), file, fs::path(PELM_SOURCE_DIR) / "createfile");
    schema::set_up_administrator(target(kFile), file);
  }
  ~PrivateServer() {
    // The server is stopped before its folder is removed. The error_code form of remove_all
    // reports a failure without throwing, which a destructor must not do.
    cluster_->stop();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static constexpr const char* kFile = "restart_file";
  sys::ServerAddress address() const { return {setup_.socket_dir.string(), setup_.port}; }
  db::Target target(const std::string& database) const {
    return {.host = setup_.socket_dir.string(), .port = setup_.port, .database = database, .role = "SYSTEM"};
  }

  void stop() { cluster_->stop(); }
  void start() { cluster_->start(); }
  // Every server process gone at once, as in a crash: the next start recovers.
  void crash() {
    // An immediate stop ends the server without a shutdown checkpoint, so the next start has to
    // replay the log. The -w makes pg_ctl wait until the server is gone, so start() can follow at
    // once.
    const auto r = sys::run_tool({.program = sys::find_server_tool("pg_ctl"),
                                  .arguments = {"stop", "-w", "-m", "immediate", "-D", setup_.data_dir.string()},
                                  .run_as_user = owner()});
    if (!r.ok()) throw std::runtime_error("the server did not stop: " + r.output);
  }

 private:
  // As root the tools must run under another account, since pg_ctl refuses root; otherwise no
  // account is named.
  static std::string owner() { return sys::running_as_root() ? "postgres" : ""; }
  fs::path root_;
  sys::ClusterSetup setup_;
  std::unique_ptr<sys::LocalCluster> cluster_;
};

constexpr int kBuyer = 345;
const QDate kDate(2026, 5, 10);

class ServerRestartTest : public ::testing::Test {
 protected:
  // One customer, one product and a lot of it, for the tests of this server.
  static void SetUpTestSuite() {
    // One server serves the whole suite, as making a cluster is slow. Its rows therefore outlive
    // each test, and the tests measure bills and stock against what they found at their start.
    server_ = new PrivateServer();
    auto system = db::open(server_->target(PrivateServer::kFile));
    pqxx::work tx(*system);
    tx.exec0("insert into city (code, name) values (5, 'Kochi')");
    tx.exec0("insert into ledger_grps (code, name, p_type, parent) values (91, 'Retail Debtors', 'Asset', 24)");
    tx.exec_params0("insert into ledger_acts (code, name, type, city, credit_lmt_days) "
                    "values ($1, 'City Medicals', 91, 5, 30)",
                    kBuyer);
    tx.exec0("insert into manufactures (man_code, man_name) values (1, 'Acme Labs')");
    tx.exec0("insert into medicines (mcode, mname, packing, manufacturer, disc_app, category) "
             "values (7, 'PARACETAMOL 500', '10X10', 1, 1, 3)");
    // The lot comes in with 1000 units, the figure the tests subtract a_sqty from to get the
    // quantity sold.
    tx.exec0("insert into inventory (code, mcode, op, p_sqty, p_fqty, batch, exp_dt, vdate, pur_bill_dt, p_rate, "
             "s_rate1, s_rate2, mrp, mrp_in, tax_rate, stk_status) values (1, 7, 2, 1000, 0, 'L5', '2027-06-30', "
             "'2026-04-01', '2026-04-01', 8, 10, 9.5, 0, 0, 5, 1)");
    // Without the commit, the work object would roll everything back when it goes out of scope.
    tx.commit();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Logs on through the program's own path, not with a bare connection, so that the session has
  // the lock whose return the first test checks. The state is cleared first because it outlives a
  // single test.
  ServerRestartTest() {
    core::logon_state() = {};
    auto r = core::log_on({server_->address(), sys::Secrets{}, PrivateServer::kFile, "ADMIN",
                           pelm::test::kAdminPassword, false});
    EXPECT_EQ(r.outcome, core::LogOnOutcome::Ok) << r.notice.text.toStdString() << r.notice.details.toStdString();
    core::keep_session(std::move(r.session));
  }
  // Ending the session lets the next test log on as ADMIN; while one is held, a second log-on is
  // refused.
  ~ServerRestartTest() override { core::end_session(); }

  // The connection is asked for at each call and no reference is kept, since the one in use may be
  // replaced after a restart.
  pqxx::connection& session() { return *core::session_connection(); }
  // The test's own look at the file, on a connection opened after the restart.
  pqxx::connection& system() {
    // Each call opens a new connection and closes the one before, so a reference from an earlier
    // call must not be used after the next. An older connection would not have survived the
    // restart.
    system_ = db::open(server_->target(PrivateServer::kFile));
    return *system_;
  }
  template <typename... Values>
  long count(const std::string& sql, const Values&... values) {
    // The transaction is a temporary that is never committed: it ends with the statement, so this
    // helper is for reading only.
    return pqxx::work(system()).exec_params1(sql, values...)[0].template as<long>();
  }

  static const KindConfig& vat() { return kind_config(InvoiceKind::Vat); }
  // The line is added for owner {1, 1}, the same pair save() passes. The bill itself lists no
  // lines, so this pair is what links the two calls.
  void add_line(long sqty) {
    NewLine l;
    l.customer = kBuyer;
    l.invoice_date = kDate;
    l.mcode = 7;
    l.lot = 1;
    l.input.rate = *Money::parse("10.00");
    l.input.sqty = sqty;
    l.lot_rate = l.input.rate;
    l.tax_rate = *Percent::parse("5");
    l.tax_type = 1;
    const AddResult r = add_invoice_line(session(), vat(), {1, 1}, l);
    ASSERT_TRUE(r.outcome.ok) << r.outcome.notice->text.toStdString();
  }
  SavedBill save() {
    SaleBill b;
    b.cash = false;
    b.customer = kBuyer;
    b.invoice_date = kDate;
    b.due_date = kDate.addDays(30);
    return save_sale_invoice(session(), vat(), {1, 1}, b);
  }

  static PrivateServer* server_;
  std::unique_ptr<pqxx::connection> system_;
};

PrivateServer* ServerRestartTest::server_ = nullptr;

TEST_F(ServerRestartTest, TheSaveAfterARestartFindsTheServerAgainAndSavesTheLinesOnce) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing and get the server
    // as an argument.
    void (*restart)(PrivateServer&);
  } cases[] = {
      {"stopped and started", [](PrivateServer& s) {
         s.stop();
         s.start();
       }},
      {"killed and started", [](PrivateServer& s) {
         s.crash();
         s.start();
       }},
  };
  const long bills_before = count("select count(distinct vno) from bills where unsaved = 0");
  // Taken before the loop, so the test holds whether or not the other one has already sold from
  // the same lot.
  const long sold_before = count("select 1000 - a_sqty from inventory where code = 1");
  int bills = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    add_line(3);
    add_line(4);
    // The restart falls between ADD and SAVE, and nothing touches the session in between: save()
    // is the first to meet the dead connection.
    c.restart(*server_);
    const SavedBill saved = save();
    ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString()
                                  << saved.outcome.notice->details.toStdString();
    // The expected totals grow with each case: with 3 + 4 = 7 units a bill, the stock sold is 7
    // more than before after the first case and 14 more after the second.
    ++bills;
    EXPECT_EQ(count("select count(*) from bills where vno = $1 and unsaved = 0", saved.vno), 2);
    EXPECT_EQ(count("select sum(sqty) from bills where vno = $1", saved.vno), 7);
    EXPECT_EQ(count("select count(*) from bills where unsaved <> 0"), 0) << "no line left behind";
    EXPECT_EQ(count("select count(distinct vno) from bills where unsaved = 0"), bills_before + bills)
        << "one bill for each save";
    EXPECT_EQ(count("select 1000 - a_sqty from inventory where code = 1"), sold_before + 7 * bills)
        << "stock taken once";
    // The connection came back with its lock: the same user cannot log on twice.
    auto again = core::log_on({server_->address(), sys::Secrets{}, PrivateServer::kFile, "ADMIN",
                               pelm::test::kAdminPassword, false});
    EXPECT_EQ(again.outcome, core::LogOnOutcome::SecondLogIn);
  }
  pelm::test::expect_books_whole(system());
}

TEST_F(ServerRestartTest, ASaveWhileTheServerIsDownKeepsTheLinesAndTheNextOneSavesThem) {
  const long bills_before = count("select count(distinct vno) from bills");
  add_line(5);
  server_->stop();
  // The server is down for the whole call, so finding it again must fail and the save must come
  // back with a notice, not an exception.
  const SavedBill refused = save();
  EXPECT_FALSE(refused.outcome.ok);
  ASSERT_TRUE(refused.outcome.notice);
  EXPECT_EQ(refused.outcome.notice->text.toStdString(), db::kConnectionLostText);
  server_->start();
  // Read on a fresh connection before the second save, while the line can still be seen waiting;
  // after that save the same count must be 0.
  EXPECT_EQ(count("select count(*) from bills where unsaved <> 0"), 1) << "the line is kept";
  const SavedBill saved = save();
  ASSERT_TRUE(saved.outcome.ok) << saved.outcome.notice->text.toStdString()
                                << saved.outcome.notice->details.toStdString();
  EXPECT_EQ(count("select count(*) from bills where unsaved = 0 and vno = $1", saved.vno), 1);
  EXPECT_EQ(count("select count(*) from bills where unsaved <> 0"), 0);
  // Compared with the count from before the line was added, so a bill left by the refused save
  // would show as one too many.
  EXPECT_EQ(count("select count(distinct vno) from bills"), bills_before + 1) << "saved once";
  pelm::test::expect_books_whole(system());
}

}  // namespace
}  // namespace pelm::sale::test
