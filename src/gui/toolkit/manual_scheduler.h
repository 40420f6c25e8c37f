#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "gui/toolkit/scheduler.h"

namespace vemu {

// The test double of Scheduler: time stands still until advance() moves it. Nothing runs on its
// own, so a 2000 ms delayed finish is tested by advancing 2000 ms, instantly and in a fixed order.
// Install it with ScopedScheduler.
class ManualScheduler : public Scheduler {
 public:
  TimerHandle after(int ms, std::function<void()> callback) override;
  void cancel(TimerHandle handle) override;

  // Moves time forward by `ms` milliseconds (negative counts as 0), running every callback that
  // falls due on the way in order of due time, and in order of scheduling for equal times. The
  // clock stands at a callback's due time while it runs, so a callback scheduled from there counts
  // from that moment and runs too when it falls due within the window. advance(0) runs what is
  // already due.
  void advance(int ms);

  // Runs pending callbacks, advancing time to each, until none is left or `limit` callbacks ran
  // (a self re-arming job never empties the queue). Returns how many ran.
  int run_all(int limit = 1000);

  // Milliseconds advanced since construction.
  std::int64_t now() const { return now_; }
  // How many callbacks are pending.
  std::size_t pending() const { return queue_.size(); }
  // True when the handle is pending.
  bool is_pending(TimerHandle handle) const;
  // The delay until the earliest pending callback, or absent when none is pending.
  std::optional<std::int64_t> next_due_in() const;

 private:
  // Key: (due time, handle); handles grow, so equal times keep their scheduling order.
  std::map<std::pair<std::int64_t, TimerHandle>, std::function<void()>> queue_;
  std::map<TimerHandle, std::int64_t> due_of_;
  std::int64_t now_ = 0;
  TimerHandle next_handle_ = 1;
};

}  // namespace vemu
