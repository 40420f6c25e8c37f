/*
 * Paints a joseki position on a fixed-size canvas in layers: the renderer draws the board, then
 * labels, last-move marker, notice and the caller's overlay follow. A caller fills a
 * JosekiBoardPicture and hands it to refresh(), which holds a flag for its whole run to refuse
 * nested redraws. The label pass can also run alone, because it first removes the items carrying
 * its own tag. Continuations are turned by the picture's symmetry here, while the last move and
 * the points given to the cross and ring are used as display points unchanged.
 */
#include "gui/joseki/joseki_board_view.h"

#include <QFont>
#include <QFontMetrics>

#include "gui/joseki/joseki_symmetry.h"
#include "gui/toolkit/canvas.h"

namespace vemu {

namespace {

constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

QFont arial_bold(int size) {
  QFont font(QStringLiteral("Arial"));
  // QFont needs a positive point size, and a tiny cell would be cut to zero: a cell of 2 gives 2 *
  // 0.4 = 0.8, hence 0.
  font.setPointSize(std::max(1, size));
  font.setBold(true);
  return font;
}

// Clears the flag when the redraw ends, also by an exception.
struct RefreshGuard {
  explicit RefreshGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~RefreshGuard() { flag_ = false; }
  bool& flag_;
};

}  // namespace

// The renderer is built from canvas_, so canvas_ must stay declared before renderer_ in the class:
// members are initialised in declaration order. The canvas belongs to its Qt parent; the view
// keeps a plain pointer and does not delete it.
JosekiBoardView::JosekiBoardView(QWidget* parent, GoBoard* board)
    : canvas_(new Canvas(parent, kCanvasSize, kCanvasSize)),
      renderer_(canvas_, board, BoardRendererSettings{}, kCellSize, kMargin) {
  canvas_->setObjectName("joseki_canvas");
  canvas_->setAccessibleName("Joseki board");
  canvas_->set_background("#DEB887");
  canvas_->setFixedSize(kCanvasSize, kCanvasSize);
  canvas_->setFocusPolicy(Qt::StrongFocus);
}

bool JosekiBoardView::refresh(const JosekiBoardPicture& picture) {
  if (refreshing_) {
    return false;
  }
  RefreshGuard guard(refreshing_);
  renderer_.settings.show_coordinates = picture.show_coordinates;
  renderer_.draw_board();
  draw_move_labels(picture);
  if (picture.last_move) {
    if (const auto center = canvas_point(*picture.last_move)) {
      canvas_->create_rectangle(center->x() - 5, center->y() - 5, center->x() + 5, center->y() + 5,
                                {.outline = "red", .width = 2, .tags = {"last_move"}});
    }
  }
  if (!picture.notice.isEmpty()) {
    draw_notice(picture.notice);
  }
  // The overlay comes after labels and notice, while refreshing_ is still true. A refresh() from
  // inside it returns false, but draw_move_labels() does not test the flag and still redraws.
  if (picture.overlay) {
    picture.overlay();
  }
  canvas_->viewport()->update();
  return true;
}

void JosekiBoardView::draw_move_labels(const JosekiBoardPicture& picture) {
  // Deleting before the test for None means that a picture without labels also clears the old
  // ones.
  canvas_->delete_tag("move_label");
  if (picture.labels == LabelKind::None) {
    return;
  }
  const int cell = renderer_.cell_size;
  // With a cell of 27 the letters get 10 points (10.8 cut down) and the dots a radius of 4 pixels
  // (4.05 cut down).
  const QFont font = arial_bold(static_cast<int>(cell * 0.4));
  const double radius = static_cast<int>(cell * 0.15);
  // The limit equals the length of kLetters and keeps the index into it valid; it applies to dots
  // as well.
  const std::size_t count = std::min<std::size_t>(picture.continuations.size(), 26);
  for (std::size_t i = 0; i < count; ++i) {
    const JosekiMove& move = picture.continuations[i];
    const auto point = joseki_symmetry::apply(picture.symmetry, move.x, move.y);
    // A skipped continuation still advances i, so letters keep matching list positions: if the
    // second of three has no display point, the board shows A and C.
    if (!point) continue;
    const auto center = canvas_point(*point);
    if (!center) continue;
    // Without a viewed callback each continuation counts as new and gets the blue colour.
    const bool viewed = picture.viewed && picture.viewed(move);
    const QString color = picture.labels == LabelKind::GreyDots
                              ? QString(kHintColor)
                              : QString(viewed ? kViewedColor : kNewColor);
    const double cx = center->x();
    const double cy = center->y();
    if (picture.labels == LabelKind::Letters) {
      const QString letter(QChar(kLetters[i]));
      static constexpr int kHalo[8][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1},
                                          {-1, 0},  {1, 0},  {0, -1}, {0, 1}};
      // Eight white copies, each shifted by one pixel, form the halo; the coloured letter is
      // created after them so that they do not cover it.
      for (const auto& offset : kHalo) {
        canvas_->create_text(cx + offset[0], cy + offset[1], letter,
                             {.fill = "white", .font = font, .tags = {"move_label"}});
      }
      canvas_->create_text(cx, cy, letter, {.fill = color, .font = font, .tags = {"move_label"}});
    } else {
      canvas_->create_oval(cx - radius, cy - radius, cx + radius, cy + radius,
                           {.fill = color, .outline = "", .tags = {"move_label"}});
    }
  }
}

