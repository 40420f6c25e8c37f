/*
 * Lays out and paints two 19-line study boards side by side, with navigation buttons and guessing
 * controls, and converts between pixels and study points. A redraw first rebuilds a board's grid
 * of stones from the diagrams and placed moves, then draw_grid paints the empty board and those
 * stones, and only then come the marker, hint square or footnotes. When a canvas is resized,
 * fit_boards derives a new geometry, copies it to the renderer and repaints the board whose side
 * changed. Pausing turns Board 2 into a viewer of the first moves up to a chosen count, without
 * altering the placed moves.
 */
#include "gui/games/game_study_board_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/util/logging.h"
#include "gui/board/overlap_overlay.h"
#include "gui/shell/shell_widgets.h"
#include "gui/study/hint_canvas.h"
#include "gui/toolkit/canvas.h"

namespace vemu {

using shell::named_font;
using shell::qs;

namespace {

// index_of multiplies by a literal 19 and the geometry divides by a literal 18, so this value has
// to agree with both.
constexpr int kLines = 19;
constexpr const char* kBoardColor = "#DCB35C";

// One navigation button: its text, object name, width in characters and the index it leads to
// from (current index, placed moves).
struct NavigationButton {
  const char* text;
  const char* name;
  int width;
  // A plain function pointer is enough because the entries below capture nothing. The result may
  // lie out of range: from move 4, "-10" gives -6, which navigate_to clamps to 0.
  int (*target)(int current, int placed);
};

const NavigationButton kNavigation[] = {
    {"⏮ Start", "nav_start", 8, [](int, int) { return 0; }},
    {"◀◀ -10", "nav_back10", 8, [](int current, int) { return current - 10; }},
    {"◀ -1", "nav_back1", 6, [](int current, int) { return current - 1; }},
    {"+1 ▶", "nav_forward1", 6, [](int current, int) { return current + 1; }},
    {"+10 ▶▶", "nav_forward10", 8, [](int current, int) { return current + 10; }},
    {"End ⏭", "nav_end", 8, [](int, int placed) { return placed; }},
};

Stone plain_stone(StoneColor color) {
  return color == StoneColor::WHITE ? Stone::white() : Stone::black();
}

}  // namespace

StudyBoardGeometry::StudyBoardGeometry(int board_size, bool with_coordinates)
    : size(board_size),
      margin(std::max(20, static_cast<int>(board_size * 0.03))),
      cell((board_size - 2 * margin) / 18) {
  if (with_coordinates) {
    // The cell shrinks as the margin grows, so it is worked out again at each step. For 600 pixels
    // the margin starts at 20; at 31 the cell is 29 and the need is 14.5 + 17 = 31.5, so it grows
    // once more and stops at 32. The limit of a quarter of the side ends the widening on small
    // boards.
    while (margin < (board_size - 2 * margin) / 18 / 2.0 + 17 && margin < board_size / 4) {
      ++margin;
    }
    // The cell from the initialiser belongs to the narrower margin, so it has to follow the
    // widened one.
    cell = (board_size - 2 * margin) / 18;
  }
}

int StudyBoardGeometry::fitting_side(int width, int height, int reserved_width) {
  // A canvas of 820 x 650 with 120 reserved gives min(700, 650) = 650. The lower bound of 100 also
  // holds when the canvas is smaller, and the board is then larger than the room it has.
  return std::max(100, std::min(width - reserved_width, height));
}

std::optional<StudyPoint> StudyBoardGeometry::point_at(double px, double py) const {
  // A very small board can have a cell of 0, which would make the divisions below meaningless.
  if (cell <= 0) return std::nullopt;
  // nearbyint rounds in the default mode, which sends exact halves to the even neighbour.
  const double x = std::nearbyint((px - margin) / cell);
  const double y = std::nearbyint((py - margin) / cell);
  if (x < 0 || y < 0 || x > kLines - 1 || y > kLines - 1) return std::nullopt;
  return StudyPoint{static_cast<int>(x), static_cast<int>(y)};
}

GameStudyBoardWidget::GameStudyBoardWidget(QWidget* parent, int board1_size_, int board2_size_,
                                           MoveCompleted on_move_completed_, Scheduler& scheduler,
                                           const Clock& clock)
    : QFrame(parent),
      board1_size(board1_size_),
      board2_size(board2_size_),
      board1_geometry(board1_size_, true),
      board2_geometry(board2_size_, true),
      on_move_completed(std::move(on_move_completed_)),
      scheduler_(scheduler),
      clock_(clock),
      grid1_(kLines * kLines),
      grid2_(kLines * kLines) {
  setObjectName(QStringLiteral("game_study_board_widget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The boards take the room the widget is given and fit their canvases (fit_boards); the rows
  // below keep their height.
  auto* panel = new QWidget(this);
  auto* boards = new QHBoxLayout(panel);
  boards->setContentsMargins(0, 0, 0, 0);
  boards->setSpacing(0);
  layout->addWidget(panel, 1);

  auto* column1 = new QWidget(panel);
  board1_canvas_ = new Canvas(column1, board1_size + kOverlayStripWidth, board1_size);
  board1_canvas_->setObjectName(QStringLiteral("board1_canvas"));
  board1_canvas_->setAccessibleName(QStringLiteral("Board 1: static diagram"));
  // Needs board1_canvas_ to be set already, because build_board_column compares against it to
  // choose the title's object name.
  build_board_column(column1, QStringLiteral("Static Diagram"), board1_canvas_);
  // The preferred pixel widths serve as stretch factors, so the two columns share the room in that
  // proportion: 1120 to 600 with the default sizes.
  boards->addWidget(column1, board1_size + kOverlayStripWidth);

  auto* column2 = new QWidget(panel);
  board2_canvas_ = new Canvas(column2, board2_size, board2_size);
  board2_canvas_->setObjectName(QStringLiteral("board2_canvas"));
  board2_canvas_->setAccessibleName(QStringLiteral("Board 2: your moves"));
  build_board_column(column2, QStringLiteral("Your Moves"), board2_canvas_);
  auto* navigation = new QHBoxLayout();
  navigation->setSpacing(2);
  for (const NavigationButton& entry : kNavigation) {
    QPushButton* button = shell::make_button(column2, entry.text, entry.name, entry.width, false);
    // Copied out of the table entry so that the click handler holds the function pointer by value.
    // The current index and the number of placed moves are read at the time of the click.
    const auto target = entry.target;
    connect(button, &QPushButton::clicked, this, [this, target] {
      navigate_to(target(navigation_move_index, static_cast<int>(played_moves.size())));
    });
    navigation->addWidget(button);
    navigation_buttons_.push_back(button);
  }
  navigation->addStretch(1);
  // The cast relies on build_board_column having given the column a QVBoxLayout.
  static_cast<QVBoxLayout*>(column2->layout())->addLayout(navigation);
  boards->addWidget(column2, board2_size);

  // Comes after the boards panel was added, which puts these rows beneath it in the same vertical
  // layout.
  build_rows();

  overlay_ = new OverlapOverlay(board1_canvas_);
  for (Canvas* canvas : {board1_canvas_, board2_canvas_}) {
    canvas->set_background(kBoardColor);
  }
  connect(board1_canvas_, &Canvas::clicked, this, &GameStudyBoardWidget::_on_board1_click);
  connect(board2_canvas_, &Canvas::clicked, this, &GameStudyBoardWidget::_on_board2_click);

  BoardRendererSettings settings;
  settings.board_type = "Full Board";
  settings.show_coordinates = true;
  renderer1_ = std::make_unique<GoBoardRenderer>(board1_canvas_, &board1_model_, settings,
                                                 board1_geometry.cell, board1_geometry.margin);
  renderer2_ = std::make_unique<GoBoardRenderer>(board2_canvas_, &board2_model_, settings,
                                                 board2_geometry.cell, board2_geometry.margin);
  draw_grid(*renderer1_, board1_geometry, grid1_);
  // Each painting of Board 1's grid is followed by this call, here as in fit_boards and
  // draw_board1; keep the pair together.
  overlay_->recreate_canvas_window();
  draw_grid(*renderer2_, board2_geometry, grid2_);
  for (Canvas* canvas : {board1_canvas_, board2_canvas_}) {
    // fit_boards dereferences both renderers and the overlay, so it is connected only once they
    // exist.
    connect(canvas, &Canvas::resized, this, &GameStudyBoardWidget::fit_boards);
  }
}

void GameStudyBoardWidget::fit_boards() {
  const int side1 = StudyBoardGeometry::fitting_side(board1_canvas_->width(),
                                                     board1_canvas_->height(), kOverlayStripWidth);
  // A resize that leaves the fitting side unchanged, such as extra width on a board limited by its
  // height, needs no repaint. Both canvases report here, so each board is checked on its own.
  if (side1 != board1_geometry.size) {
    board1_geometry = StudyBoardGeometry(side1, true);
    // The renderer keeps its own copies of the measures, while stones are placed with the
    // geometry. All of them must change together, or the stones would no longer sit on the drawn
    // lines.
    renderer1_->margin = board1_geometry.margin;
    renderer1_->cell_size = board1_geometry.cell;
    renderer1_->settings.cell_size = board1_geometry.cell;
    // draw_board1 returns at once without a diagram, so the board without a game is painted
    // directly.
    if (current_diagram) {
      draw_board1();
    } else {
      draw_grid(*renderer1_, board1_geometry, grid1_);
      overlay_->recreate_canvas_window();
    }
    // The move's hint square stands on Board 1 while it is the move to guess.
    if (hint_system.hint_region && options.hint_board1_enabled && options.hint_board1_size > 0) {
      draw_hint_on_canvas(*board1_canvas_, *hint_system.hint_region, board1_geometry.size, kLines,
                          board1_geometry.margin, board1_geometry.cell);
    }
  }
  const int side2 =
      StudyBoardGeometry::fitting_side(board2_canvas_->width(), board2_canvas_->height());
  if (side2 != board2_geometry.size) {
    board2_geometry = StudyBoardGeometry(side2, true);
    renderer2_->margin = board2_geometry.margin;
    renderer2_->cell_size = board2_geometry.cell;
    renderer2_->settings.cell_size = board2_geometry.cell;
    // A paused board keeps the position the user navigated to; draw_board2 would jump to the last
    // placed move.
    if (is_paused) {
      draw_board2_moves(navigation_move_index);
    } else {
      draw_board2();
    }
  }
}

// The scheduler outlives the widget, so a reveal left pending could fire after the widget is gone.
GameStudyBoardWidget::~GameStudyBoardWidget() { cancel_pending_reveal(); }

void GameStudyBoardWidget::build_board_column(QWidget* column, const QString& title,
                                              Canvas* canvas) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->setSpacing(2);
  auto* label = new QLabel(title, column);
  label->setObjectName(canvas == board1_canvas_ ? QStringLiteral("board1_title")
                                                : QStringLiteral("board2_title"));
  label->setFont(named_font("Arial", 12, true));
  layout->addWidget(label);
  canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The difference between requested width and height is the overlay strip, which is kept on top
  // of a 150-pixel board: 1120 - 1000 + 150 = 270 for Board 1 at its default size, and 150 for
  // Board 2.
  canvas->setMinimumSize(canvas->requested_width() - canvas->requested_height() + 150, 150);
  layout->addWidget(canvas, 1);
}

void GameStudyBoardWidget::build_rows() {
  auto* information = new QHBoxLayout();
  information->setContentsMargins(5, 10, 5, 10);
  diagram_label_ = new QLabel(QStringLiteral("Diagram 1 of 1"), this);
  diagram_label_->setObjectName(QStringLiteral("diagram_label"));
  move_label_ = new QLabel(QStringLiteral("Move: 0 / 0"), this);
  move_label_->setObjectName(QStringLiteral("move_label"));
  for (QLabel* label : {diagram_label_, move_label_}) {
    label->setFont(named_font("Arial", 10));
    information->addWidget(label);
    information->addSpacing(20);
  }
  information->addStretch(1);
  static_cast<QVBoxLayout*>(layout())->addLayout(information);

  auto* controls = new QHBoxLayout();
  controls->setContentsMargins(5, 0, 5, 5);
  attempt_label_ = new QLabel(QStringLiteral("Attempt: 0 / 3"), this);
  attempt_label_->setObjectName(QStringLiteral("attempt_label"));
  attempt_label_->setFont(named_font("Arial", 12, true));
  controls->addWidget(attempt_label_);
  controls->addSpacing(20);
  feedback_label_ = new QLabel(QStringLiteral("Click on Board 1 to guess the next move"), this);
  feedback_label_->setObjectName(QStringLiteral("feedback_label"));
  feedback_label_->setFont(named_font("Arial", 10));
  // The feedback text takes the spare width, which keeps the buttons at the right edge.
  controls->addWidget(feedback_label_, 1);
  QPushButton* hint = shell::make_button(this, "Show Hint (Board 2)", "show_hint_button", 0, true);
  QPushButton* skip = shell::make_button(this, "Skip Move", "skip_move_button", 0, true);
  QPushButton* give_up = shell::make_button(this, "Give Up", "give_up_button", 0, true);
  connect(hint, &QPushButton::clicked, this, &GameStudyBoardWidget::show_board2_hint);
  connect(skip, &QPushButton::clicked, this, &GameStudyBoardWidget::show_correct_move);
  // Skip Move and Give Up lead to the same action.
  connect(give_up, &QPushButton::clicked, this, &GameStudyBoardWidget::show_correct_move);
  for (QPushButton* button : {hint, skip, give_up}) controls->addWidget(button);
  static_cast<QVBoxLayout*>(layout())->addLayout(controls);
}

// Repaints the whole board, so marks that belong on top must be drawn after it. The grid needs an
// entry for all 19 x 19 points, as the access is unchecked.
void GameStudyBoardWidget::draw_grid(GoBoardRenderer& renderer, const StudyBoardGeometry& geometry,
                                     const std::vector<Stone>& grid) {
  renderer.draw_board();
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < kLines; ++x) {
      const Stone stone = grid[index_of(x, y)];
      if (!stone.is_none()) renderer.draw_stone(geometry.pixel(x), geometry.pixel(y), stone);
    }
  }
}

