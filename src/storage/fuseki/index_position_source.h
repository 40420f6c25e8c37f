#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/fuseki/position_source.h"

namespace vemu::search {
class PositionIndex;
}

namespace vemu {

// The fuseki mode's position source over the collection's position index (whole-board search
// under the eight symmetries). Continuations of a symmetric position are folded into one image
// (fuseki::fold_symmetric) and passes are left out. Use from one thread at a time.
class IndexPositionSource final : public fuseki::PositionSource {
 public:
  explicit IndexPositionSource(std::unique_ptr<search::PositionIndex> index);
  ~IndexPositionSource() override;

  // Opens the index of the collection and builds what it lacks (`progress` and `cancel` as
  // search::PositionIndex::ensure_built takes them). Null when the build was cancelled.
  // Database failures (a read-only collection without an index) throw.
  static std::unique_ptr<IndexPositionSource> open(
      const std::filesystem::path& collection,
      const std::function<void(std::size_t, std::size_t)>& progress,
      const std::atomic<bool>* cancel);

  fuseki::PositionSummary summarize(const fuseki::Line& moves, std::size_t hit_limit) override;

 private:
  std::unique_ptr<search::PositionIndex> index_;
};

}  // namespace vemu
