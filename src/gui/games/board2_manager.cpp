/*
 * Replays the placed moves of a study into a board model and paints the position on a canvas, with
 * the last-move marker, the hint region and the wrong-guess circle drawn on top. Navigation and
 * resizing both end in render_board, which starts from an empty board each time instead of
 * stepping from the position shown before. One geometry turns points into pixels for the drawing
 * and pixels into points for the clicks, so the renderer's copies of its values must change
 * together with it. The drawn flags and item handles describe what is on the canvas now and are
 * reset whenever the board is painted again.
 */
#include "gui/games/board2_manager.h"

#include <algorithm>

#include "core/util/logging.h"
#include "gui/games/study_games_settings.h"
#include "gui/study/hint_canvas.h"
#include "storage/games/study_database.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("board2_manager"); }

}  // namespace

Board2Manager::Board2Manager(Canvas* board_canvas, int board_size,
                             std::vector<QPointer<QAbstractButton>> buttons,
                             ClickCallback click_handler, StudyDatabase* study_db)
    : canvas(board_canvas),
      geometry(board_size, StudyGamesSettings::read_show_coordinates(study_db)),
      nav_buttons(std::move(buttons)),
      on_click(std::move(click_handler)),
      show_coordinates_(StudyGamesSettings::read_show_coordinates(study_db)) {
  BoardRendererSettings settings;
  settings.board_type = "Full Board";
  settings.cell_size = geometry.cell;
  settings.show_coordinates = show_coordinates_;
  settings.show_move_numbers = false;
  // The renderer keeps a pointer to the board member, so later changes to the model show up at the
  // next draw_board without handing it over again.
  renderer =
      std::make_unique<GoBoardRenderer>(canvas, &board, settings, geometry.cell, geometry.margin);
  connect(canvas, &Canvas::clicked, this, &Board2Manager::handle_click);
  connect(canvas, &Canvas::resized, this, [this] { fit_to_canvas(); });
  // A canvas that its window has already made smaller than the preferred size sets the size.
  if (canvas->width() > 0 && canvas->height() > 0) {
    const int side = StudyBoardGeometry::fitting_side(canvas->width(), canvas->height());
    // Only shrinks here: a canvas larger than the preferred side keeps that side until a resize
    // signal reaches fit_to_canvas, which also grows the board.
    if (side < geometry.size) set_board_size(side);
  }
  renderer->draw_board();
}

Board2Manager::~Board2Manager() = default;

void Board2Manager::set_controller(GameStudyController* study_controller) {
  controller = study_controller;
}

// Draws nothing itself. The geometry and the renderer's margin and cell sizes are set as one step,
// since stones and markers would otherwise land on different pixels.
void Board2Manager::set_board_size(int board_size) {
  geometry = StudyBoardGeometry(board_size, show_coordinates_);
  renderer->margin = geometry.margin;
  renderer->cell_size = geometry.cell;
  renderer->settings.cell_size = geometry.cell;
}

void Board2Manager::fit_to_canvas() {
  const int side = StudyBoardGeometry::fitting_side(canvas->width(), canvas->height());
  if (side == geometry.size) {
    return;
  }
  // Copied before the redraw because render_board resets hint_drawn. The flag decides, not the
  // stored region, since clear_hint leaves the old region in hint_region_.
  const std::optional<HintRegion> region = hint_drawn ? hint_region_ : std::nullopt;
  set_board_size(side);
  // render_board returns early without a controller, so the empty board is drawn directly at the
  // new size.
  if (controller == nullptr) {
    renderer->draw_board();
    return;
  }
  render_board();
  if (region) {
    draw_hint(*region);
  }
}

int Board2Manager::played_count() const {
  return controller == nullptr ? 0 : static_cast<int>(controller->played_moves.size());
}

void Board2Manager::render_board() {
  if (controller == nullptr) {
    logger().warn("No controller set, cannot render board");
    return;
  }
  board.clear_board();
  board.captured_black.clear();
  board.captured_white.clear();
  board.previous_board.reset();

  const auto& moves = controller->played_moves;
  int count = static_cast<int>(moves.size());
  if (navigation_enabled) {
    // With 40 moves played and an index of 25, moves 0 to 24 are replayed. The clamp also covers
    // an index left over from a longer list of moves.
    count = std::clamp(navigation_move_index, 0, count);
  }
  for (int i = 0; i < count; ++i) {
    const DiagramMove& move = moves[static_cast<std::size_t>(i)];
    // Moves count points from 0 and the board model from 1, so a move at (3, 15) is set at (4,
    // 16). The order of the moves matters, because captures depend on the stones already there.
    board.set_stone(move.x + 1, move.y + 1,
                    move.color == StoneColor::WHITE ? Stone::white() : Stone::black());
  }
  renderer->draw_board();
  // The hint and the circle are only forgotten here, not deleted, which relies on the full redraw
  // above having removed their canvas items.
  hint_drawn = false;
  wrong_click_item.reset();

  if (count > 0) {
    const DiagramMove& last = moves[static_cast<std::size_t>(count - 1)];
    canvas->delete_tag(QStringLiteral("last_move_marker"));
    const double cx = geometry.pixel(last.x);
    const double cy = geometry.pixel(last.y);
    // The quarter cell is cut to whole pixels: a cell of 30 gives 7, a square 14 pixels wide
    // centred on the stone.
    const int r = geometry.cell / 4;
    canvas->create_rectangle(cx - r, cy - r, cx + r, cy + r,
                             {.fill = QString(),
                              .outline = QStringLiteral("red"),
                              .width = 2.0,
                              .tags = {QStringLiteral("last_move_marker")}});
  }
}

