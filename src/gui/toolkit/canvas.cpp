/*
 * Keeps one record per canvas item in a map and mirrors it on screen, either as a graphics item
 * under a common root or as a widget on the viewport. A new item passes through make_item,
 * add_item and build_graphics, which styles it and then places it. Later changes edit the record
 * first and then run apply_style, place or both, so the record stays the source for what is drawn.
 * Style must come before placement for text, whose box depends on its content and font. Mouse and
 * resize events leave as signals in canvas pixels.
 */
#include "gui/toolkit/canvas.h"

#include "gui/toolkit/canvas_items.h"

#include <QBrush>
#include <QEvent>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vemu {

namespace {

using canvas_detail::OvalItem;
using canvas_detail::PathItem;
using canvas_detail::RectItem;
using canvas_detail::RootItem;
using canvas_detail::TextItem;

// Fraction of the width and height left of and above the anchor point.
QPointF anchor_fraction(Anchor anchor) {
  switch (anchor) {
    case Anchor::N:
      return {0.5, 0.0};
    case Anchor::NE:
      return {1.0, 0.0};
    case Anchor::E:
      return {1.0, 0.5};
    case Anchor::SE:
      return {1.0, 1.0};
    case Anchor::S:
      return {0.5, 1.0};
    case Anchor::SW:
      return {0.0, 1.0};
    case Anchor::W:
      return {0.0, 0.5};
    case Anchor::NW:
      return {0.0, 0.0};
    case Anchor::Center:
      break;
  }
  return {0.5, 0.5};
}

// Reads the first point without a check, so the coordinates must have passed check_coords, which
// guarantees at least two whole points.
QPainterPath path_through(const std::vector<double>& c, bool closed) {
  QPainterPath path(QPointF(c[0], c[1]));
  for (std::size_t i = 2; i + 1 < c.size(); i += 2) path.lineTo(c[i], c[i + 1]);
  if (closed) path.closeSubpath();
  return path;
}

// Tests whether each edge is exactly horizontal or vertical. A closed shape has one more edge,
// from the last point back to the first: (0,0), (10,0), (10,5) passes as an open line but fails as
// a polygon, because the closing edge from (10,5) to (0,0) is slanted.
bool axis_aligned(const std::vector<double>& c, bool closed) {
  const std::size_t n = c.size() / 2;
  const std::size_t edges = closed ? n : n - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const std::size_t j = (i + 1) % n;
    if (c[2 * i] != c[2 * j] && c[2 * i + 1] != c[2 * j + 1]) return false;
  }
  return true;
}

QBrush brush_for(const QString& color, bool stipple) {
  // The empty text means no fill and is handled here, so parse_color is not asked to read it.
  if (color.isEmpty()) return Qt::NoBrush;
  return QBrush(Canvas::parse_color(color), stipple ? Qt::Dense4Pattern : Qt::SolidPattern);
}

QPen pen_for(const QString& color, double width) {
  // Qt draws a pen of width 0 as a one-pixel line, so a width of zero or less has to become no pen
  // at all.
  if (color.isEmpty() || width <= 0.0) return Qt::NoPen;
  QPen pen(Canvas::parse_color(color), width);
  // A flat cap ends a line exactly at its end point; Qt's default square cap would run half the
  // pen width past it.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// A result of 0 means that the type has no fixed count, as with lines and polygons; check_coords
// then applies a minimum instead.
std::size_t expected_coord_count(ItemType type) {
  switch (type) {
    case ItemType::Rectangle:
    case ItemType::Oval:
      return 4;
    case ItemType::Text:
    case ItemType::Window:
      return 2;
    default:
      return 0;
  }
}

void check_coords(ItemType type, const std::vector<double>& c) {
  const std::size_t expected = expected_coord_count(type);
  if (expected != 0) {
    if (c.size() != expected) throw std::invalid_argument("wrong number of canvas coordinates");
    return;
  }
  // Three points for a polygon, two for a line. Seven values would reach the polygon's minimum but
  // are rejected as odd, since the last x would have no y.
  const std::size_t minimum = type == ItemType::Polygon ? 6 : 4;
  if (c.size() < minimum || c.size() % 2 != 0) {
    throw std::invalid_argument("wrong number of canvas coordinates");
  }
}

}  // namespace

