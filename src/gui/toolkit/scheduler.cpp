/*
 * Runs callbacks later from the Qt event loop and gives access to one process-wide scheduler that
 * can be replaced. Each pending callback has its own context object in pending_, and its timer
 * lives only as long as that object. A callback leaves the map either by firing or through cancel.
 */
#include "gui/toolkit/scheduler.h"

#include <QTimer>
#include <algorithm>
#include <utility>

namespace vemu {
namespace {

Scheduler* installed = nullptr;

}  // namespace

QtScheduler::~QtScheduler() {
  // The timers' lambdas hold a pointer to this scheduler, so deleting the contexts keeps them from
  // firing after it is gone.
  for (auto& [handle, context] : pending_) {
    delete context.data();
  }
}

TimerHandle QtScheduler::after(int ms, std::function<void()> callback) {
  const TimerHandle handle = next_handle_++;
  auto* context = new QObject();
  pending_.emplace(handle, context);
  QTimer::singleShot(std::max(ms, 0), context,
                     [this, handle, context, callback = std::move(callback)]() {
                       // The entry goes first, so a callback that cancels its own handle finds
                       // nothing. The context is still in use by this very call, so it is deleted
                       // later from the event loop.
                       pending_.erase(handle);
                       context->deleteLater();
                       callback();
                     });
  return handle;
}

void QtScheduler::cancel(TimerHandle handle) {
  auto found = pending_.find(handle);
  if (found == pending_.end()) {
    return;
  }
  delete found->second.data();
  pending_.erase(found);
}

// Looked up on each call, so an install takes effect at once; timers already pending stay with the
// scheduler that made them.
Scheduler& scheduler() {
  if (installed != nullptr) {
    return *installed;
  }
  static QtScheduler production;
  return production;
}

void install_scheduler(Scheduler* implementation) { installed = implementation; }

ScopedScheduler::ScopedScheduler(Scheduler& implementation) : previous_(installed) {
  installed = &implementation;
}

ScopedScheduler::~ScopedScheduler() { installed = previous_; }

}  // namespace vemu
