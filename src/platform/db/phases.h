// Where a save's time goes. The phases of a save mark themselves: its
// checks, its lines, its numbers and postings, its credits (the document's
// own code), with_retry's begin and commit, and the wait for the disk. A
// benchmark that wants to see them watches the phases run on its thread:
//
//   struct Timings : db::PhaseWatcher { void phase_ended(const char* name, Duration took) override; };
//   Timings t;
//   db::WatchPhases watching(t);   // this thread's phases, until `watching` goes
//   save_sale_invoice(...);        // t hears "begin", "checks", "lines" ... "disk"
//
// Nobody watches outside a benchmark: a phase then costs one read of a
// thread-local pointer, and no clock is read.
#pragma once

#include <chrono>

namespace pelm::db {

class PhaseWatcher {
 public:
  using Duration = std::chrono::steady_clock::duration;
  virtual ~PhaseWatcher() = default;
  // A phase has begun; `name` is a literal.
  virtual void phase_began(const char* /*name*/) noexcept {}
  // It has ended, by its end or by a throw.
  virtual void phase_ended(const char* name, Duration took) noexcept = 0;
};

// The watcher of this thread's phases, or none.
PhaseWatcher* phase_watcher() noexcept;

// Watches this thread's phases while it lives; the watcher before it, if
// any, watches again after.
class WatchPhases {
 public:
  explicit WatchPhases(PhaseWatcher& watcher) noexcept;
  ~WatchPhases();
  WatchPhases(const WatchPhases&) = delete;
  WatchPhases& operator=(const WatchPhases&) = delete;

 private:
  PhaseWatcher* before_;
};

// One phase, from here to the end of its scope (`const db::Phase phase("lines");`) or to end().
class Phase {
 public:
  explicit Phase(const char* name) noexcept : name_(name), watcher_(phase_watcher()) {
    if (!watcher_) return;
    watcher_->phase_began(name_);
    start_ = std::chrono::steady_clock::now();
  }
  ~Phase() { end(); }
  // Ends the phase before its scope does (a phase whose objects outlive it).
  void end() noexcept {
    if (watcher_) watcher_->phase_ended(name_, std::chrono::steady_clock::now() - start_);
    watcher_ = nullptr;
  }
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;

 private:
  const char* name_;
  PhaseWatcher* watcher_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace pelm::db
