#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/fuseki/position_source.h"
#include "gui/background/polled_worker.h"
#include "storage/fuseki/fuseki_opening_store.h"

namespace vemu {

// Opens the position search of a collection on the worker thread: builds what it lacks
// (`progress` and `cancel` as the index build takes them) and returns the source, or null when
// there is none. The source is then used on the interface thread only.
using FusekiSourceFactory = std::function<std::unique_ptr<fuseki::PositionSource>(
    const std::filesystem::path& collection,
    const std::function<void(std::size_t done, std::size_t total)>& progress,
    const std::atomic<bool>* cancel)>;

// What the loader hands to the mode.
struct FusekiCatalog {
  std::optional<FusekiSummaries> summaries;
  std::vector<FusekiGameFacts> facts;
  std::unique_ptr<fuseki::PositionSource> source;
  // The failure text when the work threw; nothing else is then set.
  std::optional<std::string> failure;
  bool cancelled = false;
};

// Prepares the fuseki mode's data off the interface thread: classifies the openings the
// collection's opening store lacks, reads every game's facts, and opens the position search
// through the factory (which builds the position index when it is missing). Progress is polled
// through the Scheduler every kPollMs; `on_progress` gets a short text, `on_finished` the catalog
// (on the interface thread). Destroying the loader cancels the work and waits for the worker.
class FusekiLoader : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPollMs = 50;

  FusekiLoader(QObject* parent, std::filesystem::path collection, FusekiSourceFactory factory,
               std::function<void(const std::string&)> on_progress,
               std::function<void(FusekiCatalog)> on_finished);
  ~FusekiLoader() override;

  void start();
  // Reports progress or, once the worker ended, the catalog. Returns true while it runs.
  bool poll();
  void wait_for_worker();
  void cancel() { cancel_.store(true); }
  bool running() const { return !finished_; }

 private:
  void run();

  std::filesystem::path collection_;
  FusekiSourceFactory factory_;
  std::function<void(const std::string&)> on_progress_;
  std::function<void(FusekiCatalog)> on_finished_;
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::string progress_text_;
  bool done_ = false;
  FusekiCatalog result_;
  bool finished_ = false;
  // Last, so that it stops the polls and waits for the worker before the rest goes.
  PolledWorker worker_;
};

}  // namespace vemu