void Board2Manager::draw_hint(const HintRegion& region) {
  clear_hint();
  draw_hint_on_canvas(*canvas, region, geometry.size, 19, geometry.margin, geometry.cell);
  hint_region_ = region;
  hint_drawn = true;
}

void Board2Manager::show_hint() {
  if (controller == nullptr) {
    return;
  }
  const auto hint = controller->get_hint_board2();
  if (!hint) {
    logger().info("Hints not available for Board 2 yet");
    return;
  }
  draw_hint(hint->region);
}

void Board2Manager::clear_hint() {
  if (hint_drawn) {
    clear_hint_from_canvas(*canvas);
    hint_drawn = false;
  }
}

void Board2Manager::show_hint_at(int x, int y, int size) {
  clear_hint();
  if (size <= 0) {
    return;
  }
  // The size counts points on either side of the centre, so 3 gives a region with a side of 7.
  draw_hint(HintRegion(x, y, 2 * size + 1));
}

void Board2Manager::set_buttons_enabled(bool enabled) {
  for (const auto& button : nav_buttons) {
    // A QPointer turns null when its button is destroyed, so such an entry is skipped.
    if (button) {
      button->setEnabled(enabled);
    }
  }
}

void Board2Manager::enable_navigation() {
  navigation_enabled = true;
  set_buttons_enabled(true);
  if (controller != nullptr) {
    // Starting at the end means that the full position stays on the board, so no redraw is needed.
    navigation_move_index = played_count();
  }
}

void Board2Manager::disable_navigation() {
  // Must be off before render_board runs, or the board would stop at the navigation index instead
  // of showing the placed moves to the end.
  navigation_enabled = false;
  set_buttons_enabled(false);
  render_board();
}

void Board2Manager::navigate_to_move(int index) {
  if (!navigation_enabled) {
    logger().info("Navigation not enabled");
    return;
  }
  if (controller == nullptr) {
    logger().info("No controller set");
    return;
  }
  // The nav_ methods pass unchecked targets and rely on this limit: at move 3 of 5, ten forward
  // asks for 13 and gets 5, ten back asks for -7 and gets 0.
  navigation_move_index = std::clamp(index, 0, played_count());
  render_board();
}

void Board2Manager::nav_goto_start() { navigate_to_move(0); }
void Board2Manager::nav_back_10() { navigate_to_move(navigation_move_index - 10); }
void Board2Manager::nav_back_1() { navigate_to_move(navigation_move_index - 1); }
void Board2Manager::nav_forward_1() {
  // Runs before the navigation check, so the circle goes away even when the step itself is
  // ignored.
  clear_wrong_click_hint();
  navigate_to_move(navigation_move_index + 1);
}
void Board2Manager::nav_forward_10() { navigate_to_move(navigation_move_index + 10); }
void Board2Manager::nav_goto_end() { navigate_to_move(played_count()); }

void Board2Manager::show_wrong_click_hint(int x, int y) {
  clear_wrong_click_hint();
  const double cx = geometry.pixel(x);
  const double cy = geometry.pixel(y);
  constexpr double radius = 8.0;
  wrong_click_item = canvas->create_oval(cx - radius, cy - radius, cx + radius, cy + radius,
                                         {.fill = QString(),
                                          .outline = QStringLiteral("red"),
                                          .width = 2.0,
                                          .tags = {QStringLiteral("wrong_click")}});
}

void Board2Manager::clear_wrong_click_hint() {
  if (wrong_click_item) {
    canvas->delete_item(*wrong_click_item);
    wrong_click_item.reset();
  }
}

void Board2Manager::handle_click(int px, int py) {
  const auto point = geometry.point_at(px, py);
  if (!point) {
    logger().debug("Click outside Board 2 at ({}, {})", px, py);
    return;
  }
  if (on_click) {
    on_click(point->x, point->y);
  }
}

}  // namespace vemu
