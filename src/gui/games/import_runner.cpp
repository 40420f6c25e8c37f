#include "gui/games/import_runner.h"

#include <QWidget>
#include <atomic>
#include <mutex>

#include "core/util/logging.h"
#include "gui/games/import_progress_dialog.h"

namespace vemu {

// What the worker and the interface thread share; it outlives whichever of them ends last.
struct ImportRunner::Shared {
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  std::mutex mutex;
  int number = 0;
  int total = 0;
  std::string item;
  ImportRunner::Outcome outcome;
};

ImportRunner::ImportRunner(QWidget* window, std::string title, Job job, Finished on_finished)
    : QObject(window),
      window_(window),
      title_(std::move(title)),
      job_(std::move(job)),
      on_finished_(std::move(on_finished)),
      shared_(std::make_shared<Shared>()) {}

ImportRunner::~ImportRunner() {
  shared_->cancel = true;
  scheduler().cancel(poll_timer_);
  if (worker_.joinable()) {
    worker_.join();
  }
  delete dialog_.data();
}

void ImportRunner::start() {
  dialog_ = new ImportProgressDialog(window_, title_, [this] { cancel(); });
  dialog_->show();
  worker_ = std::thread([shared = shared_, job = job_] {
    Outcome outcome;
    try {
      outcome.result = job(
          [&shared](int number, int total, const std::string& item) {
            std::lock_guard lock(shared->mutex);
            shared->number = number;
            shared->total = total;
            shared->item = item;
          },
          [&shared] { return shared->cancel.load(); });
    } catch (const std::exception& e) {
      outcome.failure = e.what();
    }
    {
      std::lock_guard lock(shared->mutex);
      shared->outcome = std::move(outcome);
    }
    shared->done = true;
  });
  schedule_poll();
}

void ImportRunner::schedule_poll() {
  QPointer<ImportRunner> self(this);
  poll_timer_ = scheduler().after(kPollMs, [self] {
    if (self) {
      self->poll_timer_ = 0;
      if (self->poll()) {
        self->schedule_poll();
      }
    }
  });
}

bool ImportRunner::poll() {
  if (finished_) {
    return false;
  }
  const bool done = shared_->done.load();
  if (dialog_) {
    std::lock_guard lock(shared_->mutex);
    dialog_->set_progress(shared_->number, shared_->total, shared_->item);
  }
  if (!done) {
    return true;
  }
  finished_ = true;
  scheduler().cancel(poll_timer_);
  poll_timer_ = 0;
  if (worker_.joinable()) {
    worker_.join();
  }
  if (dialog_) {
    dialog_->finish();
    dialog_->deleteLater();
  }
  Outcome outcome;
  {
    std::lock_guard lock(shared_->mutex);
    outcome = std::move(shared_->outcome);
  }
  deleteLater();
  if (on_finished_) {
    on_finished_(outcome);
  }
  return false;
}

void ImportRunner::wait_for_worker() {
  if (worker_.joinable()) {
    worker_.join();
  }
}

void ImportRunner::cancel() { shared_->cancel = true; }

}  // namespace vemu