void GameStudyBoardWidget::draw_board1() {
  if (!current_diagram) return;
  std::fill(grid1_.begin(), grid1_.end(), Stone::none());
  // Goes from the oldest diagram to the current one, so a later stone replaces an earlier one on
  // the same point. Stones of earlier diagrams are shown plain.
  for (int i = 0; i <= diagram_index && i < static_cast<int>(diagrams.size()); ++i) {
    const StaticDiagram& diagram = i == diagram_index ? *current_diagram : diagrams[i];
    for (const auto& [point, stone] : diagram.stones) {
      Stone shown = plain_stone(stone.color);
      // With hide_move_numbers set and current_move_index at 5, the current diagram's stones up to
      // move 5 are plain and those from 6 on keep their number. Without the option all of its
      // stones are numbered.
      if (i == diagram_index &&
          !(options.hide_move_numbers && stone.move_number <= current_move_index)) {
        shown = Stone::numbered(stone.move_number);
      }
      grid1_.at(index_of(point.x, point.y)) = shown;
    }
  }
  draw_grid(*renderer1_, board1_geometry, grid1_);
  overlay_->recreate_canvas_window();
  QStringList footnotes;
  for (const std::string& footnote : current_diagram->get_footnotes()) footnotes << qs(footnote);
  overlay_->update_overlaps(footnotes);
}

