// Where a benchmark's step (an ADD, a SAVE) spends its time and its round
// trips, phase by phase (platform/db/phases.h: begin, checks, lines ...,
// commit, the wait for the disk).
//
// PhaseTimes times the phases of the steps run on the thread that watches
// with it; a workstation of the benchmark keeps one for each kind of step:
//
//   bench::PhaseTimes saves;
//   { db::WatchPhases watching(saves); saves.step_begins(); save(...); saves.step_ended(ms); }
//   all_saves.add(saves);  ...  all_saves.print("SAVE");
//
// PhaseTrips reads libpq's trace of one connection and counts, for each
// phase of a step, the round trips to the server (a simple query or the
// Sync that ends an extended one) and the statements sent: figures that no
// load on the machine changes. The traced steps should run after the timed
// ones, as the trace costs time.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <pqxx/pqxx>
#include <string>
#include <utility>
#include <vector>

#include "pgbench_tpcb.h"
#include "platform/db/phases.h"

namespace pelm::bench {

// The part of a step spent outside every phase (the program's own work
// between its statements, and whatever no phase marks).
inline constexpr const char* kRest = "the rest";

class PhaseTimes : public db::PhaseWatcher {
 public:
  void step_begins() { step_.clear(); }
  // The step took `total_ms` in all: what no phase took is the rest's.
  void step_ended(double total_ms) {
    double phases = 0;
    for (const auto& [name, ms] : step_) {
      record(name, ms);
      phases += ms;
    }
    record(kRest, std::max(0.0, total_ms - phases));
  }
  void phase_ended(const char* name, Duration took) noexcept override {
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    auto it = std::find_if(step_.begin(), step_.end(), [&](const auto& p) { return p.first == name; });
    if (it == step_.end()) step_.emplace_back(name, ms);
    else it->second += ms;  // a phase run twice in one step (a retry, or two checks) is added up
  }
  void add(const PhaseTimes& other) {
    for (const auto& name : other.order_)
      for (double ms : other.ms_.at(name)) record(name, ms);
  }
  const std::vector<std::string>& phases() const { return order_; }
  // The phase's figures over the steps that ran it.
  Figures of(const std::string& phase) const {
    auto it = ms_.find(phase);
    return it == ms_.end() ? Figures{} : figures(it->second);
  }

 private:
  void record(const std::string& name, double ms) {
    if (!ms_.count(name)) order_.push_back(name);
    ms_[name].push_back(ms);
  }
  std::vector<std::pair<std::string, double>> step_;
  std::vector<std::string> order_;
  std::map<std::string, std::vector<double>> ms_;
};

class PhaseTrips : public db::PhaseWatcher {
 public:
  struct Count {
    long trips = 0;
    long statements = 0;
  };

  explicit PhaseTrips(pqxx::connection& conn) : conn_(conn), file_(std::tmpfile()) {
    if (file_) conn_.trace(file_);
  }
  ~PhaseTrips() override {
    conn_.trace(nullptr);
    if (file_) std::fclose(file_);
  }
  PhaseTrips(const PhaseTrips&) = delete;
  PhaseTrips& operator=(const PhaseTrips&) = delete;

  void step_begins() {
    marks_.clear();
    step_start_ = position();
  }
  void step_ended() {
    const long end = position();
    std::map<std::string, Count> step;
    std::vector<std::string> open;  // the phases begun and not yet ended, innermost last
    std::size_t next_mark = 0;
    std::fseek(file_, step_start_, SEEK_SET);
    char buffer[1 << 16];
    std::string line;
    long at = step_start_;
    while (at < end && std::fgets(buffer, sizeof buffer, file_)) {
      line += buffer;
      at = std::ftell(file_);
      if (line.back() != '\n' && at < end) continue;
      const long line_start = at - static_cast<long>(line.size());
      for (; next_mark < marks_.size() && marks_[next_mark].first <= line_start; ++next_mark) {
        if (marks_[next_mark].second) open.push_back(marks_[next_mark].second);
        else if (!open.empty()) open.pop_back();
      }
      count(line, step[open.empty() ? std::string(kRest) : open.back()]);
      line.clear();
    }
    std::fseek(file_, 0, SEEK_END);
    Count total;
    for (const auto& [name, c] : step) {
      if (!counts_.count(name)) order_.push_back(name);
      auto& all = counts_[name];
      all.trips += c.trips;
      all.statements += c.statements;
      total.trips += c.trips;
      total.statements += c.statements;
    }
    totals_.push_back(total);
  }
  void phase_began(const char* name) noexcept override { marks_.emplace_back(position(), name); }
  void phase_ended(const char*, Duration) noexcept override { marks_.emplace_back(position(), nullptr); }

