#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "gui/games/import_progress_dialog.h"
#include "gui/toolkit/scheduler.h"
#include "storage/games/games_import_job.h"

class QWidget;

namespace vemu {


// Runs one long import off the interface thread behind a modal progress box.
//
// start() shows the box over `window` and runs the job on a worker thread; the job opens its own
// connection (GamesImportJob), so the window's connection stays free. The interface thread polls
// the job's progress every kPollMs through the Scheduler and updates the box; Cancel asks the job
// to stop before its next game. When the job has ended, the box closes and `on_finished` runs on
// the interface thread with the result, or with the job's failure text when it threw (then the
// job changed nothing, as GamesImportJob promises for a refused archive). The runner deletes
// itself after `on_finished` returned; destroying it earlier cancels the job and waits for it.
class ImportRunner : public QObject {
  Q_OBJECT

 public:
  using Job = std::function<GamesImportResult(const GamesImportJob::Progress& progress,
                                              const GamesImportJob::CancelCheck& cancelled)>;
  struct Outcome {
    GamesImportResult result;
    std::optional<std::string> failure;
  };
  using Finished = std::function<void(const Outcome& outcome)>;

  // The interval of the progress updates.
  static constexpr int kPollMs = 50;

  ImportRunner(QWidget* window, std::string title, Job job, Finished on_finished);
  ~ImportRunner() override;

  // Shows the box, starts the worker and schedules the first poll. Call once.
  void start();
  // Updates the box from the job's progress; when the job has ended, closes the box, calls
  // `on_finished` and schedules the runner's deletion. Returns true while the job runs. The
  // scheduled polls call it; tests may call it directly.
  bool poll();
  // Blocks until the worker has ended (tests use it before the last poll).
  void wait_for_worker();
  // Asks the job to stop before its next game (what Cancel does).
  void cancel();

  ImportProgressDialog* dialog() const { return dialog_; }

 private:
  struct Shared;

  void schedule_poll();

  QPointer<QWidget> window_;
  std::string title_;
  Job job_;
  Finished on_finished_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  QPointer<ImportProgressDialog> dialog_;
  TimerHandle poll_timer_ = 0;
  bool finished_ = false;
};

}  // namespace vemu
