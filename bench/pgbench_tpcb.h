// The yardstick of the document benchmarks: pgbench's TPC-B transaction
// on a database of its own on the same server, `clients` clients for
// `seconds`, its per-transaction latencies read from pgbench's log; and the
// median, p95 and p99 of a set of timings. A benchmark states its goal as a
// multiple of the TPC-B p95 measured in the same run. The scale is at least
// the number of clients (at most one client a branch row on average, as
// TPC-B means it; at scale 10, 50 clients queue on the ten branch rows).
#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/connection.h"

namespace pelm::bench {

using Clock = std::chrono::steady_clock;

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

inline double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Figures {
  double median = 0, p95 = 0;
  std::size_t n = 0;
  double p99 = 0;
};

inline Figures figures(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const auto at = [&](std::size_t percent) { return v[std::min(v.size() - 1, v.size() * percent / 100)]; };
  return {v[v.size() / 2], at(95), v.size(), at(99)};
}

struct TpcbSettings {
  int clients = 1;
  int seconds = 15;
  int scale = 10;
  std::string text() const {
    return "pgbench TPC-B, scale " + std::to_string(scale) + ", " + std::to_string(clients) + " clients, " +
           std::to_string(clients) + " threads, " + std::to_string(seconds) + " s";
  }
};

inline TpcbSettings tpcb_settings(int clients, int seconds) { return {clients, seconds, std::max(10, clients)}; }

inline Figures pgbench(const db::Target& server, const TpcbSettings& settings) {
  const int clients = settings.clients, seconds = settings.seconds;
  const QString bin = "/usr/lib/postgresql/15/bin/pgbench";
  auto admin = db::open(server);
  pqxx::nontransaction(*admin).exec0("drop database if exists bench_pgbench with (force)");
  pqxx::nontransaction(*admin).exec0("create database bench_pgbench");
  QTemporaryDir logs;
  const QStringList common = {"-h", QString::fromStdString(server.host), "-p", QString::number(server.port),
                              "-U", QString::fromStdString(server.role)};
  QProcess init;
  init.start(bin, QStringList{"-i", "-s", QString::number(settings.scale), "-q"} + common + QStringList{"bench_pgbench"});
  init.waitForFinished(-1);
  QProcess run;
  run.setWorkingDirectory(logs.path());
  run.start(bin, QStringList{"-c", QString::number(clients), "-j", QString::number(clients), "-T",
                             QString::number(seconds), "-l", "--log-prefix", "tpcb"} +
                     common + QStringList{"bench_pgbench"});
  run.waitForFinished(-1);
  std::vector<double> ms;
  for (const QString& f : QDir(logs.path()).entryList({"tpcb*"}, QDir::Files)) {
    std::ifstream in((logs.path() + "/" + f).toStdString());
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      long client = 0, tx = 0, latency_us = 0;
      if (fields >> client >> tx >> latency_us) ms.push_back(latency_us / 1000.0);
    }
  }
  if (ms.empty()) std::fprintf(stderr, "pgbench: %s\n", run.readAllStandardError().constData());
  pqxx::nontransaction(*admin).exec0("drop database bench_pgbench with (force)");
  return figures(ms);
}

inline Figures pgbench(const db::Target& server, int clients, int seconds) {
  return pgbench(server, tpcb_settings(clients, seconds));
}

}  // namespace pelm::bench
