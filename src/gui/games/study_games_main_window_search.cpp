// The games window's position search: the "🔍 Search Position" window, the game list filtered by
// its hits, and opening a hit's game at the hit's move.

#include <QCheckBox>
#include <QTableView>

#include <set>

#include "core/util/logging.h"
#include "gui/games/board2_manager.h"
#include "gui/games/game_list_model.h"
#include "gui/games/study_games_main_window.h"
#include "gui/games/study_session.h"
#include "gui/search/position_search_window.h"
#include "gui/search/search_runner.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/games_database.h"

namespace vemu {

PositionSearchWindow* StudyGamesMainWindow::search_window() const { return search_window_.data(); }

void StudyGamesMainWindow::_search_position() {
  if (!search_window_) {
    search_window_ = new PositionSearchWindow(this, games_db_->path());
    search_window_->on_hits = [this](const std::map<std::int64_t, int>& hits) {
      _show_search_hits(hits);
    };
    search_window_->on_cleared = [this] { _show_search_hits(std::nullopt); };
  }
  // The board the student is looking at: Board 2 while a study runs.
  if (is_studying && study_session_ != nullptr && study_session_->board2() != nullptr) {
    const Board2Manager& board2 = *study_session_->board2();
    const search::PositionBoard position = PositionSearchWindow::position_of(
        board2.board, board2.navigation_move_index % 2 != 0);
    search_window_->set_position(position);
  }
  search_window_->show();
  search_window_->raise();
}

void StudyGamesMainWindow::_show_search_hits(
    const std::optional<std::map<std::int64_t, int>>& hits) {
  if (!hits) {
    search_hits_.clear();
    list_model_->set_only_games(std::nullopt);
    _refresh_count_label();
    return;
  }
  search_hits_ = *hits;
  // The hits may be anywhere in the collection, not only among the most recent games.
  if (all_games_check_ != nullptr && !all_games_check_->isChecked()) {
    all_games_check_->setChecked(true);  // reloads the list
  }
  std::set<std::int64_t> ids;
  for (const auto& [id, move] : search_hits_) ids.insert(id);
  list_model_->set_only_games(std::move(ids));
  _refresh_count_label();
}

void StudyGamesMainWindow::_on_list_double_click() {
  const auto game_id = selected_game_id();
  if (game_id && list_model_->has_game_restriction()) {
    const auto hit = search_hits_.find(*game_id);
    if (hit != search_hits_.end()) {
      _view_game_at(*game_id, hit->second);
      return;
    }
  }
  _start_study();
}

void StudyGamesMainWindow::_view_game_at(std::int64_t game_id, int move_number) {
  if (const auto row = list_model_->row_of(game_id)) {
    game_list_->selectRow(*row);
  }
  _view_game();
  if (is_studying && study_session_ != nullptr && study_session_->board2() != nullptr) {
    study_session_->board2()->navigate_to_move(move_number);
  }
}

}  // namespace vemu
