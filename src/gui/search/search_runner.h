#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/search/search_types.h"
#include "gui/background/polled_worker.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vemu {

// The box shown while a search (or the index build before it) runs: what is being done, a
// progress bar and a Cancel button. Cancel, or closing the box, asks the search to stop.
class SearchProgressDialog : public QDialog {
  Q_OBJECT
 public:
  SearchProgressDialog(QWidget* parent, std::function<void()> on_cancel);
  // `stage` says what runs ("Indexing positions", "Searching"); a total of 0 shows a busy bar.
  void set_progress(const std::string& stage, std::size_t done, std::size_t total);
  QLabel* stage_label() const { return stage_label_; }
  QPushButton* cancel_button() const { return cancel_button_; }

 protected:
  void reject() override;

 private:
  std::function<void()> on_cancel_;
  QLabel* stage_label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
};

// Runs one search off the interface thread. The job gets a progress callback and the cancel
// flag; it opens its own connection to the collection, so the window's stays free. The interface
// thread polls every kPollMs through the Scheduler; from kShowAfterMs on, a SearchProgressDialog
// shows the progress and offers Cancel. When the job has ended, `on_finished` runs on the
// interface thread and the runner deletes itself; destroying it earlier cancels the job and
// waits for it.
class SearchRunner : public QObject {
  Q_OBJECT
 public:
  using Progress =
      std::function<void(const std::string& stage, std::size_t done, std::size_t total)>;
  using Job = std::function<search::SearchResult(const Progress& progress,
                                                 const std::atomic<bool>& cancel)>;
  struct Outcome {
    std::optional<search::SearchResult> result;
    std::optional<std::string> failure;
    bool cancelled = false;
  };
  using Finished = std::function<void(const Outcome& outcome)>;

  static constexpr int kPollMs = 50;
  static constexpr int kShowAfterMs = 300;

  SearchRunner(QWidget* window, Job job, Finished on_finished);
  ~SearchRunner() override;

  // Starts the worker and schedules the polls. Call once.
  void start();
  // Updates the box; when the job has ended, finishes as described above. Returns true while the
  // job runs.
  bool poll();
  void cancel();
  void wait_for_worker();
  SearchProgressDialog* dialog() const { return dialog_; }

 private:
  struct Shared;

  QPointer<QWidget> window_;
  Job job_;
  Finished on_finished_;
  std::shared_ptr<Shared> shared_;
  QPointer<SearchProgressDialog> dialog_;
  int waited_ms_ = 0;
  bool finished_ = false;
  // Last, so that it stops the polls and waits for the job before the rest goes.
  PolledWorker worker_;
};

}  // namespace vemu
