#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/background/import_progress_dialog.h"
#include "gui/background/polled_worker.h"

class QWidget;

namespace vemu {

// Runs one long piece of work off the interface thread behind a modal progress box.
//
// start() shows the box over `window` and runs the work on a worker thread; work that touches a
// database opens its own connection there, so the window's connection stays free. The interface
// thread polls the work's progress every kPollMs through the Scheduler and updates the box;
// Cancel asks the work to stop at its next check. When the work has ended, the box closes and
// `on_finished` runs on the interface thread, with the failure text when the work threw. The
// runner deletes itself after `on_finished` returned; destroying it earlier cancels the work and
// waits for it. What the work produces is handed over by the caller's own captures: the worker
// has ended (joined) before `on_finished` runs.
class BackgroundRunner : public QObject {
  Q_OBJECT

 public:
  // Reports `number` of `total` items done and the item being worked on (0 total: unknown yet).
  using Progress = std::function<void(int number, int total, const std::string& item)>;
  using CancelCheck = std::function<bool()>;
  using Work = std::function<void(const Progress& progress, const CancelCheck& cancelled)>;
  using Finished = std::function<void(const std::optional<std::string>& failure)>;

  // The interval of the progress updates.
  static constexpr int kPollMs = 50;

  BackgroundRunner(QWidget* window, std::string title, Work work, Finished on_finished);
  ~BackgroundRunner() override;

  // Shows the box, starts the worker and schedules the first poll. Call once.
  void start();
  // Updates the box from the work's progress; when the work has ended, closes the box, calls
  // `on_finished` and schedules the runner's deletion. Returns true while the work runs. The
  // scheduled polls call it; tests may call it directly.
  bool poll();
  // Blocks until the worker has ended (tests use it before the last poll).
  void wait_for_worker();
  // Asks the work to stop at its next check (what Cancel does).
  void cancel();

  ImportProgressDialog* dialog() const { return dialog_; }

 private:
  struct Shared;

  QPointer<QWidget> window_;
  std::string title_;
  Work work_;
  Finished on_finished_;
  std::shared_ptr<Shared> shared_;
  QPointer<ImportProgressDialog> dialog_;
  bool finished_ = false;
  // Last, so that it stops the polls and waits for the work before the rest goes.
  PolledWorker worker_;
};

}  // namespace vemu
