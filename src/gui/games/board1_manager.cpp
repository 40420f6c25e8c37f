/*
 * Shows a game diagram or a memorization chunk on a canvas and turns clicks into board points for
 * a callback. The two render methods fill the board's cells and pass them with the footnotes to
 * draw, which repaints only when something differs from the last picture. Hints lie on top of that
 * picture, and their region is remembered so that a resize can put them back. A controller has to
 * be set first; without one, rendering logs a warning and hints do nothing.
 */
#include "gui/games/board1_manager.h"

#include <algorithm>
#include <string>

#include "core/util/logging.h"
#include "gui/games/study_games_settings.h"
#include "gui/study/hint_canvas.h"
#include "storage/games/study_database.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("board1_manager"); }

// Gives a stone without a number, for moves that are shown but no longer labelled.
Stone plain_stone(StoneColor color) {
  return color == StoneColor::WHITE ? Stone::white() : Stone::black();
}

// The two numbers of a footnote "L at F", or absent when the text does not split into them.
std::optional<std::pair<int, int>> footnote_numbers(const std::string& text) {
  const auto at = text.find(" at ");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  try {
    std::size_t used_first = 0;
    std::size_t used_second = 0;
    const std::string first = text.substr(0, at);
    const std::string second = text.substr(at + 4);
    const int later = std::stoi(first, &used_first);
    const int earlier = std::stoi(second, &used_second);
    // stoi stops at the first character that is no digit, so the used lengths are checked: "45 at
    // 12" gives 45 and 12, while "45 at 12b" is rejected.
    if (used_first != first.size() || used_second != second.size()) {
      return std::nullopt;
    }
    return std::make_pair(later, earlier);
  } catch (const std::exception&) {
    // stoi throws on text without a number and on values too large for int; both count as not
    // splitting.
    return std::nullopt;
  }
}

}  // namespace

Board1Manager::Board1Manager(Canvas* board_canvas, int board_size, ClickCallback click_handler,
                             StudyDatabase* study_db)
    : canvas(board_canvas),
      geometry(board_size, StudyGamesSettings::read_show_coordinates(study_db)),
      on_click(std::move(click_handler)),
      show_coordinates_(StudyGamesSettings::read_show_coordinates(study_db)) {
  BoardRendererSettings settings;
  settings.board_type = "Full Board";
  settings.cell_size = geometry.cell;
  settings.show_coordinates = show_coordinates_;
  settings.show_move_numbers = false;
  renderer =
      std::make_unique<GoBoardRenderer>(canvas, &board, settings, geometry.cell, geometry.margin);
  overlap_overlay = new OverlapOverlay(canvas);
  enable_clicks();
  renderer->draw_board();
  overlap_overlay->recreate_canvas_window();
  // Connected only after the renderer and the overlay exist, since fit_to_canvas uses both.
  connect(canvas, &Canvas::resized, this, [this] { fit_to_canvas(); });
  // A canvas already smaller than the preferred size sets the size.
  if (canvas->width() > 0 && canvas->height() > 0) {
    // The width requested beyond the height is kept out of the board's side: a request of 700 by
    // 600 reserves 100. A canvas requested taller than wide reserves nothing.
    const int reserved = std::max(0, canvas->requested_width() - canvas->requested_height());
    if (StudyBoardGeometry::fitting_side(canvas->width(), canvas->height(), reserved) <
        geometry.size) {
      fit_to_canvas();
    }
  }
}

// Does nothing when the side is unchanged, so resizes that do not affect the board cost no
// repaint.
void Board1Manager::fit_to_canvas() {
  const int reserved = std::max(0, canvas->requested_width() - canvas->requested_height());
  const int side = StudyBoardGeometry::fitting_side(canvas->width(), canvas->height(), reserved);
  if (side == geometry.size) {
    return;
  }
  // The renderer holds its own copies of the margin and cell size. They must change together with
  // geometry, which places clicks and hints, or the stones would no longer sit where clicks are
  // read.
  geometry = StudyBoardGeometry(side, show_coordinates_);
  renderer->margin = geometry.margin;
  renderer->cell_size = geometry.cell;
  renderer->settings.cell_size = geometry.cell;
  // The cells hold the picture drawn last; draw it again at the new size.
  renderer->draw_board();
  overlap_overlay->recreate_canvas_window();
  if (drawn_) {
    overlap_overlay->update_overlaps(drawn_footnotes_);
  }
  // Repainting removes the hint, so it is drawn again from the remembered region at the new size.
  if (hint_drawn && hint_region_) {
    draw_hint_on_canvas(*canvas, *hint_region_, geometry.size, 19, geometry.margin, geometry.cell);
  }
}

