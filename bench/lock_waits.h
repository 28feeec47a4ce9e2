// Lock waits during a benchmark run, sampled from pg_locks: every few
// milliseconds a connection of its own reads the waits not yet granted with
// their start (pg_locks.waitstart) and the table of the row or relation
// waited for. A wait is known by its process and start; its length is the
// longest seen, so a wait may be up to one sampling interval longer than
// told. The workstations tell which of their steps (ADD, SAVE) ran when, so
// each wait is laid at the step of its process that it fell in. A step may
// wait several times (a row updated again while it waited is waited for
// anew), so the waits of each step are also added up.
// With PELM_BENCH_PROFILE set it also counts what the file's server
// processes were doing at each sample (wait event and statement).
//
//   bench::LockWaits waits(file.system_target());
//   ... waits.step(pid, "SAVE", t0, t1) from every workstation ...
//   waits.stop();  waits.print(100, {{"SAVE", saves}, {"ADD", adds}});
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/connection.h"

namespace pelm::bench {

class LockWaits {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LockWaits(const db::Target& file, std::chrono::milliseconds every = std::chrono::milliseconds(10))
      : conn_(db::open(file)), every_(every), sampler_([this] { run(); }) {}
  ~LockWaits() { stop(); }
  LockWaits(const LockWaits&) = delete;
  LockWaits& operator=(const LockWaits&) = delete;

  void stop() {
    done_ = true;
    if (sampler_.joinable()) sampler_.join();
  }

  // A step of a workstation: what it was ("SAVE"), on which server process, when.
  void step(int pid, const char* what, Clock::time_point from, Clock::time_point to) {
    std::lock_guard lock(m_);
    steps_.push_back({pid, what, from, to});
  }

  // Of the waits over `ms`: how many, the longest, the tables they were
  // on; for each kind of step, how many of its runs had a wait over `ms`
  // and how many waited over `ms` in all.
  void print(double ms, const std::vector<std::pair<std::string, std::size_t>>& step_counts) const {
    std::lock_guard lock(m_);
    std::map<std::string, int> by_table;
    std::map<const Step*, std::pair<double, double>> per_step;  // longest wait, all waits
    std::size_t long_waits = 0;
    double longest = 0;
    for (const auto& [key, w] : waits_) {
      const Step* s = step_at(w);
      if (s) {
        auto& [one, all] = per_step[s];
        one = std::max(one, w.ms);
        all += w.ms;
      }
      if (w.ms <= ms) continue;
      ++long_waits;
      longest = std::max(longest, w.ms);
      ++by_table[w.table];
    }
    std::printf("lock waits over %.0f ms: %zu (longest %.0f ms; sampled every %lld ms)\n", ms, long_waits, longest,
                static_cast<long long>(every_.count()));
    for (const auto& [what, n] : step_counts) {
      long one_long = 0, long_in_all = 0;
      for (const auto& [s, w] : per_step) {
        if (s->what != what) continue;
        one_long += w.first > ms;
        long_in_all += w.second > ms;
      }
      std::printf("  %-5s %ld of %zu (%.2f %%) waited once over %.0f ms, %ld (%.2f %%) over %.0f ms in all\n",
                  what.c_str(), one_long, n, n ? 100.0 * one_long / n : 0.0, ms, long_in_all,
                  n ? 100.0 * long_in_all / n : 0.0, ms);
    }
    for (const auto& [table, n] : by_table) std::printf("  on %-20s %d\n", table.c_str(), n);
    if (!profile_.empty()) {
      std::vector<std::pair<int, std::string>> v;
      for (const auto& [what, n] : profile_) v.push_back({n, what});
      std::sort(v.rbegin(), v.rend());
      std::printf("what the file's server processes were doing, samples:\n");
      for (std::size_t i = 0; i < v.size() && i < 12; ++i) std::printf("  %6d  %s\n", v[i].first, v[i].second.c_str());
    }
  }

 private:
  struct Step {
    int pid;
    std::string what;
    Clock::time_point from, to;
  };
  struct Wait {
    int pid = 0;
    double ms = 0;
    std::string table;
    Clock::time_point seen;  // a moment the wait was going on
  };

  const Step* step_at(const Wait& w) const {
    for (const auto& s : steps_)
      if (s.pid == w.pid && s.from <= w.seen && w.seen <= s.to) return &s;
    return nullptr;
  }

  void run() {
    // A row lock is waited for on the holder's transaction id; the waiter
    // holds the tuple lock of the row, which names the table.
    const char* waits_sql =
        "select l.pid, l.waitstart::text, extract(epoch from clock_timestamp() - l.waitstart) * 1000, "
        "coalesce(l.relation::regclass::text, (select t.relation::regclass::text from pg_locks t "
        "where t.pid = l.pid and t.locktype = 'tuple' and t.granted limit 1), l.locktype) "
        "from pg_locks l where not l.granted and l.waitstart is not null";
    const char* profile_sql =
        "select coalesce(wait_event_type || ':' || wait_event, 'CPU') || '  ' || "
        "left(regexp_replace(query, '\\s+', ' ', 'g'), 70) from pg_stat_activity "
        "where datname = current_database() and state = 'active' and pid <> pg_backend_pid()";
    const bool profiling = std::getenv("PELM_BENCH_PROFILE") != nullptr;
    while (!done_) {
      try {
        pqxx::nontransaction tx(*conn_);
        const auto seen = Clock::now();  // the waits about to be read were going on by then
        const auto rows = tx.exec(waits_sql);
        const auto activity = profiling ? tx.exec(profile_sql) : pqxx::result();
        std::lock_guard lock(m_);
        for (const auto& r : rows) {
          auto& w = waits_[{r[0].as<int>(), r[1].as<std::string>()}];
          const double ms = r[2].as<double>();
          if (ms >= w.ms) w = {r[0].as<int>(), ms, r[3].c_str(), seen};
        }
        for (const auto& r : activity) ++profile_[r[0].c_str()];
      } catch (const std::exception& e) {
        std::fprintf(stderr, "lock-wait sample: %s\n", e.what());
      }
      std::this_thread::sleep_for(every_);
    }
  }

  std::unique_ptr<pqxx::connection> conn_;
  std::chrono::milliseconds every_;
  std::atomic<bool> done_{false};
  mutable std::mutex m_;
  std::map<std::pair<int, std::string>, Wait> waits_;
  std::vector<Step> steps_;
  std::map<std::string, int> profile_;
  std::thread sampler_;  // last: it starts once everything above is made
};

}  // namespace pelm::bench
