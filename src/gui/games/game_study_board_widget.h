#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/board/go_board.h"
#include "core/diagram/static_diagram.h"
#include "core/study/game_study_controller.h"
#include "core/study/hint_system.h"
#include "core/study/move_guesser.h"
#include "core/util/clock.h"
#include "gui/board/board_renderer.h"
#include "gui/toolkit/scheduler.h"

class QLabel;
class QPushButton;

namespace vemu {

class Canvas;
class OverlapOverlay;

// The settings of one study in the dual-board widget, with their defaults: the controller's load
// options, of which the widget reads the diagram plan, the attempts, number hiding and the Board
// hints. hint_size is only recorded with the session, and Board 2 shows its hint once the attempts
// at a move exceed hint_board2_after (0: at once). The study modes' fields are not used here.
using GameStudyOptions = StudyLoadOptions;

// The geometry of one square study board: margin = max(20, size x 0.03 rounded down) and
// cell = (size - 2 x margin) / 18 rounded down; study point (x, y) lies at pixel
// (margin + x x cell, margin + y x cell). A board that shows coordinates widens its margin until
// it holds half a cell of stone and 19 pixels of label beside the outer lines (the renderer puts
// the labels beyond the stones), so no stone covers a label: 900 pixels give margin 40, cell 45.
struct StudyBoardGeometry {
  explicit StudyBoardGeometry(int size, bool with_coordinates = false);

  // The side of the largest board that fits a canvas of width × height pixels, of which
  // `reserved_width` pixels on the right are kept for something beside the board; at least 100.
  static int fitting_side(int width, int height, int reserved_width = 0);

  // The study point nearest to a pixel (exact halves to the even neighbour), or absent when it
  // falls outside 0..18 on either axis.
  std::optional<StudyPoint> point_at(double px, double py) const;
  double pixel(int index) const { return margin + index * cell; }

  int size;
  int margin;
  int cell;
};

// The diagram board (Board 1, the book-like diagram of the current span, numbered) and the replay
// board (Board 2, the placed moves without captures, the last one circled in red) side by side,
// with the navigation buttons under Board 2 and the guessing controls below. The widget carries
// its own guessing logic: a click on either board is a guess at the next move; wrong guesses
// count attempts and bring the hint square (one square per move, the same on both boards); after
// max_attempts wrong guesses the correct move is placed one second later through the Scheduler.
//
// The scheduler and the clock must outlive the widget. Pending timers are cancelled when the
// widget is destroyed.
class GameStudyBoardWidget : public QFrame {
  Q_OBJECT

 public:
  // Called after every correctly guessed move with the seconds spent on it and the guesser's
  // statistics taken before its attempts were reset. Moves shown by Skip Move, Give Up or after
  // the last attempt are not reported.
  using MoveCompleted = std::function<void(double seconds, const GuessStatistics& statistics)>;

  // Builds both boards (drawn empty), the navigation row (disabled until paused), the information
  // row and the control row.
  GameStudyBoardWidget(QWidget* parent = nullptr, int board1_size = 1000, int board2_size = 600,
                       MoveCompleted on_move_completed = {},
                       Scheduler& scheduler = vemu::scheduler(),
                       const Clock& clock = default_clock());
  ~GameStudyBoardWidget() override;

  // Reads the moves of the record, plans the diagrams, starts at move 0 with a new guesser and hint
  // system, draws both boards and the hints of the first move. A failure is logged as "Failed to
  // load game: " with its message and rethrown; the widget is then left without a game.
  void load_game(const std::string& sgf_text, const GameStudyOptions& options = {});

  // The guesser's running statistics.
  GuessStatistics get_statistics() const { return move_guesser.get_statistics(); }

  // Pausing enables the navigation buttons and starts navigating at the last placed move;
  // resuming disables them and shows every placed move again. Clicks are taken either way.
  void set_paused(bool paused);

  // One guess at the study point (x, y): ignored without a game, once the game is completed, or
  // outside 0..18.
  void guess(int x, int y);
  // A left click at a pixel of Board 1 or Board 2, mapped with that board's geometry.
  void _on_board1_click(int px, int py);
  void _on_board2_click(int px, int py);

