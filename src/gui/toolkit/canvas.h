#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsView>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

class QGraphicsItem;
class QGraphicsScene;

namespace vemu {

// Identifier of one canvas item. Identifiers start at 1, grow with every creation and are never
// reused while the canvas lives; 0 is never a valid item.
using ItemId = int;

// The kind of a canvas item, fixed at creation.
enum class ItemType { Line, Rectangle, Oval, Polygon, Text, Window };

// Which point of a text or window item sits on its (x, y) position. Center is the default.
enum class Anchor { Center, N, NE, E, SE, S, SW, W, NW };

// Options shared by every create_* call. Fields an item type does not use are kept (and readable
// through item()) but have no visible effect.
struct ItemOptions {
  // Fill colour as a colour name or "#RRGGBB" text. Absent means the item type's default: black
  // for lines, polygons and text, no fill for rectangles and ovals. The empty text means no fill.
  std::optional<QString> fill{};
  // Outline colour of rectangles, ovals and polygons. Absent means black for rectangles and ovals
  // and no outline for polygons; the empty text means no outline.
  std::optional<QString> outline{};
  // Line width in pixels (lines, outlines).
  double width = 1.0;
  // Fill with a 50 per cent dot pattern instead of a solid colour (rectangles, ovals, polygons).
  bool stipple = false;
  // Font of a text item; absent means the canvas's font.
  std::optional<QFont> font{};
  // Anchor of a text or window item.
  Anchor anchor = Anchor::Center;
  // Tags of the item, in order; a tag may name any number of items.
  QStringList tags{};
};

// A copy of everything the canvas knows about one item, for callers and tests that inspect items.
struct CanvasItemInfo {
  ItemId id = 0;
  ItemType type = ItemType::Line;
  std::vector<double> coords;
  QString fill;     // the effective fill: the given text, or the type's default ("" = none)
  QString outline;  // the effective outline ("" = none)
  double width = 1.0;
  bool stipple = false;
  QFont font;
  Anchor anchor = Anchor::Center;
  QStringList tags;
  QString text;               // text items only
  QWidget* window = nullptr;  // window items only
  bool hidden = false;
};

// A drawing surface with a Tk-like item API over a QGraphicsScene.
//
// A canvas pixel is a scene coordinate: the scene rectangle always equals the viewport's size,
// there is no scrolling, scaling, frame or scroll bar. Items are stacked in creation order (later
// items on top) unless raised or lowered. Window items embed a widget as a child of the viewport;
// like in Tk, they stay above every drawn item, and deleting the item hides the widget without
// destroying it.
class Canvas : public QGraphicsView {
  Q_OBJECT

 public:
  // Creates a canvas whose requested size is width × height pixels (0 leaves the size to the
  // layout). The canvas is resized to the requested size at once, so it can be drawn on and
  // grabbed before it is shown.
  explicit Canvas(QWidget* parent = nullptr, int width = 0, int height = 0);
  ~Canvas() override;

  // Each create_* returns the new item's identifier. Coordinates are canvas pixels.
  // A line through the points (x1, y1, x2, y2, ...); at least two points (throws
  // std::invalid_argument otherwise).
  ItemId create_line(const std::vector<double>& points, const ItemOptions& options = {});
  ItemId create_line(double x1, double y1, double x2, double y2, const ItemOptions& options = {});
  // The rectangle with opposite corners (x1, y1) and (x2, y2).
  ItemId create_rectangle(double x1, double y1, double x2, double y2,
                          const ItemOptions& options = {});
  // The oval inscribed in the rectangle with opposite corners (x1, y1) and (x2, y2).
  ItemId create_oval(double x1, double y1, double x2, double y2, const ItemOptions& options = {});
  // A closed polygon through the points (x1, y1, x2, y2, ...); at least three points.
  ItemId create_polygon(const std::vector<double>& points, const ItemOptions& options = {});
  // A text (lines split at "\n") anchored at (x, y); its colour is the fill.
  ItemId create_text(double x, double y, const QString& text, const ItemOptions& options = {});
  // Embeds widget at (x, y) by the given anchor. The canvas's viewport becomes the widget's parent
  // (so the canvas owns it); the widget is shown unless the item is hidden, and keeps its anchor
  // point when its size changes. Throws std::invalid_argument for a null widget.
  ItemId create_window(double x, double y, QWidget* widget, const ItemOptions& options = {});

