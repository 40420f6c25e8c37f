/*
 * Runs a search job on a worker and brings its progress and outcome back to the interface thread.
 * The job writes to a mutex-guarded shared block, and poll reads it, opens the progress box for
 * slow jobs and delivers the outcome once. Cancelling only raises an atomic flag, so the job has
 * to look at it to stop early.
 */
#include "gui/search/search_runner.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace vemu {

SearchProgressDialog::SearchProgressDialog(QWidget* parent, std::function<void()> on_cancel)
    : QDialog(parent), on_cancel_(std::move(on_cancel)) {
  setObjectName("search_progress_dialog");
  setWindowTitle("Search Position");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  stage_label_ = new QLabel("Searching...", this);
  stage_label_->setObjectName("search_stage_label");
  layout->addWidget(stage_label_);
  bar_ = new QProgressBar(this);
  bar_->setAccessibleName("Search progress");
  bar_->setMinimumWidth(320);
  layout->addWidget(bar_);
  cancel_button_ = new QPushButton("Cancel", this);
  cancel_button_->setObjectName("search_cancel_button");
  layout->addWidget(cancel_button_, 0, Qt::AlignRight);
  connect(cancel_button_, &QPushButton::clicked, this, [this] { reject(); });
}

void SearchProgressDialog::set_progress(const std::string& stage, std::size_t done,
                                        std::size_t total) {
  if (total == 0) {
    bar_->setRange(0, 0);
    stage_label_->setText(QString::fromStdString(stage) + "...");
    return;
  }
  // The range must be set before the value, because QProgressBar ignores a value outside its
  // current range.
  bar_->setRange(0, static_cast<int>(total));
  bar_->setValue(static_cast<int>(done));
  stage_label_->setText(
      QString("%1: %2 of %3 games").arg(QString::fromStdString(stage)).arg(done).arg(total));
}

// Does not call QDialog::reject, so the box stays open, with its button disabled, until poll sees
// that the job has ended and hides it.
void SearchProgressDialog::reject() {
  stage_label_->setText("Stopping...");
  cancel_button_->setEnabled(false);
  if (on_cancel_) on_cancel_();
}

// Owned jointly by the runner and the worker's closure. The mutex guards every field except the
// atomic cancel flag.
struct SearchRunner::Shared {
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  std::string stage = "Searching";
  std::size_t done_count = 0;
  std::size_t total = 0;
  Outcome outcome;
};

SearchRunner::SearchRunner(QWidget* window, Job job, Finished on_finished)
    : QObject(window),
      window_(window),
      job_(std::move(job)),
      on_finished_(std::move(on_finished)),
      shared_(std::make_shared<Shared>()) {}

// The flag goes up before the wait so that the job can end early. The box is a child of the
// window, not of the runner, so it is deleted here; the QPointer is null if it has already gone.
SearchRunner::~SearchRunner() {
  shared_->cancel = true;
  worker_.finish();
  delete dialog_.data();
}

void SearchRunner::start() {
  // Captures copies instead of `this`, so the worker thread never touches the runner or a widget.
  const auto run = [shared = shared_, job = job_] {
    Outcome outcome;
    try {
      outcome.result = job(
          [&shared](const std::string& stage, std::size_t done, std::size_t total) {
            std::lock_guard lock(shared->mutex);
            shared->stage = stage;
            shared->done_count = done;
            shared->total = total;
          },
          shared->cancel);
    } catch (const std::exception& e) {
      outcome.failure = e.what();
    }
    outcome.cancelled = shared->cancel.load();
    std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(outcome);
  };
  // The scheduled polls count the time waited (a test's direct poll() does not).
  worker_.start(
      run,
      [this] {
        // Counted before polling, so the box can first appear on the sixth scheduled poll: 6 * 50
        // = 300 ms.
        waited_ms_ += kPollMs;
        return poll();
      },
      kPollMs);
}

bool SearchRunner::poll() {
  // Keeps a later poll from delivering the outcome twice.
  if (finished_) return false;
  const bool done = worker_.work_done();
  if (!done && !dialog_ && waited_ms_ >= kShowAfterMs) {
    dialog_ = new SearchProgressDialog(window_, [this] { cancel(); });
    dialog_->show();
  }
  if (dialog_) {
    std::lock_guard lock(shared_->mutex);
    dialog_->set_progress(shared_->stage, shared_->done_count, shared_->total);
  }
  if (!done) return true;
  finished_ = true;
  worker_.finish();
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
  }
  // Taken out under the lock so that the callback runs without it. A cancelled outcome may still
  // carry a result, so the receiver has to test `cancelled`.
  Outcome outcome;
  {
    std::lock_guard lock(shared_->mutex);
    outcome = std::move(shared_->outcome);
  }
  // A cancel pressed before the answer is shown discards it, even when the job ended first.
  outcome.cancelled = outcome.cancelled || shared_->cancel.load();
  // Deletion waits for the event loop, so the runner is still valid during the callback below.
  deleteLater();
  if (on_finished_) on_finished_(outcome);
  return false;
}

void SearchRunner::cancel() { shared_->cancel = true; }

void SearchRunner::wait_for_worker() { worker_.wait_for_work(); }

}  // namespace vemu
