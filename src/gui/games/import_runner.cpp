/*
 * Fits a job that returns a GamesImportResult to BackgroundRunner's callbacks by letting both
 * share one heap-allocated result.
 */
#include "gui/games/import_runner.h"

namespace vemu {

// Delegates so that the result exists before the base class is built and both lambdas can capture
// it.
ImportRunner::ImportRunner(QWidget* window, std::string title, Job job, Finished on_finished)
    : ImportRunner(window, std::move(title), std::move(job), std::move(on_finished),
                   std::make_shared<GamesImportResult>()) {}

// The worker writes the result before it ends; `on_finished` reads it after the join.
ImportRunner::ImportRunner(QWidget* window, std::string title, Job job, Finished on_finished,
                           std::shared_ptr<GamesImportResult> result)
    : BackgroundRunner(
          window, std::move(title),
          [job = std::move(job), result](const Progress& progress, const CancelCheck& cancelled) {
            *result = job(progress, cancelled);
          },
          [on_finished = std::move(on_finished), result](const std::optional<std::string>& failure) {
            // When the job threw, *result was not assigned, so an empty result accompanies the
            // failure text.
            if (on_finished) on_finished(Outcome{failure ? GamesImportResult{} : *result, failure});
          }) {}

}  // namespace vemu