Canvas::Canvas(QWidget* parent, int width, int height) : QGraphicsView(parent) {
  scene_ = new QGraphicsScene(this);
  // Without an index Qt has no search tree to update when items are added, moved or deleted in
  // bulk.
  scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
  setScene(scene_);
  // Drawn items hang below this one item, which lets delete_all destroy them together by deleting
  // their parent.
  root_ = new RootItem();
  scene_->addItem(root_);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Pins scene point (0, 0) to the top left corner of the viewport; Qt would otherwise centre a
  // scene smaller than the view, and scene coordinates would no longer equal pixels.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTransformationAnchor(QGraphicsView::NoAnchor);
  setResizeAnchor(QGraphicsView::NoAnchor);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // Every item sets the pen, brush and font it paints with and restores anything else it changes.
  // Boards change as a whole; repainting the viewport is cheaper than tracking hundreds of
  // dirty item rectangles after each redraw.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  setOptimizationFlags(QGraphicsView::DontSavePainterState |
                       QGraphicsView::DontAdjustForAntialiasing);
  // Without tracking, Qt reports moves only while a button is held, and mouse_moved would miss
  // plain hovering.
  setMouseTracking(true);
  set_requested_size(width, height);
  // Needed when no size was requested: set_requested_size then leaves the scene rectangle alone,
  // and it takes the widget's current size here.
  scene_->setSceneRect(0, 0, this->width(), this->height());
}

Canvas::~Canvas() {
  // Embedded widgets are children of the viewport and die with it; only our filters go first.
  for (auto& [id, item] : items_) {
    // The guarded pointer is null if the widget has already been destroyed elsewhere.
    if (item.window) item.window->removeEventFilter(this);
  }
}

void Canvas::set_requested_size(int width, int height) {
  // Negative sizes become 0, which stands for no request.
  requested_width_ = std::max(0, width);
  requested_height_ = std::max(0, height);
  // Both sides must be positive to count. A request of 400 by 0 is stored but does not resize the
  // canvas, and sizeHint falls back to the view's own hint.
  if (requested_width_ > 0 && requested_height_ > 0) {
    resize(requested_width_, requested_height_);
    // Without a frame or scroll bars the viewport is the whole widget; a hidden widget gets its
    // resize event only when shown, so the scene follows the new size at once.
    scene_->setSceneRect(0, 0, requested_width_, requested_height_);
  }
  // Tells a surrounding layout that sizeHint may have changed, so that it asks again.
  updateGeometry();
}

QSize Canvas::sizeHint() const {
  if (requested_width_ > 0 && requested_height_ > 0) return {requested_width_, requested_height_};
  return QGraphicsView::sizeHint();
}

void Canvas::set_background(const QString& color) {
  background_ = color;
  setBackgroundBrush(color.isEmpty() ? QBrush() : QBrush(parse_color(color)));
}

Canvas::Item Canvas::make_item(ItemType type, std::vector<double> coords,
                               const ItemOptions& options, const QString& default_fill,
                               const QString& default_outline) const {
  Item item;
  item.type = type;
  item.coords = std::move(coords);
  // value_or separates an absent option from an empty one: a rectangle without an outline option
  // gets black, while one with an empty outline keeps the empty text and is drawn without a
  // border.
  item.fill = options.fill.value_or(default_fill);
  item.outline = options.outline.value_or(default_outline);
  item.width = options.width;
  item.stipple = options.stipple;
  if (options.font) {
    item.font = *options.font;
  } else if (type == ItemType::Text) {
    // The canvas font is copied into the record at creation, so changing the canvas font later
    // leaves existing text as it is.
    item.font = font();
  }
  item.anchor = options.anchor;
  item.tags = options.tags;
  return item;
}

ItemId Canvas::create_line(const std::vector<double>& points, const ItemOptions& options) {
  // Checked before a record exists, so a bad list throws without using up an identifier or
  // touching the canvas.
  check_coords(ItemType::Line, points);
  return add_item(make_item(ItemType::Line, points, options, QStringLiteral("black"), {}));
}

ItemId Canvas::create_line(double x1, double y1, double x2, double y2, const ItemOptions& options) {
  return create_line(std::vector<double>{x1, y1, x2, y2}, options);
}

ItemId Canvas::create_rectangle(double x1, double y1, double x2, double y2,
                                const ItemOptions& options) {
  return add_item(
      make_item(ItemType::Rectangle, {x1, y1, x2, y2}, options, {}, QStringLiteral("black")));
}

ItemId Canvas::create_oval(double x1, double y1, double x2, double y2, const ItemOptions& options) {
  return add_item(
      make_item(ItemType::Oval, {x1, y1, x2, y2}, options, {}, QStringLiteral("black")));
}

