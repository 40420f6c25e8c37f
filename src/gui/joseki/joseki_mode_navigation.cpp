// The joseki screen's board: clicks, the one path of every move, the navigation buttons and the
// redraw.
#include <exception>

#include "core/util/logging.h"
#include "gui/joseki/joseki_board_view.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/joseki/joseki_training.h"
#include "storage/joseki/joseki_database.h"

namespace vemu {

namespace {

// Turns clicks and navigation buttons into moves and draws the result. A click goes to the first
// taker among teacher input, replay, guess and plain viewing. The navigator holds the position,
// and each change to it is followed by an update of the comment and a redraw, which collects the
// whole picture anew from navigator, settings and training.
spdlog::logger& nav_log() { return log("joseki_mode"); }

}  // namespace

void JosekiMode::_on_board_click(int px, int py) {
  const auto point = view_->board_point_at(px, py);
  if (teacher_input_mode_) {
    if (point) _handle_teacher_click(point->x, point->y);
    return;
  }
  if (training_->replay_active()) {
    // Replay receives the point even when the click missed the board; the branches after it need a
    // real point.
    training_->replay_click(point);
    return;
  }
  if (!point || navigator_->available_next_moves().empty()) {
    return;
  }
  if (training_->guess_active()) {
    training_->guess_click(*point);
    return;
  }
  const auto found = navigator_->find_move_with_symmetry(*point);
  if (!found) {
    nav_log().info("No move available at {}", sgf_letters(*point));
    return;
  }
  // The move found is in stored coordinates, so the symmetry that maps it to the clicked point
  // must be set before _play_move redraws the board.
  navigator_->set_current_symmetry(found->symmetry);
  _play_move(found->move.color, found->move.x, found->move.y);
}

void JosekiMode::_play_move(const std::string& color, int x, int y) {
  navigator_->play_move({color, x, y});
  _update_comment();
  _refresh_board();
  _update_statistics();
  // Asked after the move was played, so it is the new position that has no continuation.
  if (navigator_->available_next_moves().empty()) {
    _show_end_of_variant();
  }
  _sync_admin_panel_fields();
  _report_view_counts();
}

void JosekiMode::_load_next_layer() { navigator_->load_next_layer(); }

void JosekiMode::_next_move() {
  if (const auto move = navigator_->next_move()) {
    // The point (0, 0) stands for a tenuki in the tree. It is played like other moves and marked
    // afterwards.
    const bool tenuki = move->x == 0 && move->y == 0;
    _play_move(move->color, move->x, move->y);
    if (tenuki) navigator_->mark_tenuki();
  }
}

void JosekiMode::_prev_move() {
  // With nothing to take back, comment and board stay as they are.
  if (!navigator_->prev()) return;
  _update_comment();
  _refresh_board();
  _sync_admin_panel_fields();
}

void JosekiMode::_reset_board() {
  navigator_->reset();
  _update_comment();
  _refresh_board();
  _sync_admin_panel_fields();
}

void JosekiMode::_tenuki() {
  if (training_->replay_active()) {
    training_->replay_tenuki();
    return;
  }
  JosekiMove tree_move;
  // Refused changes nothing. FollowTree plays the tree's own tenuki move and, while guessing,
  // schedules the answer. Passed has no tree move to play, so the variant ends here.
  switch (navigator_->tenuki(tree_move)) {
    case JosekiNavigator::TenukiResult::Refused:
      return;
    case JosekiNavigator::TenukiResult::FollowTree:
      _play_move(tree_move.color, tree_move.x, tree_move.y);
      navigator_->mark_tenuki();
      if (training_->guess_active()) training_->schedule_guess_answer();
      return;
    case JosekiNavigator::TenukiResult::Passed:
      _update_comment();
      _refresh_board();
      _show_end_of_variant();
      return;
  }
}

void JosekiMode::_refresh_board() {
  // Drawing can lead back into this method; the nested call is dropped.
  if (!view_ || view_->refreshing()) return;
  settings_["show_coordinates"] = joseki_settings_.get_bool("show_coordinates");

  JosekiBoardPicture picture;
  picture.show_coordinates = settings_["show_coordinates"].get<bool>();
  const bool dots = joseki_settings_.get_string("label_style") == "dots";
  if (training_ && training_->replay_active()) {
    picture.labels = LabelKind::None;
  } else if (training_ && training_->guess_active()) {
    picture.labels =
        joseki_settings_.get_bool("guess_hint_region") ? LabelKind::GreyDots : LabelKind::None;
  } else {
    picture.labels = dots ? LabelKind::Dots : LabelKind::Letters;
  }
  picture.continuations = navigator_->available_next_moves();
  picture.symmetry = navigator_->current_symmetry();
  picture.viewed = [this](const JosekiMove& move) { return navigator_->is_viewed(move); };
  const auto& moves = navigator_->current_moves();
  if (joseki_settings_.get_bool("show_last_move") && !moves.empty()) {
    // Moves are kept in stored coordinates, so the marker is converted to the orientation on
    // display.
    picture.last_move = navigator_->display_point(moves.back().x, moves.back().y);
  }
  // The notice appears only before the first move, so it does not cover a position in play.
  if (navigator_->current_moves().empty()) {
    picture.notice = board_notice();
  }
  if (training_) {
    picture.overlay = [this] { training_->draw_overlay(); };
  }
  view_->refresh(picture);
}

}  // namespace vemu
