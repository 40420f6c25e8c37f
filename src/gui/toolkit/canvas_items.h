#pragma once

// The QGraphicsItem classes behind the Canvas items. Internal to the canvas.

#include <QBrush>
#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QPen>
#include <QStaticText>
#include <QString>

#include <vector>

namespace vemu::canvas_detail {

// Draws without antialiasing when `crisp` is set (items made only of horizontal and vertical
// edges), so a one-pixel grid line on whole pixels stays one sharp pixel wide.
template <class Base>
class CrispItem : public Base {
 public:
  using Base::Base;
  bool crisp = false;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// A line or polygon. Its bounding rectangle is the path's widened by the pen width, which
// covers every join and costs nothing; Qt's own strokes the whole outline to find it.
class PathItem : public CrispItem<QGraphicsPathItem> {
 public:
  QRectF boundingRect() const override;
};

using RectItem = CrispItem<QGraphicsRectItem>;

// An oval whose solid outline is painted as a filled ring (two filled ellipses), which looks the
// same as a stroked outline and costs a fraction of it; board stones are hundreds of these.
class OvalItem : public QGraphicsEllipseItem {
 public:
  // The oval's rectangle widened by half the pen width (Qt's own strokes the outline to find it).
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// A text item that lays out its lines once (QStaticText) instead of at every paint. Lines are
// split at "\n" and left-aligned; the item's origin is the top-left corner of the text box.
class TextItem : public QGraphicsItem {
 public:
  void set_text(const QString& text, const QFont& font);
  void set_color(const QColor& color);
  QRectF boundingRect() const override { return box_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  std::vector<QStaticText> lines_;
  QFont font_;
  QColor color_;
  QRectF box_;
  double line_spacing_ = 0.0;
};

// The one top-level scene item; every drawn item is its child. Qt re-sorts the scene's whole
// top-level list on every addItem, so many top-level items would make drawing quadratic, while
// children of one parent are appended in constant time.
class RootItem : public QGraphicsItem {
 public:
  RootItem() { setFlag(QGraphicsItem::ItemHasNoContents); }
  QRectF boundingRect() const override { return {}; }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

}  // namespace vemu::canvas_detail