  std::size_t steps() const { return totals_.size(); }
  // Per step, on average over the traced steps.
  std::pair<double, double> of(const std::string& phase) const {
    auto it = counts_.find(phase);
    if (it == counts_.end() || totals_.empty()) return {0, 0};
    return {double(it->second.trips) / totals_.size(), double(it->second.statements) / totals_.size()};
  }
  // The fewest and the most of one whole step.
  std::pair<Count, Count> range() const {
    Count least{1L << 40, 1L << 40}, most;
    for (const auto& t : totals_) {
      least.trips = std::min(least.trips, t.trips);
      least.statements = std::min(least.statements, t.statements);
      most.trips = std::max(most.trips, t.trips);
      most.statements = std::max(most.statements, t.statements);
    }
    return {least, most};
  }
  const std::vector<std::string>& phases() const { return order_; }

 private:
  long position() {
    if (!file_) return 0;
    std::fflush(file_);
    return std::ftell(file_);
  }

  // One line of libpq's trace: [time] direction length message contents.
  static void count(std::string line, Count& c) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (fields.size() < 5) {
      const auto tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    const auto f = std::find(fields.begin(), fields.end(), "F");
    if (f == fields.end() || f + 2 >= fields.end()) return;
    const std::string& message = *(f + 2);
    if (message == "Sync") {
      ++c.trips;
    } else if (message == "Execute") {
      ++c.statements;
    } else if (message == "Query") {
      ++c.trips;
      c.statements += statements_in(line);
    }
  }

  // The statements of a simple query's text: parts between semicolons
  // outside quotes that hold more than blanks.
  static long statements_in(const std::string& text) {
    long n = 0;
    bool quoted = false, words = false;
    for (std::size_t i = text.find('"') + 1; i < text.size() && text[i] != '\n'; ++i) {
      const char ch = text[i];
      if (ch == '\'') quoted = !quoted;
      if (!quoted && ch == ';') {
        n += words;
        words = false;
      } else if (ch != ' ' && ch != '"' && ch != '\t') {
        words = true;
      }
    }
    return n + words;
  }

  pqxx::connection& conn_;
  std::FILE* file_;
  long step_start_ = 0;
  std::vector<std::pair<long, const char*>> marks_;  // a phase's name where it begins, null where it ends
  std::vector<Count> totals_;
  std::vector<std::string> order_;
  std::map<std::string, Count> counts_;
};

// The phases' times and round trips of one kind of step, one line a phase.
inline void print_phases(const char* step, const PhaseTimes& times, const PhaseTrips& trips) {
  const auto [least, most] = trips.range();
  std::printf("%s by phase: ms (median, p95) over the timed steps; round trips and statements per step, from %zu "
              "traced steps (%ld to %ld round trips, %ld to %ld statements each)\n",
              step, trips.steps(), least.trips, most.trips, least.statements, most.statements);
  std::vector<std::string> names = times.phases();
  for (const auto& name : trips.phases())
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  // The rest last.
  std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n != kRest; });
  for (const auto& name : names) {
    const Figures f = times.of(name);
    const auto [per_trips, per_statements] = trips.of(name);
    std::printf("  %-22s median %6.2f ms  p95 %6.2f ms  (%4zu)   %4.1f round trips  %4.1f statements\n", name.c_str(),
                f.median, f.p95, f.n, per_trips, per_statements);
  }
}

}  // namespace pelm::bench