ItemId Canvas::create_polygon(const std::vector<double>& points, const ItemOptions& options) {
  check_coords(ItemType::Polygon, points);
  return add_item(make_item(ItemType::Polygon, points, options, QStringLiteral("black"), {}));
}

ItemId Canvas::create_text(double x, double y, const QString& text, const ItemOptions& options) {
  Item item = make_item(ItemType::Text, {x, y}, options, QStringLiteral("black"), {});
  // The text must be in the record before add_item, which builds the graphics from it and measures
  // the box for the anchor.
  item.text = text;
  return add_item(std::move(item));
}

ItemId Canvas::create_window(double x, double y, QWidget* widget, const ItemOptions& options) {
  if (widget == nullptr) throw std::invalid_argument("create_window needs a widget");
  Item item = make_item(ItemType::Window, {x, y}, options, {}, {});
  item.window = widget;
  // A widget may be embedded by one item at a time; an older item embedding it lets it go.
  for (auto it = items_.begin(); it != items_.end();) {
    if (it->second.type == ItemType::Window && it->second.window == widget) {
      it->second.window = nullptr;
      // The old record is erased directly instead of through remove(), which would hide the widget
      // and take off its event filter. The widget carries on under the new item, and the old
      // identifier becomes unknown.
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
  // setParent hides a widget even when the parent stays the same, so it is called only for a real
  // change. build_graphics makes the widget visible afterwards.
  if (widget->parentWidget() != viewport()) widget->setParent(viewport());
  // Installing the same filter twice does not make it run twice; Qt keeps one entry per filter
  // object.
  widget->installEventFilter(this);
  // The size has to be settled before add_item, because place_window works out the anchor offset
  // from it.
  widget->adjustSize();
  return add_item(std::move(item));
}

ItemId Canvas::add_item(Item item) {
  // Colours are checked before anything is stored, so a bad colour leaves the canvas unchanged.
  if (!item.fill.isEmpty()) parse_color(item.fill);
  // Both colours are checked whatever the type, so a bad outline is refused even on a text item
  // that does not draw one.
  if (!item.outline.isEmpty()) parse_color(item.outline);
  item.z = next_z_;
  next_z_ += 1.0;
  const ItemId id = next_id_++;
  // build_graphics must get the record inside the map, since it stores the graphics pointer there.
  // Map entries do not move when others are added or erased.
  auto [it, inserted] = items_.emplace(id, std::move(item));
  build_graphics(it->second);
  return id;
}

void Canvas::build_graphics(Item& item) {
  switch (item.type) {
    case ItemType::Line:
    case ItemType::Polygon:
      item.graphics = new PathItem();
      break;
    case ItemType::Rectangle:
      item.graphics = new RectItem();
      break;
    case ItemType::Oval:
      item.graphics = new OvalItem();
      break;
    case ItemType::Text:
      item.graphics = new TextItem();
      break;
    case ItemType::Window:
      // A window item has no graphics, so its stacking is done among the viewport's child widgets,
      // and the case returns before the steps below that need a graphics item.
      item.window->raise();
      item.window->setVisible(!item.hidden);
      place_window(item);
      return;
  }
  item.graphics->setZValue(item.z);
  // Styling gives a text item its content and font; place then reads the resulting box. In the
  // opposite order the anchor would be computed from an empty text.
  apply_style(item);
  place(item);
  // Setting the parent also puts the item into the scene, which happens once it is fully styled
  // and placed.
  item.graphics->setParentItem(root_);
}

void Canvas::apply_style(Item& item) {
  switch (item.type) {
    case ItemType::Line: {
      auto* path = static_cast<PathItem*>(item.graphics);
      // A line takes its colour from the fill, not the outline. It gets no brush, so the area
      // enclosed by a bent line stays unpainted.
      path->setPen(pen_for(item.fill, item.width));
      path->setBrush(Qt::NoBrush);
      break;
    }
    case ItemType::Polygon: {
      auto* path = static_cast<PathItem*>(item.graphics);
      path->setPen(pen_for(item.outline, item.width));
      path->setBrush(brush_for(item.fill, item.stipple));
      break;
    }
    case ItemType::Rectangle: {
      auto* rect = static_cast<RectItem*>(item.graphics);
      rect->setPen(pen_for(item.outline, item.width));
      rect->setBrush(brush_for(item.fill, item.stipple));
      break;
    }
    case ItemType::Oval: {
      auto* oval = static_cast<OvalItem*>(item.graphics);
      oval->setPen(pen_for(item.outline, item.width));
      oval->setBrush(brush_for(item.fill, item.stipple));
      break;
    }
    case ItemType::Text: {
      auto* text = static_cast<TextItem*>(item.graphics);
      text->set_text(item.text, item.font);
      text->set_color(item.fill.isEmpty() ? QColor() : parse_color(item.fill));
      break;
    }
    case ItemType::Window:
      break;
  }
  // Applied again with each restyle, so recolouring a hidden item does not reveal it.
  if (item.graphics != nullptr) item.graphics->setVisible(!item.hidden);
}

void Canvas::place(Item& item) {
  const std::vector<double>& c = item.coords;
  switch (item.type) {
    case ItemType::Line:
    case ItemType::Polygon: {
      const bool closed = item.type == ItemType::Polygon;
      auto* path = static_cast<PathItem*>(item.graphics);
      // Computed anew on each placement, because set_coords can turn a slanted line into a
      // straight one or the reverse.
      path->crisp = axis_aligned(c, closed);
      path->setPath(path_through(c, closed));
      break;
    }
    case ItemType::Rectangle: {
      auto* rect = static_cast<RectItem*>(item.graphics);
      rect->crisp = true;
      // Corners may come in either order: (50, 40) and (10, 20) give a rectangle at (10, 20) of 40
      // by 20. The record keeps the coordinates as they were passed.
      rect->setRect(QRectF(QPointF(c[0], c[1]), QPointF(c[2], c[3])).normalized());
      break;
    }
    case ItemType::Oval:
      static_cast<OvalItem*>(item.graphics)
          ->setRect(QRectF(QPointF(c[0], c[1]), QPointF(c[2], c[3])).normalized());
      break;
    case ItemType::Text: {
      const QRectF box = item.graphics->boundingRect();
      const QPointF f = anchor_fraction(item.anchor);
      // With anchor E the fractions are (1, 0.5), so a 40 by 20 box anchored at (100, 50) gets the
      // position (60, 40).
      item.graphics->setPos(c[0] - f.x() * box.width(), c[1] - f.y() * box.height());
      break;
    }
    case ItemType::Window:
      place_window(item);
      break;
  }
}

void Canvas::place_window(Item& item) {
  // The widget may have been destroyed by other code while its item still exists.
  if (!item.window) return;
  const QSize size = item.window->size();
  const QPointF f = anchor_fraction(item.anchor);
  // Widgets sit on whole pixels, so the result is rounded: a widget 75 wide centred on x = 100
  // starts at 62.5, which becomes 63.
  item.window->move(static_cast<int>(std::lround(item.coords[0] - f.x() * size.width())),
                    static_cast<int>(std::lround(item.coords[1] - f.y() * size.height())));
}

// Erases the record, so the iterator and references to the item are invalid afterwards; a caller
// that loops must fetch the next iterator first.
void Canvas::remove(std::map<ItemId, Item>::iterator it) {
  Item& item = it->second;
  if (item.graphics != nullptr) {
    // Destroying a graphics item also detaches it from its parent and its scene, so no separate
    // removal is needed.
    delete item.graphics;
  }
  if (item.window) {
    // The filter goes first, so that a widget no longer on the canvas is not repositioned by it.
    item.window->removeEventFilter(this);
    item.window->hide();
  }
  items_.erase(it);
}

void Canvas::delete_tag(const QString& tag) {
  if (tag == QLatin1String("all")) {
    delete_all();
    return;
  }
  for (auto it = items_.begin(); it != items_.end();) {
    // Taken before remove(), which invalidates the iterator to the erased entry.
    auto next = std::next(it);
    if (it->second.tags.contains(tag)) remove(it);
    it = next;
  }
}

void Canvas::delete_item(ItemId item) {
  const auto it = items_.find(item);
  if (it != items_.end()) remove(it);
}

void Canvas::delete_all() {
  for (auto& [id, item] : items_) {
    if (item.window) {
      item.window->removeEventFilter(this);
      item.window->hide();
    }
  }
  // The records hold plain pointers to the graphics items, so they go before deleting root_
  // destroys those items as its children.
  items_.clear();
  delete root_;
  root_ = new RootItem();
  scene_->addItem(root_);
  // Stacking can start afresh because no item is left to compare with. next_id_ keeps counting, so
  // identifiers from before stay unknown instead of naming new items.
  next_z_ = 1.0;
  lowest_z_ = 0.0;
}

std::vector<ItemId> Canvas::ids_with_tag(const QString& tag) const {
  std::vector<ItemId> ids;
  const bool all = tag == QLatin1String("all");
  for (const auto& [id, item] : items_) {
    // The map is ordered by identifier, so the result is in creation order; find_withtag sorts it
    // by stacking.
    if (all || item.tags.contains(tag)) ids.push_back(id);
  }
  return ids;
}

std::vector<ItemId> Canvas::find_withtag(const QString& tag) const {
  std::vector<ItemId> ids = ids_with_tag(tag);
  // New and raised items take growing values from 1 up, lowered ones take 0, -1 and so on, so no
  // two items share a z.
  std::stable_sort(ids.begin(), ids.end(),
                   [this](ItemId a, ItemId b) { return items_.at(a).z < items_.at(b).z; });
  return ids;
}

std::vector<ItemId> Canvas::find_all() const { return find_withtag(QStringLiteral("all")); }

bool Canvas::exists(ItemId item) const { return items_.count(item) != 0; }

Canvas::Item* Canvas::find(ItemId item) {
  const auto it = items_.find(item);
  return it == items_.end() ? nullptr : &it->second;
}

const Canvas::Item* Canvas::find(ItemId item) const {
  const auto it = items_.find(item);
  return it == items_.end() ? nullptr : &it->second;
}

std::vector<double> Canvas::coords(ItemId item) const {
  const Item* found = find(item);
  return found == nullptr ? std::vector<double>{} : found->coords;
}

void Canvas::set_coords(ItemId item, const std::vector<double>& coords) {
  Item* found = find(item);
  if (found == nullptr) return;
  // Throws before the record is changed, so a wrong count leaves the item where it was.
  check_coords(found->type, coords);
  found->coords = coords;
  place(*found);
}

void Canvas::move(ItemId item, double dx, double dy) {
  Item* found = find(item);
  if (found == nullptr) return;
  for (std::size_t i = 0; i + 1 < found->coords.size(); i += 2) {
    // Coordinates are x, y pairs for each item type, so one loop serves them all, including the
    // single pair of a text or window.
    found->coords[i] += dx;
    found->coords[i + 1] += dy;
  }
  place(*found);
}

void Canvas::move(const QString& tag, double dx, double dy) {
  for (ItemId id : ids_with_tag(tag)) move(id, dx, dy);
}

void Canvas::set_hidden(ItemId item, bool hidden) {
  Item* found = find(item);
  if (found == nullptr) return;
  found->hidden = hidden;
  if (found->graphics != nullptr) found->graphics->setVisible(!hidden);
  if (found->window) {
    found->window->setVisible(!hidden);
    // Qt delays the resize event of a hidden widget until it is shown, so the anchor is worked out
    // again with the current size.
    if (!hidden) place_window(*found);
  }
}

void Canvas::set_hidden(const QString& tag, bool hidden) {
  for (ItemId id : ids_with_tag(tag)) set_hidden(id, hidden);
}

bool Canvas::is_hidden(ItemId item) const {
  const Item* found = find(item);
  return found != nullptr && found->hidden;
}

void Canvas::set_fill(ItemId item, const QString& color) {
  Item* found = find(item);
  if (found == nullptr) return;
  // The parsed value is dropped; the call is there to throw on an unknown colour before the record
  // takes it.
  if (!color.isEmpty()) parse_color(color);
  found->fill = color;
  apply_style(*found);
}

void Canvas::set_outline(ItemId item, const QString& color) {
  Item* found = find(item);
  if (found == nullptr) return;
  if (!color.isEmpty()) parse_color(color);
  found->outline = color;
  apply_style(*found);
}

void Canvas::set_text(ItemId item, const QString& text) {
  Item* found = find(item);
  if (found == nullptr || found->type != ItemType::Text) return;
  found->text = text;
  apply_style(*found);
  // New text changes the box, so the anchor offset must be recomputed. Text centred on x = 100
  // starts at 80 when 40 wide and at 70 when it grows to 60.
  place(*found);
}

void Canvas::set_font(ItemId item, const QFont& font) {
  Item* found = find(item);
  if (found == nullptr) return;
  // Stored for any type, but apply_style passes it on only for text.
  found->font = font;
  apply_style(*found);
  place(*found);
}

void Canvas::add_tag(ItemId item, const QString& tag) {
  Item* found = find(item);
  if (found != nullptr && !found->tags.contains(tag)) found->tags.append(tag);
}

void Canvas::raise(const QString& tag) {
  // Goes from bottom to top, so each item lands above the one before and their order is kept. With
  // items at z 1, 2 and 3, raising the first two gives them 4 and 5 and leaves next_z_ at 6.
  for (ItemId id : find_withtag(tag)) {
    Item& item = items_.at(id);
    item.z = next_z_;
    next_z_ += 1.0;
    if (item.graphics != nullptr) item.graphics->setZValue(item.z);
    if (item.window) item.window->raise();
  }
}

void Canvas::lower(const QString& tag) {
  const std::vector<ItemId> ids = find_withtag(tag);
  // Runs from top to bottom, the mirror image of raise. On a canvas where nothing was lowered yet,
  // items at z 2 and 3 end up at -1 and 0, still in the same order.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    Item& item = items_.at(*it);
    item.z = lowest_z_;
    lowest_z_ -= 1.0;
    if (item.graphics != nullptr) item.graphics->setZValue(item.z);
    if (item.window) item.window->lower();
  }
}

CanvasItemInfo Canvas::item(ItemId item) const {
  const Item* found = find(item);
  if (found == nullptr) throw std::invalid_argument("no canvas item " + std::to_string(item));
  CanvasItemInfo info;
  info.id = item;
  info.type = found->type;
  info.coords = found->coords;
  info.fill = found->fill;
  info.outline = found->outline;
  info.width = found->width;
  info.stipple = found->stipple;
  info.font = found->font;
  info.anchor = found->anchor;
  info.tags = found->tags;
  info.text = found->text;
  // Null for drawn items, and also for a window item whose widget has been destroyed.
  info.window = found->window.data();
  info.hidden = found->hidden;
  return info;
}

QRectF Canvas::bbox(ItemId item) const {
  const Item* found = find(item);
  if (found == nullptr) return {};
  if (found->graphics != nullptr) return found->graphics->sceneBoundingRect();
  // Widget geometry is relative to the viewport, which matches canvas pixels because the scene is
  // neither scrolled nor scaled.
  if (found->window) return QRectF(found->window->geometry());
  return {};
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Presses on an embedded widget belong to that widget, never to the drawing under it.
  if (viewport()->childAt(pos) != nullptr) return;
  const QPointF scene_pos = mapToScene(pos);
  // floor rounds towards the left, so -0.5 gives pixel -1; a plain cast would give 0 and count a
  // point outside the canvas as its first column.
  const int x = static_cast<int>(std::floor(scene_pos.x()));
  const int y = static_cast<int>(std::floor(scene_pos.y()));
  if (event->button() == Qt::LeftButton) Q_EMIT clicked(x, y);
  if (event->button() == Qt::RightButton) Q_EMIT right_clicked(x, y);
  event->accept();
}

// Qt sends this event in place of the second press, so two quick left clicks emit clicked twice.
void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is a second press, as a classic canvas binding sees it.
  mousePressEvent(event);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  // Qt keeps sending mouse events to the canvas while a button is held, so a drag that ends
  // outside reports coordinates below zero or beyond the size.
  const QPointF scene_pos = mapToScene(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    Q_EMIT released(static_cast<int>(std::floor(scene_pos.x())),
                    static_cast<int>(std::floor(scene_pos.y())));
  }
  event->accept();
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF scene_pos = mapToScene(event->position().toPoint());
  Q_EMIT mouse_moved(static_cast<int>(std::floor(scene_pos.x())),
                     static_cast<int>(std::floor(scene_pos.y())));
  event->accept();
}

void Canvas::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  // Updated before the signal, so a slot that redraws in response already works with the new scene
  // rectangle.
  scene_->setSceneRect(0, 0, width(), height());
  Q_EMIT resized(width(), height());
}

bool Canvas::eventFilter(QObject* watched, QEvent* event) {
  // LayoutRequest arrives when a widget's contents want another size, Resize when its size has
  // changed; either can shift the anchor offset.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
    for (auto& [id, item] : items_) {
      if (item.window != watched) continue;
      // adjustSize may send a Resize that enters this filter again. That pass only places the
      // widget, so the recursion ends there.
      if (event->type() == QEvent::LayoutRequest) item.window->adjustSize();
      place_window(item);
    }
  }
  return QGraphicsView::eventFilter(watched, event);
}

}  // namespace vemu