  // Deletes every item carrying tag; the tag "all" names every item.
  void delete_tag(const QString& tag);
  // Deletes one item; an unknown identifier is ignored.
  void delete_item(ItemId item);
  // Deletes every item (window widgets are hidden, not destroyed).
  void delete_all();

  // The items carrying tag ("all": every item), bottom to top of the stacking order.
  std::vector<ItemId> find_withtag(const QString& tag) const;
  // Every item, bottom to top.
  std::vector<ItemId> find_all() const;
  bool exists(ItemId item) const;

  // The item's coordinates as given at creation and changed by move/set_coords; empty for an
  // unknown item.
  std::vector<double> coords(ItemId item) const;
  // Replaces the item's coordinates; the count must match the item type (throws
  // std::invalid_argument otherwise). Unknown items are ignored.
  void set_coords(ItemId item, const std::vector<double>& coords);
  // Moves one item, or every item with a tag, by (dx, dy) pixels.
  void move(ItemId item, double dx, double dy);
  void move(const QString& tag, double dx, double dy);

  // Hides or shows one item, or every item with a tag. Hidden items keep their place and tags.
  void set_hidden(ItemId item, bool hidden);
  void set_hidden(const QString& tag, bool hidden);
  bool is_hidden(ItemId item) const;

  // Changes an item's look after creation; unknown items are ignored.
  void set_fill(ItemId item, const QString& color);
  void set_outline(ItemId item, const QString& color);
  void set_text(ItemId item, const QString& text);
  void set_font(ItemId item, const QFont& font);
  void add_tag(ItemId item, const QString& tag);

  // Raises (lowers) every item with the tag above (below) all other items, keeping their order.
  void raise(const QString& tag);
  void lower(const QString& tag);

  // Everything known about an item; throws std::invalid_argument for an unknown item.
  CanvasItemInfo item(ItemId item) const;
  // The item's bounding rectangle in canvas pixels; empty for an unknown item.
  QRectF bbox(ItemId item) const;
  // The number of items.
  int item_count() const { return static_cast<int>(items_.size()); }

  // The colour behind every item (the canvas's own background).
  void set_background(const QString& color);
  QString background() const { return background_; }

  // The requested size given at construction or by set_requested_size (0 when none).
  int requested_width() const { return requested_width_; }
  int requested_height() const { return requested_height_; }
  void set_requested_size(int width, int height);
  QSize sizeHint() const override;

  // Reads a Tk colour: "#RGB", "#RRGGBB", X11/SVG names (Tk's meaning of "gray", "green",
  // "maroon" and "purple"), and "grayN"/"greyN" for N in 0..100. Throws std::invalid_argument
  // for an unknown colour.
  static QColor parse_color(const QString& color);

 Q_SIGNALS:
  // Button 1 was pressed at canvas pixel (x, y).
  void clicked(int x, int y);
  // Button 3 was pressed at canvas pixel (x, y).
  void right_clicked(int x, int y);
  // Button 1 was released at canvas pixel (x, y).
  void released(int x, int y);
  // The pointer moved to canvas pixel (x, y) (with or without a pressed button).
  void mouse_moved(int x, int y);
  // The canvas changed size; the scene rectangle already matches.
  void resized(int width, int height);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    ItemType type = ItemType::Line;
    std::vector<double> coords;
    QString fill;
    QString outline;
    double width = 1.0;
    bool stipple = false;
    QFont font;
    Anchor anchor = Anchor::Center;
    QStringList tags;
    QString text;
    QGraphicsItem* graphics = nullptr;  // owned by the scene; null for window items
    QPointer<QWidget> window;
    bool hidden = false;
    double z = 0.0;
  };

  Item make_item(ItemType type, std::vector<double> coords, const ItemOptions& options,
                 const QString& default_fill, const QString& default_outline) const;
  ItemId add_item(Item item);
  void build_graphics(Item& item);
  void apply_style(Item& item);
  void place(Item& item);
  void place_window(Item& item);
  void remove(std::map<ItemId, Item>::iterator it);
  std::vector<ItemId> ids_with_tag(const QString& tag) const;
  Item* find(ItemId item);
  const Item* find(ItemId item) const;

  static QColor read_color(const QString& color);

  QGraphicsScene* scene_ = nullptr;
  QGraphicsItem* root_ = nullptr;  // parent of every drawn item, owned by the scene
  std::map<ItemId, Item> items_;
  ItemId next_id_ = 1;
  double next_z_ = 1.0;
  double lowest_z_ = 0.0;
  QString background_;
  int requested_width_ = 0;
  int requested_height_ = 0;
};

}  // namespace vemu
