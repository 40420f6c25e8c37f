#include "gui/problems/problem_board_view.h"

#include <algorithm>
#include <cmath>

#include "gui/board/board_renderer.h"
#include "gui/study/hint_canvas.h"
#include "gui/toolkit/canvas.h"

namespace vemu {

namespace {

// Free lines kept around the stones of a problem.
constexpr int kSpareLines = 2;
// Room for the coordinate labels outside the grid.
constexpr int kMargin = 34;

}  // namespace

ProblemBoardView::ProblemBoardView(QWidget* parent, int pixels)
    : QObject(parent), canvas_(new Canvas(parent, pixels, pixels)), pixels_(pixels) {
  canvas_->setObjectName("problems_board");
  canvas_->setAccessibleName("Problem board");
  canvas_->set_background("#F5F5F5");
  canvas_->setFixedSize(pixels, pixels);
  connect(canvas_, &Canvas::clicked, this, [this](int px, int py) {
    if (const auto point = point_at(px, py)) Q_EMIT point_clicked(point->first, point->second);
  });
}

ProblemBoardView::~ProblemBoardView() = default;

void ProblemBoardView::frame(int size, const std::vector<std::pair<int, int>>& stones) {
  size_ = size;
  int min_x = size - 1;
  int min_y = size - 1;
  int max_x = 0;
  int max_y = 0;
  for (const auto& [x, y] : stones) {
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
  if (stones.empty()) {
    min_x = min_y = 0;
    max_x = max_y = size - 1;
  }
  // The view always reaches the corner nearest the stones, so the renderer's corner view shows
  // it; small boards and stones spread over most of the board are shown whole.
  const bool right = (min_x + max_x) > size - 1;
  const bool bottom = (min_y + max_y) > size - 1;
  columns_ =
      right ? size - std::max(0, min_x - kSpareLines) : std::min(size, max_x + 1 + kSpareLines);
  rows_ =
      bottom ? size - std::max(0, min_y - kSpareLines) : std::min(size, max_y + 1 + kSpareLines);
  // A square-ish view reads best; keep at least 7 lines each way.
  columns_ = std::clamp(std::max(columns_, std::min(rows_, size)), std::min(7, size), size);
  rows_ = std::clamp(std::max(rows_, std::min(columns_, size)), std::min(7, size), size);
  if (columns_ >= size - 2) columns_ = size;
  if (rows_ >= size - 2) rows_ = size;
  first_x_ = right ? size - columns_ : 0;
  first_y_ = bottom ? size - rows_ : 0;

  board_copy_ = GoBoard(size, size);
  BoardRendererSettings settings;
  if (columns_ == size && rows_ == size) {
    settings.board_type = "Full Board";
  } else {
    settings.board_type = "Corner";
    settings.board_part = std::string(bottom ? "Bottom" : "Top") + (right ? " Right" : " Left");
    settings.corner_size = {columns_, rows_};
  }
  settings.show_move_numbers = false;
  // The coordinate labels stand 15 pixels outside the edge lines, so the margin leaves room for
  // half a stone beyond them.
  const int lines = std::max(1, std::max(columns_, rows_) - 1);
  int margin = kMargin;
  int cell = std::max(12, (pixels_ - 2 * margin) / lines);
  margin = std::max(kMargin, cell / 2 + 22);
  cell = std::max(12, (pixels_ - 2 * margin) / lines);
  renderer_ = std::make_unique<GoBoardRenderer>(canvas_, &board_copy_, settings, cell, margin);
}

void ProblemBoardView::show(const GoBoard& board, std::optional<std::pair<int, int>> last_move) {
  if (!renderer_) return;
  board_copy_ = board;
  renderer_->board = &board_copy_;
  renderer_->draw_board();
  if (last_move && last_move->first >= 0) {
    const auto [cx, cy] = pixel_of(last_move->first, last_move->second);
    const double r = renderer_->cell_size * 0.22;
    const bool on_black =
        board_copy_.get_stone(last_move->first + 1, last_move->second + 1).is_black();
    canvas_->create_oval(
        cx - r, cy - r, cx + r, cy + r,
        {.outline = on_black ? "white" : "black", .width = 2, .tags = {"last_move"}});
  }
}

void ProblemBoardView::show_hint(const HintRegion& region) {
  clear_hint();
  if (!renderer_) return;
  // Shift the region into the view's own coordinates; the hint drawing takes one margin.
  HintRegion shifted = region;
  shifted.min_x -= first_x_;
  shifted.max_x -= first_x_;
  shifted.min_y -= first_y_;
  shifted.max_y -= first_y_;
  draw_hint_on_canvas(*canvas_, shifted, pixels_, size_, renderer_->margin, renderer_->cell_size);
}

void ProblemBoardView::clear_hint() { clear_hint_from_canvas(*canvas_); }

std::optional<std::pair<int, int>> ProblemBoardView::point_at(int px, int py) const {
  if (!renderer_) return std::nullopt;
  const double cell = renderer_->cell_size;
  const int vx = static_cast<int>(std::nearbyint((px - renderer_->margin) / cell));
  const int vy = static_cast<int>(std::nearbyint((py - renderer_->margin) / cell));
  if (vx < 0 || vy < 0 || vx >= columns_ || vy >= rows_) return std::nullopt;
  return std::make_pair(first_x_ + vx, first_y_ + vy);
}

std::pair<double, double> ProblemBoardView::pixel_of(int x, int y) const {
  const double cell = renderer_ ? renderer_->cell_size : 0;
  const double margin = renderer_ ? renderer_->margin : 0;
  return {margin + (x - first_x_) * cell, margin + (y - first_y_) * cell};
}

}  // namespace vemu
