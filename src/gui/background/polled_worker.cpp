/*
 * Runs one job on a thread and re-arms a timer after each poll that returns true; finishing
 * cancels the timer, then joins the thread.
 */
#include "gui/background/polled_worker.h"

#include <utility>

namespace vemu {

PolledWorker::~PolledWorker() { finish(); }

void PolledWorker::start(std::function<void()> work, std::function<bool()> poll, int interval_ms) {
  done_ = std::make_shared<std::atomic<bool>>(false);
  poll_ = std::move(poll);
  interval_ms_ = interval_ms;
  thread_ = std::thread([done = done_, work = std::move(work)] {
    work();
    *done = true;
  });
  schedule();
}

void PolledWorker::schedule() {
  timer_ = scheduler().after(interval_ms_, [this, alive = std::weak_ptr<char>(alive_)] {
    if (alive.expired()) return;
    timer_ = 0;
    // If the poll destroyed this worker, the token has expired and no member may be touched.
    if (poll_() && !alive.expired()) schedule();
  });
}

void PolledWorker::wait_for_work() const {
  while (running() && !work_done()) std::this_thread::yield();
}

void PolledWorker::finish() {
  scheduler().cancel(timer_);
  timer_ = 0;
  if (thread_.joinable()) thread_.join();
}

}  // namespace vemu
