/*
 * Runs import jobs on a worker thread and checks what ImportRunner brings back to the interface
 * thread. The job reports progress and asks whether it was cancelled; the runner's polls move the
 * progress into the dialog and, once the job has ended, pass on its result or its failure. Polls
 * come from a manual scheduler, so the tests choose when they happen.
 */
#include "gui/games/import_runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include "gui/background/import_progress_dialog.h"
#include "gui/toolkit/manual_scheduler.h"

namespace vemu {
namespace {

// The runner polls through the scheduler, shows the job's progress while it runs, and hands the
// outcome over on the interface thread once the job has ended.
TEST(ImportRunnerTest, ShowsProgressWhileTheJobRunsAndCancelReachesIt) {
  ManualScheduler scheduler;
  ScopedScheduler installed(scheduler);
  QWidget window;
  // Atomic because the worker sets it while the test thread reads it.
  std::atomic<bool> reported{false};
  std::optional<ImportRunner::Outcome> outcome;
  QPointer<ImportRunner> runner = new ImportRunner(
      &window, "Importing",
      [&reported](const GamesImportJob::Progress& progress,
                  const GamesImportJob::CancelCheck& cancelled) {
        progress(3, 10, "third.sgf");
        reported = true;
        // The job ends on cancel alone, so it is certain to be still running at the first poll.
        while (!cancelled()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        GamesImportResult result;
        result.report.total = 10;
        result.report.imported = 3;
        result.cancelled = true;
        return result;
      },
      [&outcome](const ImportRunner::Outcome& o) { outcome = o; });
  runner->start();
  ImportProgressDialog* dialog = runner->dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  // Without this wait the poll could come before the worker's report and find no progress to show.
  while (!reported) {
    std::this_thread::yield();
  }
  scheduler.advance(ImportRunner::kPollMs);
  EXPECT_EQ(dialog->count_label()->text(), "Importing 3 of 10");
  EXPECT_EQ(dialog->item_label()->text(), "third.sgf");
  EXPECT_EQ(dialog->progress_bar()->value(), 3);
  EXPECT_EQ(scheduler.pending(), 1U) << "the next poll is scheduled";
  EXPECT_FALSE(outcome.has_value());

  dialog->cancel_button()->click();
  // Once the worker has ended, the next poll is sure to find the outcome.
  runner->wait_for_worker();
  scheduler.advance(ImportRunner::kPollMs);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->result.cancelled);
  EXPECT_EQ(outcome->result.report.imported, 3);
  EXPECT_EQ(scheduler.pending(), 0U);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(runner.isNull()) << "the runner goes once it has reported";
}

// An exception thrown on the worker must not escape its thread; its what() text arrives in
// Outcome::failure.
TEST(ImportRunnerTest, AJobFailureIsHandedOverAsText) {
  ManualScheduler scheduler;
  ScopedScheduler installed(scheduler);
  QWidget window;
  std::optional<ImportRunner::Outcome> outcome;
  auto* runner = new ImportRunner(
      &window, "Importing",
      [](const GamesImportJob::Progress&, const GamesImportJob::CancelCheck&) -> GamesImportResult {
        throw std::runtime_error("not a ZIP archive");
      },
      [&outcome](const ImportRunner::Outcome& o) { outcome = o; });
  runner->start();
  runner->wait_for_worker();
  // Polled directly instead of through the scheduler; false means the job has ended and no further
  // poll is due.
  EXPECT_FALSE(runner->poll());
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->failure, "not a ZIP archive");
}

}  // namespace
}  // namespace vemu
