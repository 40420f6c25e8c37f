// The joseki screen as a source of position searches: the stones on the board, as a corner
// pattern, looked up in the games collection.
#include <filesystem>

#include "core/util/logging.h"
#include "gui/games/study_games_main_window.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/search/position_search_window.h"
#include "gui/search/search_runner.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

PositionSearchWindow* JosekiMode::search_window() const { return search_window_.data(); }

void JosekiMode::_search_position() {
  const std::filesystem::path collection =
      collection_.value_or(StudyGamesMainWindow::resolve_games_db_path());
  std::error_code error;
  if (!std::filesystem::exists(collection, error)) {
    prompts().show_info("Search Position",
                        "There is no games collection to search yet.\n\nImport professional "
                        "games in the games window first; its searches look in " +
                            collection.string() + ".");
    return;
  }
  if (!search_window_) {
    search_window_ = new PositionSearchWindow(parent_frame_, collection);
    // The hits filter no game list here; the continuations are the answer.
    search_window_->set_game_list_linked(false);
  }
  const auto& moves = navigator_->current_moves();
  const bool white_to_move = !moves.empty() && moves.back().color == "B";
  const search::PositionBoard position =
      PositionSearchWindow::position_of(navigator_->board(), white_to_move);
  search_window_->set_position(position);
  // A joseki lives in its corner: the pattern covers the corner of the stones, wherever the
  // rest of the board stood in the games.
  if (const auto region = PositionSearchWindow::corner_region_of(position)) {
    search_window_->set_pattern_region(*region);
  }
  search_window_->show();
  search_window_->raise();
  log("joseki_mode").info("Position search opened from the joseki board ({} moves)", moves.size());
}

}  // namespace vemu
