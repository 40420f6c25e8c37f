/*
 * Runs a long job on a worker thread and mirrors its progress in a modal box. The worker writes
 * its latest figures and any failure into a mutex-guarded block, which the polls on the interface
 * thread read. Cancelling only sets an atomic flag for the work to look at. The first poll that
 * sees the work ended joins the thread, closes the box, schedules the deletion and reports the
 * result.
 */
#include "gui/background/background_runner.h"

#include <QWidget>
#include <atomic>
#include <mutex>

#include "gui/background/import_progress_dialog.h"

namespace vemu {

// What the worker and the interface thread share; it outlives whichever of them ends last.
struct BackgroundRunner::Shared {
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  int number = 0;
  int total = 0;
  std::string item;
  std::optional<std::string> failure;
};

BackgroundRunner::BackgroundRunner(QWidget* window, std::string title, Work work,
                                   Finished on_finished)
    : QObject(window),
      window_(window),
      title_(std::move(title)),
      work_(std::move(work)),
      on_finished_(std::move(on_finished)),
      shared_(std::make_shared<Shared>()) {}

BackgroundRunner::~BackgroundRunner() {
  // Must come before the join, or destruction would wait for the work to run its full course.
  shared_->cancel = true;
  worker_.finish();
  delete dialog_.data();
}

void BackgroundRunner::start() {
  dialog_ = new ImportProgressDialog(window_, title_, [this] { cancel(); });
  dialog_->show();
  // Captures copies instead of this, so the thread touches no member of the runner.
  const auto run = [shared = shared_, work = work_] {
    std::optional<std::string> failure;
    try {
      work(
          [&shared](int number, int total, const std::string& item) {
            std::lock_guard lock(shared->mutex);
            shared->number = number;
            shared->total = total;
            shared->item = item;
          },
          [&shared] { return shared->cancel.load(); });
    } catch (const std::exception& e) {
      failure = e.what();
    }
    std::lock_guard lock(shared->mutex);
    shared->failure = std::move(failure);
  };
  worker_.start(
      run, [this] { return poll(); }, kPollMs);
}

bool BackgroundRunner::poll() {
  if (finished_) {
    return false;
  }
  // Read before the progress is copied, so a true value means the box gets the final figures.
  const bool done = worker_.work_done();
  if (dialog_) {
    std::lock_guard lock(shared_->mutex);
    dialog_->set_progress(shared_->number, shared_->total, shared_->item);
  }
  if (!done) {
    return true;
  }
  finished_ = true;
  worker_.finish();
  if (dialog_) {
    dialog_->finish();
    dialog_->deleteLater();
  }
  std::optional<std::string> failure;
  {
    std::lock_guard lock(shared_->mutex);
    failure = std::move(shared_->failure);
  }
  deleteLater();
  if (on_finished_) {
    on_finished_(failure);
  }
  return false;
}

void BackgroundRunner::wait_for_worker() { worker_.wait_for_work(); }

void BackgroundRunner::cancel() { shared_->cancel = true; }

}  // namespace vemu