  // "Show Hint (Board 2)": draws the move's hint square on Board 2.
  void show_board2_hint();
  // "Skip Move" and "Give Up": places the next move without a guess.
  void show_correct_move();

  // Navigation while paused: to `index` placed moves (clamped to 0..placed moves).
  void navigate_to(int index);

  // Redraws each board whose canvas changed size at the largest side that fits it (Board 1
  // keeps the strip for the overlaps on its right), with its stones, marks and hint; the
  // canvases call it when resized. board1_size and board2_size stay the preferred sizes.
  void fit_boards();

  // The width kept beside Board 1 for the overlap overlay, which then covers no point.
  static constexpr int kOverlayStripWidth = 120;

  bool is_game_loaded() const { return renderer_.has_value(); }
  bool is_game_completed() const;

  int board1_size;
  int board2_size;
  StudyBoardGeometry board1_geometry;
  StudyBoardGeometry board2_geometry;
  MoveCompleted on_move_completed;

  // Game state.
  std::optional<StaticDiagram> current_diagram;
  int diagram_index = 0;
  int current_move_index = 0;
  int total_moves = 0;
  std::map<StudyPoint, StoneColor> board_stones;
  std::vector<DiagramMove> played_moves;
  MoveGuesser move_guesser;
  HintSystem hint_system;
  std::optional<Clock::time_point> move_start_time;
  GameStudyOptions options;
  std::vector<StaticDiagram> diagrams;

  bool is_paused = false;
  int navigation_move_index = 0;

  Canvas* board1_canvas() const { return board1_canvas_; }
  Canvas* board2_canvas() const { return board2_canvas_; }
  OverlapOverlay* overlay() const { return overlay_; }
  // The stone each board shows on a study point (none() for an empty point).
  Stone board1_stone(int x, int y) const { return grid1_.at(index_of(x, y)); }
  Stone board2_stone(int x, int y) const { return grid2_.at(index_of(x, y)); }
  // The delayed showing of the correct move, or 0 when none is pending.
  TimerHandle pending_reveal() const { return pending_reveal_; }

 private:
  static std::size_t index_of(int x, int y) { return static_cast<std::size_t>(y * 19 + x); }

  void build_board_column(QWidget* column, const QString& title, Canvas* canvas);
  void build_rows();
  void draw_board1();
  void draw_board2();
  // Board 2 for the first `count` placed moves, with the stones of the earlier diagrams.
  void draw_board2_moves(int count);
  // The empty board, then every stone of the grid at its pixel centre.
  void draw_grid(GoBoardRenderer& renderer, const StudyBoardGeometry& geometry,
                 const std::vector<Stone>& grid);
  void update_labels();
  void set_feedback(const QString& text, const QString& color);
  // Makes the one hint square of the move to be guessed and draws it where it is due at once.
  void show_next_move_hints();
  void clear_hints();
  void place_next_move();
  void change_diagram_if_needed();
  void on_correct_guess();
  void on_wrong_guess(int distance);
  void cancel_pending_reveal();
  std::optional<DiagramMove> next_move() const;

  Scheduler& scheduler_;
  const Clock& clock_;
  std::optional<StaticDiagramRenderer> renderer_;
  TimerHandle pending_reveal_ = 0;
  // The move's hint square is on Board 2 (drawn again when Board 2 is redrawn for the same move).
  bool board2_hint_shown_ = false;

  Canvas* board1_canvas_ = nullptr;
  Canvas* board2_canvas_ = nullptr;
  OverlapOverlay* overlay_ = nullptr;
  GoBoard board1_model_;
  GoBoard board2_model_;
  std::unique_ptr<GoBoardRenderer> renderer1_;
  std::unique_ptr<GoBoardRenderer> renderer2_;
  std::vector<Stone> grid1_;
  std::vector<Stone> grid2_;

  std::vector<QPushButton*> navigation_buttons_;
  QLabel* diagram_label_ = nullptr;
  QLabel* move_label_ = nullptr;
  QLabel* attempt_label_ = nullptr;
  QLabel* feedback_label_ = nullptr;
};

}  // namespace vemu
