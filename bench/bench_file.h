// The data file of a benchmark. A fresh file per run by default, dropped at
// the end. With PELM_BENCH_KEEP set, the file is kept under a name made from
// what the benchmark generated into it ("ledger_5000000_50000"), and the
// next run of the same size on the same server reuses it instead of making
// millions of rows again; a kept file is brought up to today's schema with
// the log-on's upgrade before use. Run the benchmarks on one server for
// that (pelm_test_server start <folder>, then export what it prints).
//
// The rows are generated as SYSTEM (connect_system()); what is measured runs
// as the file's administrator logs on (connect()).
//
//   pelm::bench::BenchFile file("ledger_" + std::to_string(rows));
//   auto conn = file.connect();
//   if (file.needs_data()) { auto sys = file.connect_system(); generate(*sys); file.mark_filled(*sys); }
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <string>

#include "schema/file_rights.h"
#include "schema/schema_upgrade.h"
#include "support/test_server.h"

namespace pelm::bench {

class BenchFile {
 public:
  explicit BenchFile(const std::string& kept_name) {
    const char* keep = std::getenv("PELM_BENCH_KEEP");
    if (!keep || !*keep) {
      fresh_.emplace();
      needs_data_ = true;
      return;
    }
    name_ = "bench_" + kept_name;
    auto server = db::open(test::TestServer::get().system_target(db::kServerDatabase));
    pqxx::nontransaction tx(*server);
    const bool exists = !tx.exec_params("select 1 from pg_database where datname = $1", name_).empty();
    if (exists) {
      auto conn = db::open(system_target());
      pqxx::read_transaction read(*conn);
      needs_data_ = read.exec("select 1 from pg_tables where tablename = 'bench_made'").empty();
    }
    if (needs_data_) {
      tx.exec0("drop database if exists " + tx.quote_name(name_) + " with (force)");
      tx.exec0("create database " + tx.quote_name(name_) + " template " + tx.quote_name(test::template_database()));
      auto conn = db::open(system_target());
      schema::adopt_file_group(*conn);
      std::printf("(a new kept file %s)\n", name_.c_str());
    } else {
      auto conn = db::open(system_target());
      const auto report = schema::upgrade_schema(*conn);
      for (const auto& f : report.failures) std::printf("upgrade of the kept file: %s\n", f.c_str());
      std::printf("(the kept file %s, reused)\n", name_.c_str());
    }
  }

  bool needs_data() const { return needs_data_; }
  // As the administrator logs on.
  db::Target target() const { return fresh_ ? fresh_->target() : test::TestServer::get().admin_target(name_); }
  std::unique_ptr<pqxx::connection> connect() const { return db::open(target()); }
  // As SYSTEM: for generating the rows.
  db::Target system_target() const {
    return fresh_ ? fresh_->system_target() : test::TestServer::get().system_target(name_);
  }
  std::unique_ptr<pqxx::connection> connect_system() const { return db::open(system_target()); }

  // The generated rows are complete: a kept file is reused from now on.
  void mark_filled(pqxx::connection& conn) const {
    if (fresh_) return;
    pqxx::work tx(conn);
    tx.exec0("create table if not exists bench_made (made timestamp default now())");
    tx.commit();
  }

 private:
  std::optional<test::DataFile> fresh_;
  std::string name_;
  bool needs_data_ = true;
};

}  // namespace pelm::bench
