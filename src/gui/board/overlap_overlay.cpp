/*
 * Builds a floating list of footnotes that sits in a canvas window item or, under any other
 * parent, is an ordinary child widget. update_overlaps rebuilds one label per footnote and then
 * ends in show or hide. The window item can disappear when the canvas is erased, so show, hide and
 * set_position test its id with exists first, and show makes a new item when the old one is gone.
 * Dragging by the title works through an event filter.
 */
#include "gui/board/overlap_overlay.h"

#include <QFont>
#include <QLabel>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vemu {

namespace {

constexpr auto kBackground = "#fffacd";

QFont arial9(bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(9);
  font.setBold(bold);
  return font;
}

}  // namespace

// canvas_ stays null when the parent is not a Canvas, and that null selects the plain-widget path
// in the other methods.
OverlapOverlay::OverlapOverlay(QWidget* parent)
    : QFrame(parent), canvas_(qobject_cast<Canvas*>(parent)) {
  setObjectName(QStringLiteral("overlap_overlay"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  setAutoFillBackground(true);
  // The object-name selector keeps this rule off the child labels, which are QFrames too.
  setStyleSheet(QStringLiteral("QFrame#overlap_overlay { background: %1; }").arg(kBackground));
  setCursor(Qt::PointingHandCursor);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(0);

  title_ = new QLabel(QStringLiteral("Overlaps:"), this);
  title_->setObjectName(QStringLiteral("overlap_title"));
  title_->setFont(arial9(true));
  title_->setStyleSheet(QStringLiteral("background: %1; color: #333333;").arg(kBackground));
  title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  title_->setCursor(Qt::SizeAllCursor);
  // Qt delivers mouse events to the title label itself, so the panel sees them only through this
  // filter.
  title_->installEventFilter(this);
  layout->addWidget(title_);

  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("overlap_content"));
  content_->setStyleSheet(QStringLiteral("background: %1;").arg(kBackground));
  auto* lines = new QVBoxLayout(content_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(1);
  layout->addWidget(content_, 1);

  if (canvas_) {
    const int width = canvas_->requested_width() > 0 ? canvas_->requested_width() : 900;
    window_item_ = canvas_->create_window(width - 10, 10, this, {.anchor = Anchor::NE});
    canvas_->set_hidden(*window_item_, true);
  }
}

int OverlapOverlay::canvas_width() const {
  // A canvas that was never shown has not been laid out yet: its requested width stands for it.
  if (!canvas_->isVisible() && canvas_->requested_width() > 0) return canvas_->requested_width();
  return canvas_->width();
}

void OverlapOverlay::update_overlaps(const QStringList& footnotes) {
  QLayout* lines = content_->layout();
  // takeAt only detaches an entry, so the label and its layout item are deleted separately. This
  // runs before the empty test, so footnotes() is also empty once the panel is hidden.
  while (QLayoutItem* item = lines->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (footnotes.isEmpty()) {
    hide();
    return;
  }
  for (const QString& footnote : footnotes) {
    auto* label = new QLabel(footnote, content_);
    label->setFont(arial9(false));
    label->setStyleSheet(QStringLiteral("background: %1; color: black;").arg(kBackground));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lines->addWidget(label);
  }
  adjustSize();
  show();
}

QStringList OverlapOverlay::footnotes() const {
  QStringList texts;
  const QLayout* lines = content_->layout();
  for (int i = 0; i < lines->count(); ++i) {
    if (const auto* label = qobject_cast<const QLabel*>(lines->itemAt(i)->widget())) {
      texts.append(label->text());
    }
  }
  return texts;
}

void OverlapOverlay::show() {
  if (canvas_) {
    // A recreated item starts hidden, so the code below places and reveals old and new items
    // alike. Resetting the coordinates discards any place the user dragged the panel to.
    if (!window_item_ || !canvas_->exists(*window_item_)) recreate_canvas_window();
    canvas_->set_coords(*window_item_, {static_cast<double>(canvas_width() - 10), 10.0});
    canvas_->set_hidden(*window_item_, false);
    raise();
    return;
  }
  if (parentWidget() != nullptr) set_position(parentWidget()->width() - 10, 10, Anchor::NE);
  QFrame::show();
  raise();
}

void OverlapOverlay::hide() {
  if (canvas_ && window_item_ && canvas_->exists(*window_item_)) {
    canvas_->set_hidden(*window_item_, true);
    return;
  }
  QFrame::hide();
}

// The stored id is overwritten without deleting the item it named, so call this once that item is
// gone. The panel stays hidden until the next show().
void OverlapOverlay::recreate_canvas_window() {
  if (!canvas_) return;
  window_item_ = canvas_->create_window(canvas_width() - 10, 10, this, {.anchor = Anchor::NE});
  canvas_->set_hidden(*window_item_, true);
}

void OverlapOverlay::set_position(int x, int y, Anchor anchor) {
  // The size must be settled first, because the anchor offsets below are fractions of width and
  // height.
  adjustSize();
  double fx = 0.5;
  double fy = 0.5;
  switch (anchor) {
    case Anchor::N:
      fx = 0.5, fy = 0.0;
      break;
    case Anchor::NE:
      fx = 1.0, fy = 0.0;
      break;
    case Anchor::E:
      fx = 1.0, fy = 0.5;
      break;
    case Anchor::SE:
      fx = 1.0, fy = 1.0;
      break;
    case Anchor::S:
      fx = 0.5, fy = 1.0;
      break;
    case Anchor::SW:
      fx = 0.0, fy = 1.0;
      break;
    case Anchor::W:
      fx = 0.0, fy = 0.5;
      break;
    case Anchor::NW:
      fx = 0.0, fy = 0.0;
      break;
    case Anchor::Center:
      break;
  }
  // For a 120 by 40 panel with SE at (300, 200), left is 180 and top is 160; the canvas item then
  // gets its top-right corner at (300, 160).
  const double left = x - fx * width();
  const double top = y - fy * height();
  if (canvas_ && window_item_ && canvas_->exists(*window_item_)) {
    // The window item is anchored by its top-right corner.
    canvas_->set_coords(*window_item_, {left + width(), top});
    return;
  }
  move(static_cast<int>(left), static_cast<int>(top));
}

bool OverlapOverlay::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse events on the title drag the panel. Other events, such as the hide events sent
  // while the canvas itself is being destroyed, must not touch the canvas.
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease;
  if (watched != title_ || !mouse || !canvas_) return QFrame::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      dragging_ = true;
      press_x_ = mouse->position().toPoint().x();
      press_y_ = mouse->position().toPoint().y();
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!dragging_ || !window_item_) break;
      const QPoint now = mouse->position().toPoint();
      // Positions are relative to the title, which moves with the panel, so the press point stays
      // fixed. Pressed at x 20 with the pointer now at 26, the panel moves 6 right and the pointer
      // is over 20 again.
      canvas_->move(*window_item_, now.x() - press_x_, now.y() - press_y_);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      dragging_ = false;
      return true;
    }
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace vemu