Board1Manager::~Board1Manager() { delete overlap_overlay.data(); }

void Board1Manager::set_controller(GameStudyController* study_controller) {
  controller = study_controller;
}

void Board1Manager::reset_cells() { board.clear_board(); }

// Takes zero-based points and ignores those off the board. The array is offset by one, so (0, 0)
// goes to [1][1] and (18, 18) to [19][19], matching the 1 to 19 range that draw reads.
void Board1Manager::set_cell(int x, int y, Stone stone) {
  if (x < 0 || y < 0 || x > 18 || y > 18) {
    return;
  }
  board.board[x + 1][y + 1].stone = stone;
}

void Board1Manager::render_diagram() {
  if (controller == nullptr) {
    logger().warn("No controller set, cannot render diagram");
    return;
  }
  const StaticDiagram* current = controller->get_current_diagram();
  if (current == nullptr) {
    logger().warn("No current diagram available");
    return;
  }
  const std::vector<StaticDiagram> shown = controller->get_all_diagrams_up_to_current();
  reset_cells();
  // Earlier diagrams as a printed book shows them: every stone kept, no captures, a later
  // diagram overwriting an earlier one, the current diagram's points left to it.
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    for (const auto& [point, stone] : shown[i].stones) {
      if (current->stones.count(point) == 0) {
        set_cell(point.x, point.y, plain_stone(stone.color));
      }
    }
  }
  for (const auto& [point, stone] : current->stones) {
    // With numbers hidden and current_move_index at 30, stone 30 turns plain while stone 31 keeps
    // its number.
    const bool placed = stone.move_number <= controller->current_move_index;
    if (placed && controller->hide_move_numbers) {
      set_cell(point.x, point.y, plain_stone(stone.color));
    } else {
      set_cell(point.x, point.y, Stone::numbered(stone.move_number));
    }
  }
  QStringList footnotes;
  for (const std::string& text : current->get_footnotes()) {
    const auto numbers = footnote_numbers(text);
    const auto in_diagram = [current](int n) {
      return n >= current->start_move && n <= current->end_move;
    };
    // A footnote is kept when both its moves belong to this diagram: for moves 51 to 100, "73 at
    // 60" stays and "73 at 40" goes. Text that does not parse is kept as it is.
    if (!numbers || (in_diagram(numbers->first) && in_diagram(numbers->second))) {
      footnotes << QString::fromStdString(text);
    }
  }
  draw(footnotes);
}

