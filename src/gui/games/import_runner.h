#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/background/background_runner.h"
#include "storage/games/games_import_job.h"

class QWidget;

namespace vemu {

// Runs one import into the games collection off the interface thread behind a modal progress
// box (see BackgroundRunner). The job opens its own connection (GamesImportJob), so the window's
// connection stays free; Cancel asks it to stop before its next game. `on_finished` gets the
// job's result, or its failure text when it threw (then the job changed nothing, as
// GamesImportJob promises for a refused archive).
class ImportRunner : public BackgroundRunner {
 public:
  using Job = std::function<GamesImportResult(const GamesImportJob::Progress& progress,
                                              const GamesImportJob::CancelCheck& cancelled)>;
  struct Outcome {
    GamesImportResult result;
    std::optional<std::string> failure;
  };
  using Finished = std::function<void(const Outcome& outcome)>;

  ImportRunner(QWidget* window, std::string title, Job job, Finished on_finished);

 private:
  ImportRunner(QWidget* window, std::string title, Job job, Finished on_finished,
               std::shared_ptr<GamesImportResult> result);
};

}  // namespace vemu
