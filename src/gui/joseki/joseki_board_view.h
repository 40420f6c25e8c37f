#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/board/go_board.h"
#include "core/joseki/joseki_move.h"
#include "gui/board/board_renderer.h"
#include "gui/toolkit/canvas.h"

class QWidget;

namespace vemu {

// How the continuations are marked on the board.
enum class LabelKind {
  None,      // no marks (replay, guess without hints)
  Letters,   // A, B, C… in the viewed/not-viewed colour with a white halo
  Dots,      // dots in the viewed/not-viewed colour
  GreyDots,  // grey dots, the guess mode's hint
};

// Everything one redraw of the joseki board shows besides the stones.
struct JosekiBoardPicture {
  bool show_coordinates = true;
  LabelKind labels = LabelKind::Letters;
  std::vector<JosekiMove> continuations;
  int symmetry = 0;
  // Whether a continuation counts as viewed (green) or not (blue).
  std::function<bool(const JosekiMove&)> viewed;
  // The display point of the last move, when the red square is to be drawn there.
  std::optional<BoardPoint> last_move;
  // A notice written across the board (no or empty database); empty for none.
  QString notice;
  // Called after the labels are drawn, for marks of the training modes.
  std::function<void()> overlay;
};

// The joseki board: a 550 × 550 canvas in "#DEB887" drawn by a GoBoardRenderer (cell size 27,
// margin 35) over the navigator's board, with the continuation labels, the last-move marker and
// the marks of the training modes. It knows nothing of the tree; the screen hands it a picture.
//
// Canvas tags: "move_label" (letters and dots), "last_move", "db_notice", "wrong_move" (red cross),
// "replay_hint" (grey ring), "wrong_replay_click" (red ring), "exact_hint" (green ring).
class JosekiBoardView {
 public:
  static constexpr int kCanvasSize = 550;
  static constexpr int kCellSize = 27;
  static constexpr int kMargin = 35;
  static constexpr const char* kViewedColor = "#00AA00";
  static constexpr const char* kNewColor = "#0066FF";
  static constexpr const char* kHintColor = "#808080";

  // Creates the canvas as a child of `parent`. `board` must outlive the view.
  JosekiBoardView(QWidget* parent, GoBoard* board);
  JosekiBoardView(const JosekiBoardView&) = delete;
  JosekiBoardView& operator=(const JosekiBoardView&) = delete;

  Canvas* canvas() const { return canvas_; }
  GoBoardRenderer& renderer() { return renderer_; }

  // Draws the board, the stones and the picture. Not re-entrant: a redraw asked for while one
  // runs (from inside the overlay, for instance) is skipped and returns false.
  bool refresh(const JosekiBoardPicture& picture);
  bool refreshing() const { return refreshing_; }

  // Erases the continuation marks and draws them again (the guess mode's grey hint after a wrong
  // click). Continuations after the 26th get no letter; a tenuki uses up its letter unseen.
  void draw_move_labels(const JosekiBoardPicture& picture);

  // The board point under a canvas pixel, absent off the board.
  std::optional<BoardPoint> board_point_at(int px, int py) const;
  // The canvas pixel of a board point, absent off the board.
  std::optional<QPointF> canvas_point(BoardPoint point) const;

  // A red cross of half-size 0.4 × cell, width 3, tagged "wrong_move".
  // Returns the items drawn (none off the board).
  std::vector<ItemId> draw_cross(BoardPoint point);
  // A circle of radius factor × cell around the point, no fill; returns the item, 0 off the board.
  ItemId draw_ring(BoardPoint point, double factor, const QString& color, double width,
                   const QString& tag);
  void delete_tag(const QString& tag);

 private:
  void draw_notice(const QString& text);

  Canvas* canvas_;
  GoBoardRenderer renderer_;
  bool refreshing_ = false;
};

}  // namespace vemu