// Moves up to the chunk are drawn plain and the chunk's own moves numbered. With chunk_start 20
// and chunk_size 5, moves 1 to 20 are plain and 21 to 25 carry numbers.
void Board1Manager::render_sequential_diagram() {
  if (controller == nullptr) {
    logger().warn("No controller set, cannot render diagram");
    return;
  }
  const auto chunk = controller->get_current_sequential_chunk();
  if (!chunk || !controller->diagram_renderer) {
    logger().warn("Not in sequential memorization mode");
    return;
  }
  const int start = chunk->chunk_start;
  const int end = start + chunk->chunk_size;
  // As soon as one move of the chunk has been placed, its stones and footnotes disappear and the
  // rest must be recalled.
  const bool chunk_hidden = chunk->placed_count > 0;

  reset_cells();
  const auto& moves = controller->diagram_renderer->moves;
  const int total = static_cast<int>(moves.size());
  // Move numbers start at 1 and the vector at 0, hence the n - 1. The limit by total covers a
  // chunk that reaches past the end of the game.
  for (int n = 1; n <= total && n <= end; ++n) {
    const DiagramMove& move = moves[static_cast<std::size_t>(n - 1)];
    // Moves without a point on the board are skipped but still use up their number.
    if (move.x < 0 || move.y < 0 || move.x > 18 || move.y > 18) {
      continue;
    }
    if (n > start) {
      if (chunk_hidden) {
        continue;
      }
      const Stone there = board.board[move.x + 1][move.y + 1].stone;
      // Only stones of this chunk are numbered here, so a plain stone from an earlier move is
      // overwritten while an earlier chunk move stays.
      if (there.is_numbered() && there.number() < n) {
        continue;  // the first move of the chunk on this point keeps its number
      }
      set_cell(move.x, move.y, Stone::numbered(n));
    } else {
      set_cell(move.x, move.y, plain_stone(move.color));
    }
  }
  QStringList footnotes;
  if (!chunk_hidden) {
    const StaticDiagram upto = controller->diagram_renderer->_create_diagram(0, end);
    for (const std::string& text : upto.get_footnotes()) {
      const auto numbers = footnote_numbers(text);
      if (!numbers) {
        continue;
      }
      const auto [later, earlier] = *numbers;
      const auto in_chunk = [start, end](int n) { return n > start && n <= end; };
      // For moves 21 to 25, "24 at 21" is kept and "24 at 12" dropped, because move 12 is shown
      // without a number.
      if (in_chunk(later) && in_chunk(earlier) && later != earlier) {
        footnotes << QString::fromStdString(text);
      }
    }
    // The order is by text, so "101 at 98" comes before "99 at 97". A fixed order also lets draw
    // recognise an unchanged list.
    footnotes.sort();
  }
  draw(footnotes);
}

// Takes a snapshot of all 361 cells as codes and compares it with the last one drawn. The first
// call paints in any case, because drawn_ is still false.
void Board1Manager::draw(const QStringList& footnotes) {
  std::vector<std::uint32_t> cells;
  cells.reserve(19 * 19);
  for (int x = 1; x <= 19; ++x) {
    for (int y = 1; y <= 19; ++y) {
      cells.push_back(board.get_stone(x, y).code());
    }
  }
  // A move placed in the diagram usually changes no stone of Board 1 (its number was shown
  // before): then only the hint goes, and the canvas keeps its picture.
  if (drawn_ && cells == drawn_cells_ && footnotes == drawn_footnotes_) {
    clear_hint();
    return;
  }
  renderer->draw_board();
  // The repaint has already removed the hint, so only the flag is cleared. fit_to_canvas checks
  // the flag as well as the region, so a leftover region is not drawn again.
  hint_drawn = false;
  overlap_overlay->recreate_canvas_window();
  overlap_overlay->update_overlaps(footnotes);
  drawn_ = true;
  drawn_cells_ = std::move(cells);
  drawn_footnotes_ = footnotes;
}

void Board1Manager::show_hint() {
  if (controller == nullptr) {
    return;
  }
  const auto hint = controller->get_hint_board1();
  if (!hint) {
    logger().info("Hints disabled for Board 1");
    return;
  }
  // The old hint goes only once a new one is available; when hints are disabled, the one on the
  // board stays. The region is stored after this call because clear_hint resets it.
  clear_hint();
  draw_hint_on_canvas(*canvas, hint->region, geometry.size, 19, geometry.margin, geometry.cell);
  hint_region_ = hint->region;
  hint_drawn = true;
}

void Board1Manager::clear_hint() {
  if (hint_drawn) {
    clear_hint_from_canvas(*canvas);
    hint_drawn = false;
  }
  hint_region_.reset();
}

// The flag prevents a second connection, which would report each click twice.
void Board1Manager::enable_clicks() {
  if (clicks_enabled) {
    return;
  }
  connect(canvas, &Canvas::clicked, this, &Board1Manager::handle_click);
  clicks_enabled = true;
}

void Board1Manager::disable_clicks() {
  if (!clicks_enabled) {
    return;
  }
  disconnect(canvas, &Canvas::clicked, this, &Board1Manager::handle_click);
  clicks_enabled = false;
}

// Uses the current geometry, so clicks stay correct after a resize. Points outside the board are
// logged and dropped, and a missing callback is allowed.
void Board1Manager::handle_click(int px, int py) {
  const auto point = geometry.point_at(px, py);
  if (!point) {
    logger().debug("Click outside the board at ({}, {})", px, py);
    return;
  }
  if (on_click) {
    on_click(point->x, point->y);
  }
}

}  // namespace vemu
