// The server's own yardstick for the document benchmarks: pgbench's TPC-B
// transaction, one client, on a database of the test server, with the
// per-transaction latencies read from its log; and the median and 95th
// percentile of a set of timings.
#pragma once

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_server.h"

namespace pelm::bench {

using Clock = std::chrono::steady_clock;

// Both figures stay 0 when there is nothing to measure, so a caller sees zeros and not an error.
struct Figures {
  double median_ms = 0, p95_ms = 0;
};

// Takes its own copy because it sorts. Both figures are plain picks from the sorted list, with no
// averaging: of 4 timings the median is index 2, the third smallest, and of 100 the 95th
// percentile is index 95.
inline Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return {};
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

inline double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Blocks for the whole run. The wait for the timed run ends after 600,000 ms, so seconds has to
// stay well below 600.
inline Figures tpcb(const test::TestServer& server, const std::string& database, int seconds) {
  const QString bin = "/usr/lib/postgresql/15/bin/pgbench";
  const auto target = server.target(database);
  const QStringList conn = {"-h", QString::fromStdString(target.host), "-p", QString::number(target.port), "-U",
                            QString::fromStdString(target.role)};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGPASSWORD", QString::fromStdString(target.password));
  QProcess init;
  init.setProcessEnvironment(env);
  // The -i run drops and recreates pgbench's own tables in the database, so each call starts from
  // fresh ones at scale 1.
  init.start(bin, conn + QStringList{"-i", "-q", "-s", "1", QString::fromStdString(database)});
  init.waitForFinished(600000);
  QTemporaryDir dir;
  QProcess run;
  run.setProcessEnvironment(env);
  // pgbench writes its -l logs into its working directory, so they land in the temporary one and
  // go with it on return.
  run.setWorkingDirectory(dir.path());
  run.start(bin, conn + QStringList{"-n", "-c", "1", "-j", "1", "-T", QString::number(seconds), "-l",
                                    "--log-prefix=tpcb", QString::fromStdString(database)});
  run.waitForFinished(600000);
  std::vector<double> ms;
  for (const QString& name : QDir(dir.path()).entryList({"tpcb*"})) {
    std::ifstream log((dir.path() + "/" + name).toStdString());
    std::string line;
    while (std::getline(log, line)) {
      std::istringstream f(line);
      long client, tx, latency_us;
      // A log line starts with client, transaction number and latency in microseconds: 2500
      // becomes 2.5 ms. Lines that don't parse are passed over.
      if (f >> client >> tx >> latency_us) ms.push_back(latency_us / 1000.0);
    }
  }
  if (ms.empty()) std::fprintf(stderr, "pgbench: %s\n", run.readAllStandardError().constData());
  return figures(ms);
}

}  // namespace pelm::bench
