#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>

namespace vemu {

// Identifies one scheduled callback. Handles are never reused within a scheduler; 0 is never a
// valid handle, so it can stand for "nothing scheduled".
using TimerHandle = std::uint64_t;

// One-shot timers for the interface thread: everything that happens later (session clocks,
// delayed finishes, automatic replies) is scheduled here, so tests can drive time by hand.
// A repeating job re-arms itself from its callback.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs `callback` once on the interface thread after `ms` milliseconds (a negative delay counts
  // as 0) and returns its handle. The callback runs from the event loop, never from inside this
  // call. A callback that touches a widget should guard it (QPointer), since the widget may be
  // gone by then.
  virtual TimerHandle after(int ms, std::function<void()> callback) = 0;

  // Cancels a pending callback. Cancelling a handle that already ran, was cancelled, or was
  // never issued does nothing.
  virtual void cancel(TimerHandle handle) = 0;
};

// The production scheduler: QTimer::singleShot with a context object per callback; cancelling
// deletes the context object, which drops the pending timer.
class QtScheduler : public Scheduler {
 public:
  QtScheduler() = default;
  ~QtScheduler() override;
  QtScheduler(const QtScheduler&) = delete;
  QtScheduler& operator=(const QtScheduler&) = delete;

  TimerHandle after(int ms, std::function<void()> callback) override;
  void cancel(TimerHandle handle) override;

  // How many callbacks are still pending.
  std::size_t pending() const { return pending_.size(); }

 private:
  TimerHandle next_handle_ = 1;
  std::map<TimerHandle, QPointer<QObject>> pending_;
};

// The process-wide scheduler every window uses: the installed implementation, or a QtScheduler
// created on first use when none is installed.
Scheduler& scheduler();

// Installs `implementation` for the whole process (not owned; it must outlive its
// installation). nullptr restores the production scheduler.
void install_scheduler(Scheduler* implementation);

// Installs a scheduler for the lifetime of the guard and restores the previous one after.
class ScopedScheduler {
 public:
  explicit ScopedScheduler(Scheduler& implementation);
  ~ScopedScheduler();
  ScopedScheduler(const ScopedScheduler&) = delete;
  ScopedScheduler& operator=(const ScopedScheduler&) = delete;

 private:
  Scheduler* previous_;
};

}  // namespace vemu
