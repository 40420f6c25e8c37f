/*
 * Prepares a collection's opening data on a worker thread and hands it over on the interface
 * thread. The worker fills a local catalog and publishes it together with done_ under mutex_,
 * while progress texts pass through progress_text_ under the same lock. The poll copies both out,
 * forwards the text, and after the worker ends delivers the catalog once.
 */
#include "gui/fuseki/fuseki_loader.h"

#include <fmt/format.h>

#include "core/fuseki/practice.h"
#include "core/util/logging.h"
#include "storage/games/games_database.h"

namespace vemu {

FusekiLoader::FusekiLoader(QObject* parent, std::filesystem::path collection,
                           FusekiSourceFactory factory,
                           std::function<void(const std::string&)> on_progress,
                           std::function<void(FusekiCatalog)> on_finished)
    : QObject(parent),
      collection_(std::move(collection)),
      factory_(std::move(factory)),
      on_progress_(std::move(on_progress)),
      on_finished_(std::move(on_finished)) {}

FusekiLoader::~FusekiLoader() {
  // The flag must be set before finish(), which waits: otherwise the wait would last until the
  // whole preparation was done.
  cancel_.store(true);
  worker_.finish();
}

void FusekiLoader::start() {
  worker_.start([this] { run(); }, [this] { return poll(); }, kPollMs);
}

void FusekiLoader::wait_for_worker() { worker_.wait_for_work(); }

void FusekiLoader::run() {
  FusekiCatalog catalog;
  auto report = [this](std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_text_ = std::move(text);
  };
  try {
    // The worker opens its own database object here instead of sharing one with the interface
    // thread.
    GamesDatabase games(collection_);
    FusekiOpeningStore store(games.connection());
    if (!store.is_current()) {
      report("Sorting the openings of the collection…");
      if (!store.refresh(
              [&](std::size_t done, std::size_t total) {
                report(fmt::format("Sorting the openings of the collection… {} of {} games",
                                   fuseki::with_thousands(static_cast<long long>(done)),
                                   fuseki::with_thousands(static_cast<long long>(total))));
              },
              &cancel_)) {
        catalog.cancelled = true;
      }
    }
    if (!catalog.cancelled) {
      catalog.summaries = store.load_summaries();
      catalog.facts = store.load_facts();
      if (factory_) {
        report("Opening the position index…");
        catalog.source = factory_(
            collection_,
            [&](std::size_t done, std::size_t total) {
              report(fmt::format("Indexing the positions of the collection… {} of {} games",
                                 fuseki::with_thousands(static_cast<long long>(done)),
                                 fuseki::with_thousands(static_cast<long long>(total))));
            },
            &cancel_);
        // A cancel during the factory call shows up just in the flag, so it is read again here,
        // whatever source came back.
        catalog.cancelled = cancel_.load();
      }
    }
  } catch (const std::exception& e) {
    log("fuseki_mode").error("Preparing the fuseki mode failed: {}", e.what());
    // Drops whatever was loaded before the throw, so a failure never arrives with half a catalog.
    catalog = FusekiCatalog{};
    catalog.failure = e.what();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(catalog);
  done_ = true;
}

bool FusekiLoader::poll() {
  if (finished_) {
    return false;
  }
  std::string text;
  bool done = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text = progress_text_;
    done = done_;
  }
  if (!done) {
    if (!text.empty() && on_progress_) {
      on_progress_(text);
    }
    return true;
  }
  // After finish() the worker no longer touches result_, so it can be moved without the lock.
  // finished_ is set before the callback so that running() is already false inside it.
  worker_.finish();
  finished_ = true;
  if (on_finished_) {
    on_finished_(std::move(result_));
  }
  return false;
}

}  // namespace vemu
