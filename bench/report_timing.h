// The timing of the report benchmarks: the best of several runs of a step,
// the first page of a report's preview, the verdict printed against a goal,
// and the start every report benchmark shares (the offscreen platform unless
// one is set, its size arguments, the statistics after a bulk load).
#pragma once

#include <QApplication>
#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <pqxx/pqxx>
#include <utility>

#include "platform/report/preview_window.h"
#include "platform/report/report_job.h"

namespace pelm::bench {

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The shortest of `rounds` runs of `step`, in seconds.
inline double best_of(int rounds, const std::function<void()>& step) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    best = std::min(best, seconds_since(t0));
  }
  return best;
}

// The time to show the first page of the report's preview, in seconds.
inline double first_page(report::ReportData data) {
  const auto t0 = std::chrono::steady_clock::now();
  auto* preview = report::ReportPreview::show_report(std::move(data));
  QApplication::processEvents();
  const double s = seconds_since(t0);
  preview->close();
  delete preview;
  return s;
}

inline const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

// Before the QApplication: the offscreen platform unless one is set.
inline void offscreen_by_default() {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
}

// The whole-number argument `i` of the command line, or `fallback`.
inline int int_arg(int argc, char** argv, int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; }

// After a bulk load: the planner's statistics of the new rows.
inline void analyze(pqxx::connection& conn) { pqxx::nontransaction(conn).exec0("vacuum analyze"); }

}  // namespace pelm::bench
