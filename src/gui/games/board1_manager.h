#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/board/go_board.h"
#include "core/study/game_study_controller.h"
#include "gui/board/board_renderer.h"
#include "gui/board/overlap_overlay.h"
#include "gui/games/game_study_board_widget.h"
#include "gui/toolkit/canvas.h"

namespace vemu {

class StudyDatabase;

// Board 1, the book-like diagram board of a study: draws the controller's current diagram (or,
// in sequential memorisation, the chunk view) with numbered stones on the canvas it is given,
// lists the footnotes of overlapping moves in an overlap overlay, draws the Board 1 hint region
// and turns left clicks into study points.
//
// The canvas must outlive the manager; the controller is not owned and must outlive its
// attachment. A render leaves the board as a full redraw would: it rebuilds the picture when a
// stone, number or footnote changed, and otherwise only removes the hint.
class Board1Manager : public QObject {
  Q_OBJECT

 public:
  using ClickCallback = std::function<void(int x, int y)>;

  // Sets up the geometry, the 19 by 19 grid, the renderer (coordinates as the study setting
  // show_coordinates says, shown when it is absent or no database is given) and the overlay,
  // binds the left button and draws the empty board.
  //
  // `board_size` is the preferred side of the board. When the canvas is resized, the board is
  // drawn anew at the largest side that fits it (fit_to_canvas), so clicks, hints and stones
  // follow the size on the screen. A canvas requested wider than high keeps the extra width on
  // the right of the board for the overlap overlay, which then covers no point.
  Board1Manager(Canvas* canvas, int board_size = 900, ClickCallback on_click = {},
                StudyDatabase* study_db = nullptr);
  ~Board1Manager() override;

  void set_controller(GameStudyController* controller);

  // The full-study diagram: earlier diagrams as plain stones, the current one numbered (guessed
  // moves as plain stones when the controller hides their numbers), footnotes of the current
  // diagram in the overlay. Logs and leaves the canvas alone without a controller or diagram.
  void render_diagram();

  // The chunk view of sequential memorisation: earlier chunks as plain stones, the current chunk
  // numbered until its first stone is placed, later moves hidden.
  void render_sequential_diagram();

  // Draws the controller's Board 1 hint region over the board (replacing a drawn one).
  void show_hint();
  // Removes the drawn hint, if any.
  void clear_hint();

  void enable_clicks();
  void disable_clicks();

  // What a left click at canvas pixel (px, py) does: the nearest point goes to on_click when it
  // lies on the board; anything else is only logged.
  void handle_click(int px, int py);

  // Redraws the board at the side that fits the canvas's current size (keeping the strip for the
  // overlay); nothing when that is the side drawn already. The hint drawn stays the same region.
  void fit_to_canvas();

  // The width beside the board kept for the overlap overlay in the windows that show Board 1.
  static constexpr int kOverlayStripWidth = GameStudyBoardWidget::kOverlayStripWidth;

  Canvas* canvas;
  StudyBoardGeometry geometry;
  // The cell records drawn by the renderer; stones are written straight into the grid.
  GoBoard board;
  std::unique_ptr<GoBoardRenderer> renderer;
  GameStudyController* controller = nullptr;
  ClickCallback on_click;
  QPointer<OverlapOverlay> overlap_overlay;
  bool hint_drawn = false;
  bool clicks_enabled = false;

 private:
  void reset_cells();
  void set_cell(int x, int y, Stone stone);
  // Draws the grid and gives the overlay its footnotes, unless the canvas already shows exactly
  // this picture.
  void draw(const QStringList& footnotes);

  bool show_coordinates_ = true;
  // The region of the hint drawn, redrawn when the board changes size.
  std::optional<HintRegion> hint_region_;
  bool drawn_ = false;
  std::vector<std::uint32_t> drawn_cells_;
  QStringList drawn_footnotes_;
};

}  // namespace vemu
