#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include "gui/toolkit/canvas.h"

class QLabel;

namespace vemu {

// The floating pale-yellow panel listing the footnotes of a static diagram ("89 at 14"). Over a
// Canvas it lives in a window item anchored by its top-right corner at (canvas width − 10, 10);
// it is shown only while there are footnotes, and the user can drag it aside by its title.
//
// The owner of the canvas must call recreate_canvas_window() after every full redraw, since
// erasing all canvas items also removes the window item.
class OverlapOverlay : public QFrame {
  Q_OBJECT

 public:
  // Builds the panel. When `parent` is a Canvas, the panel is embedded as a hidden window item at
  // (requested width, or 900 when that is 0, minus 10; 10), top-right anchor; otherwise it is a
  // plain child of `parent`, not yet placed.
  explicit OverlapOverlay(QWidget* parent);

  // Replaces the footnote lines; an empty list hides the panel, otherwise it shows one line per
  // footnote in the given order and puts the panel back in the top-right corner.
  void update_overlaps(const QStringList& footnotes);

  // Shows the panel at (canvas width − 10, 10), top-right anchor (the parent's width without a
  // canvas). Hides QWidget::show on purpose: the panel's place is part of showing it.
  void show();
  // Hides the panel (the window item on a canvas).
  void hide();
  // Creates a new hidden window item for the panel at (canvas width − 10, 10), top-right anchor.
  // Does nothing without a canvas.
  void recreate_canvas_window();
  // Places the panel so that its `anchor` point is at (x, y) of its parent.
  void set_position(int x, int y, Anchor anchor = Anchor::NE);

  // The canvas window item, absent when the parent is not a canvas.
  std::optional<ItemId> canvas_window() const { return window_item_; }
  // The footnote lines currently shown, for callers and tests.
  QStringList footnotes() const;
  QLabel* title_label() const { return title_; }
  bool is_dragging() const { return dragging_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int canvas_width() const;

  QPointer<Canvas> canvas_;
  std::optional<ItemId> window_item_;
  QLabel* title_ = nullptr;
  QWidget* content_ = nullptr;
  bool dragging_ = false;
  int press_x_ = 0;
  int press_y_ = 0;
};

}  // namespace vemu
