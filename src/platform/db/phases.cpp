// The watcher of a thread's phases; see phases.h.
#include "platform/db/phases.h"

namespace pelm::db {
namespace {

thread_local PhaseWatcher* t_watcher = nullptr;

}  // namespace

PhaseWatcher* phase_watcher() noexcept { return t_watcher; }

WatchPhases::WatchPhases(PhaseWatcher& watcher) noexcept : before_(t_watcher) { t_watcher = &watcher; }

WatchPhases::~WatchPhases() { t_watcher = before_; }

}  // namespace pelm::db
