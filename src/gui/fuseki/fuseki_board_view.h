#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/board/go_board.h"
#include "core/fuseki/fuseki_move.h"
#include "core/fuseki/position_source.h"
#include "gui/board/board_renderer.h"
#include "gui/toolkit/canvas.h"

class QWidget;

namespace vemu {

// Everything one redraw of the fuseki board shows.
struct FusekiBoardPicture {
  // The moves from the empty board up to the shown position.
  fuseki::Line moves;
  // The lettered next moves (none in practice and before a quiz answer).
  std::vector<fuseki::Continuation> continuations;
  // A notice written across the board (no collection, preparing); empty for none.
  QString notice;
  // A point to ring: the practice's or quiz's last judged move, in green or red.
  std::optional<fuseki::Move> ring;
  bool ring_good = true;
};

// The fuseki board: a square canvas drawn by the project's GoBoardRenderer over a board model
// replayed from the picture's moves (captures applied), with the continuation letters (white
// halo, blue letter), the last-move marker and the practice ring. It knows nothing of the
// collection; the mode hands it a picture.
//
// Canvas tags: "move_label", "last_move", "practice_ring", "board_notice" besides the renderer's.
class FusekiBoardView {
 public:
  static constexpr int kCanvasSize = 410;
  static constexpr int kCellSize = 20;
  static constexpr int kMargin = 25;
  static constexpr const char* kLetterColor = "#0066FF";

  // Creates the canvas as a child of `parent`.
  explicit FusekiBoardView(QWidget* parent);
  FusekiBoardView(const FusekiBoardView&) = delete;
  FusekiBoardView& operator=(const FusekiBoardView&) = delete;

  Canvas* canvas() const { return canvas_; }
  const GoBoard& board() const { return board_; }

  void refresh(const FusekiBoardPicture& picture);

  // The zero-based point under a canvas pixel, absent off the board.
  std::optional<fuseki::Move> point_at(int px, int py) const;
  // The canvas pixel of a zero-based point.
  std::optional<QPointF> pixel_of(int x, int y) const;
  // True when the zero-based point holds a stone in the shown position.
  bool occupied(int x, int y) const;

 private:
  void draw_letters(const std::vector<fuseki::Continuation>& continuations);
  void draw_notice(const QString& text);

  GoBoard board_;
  Canvas* canvas_;
  GoBoardRenderer renderer_;
};

}  // namespace vemu
