/*
 * Answers fuseki position queries from a collection's position index, translating between the
 * search types and the fuseki ones. open() finishes the index build before it hands out a source,
 * while the constructor takes the index as given. summarize() then turns a line of moves into one
 * search and copies the result into a summary.
 */
#include "storage/fuseki/index_position_source.h"

#include "core/fuseki/memory_position_source.h"
#include "storage/search/position_index.h"

namespace vemu {

IndexPositionSource::IndexPositionSource(std::unique_ptr<search::PositionIndex> index)
    : index_(std::move(index)) {}

// Defined here because the header only forward-declares PositionIndex, and the unique_ptr needs
// the complete type to delete it.
IndexPositionSource::~IndexPositionSource() = default;

std::unique_ptr<IndexPositionSource> IndexPositionSource::open(
    const std::filesystem::path& collection,
    const std::function<void(std::size_t, std::size_t)>& progress,
    const std::atomic<bool>* cancel) {
  auto index = std::make_unique<search::PositionIndex>(collection);
  if (!index->ensure_built(progress, cancel)) {
    return nullptr;
  }
  return std::make_unique<IndexPositionSource>(std::move(index));
}

fuseki::PositionSummary IndexPositionSource::summarize(const fuseki::Line& moves,
                                                       std::size_t hit_limit) {
  std::vector<search::SearchMove> query;
  query.reserve(moves.size());
  for (const fuseki::Move& move : moves) {
    query.push_back({move.color, move.x, move.y});
  }
  search::SearchOptions options;
  // The index lists every hit for a limit of 0; one is the fewest it can be asked for.
  options.limit = std::max<std::size_t>(1, hit_limit);
  const search::SearchResult result = index_->search_position(query, options);

  fuseki::PositionSummary summary;
  summary.games = result.games;
  // With a hit_limit of 0 the search is still asked for one hit, but min(0, size) lists none; the
  // game count is kept regardless.
  const std::size_t listed = std::min(hit_limit, result.hits.size());
  summary.hits.reserve(listed);
  for (std::size_t i = 0; i < listed; ++i) {
    const search::SearchHit& hit = result.hits[i];
    fuseki::GameHit converted{hit.game_id, hit.move_number, std::nullopt};
    // A game that continues with a pass stays in the hits, just without a next move.
    if (hit.next_move && !hit.next_move->is_pass()) {
      converted.next_move = fuseki::Move{hit.next_move->color, hit.next_move->x, hit.next_move->y};
    }
    summary.hits.push_back(converted);
  }
  for (const search::Continuation& c : result.continuations) {
    if (c.move.is_pass()) {
      continue;
    }
    summary.continuations.push_back(
        {c.letter, {c.move.color, c.move.x, c.move.y}, c.count, c.black_wins, c.white_wins});
  }
  fuseki::fold_symmetric(moves, summary.continuations);
  return summary;
}

}  // namespace vemu
