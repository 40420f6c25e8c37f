#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <utility>

#include "core/board/go_board.h"
#include "core/study/hint_system.h"

class QWidget;

namespace vemu {

class Canvas;
class GoBoardRenderer;

// The board of the problems mode: a canvas showing a problem's position through the board
// renderer, cropped to the corner of the board that holds the stones (with two free lines around
// them), the last move ringed, and the hint square. Clicks come back as zero-based points.
class ProblemBoardView : public QObject {
  Q_OBJECT

 public:
  // The canvas is `pixels` wide and high, a child of `parent`.
  ProblemBoardView(QWidget* parent, int pixels);
  ~ProblemBoardView() override;

  Canvas* canvas() const { return canvas_; }

  // Chooses the cropped view for a board of `size` lines holding `stones` (zero-based points)
  // and fits the cell size to the canvas. Call it once per problem, before show().
  void frame(int size, const std::vector<std::pair<int, int>>& stones);
  // Draws `board` (same size as framed) with a ring on `last_move` (zero-based) when given.
  // Erases any hint.
  void show(const GoBoard& board, std::optional<std::pair<int, int>> last_move);
  // Draws the hint square (zero-based region of the framed board) over the board.
  void show_hint(const HintRegion& region);
  // Removes the hint square.
  void clear_hint();

  // The zero-based board point under a canvas pixel, or absent outside the view.
  std::optional<std::pair<int, int>> point_at(int px, int py) const;
  // The canvas pixel of a zero-based board point inside the view.
  std::pair<double, double> pixel_of(int x, int y) const;

  // The visible lines: first column and row (zero-based) and their numbers.
  int first_column() const { return first_x_; }
  int first_row() const { return first_y_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 Q_SIGNALS:
  // Button 1 was pressed on the board point (x, y), zero-based.
  void point_clicked(int x, int y);

 private:
  Canvas* canvas_;
  int pixels_;
  GoBoard board_copy_;
  std::unique_ptr<GoBoardRenderer> renderer_;
  int size_ = 19;
  int first_x_ = 0;
  int first_y_ = 0;
  int columns_ = 19;
  int rows_ = 19;
};

}  // namespace vemu
