/*
 * Runs scheduled callbacks against a clock that moves only when advance or run_all is called. Each
 * pending callback has an entry in queue_, ordered by due time, and one in due_of_, which finds
 * that time from the handle. The two maps must be changed together.
 */
#include "gui/toolkit/manual_scheduler.h"

#include <algorithm>

namespace vemu {

TimerHandle ManualScheduler::after(int ms, std::function<void()> callback) {
  const TimerHandle handle = next_handle_++;
  const std::int64_t due = now_ + std::max(ms, 0);
  queue_.emplace(std::make_pair(due, handle), std::move(callback));
  due_of_.emplace(handle, due);
  return handle;
}

void ManualScheduler::cancel(TimerHandle handle) {
  auto found = due_of_.find(handle);
  if (found == due_of_.end()) {
    return;
  }
  // The queue's key starts with the due time, so the handle alone could not find the entry.
  queue_.erase({found->second, handle});
  due_of_.erase(found);
}

void ManualScheduler::advance(int ms) {
  const std::int64_t end = now_ + std::max(ms, 0);
  while (!queue_.empty() && queue_.begin()->first.first <= end) {
    auto first = queue_.begin();
    now_ = first->first.first;
    // The callback is moved out and both entries are removed before it runs, because it may itself
    // schedule or cancel. With advance(100) from 0, a callback at 30 that schedules 50 more is due
    // at 80 and runs in this same loop.
    std::function<void()> callback = std::move(first->second);
    due_of_.erase(first->first.second);
    queue_.erase(first);
    callback();
  }
  now_ = end;
}

int ManualScheduler::run_all(int limit) {
  int ran = 0;
  while (!queue_.empty() && ran < limit) {
    auto first = queue_.begin();
    // The clock never moves back here, and it stays at the last callback's time instead of a
    // chosen end.
    now_ = std::max(now_, first->first.first);
    std::function<void()> callback = std::move(first->second);
    due_of_.erase(first->first.second);
    queue_.erase(first);
    callback();
    ++ran;
  }
  return ran;
}

bool ManualScheduler::is_pending(TimerHandle handle) const { return due_of_.count(handle) != 0; }

std::optional<std::int64_t> ManualScheduler::next_due_in() const {
  if (queue_.empty()) {
    return std::nullopt;
  }
  return queue_.begin()->first.first - now_;
}

}  // namespace vemu
