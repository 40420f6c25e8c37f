#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/board/go_board.h"
#include "core/study/game_study_controller.h"
#include "gui/board/board_renderer.h"
#include "gui/games/game_study_board_widget.h"
#include "gui/toolkit/canvas.h"

namespace vemu {

class StudyDatabase;

// Board 2, the replay board of a study: the real position after the placed moves (captures
// applied by a GoBoard), the last move marked by a red square, navigation through the placed
// moves, the Board 2 hint regions and the short-lived red circle of a wrong guess.
//
// The canvas and the navigation buttons belong to the games window and must outlive the
// manager; the controller is not owned. The public fields are read and written by the session
// (navigation state, the replaceable click handler, the geometry when the board is resized).
class Board2Manager : public QObject {
  Q_OBJECT

 public:
  using ClickCallback = std::function<void(int x, int y)>;

  // Sets up the geometry, the board model and renderer (coordinates as the study setting
  // show_coordinates says), binds the left button and draws the empty board. The buttons are the
  // six navigation buttons, enabled and disabled together.
  Board2Manager(Canvas* canvas, int board_size = 600,
                std::vector<QPointer<QAbstractButton>> nav_buttons = {},
                ClickCallback on_click = {}, StudyDatabase* study_db = nullptr);
  ~Board2Manager() override;

  void set_controller(GameStudyController* controller);

  // Replays the placed moves (with navigation on, only the first navigation_move_index) into
  // the model and redraws the board, marking the last replayed move.
  void render_board();

  // Draws the controller's Board 2 hint when one is due.
  void show_hint();
  void clear_hint();
  // Draws a hint of side 2 x size + 1 (at most 10) around (x, y), no random offset. Size 0 or
  // less only removes the drawn hint.
  void show_hint_at(int x, int y, int size);

  void enable_navigation();
  void disable_navigation();
  // Shows the first `index` placed moves (limited to 0..played). Logged and ignored while
  // navigation is off or without a controller.
  void navigate_to_move(int index);
  void nav_goto_start();
  void nav_back_10();
  void nav_back_1();
  void nav_forward_1();
  void nav_forward_10();
  void nav_goto_end();

  // A red circle of radius 8 around the point, replacing the previous one.
  void show_wrong_click_hint(int x, int y);
  void clear_wrong_click_hint();

  // Changes the pixel geometry (after a board-size change) for the next render.
  void set_board_size(int board_size);
  // Redraws the board at the largest side that fits the canvas's current size, keeping the hint
  // region drawn; nothing when that is the side drawn already. Called when the canvas is
  // resized, so the board follows its window and clicks map through the new geometry.
  void fit_to_canvas();

  void handle_click(int px, int py);

  Canvas* canvas;
  StudyBoardGeometry geometry;
  GoBoard board;
  std::unique_ptr<GoBoardRenderer> renderer;
  std::vector<QPointer<QAbstractButton>> nav_buttons;
  ClickCallback on_click;
  GameStudyController* controller = nullptr;
  bool navigation_enabled = false;
  int navigation_move_index = 0;
  bool hint_drawn = false;
  std::optional<ItemId> wrong_click_item;

 private:
  bool show_coordinates_ = true;
  // The region of the hint drawn, redrawn when the board changes size.
  std::optional<HintRegion> hint_region_;

  void set_buttons_enabled(bool enabled);
  int played_count() const;
  void draw_hint(const HintRegion& region);
};

}  // namespace vemu