void GameStudyBoardWidget::draw_board2() {
  draw_board2_moves(static_cast<int>(played_moves.size()));
  // A hint square already shown for the move to guess survives the redraw.
  if (board2_hint_shown_ && hint_system.hint_region) {
    draw_hint_on_canvas(*board2_canvas_, *hint_system.hint_region, board2_geometry.size, kLines,
                        board2_geometry.margin, board2_geometry.cell);
  }
}

void GameStudyBoardWidget::draw_board2_moves(int count) {
  std::fill(grid2_.begin(), grid2_.end(), Stone::none());
  // Stones from the diagrams before the current one form the base position, so they remain on the
  // board even when count is 0.
  if (current_diagram && diagram_index > 0) {
    for (int i = 0; i < diagram_index && i < static_cast<int>(diagrams.size()); ++i) {
      for (const auto& [point, stone] : diagrams[i].stones) {
        grid2_.at(index_of(point.x, point.y)) = plain_stone(stone.color);
      }
    }
  }
  // Keeps the loop and the lookup of the last move within played_moves, whatever count the caller
  // passes.
  count = std::clamp(count, 0, static_cast<int>(played_moves.size()));
  // Later moves on a point replace earlier ones; captures are not applied.
  for (int i = 0; i < count; ++i) {
    const DiagramMove& move = played_moves[static_cast<std::size_t>(i)];
    grid2_.at(index_of(move.x, move.y)) = plain_stone(move.color);
  }
  draw_grid(*renderer2_, board2_geometry, grid2_);
  // With no move shown there is nothing to circle. The radius is a whole-number sixth of the cell,
  // so a cell of 29 gives 4 pixels.
  if (count > 0) {
    const DiagramMove& last = played_moves[static_cast<std::size_t>(count - 1)];
    const double cx = board2_geometry.pixel(last.x);
    const double cy = board2_geometry.pixel(last.y);
    const int radius = board2_geometry.cell / 6;
    ItemOptions marker;
    marker.outline = QStringLiteral("red");
    marker.width = 3;
    marker.tags = QStringList{QStringLiteral("last_move_marker")};
    board2_canvas_->create_oval(cx - radius, cy - radius, cx + radius, cy + radius, marker);
  }
}

