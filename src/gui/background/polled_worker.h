#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "gui/toolkit/scheduler.h"

namespace vemu {

// One piece of work on a worker thread that the interface thread looks at through the Scheduler:
// the thread, the flag that says the work has returned, the chain of polls and the join. What the
// work reports and produces stays with its owner (the background runner, the search runner, the
// book export), which shares it with the work through its own captures.
class PolledWorker {
 public:
  PolledWorker() = default;
  // Stops the polls and waits for the work.
  ~PolledWorker();
  PolledWorker(const PolledWorker&) = delete;
  PolledWorker& operator=(const PolledWorker&) = delete;

  // Runs `work` on a new thread and calls `poll` on the interface thread every `interval_ms` for
  // as long as it returns true. Call it when not running().
  void start(std::function<void()> work, std::function<bool()> poll, int interval_ms);
  // Started and not yet finished.
  bool running() const { return thread_.joinable(); }
  // Whether the work has returned (its thread may still have to be joined).
  bool work_done() const { return done_ && done_->load(); }
  // Blocks until the work has returned; the thread stays to be finished.
  void wait_for_work() const;
  // Stops the polls and joins the thread (blocking until the work returns).
  void finish();

 private:
  void schedule();

  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> done_;
  std::function<bool()> poll_;
  int interval_ms_ = 0;
  TimerHandle timer_ = 0;
  // Lets a poll that fires after the worker is gone do nothing.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vemu