void JosekiBoardView::draw_notice(const QString& text) {
  // Each line is its own centred item, on a white panel across the middle of the board.
  const QStringList lines = text.split('\n');
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(11);
  const double line_height = QFontMetrics(font).lineSpacing();
  const QPointF middle =
      canvas_point({10, 10}).value_or(QPointF(kCanvasSize / 2.0, kCanvasSize / 2.0));
  const double half_height = line_height * static_cast<double>(lines.size()) / 2.0 + 14;
  canvas_->create_rectangle(50, middle.y() - half_height, kCanvasSize - 50,
                            middle.y() + half_height,
                            {.fill = "white", .outline = "#7f8c8d", .tags = {"db_notice"}});
  // This is the centre of the first line, chosen so that the block is centred on the middle: three
  // lines lie one line height above it, on it and one below.
  double y = middle.y() - line_height * (static_cast<double>(lines.size()) - 1) / 2.0;
  for (const QString& line : lines) {
    canvas_->create_text(middle.x(), y, line,
                         {.fill = "#2c3e50", .font = font, .tags = {"db_notice"}});
    y += line_height;
  }
}

// The result is a display point. The picture's symmetry is not undone here, so a caller comparing
// it with tree moves has to account for that.
std::optional<BoardPoint> JosekiBoardView::board_point_at(int px, int py) const {
  return renderer_.get_board_coordinates(px, py);
}

std::optional<QPointF> JosekiBoardView::canvas_point(BoardPoint point) const {
  return renderer_.get_canvas_coordinates(point.x, point.y);
}

std::vector<ItemId> JosekiBoardView::draw_cross(BoardPoint point) {
  const auto center = canvas_point(point);
  if (!center) return {};
  const double h = 0.4 * renderer_.cell_size;
  const ItemOptions style{.fill = "red", .width = 3, .tags = {"wrong_move"}};
  return {canvas_->create_line(center->x() - h, center->y() - h, center->x() + h, center->y() + h,
                               style),
          canvas_->create_line(center->x() - h, center->y() + h, center->x() + h, center->y() - h,
                               style)};
}

ItemId JosekiBoardView::draw_ring(BoardPoint point, double factor, const QString& color,
                                  double width, const QString& tag) {
  const auto center = canvas_point(point);
  if (!center) return 0;
  const double r = factor * renderer_.cell_size;
  return canvas_->create_oval(center->x() - r, center->y() - r, center->x() + r, center->y() + r,
                              {.fill = "", .outline = color, .width = width, .tags = {tag}});
}

void JosekiBoardView::delete_tag(const QString& tag) { canvas_->delete_tag(tag); }

}  // namespace vemu