void GameStudyBoardWidget::update_labels() {
  move_label_->setText(QStringLiteral("Move: %1 / %2").arg(current_move_index).arg(total_moves));
  attempt_label_->setText(QStringLiteral("Attempt: %1 / %2")
                              .arg(move_guesser.current_attempts)
                              .arg(move_guesser.max_attempts));
  diagram_label_->setText(
      QStringLiteral("Diagram %1 of %2").arg(diagram_index + 1).arg(diagrams.size()));
}

void GameStudyBoardWidget::set_feedback(const QString& text, const QString& color) {
  feedback_label_->setText(text);
  feedback_label_->setStyleSheet(
      QStringLiteral("color: %1;").arg(Canvas::parse_color(color).name()));
}

void GameStudyBoardWidget::set_paused(bool paused) {
  is_paused = paused;
  for (QPushButton* button : navigation_buttons_) button->setEnabled(paused);
  // Navigation restarts from the last placed move at every change, wherever the previous pause
  // ended.
  navigation_move_index = static_cast<int>(played_moves.size());
  if (!paused) {
    // Resuming brings back all placed moves and a hint square already shown; update_labels then
    // replaces the "Navigate" text.
    draw_board2();
    update_labels();
  }
}

void GameStudyBoardWidget::navigate_to(int index) {
  if (!is_paused) return;
  const int placed = static_cast<int>(played_moves.size());
  // Only the view index changes, not played_moves or current_move_index, which is why resuming can
  // restore the full position. With 12 moves placed, "+10" from 8 asks for 18 and stops at 12.
  navigation_move_index = std::clamp(index, 0, placed);
  draw_board2_moves(navigation_move_index);
  move_label_->setText(
      QStringLiteral("Navigate: %1 / %2 (Paused)").arg(navigation_move_index).arg(placed));
}

}  // namespace vemu
