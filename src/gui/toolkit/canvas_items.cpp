/*
 * Paints the shapes and text of the canvas and turns colour names into QColor values, reusing
 * earlier work wherever it can. Ovals with a solid outline and a solid fill go from
 * OvalItem::paint to paint_ring, either directly or by way of a pixmap kept in QPixmapCache. Text
 * is measured and shaped in set_text, through a per-thread cache of layouts for each font, so that
 * paint only places finished lines. Colours go through parse_color, which remembers results per
 * thread and leaves the reading to read_color.
 */
#include "gui/toolkit/canvas_items.h"

#include "gui/toolkit/canvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vemu::canvas_detail {

template <class Base>
void CrispItem<Base>::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                            QWidget* widget) {
  if (!crisp) {
    Base::paint(painter, option, widget);
    return;
  }
  // The same painter goes on to draw other items, so the hint is put back to what it was rather
  // than simply switched on again.
  const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::Antialiasing, false);
  Base::paint(painter, option, widget);
  painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

// The body of paint lives in this source file, so each base needs an explicit instantiation here;
// using CrispItem with another base fails at link time until a line is added.
template class CrispItem<QGraphicsPathItem>;
template class CrispItem<QGraphicsRectItem>;

QRectF PathItem::boundingRect() const {
  // A stroke reaches only half the pen width beyond the path; taking the full width leaves room
  // for joins. The control point rectangle may be larger than a curve but needs no curve
  // arithmetic.
  const double w = pen().style() == Qt::NoPen ? 0.0 : pen().widthF();
  return path().controlPointRect().adjusted(-w, -w, w, w);
}

QRectF OvalItem::boundingRect() const {
  // Half the pen width is how far the outer disc of paint_ring reaches beyond the rectangle, so
  // the two must change together: the scene relies on nothing being painted outside this
  // rectangle.
  const double half = pen().style() == Qt::NoPen ? 0.0 : pen().widthF() / 2;
  return rect().normalized().adjusted(-half, -half, half, half);
}

namespace {

// Paints an oval whose solid outline is a filled ring: the outer disc in the outline colour, the
// inner one in the fill colour. Looks like a stroked outline at a fraction of the cost.
void paint_ring(QPainter* painter, const QRectF& r, const QPen& outline, const QBrush& fill) {
  // For a 20 by 20 oval with an outline of width 2, half is 1: the outer disc is 22 across and the
  // inner one 18, which leaves a ring 2 wide centred on the oval's edge.
  const double half = outline.widthF() / 2;
  painter->setPen(Qt::NoPen);
  painter->setBrush(outline.color());
  painter->drawEllipse(r.adjusted(-half, -half, half, half));
  // The inner disc is left out when it would not show, or when the outline swallows it: an oval 4
  // wide with an outline of 6 would give it a negative width.
  if (fill.color() != outline.color() && r.width() > 2 * half && r.height() > 2 * half) {
    painter->setBrush(fill);
    painter->drawEllipse(r.adjusted(half, half, -half, -half));
  }
}

}  // namespace

void OvalItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
  const QPen outline = pen();
  const QBrush fill = brush();
  // The ring works by covering the middle of the outer disc, so it needs a solid fill. An unfilled
  // oval must show what lies behind it and is left to Qt.
  const bool ring = outline.style() == Qt::SolidLine && fill.style() == Qt::SolidPattern;
  if (!ring) {
    QGraphicsEllipseItem::paint(painter, option, widget);
    return;
  }
  const QRectF r = rect();
  const QTransform& transform = painter->worldTransform();
  // The pixmap is rendered unscaled and unrotated and is later copied at a device position, so
  // only a plain translation qualifies. The size limit keeps large ovals from taking up the cache.
  const bool cacheable =
      painter->paintEngine() != nullptr && painter->paintEngine()->type() == QPaintEngine::Raster &&
      transform.type() <= QTransform::TxTranslate && r.width() < 512 && r.height() < 512;
  if (!cacheable) {
    paint_ring(painter, r, outline, fill);
    return;
  }
  // Stones repeat by the hundred: each look is rendered once into a shared pixmap, per quarter
  // pixel of sub-pixel offset, and then only copied.
  const QPointF device = transform.map(r.topLeft());
  // The whole part decides where the pixmap is copied to; the remainder decides which pre-rendered
  // offset is used.
  const QPointF whole(std::floor(device.x()), std::floor(device.y()));
  const int fx = static_cast<int>(std::lround((device.x() - whole.x()) * 4)) % 4;
  const int fy = static_cast<int>(std::lround((device.y() - whole.y()) * 4)) % 4;
  const double dpr = painter->device()->devicePixelRatioF();
  // Room for the outline's outer half plus one spare pixel for soft edges: an outline of width 3
  // gives ceil(1.5) + 1 = 3.
  const int pad = static_cast<int>(std::ceil(outline.widthF() / 2)) + 1;
  const auto hundredths = [](double v) { return QString::number(std::lround(v * 100)); };
  // QPixmapCache is shared by the whole application, hence the prefix. Lengths are rounded to
  // hundredths, so widths 20 and 20.004 both become 2000 and share an entry; fx * 4 + fy packs the
  // two offsets into 0 to 15.
  const QString key =
      QStringLiteral("vemu-oval:") + hundredths(r.width()) + u':' + hundredths(r.height()) + u':' +
      QString::number(outline.color().rgba()) + u':' + QString::number(fill.color().rgba()) + u':' +
      hundredths(outline.widthF()) + u':' + QString::number(fx * 4 + fy) + u':' + hundredths(dpr);
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    // The extra 1 holds the sub-pixel offset, at most 0.75. With width 20 and pad 2 this is 25
    // logical pixels, or 50 real ones at a device pixel ratio of 2.
    const QSizeF logical(r.width() + 2 * pad + 1, r.height() + 2 * pad + 1);
    pixmap = QPixmap((logical * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so it must be cleared before the discs are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, painter->testRenderHint(QPainter::Antialiasing));
    paint_ring(&p, QRectF(QPointF(pad + fx / 4.0, pad + fy / 4.0), r.size()), outline, fill);
    p.end();
    // The local pixmap is the one drawn below, so if the cache refuses or later evicts the entry,
    // the only cost is rendering it again.
    QPixmapCache::insert(key, pixmap);
  }
  painter->save();
  // The position is already in device coordinates; leaving the transform on would apply the
  // translation twice.
  painter->resetTransform();
  // Stepping back by pad puts the oval itself in place: with whole x 10, pad 2 and fx 1, the
  // pixmap starts at 8 and the oval inside it at 8 + 2.25 = 10.25.
  painter->drawPixmap(QPointF(whole.x() - pad, whole.y() - pad), pixmap);
  painter->restore();
}

namespace {

// Laid-out lines per font. Boards show the same numbers and labels at every redraw, so each line
// is shaped once and then shared (QStaticText is implicitly shared).
struct FontLayouts {
  double line_spacing = 0;
  double height = 0;
  QHash<QString, QStaticText> lines;
};

// The returned reference is valid only until the next call, which may insert into or clear the
// table.
FontLayouts& layouts_for(const QFont& font) {
  thread_local QHash<QFont, FontLayouts> fonts;
  auto it = fonts.find(font);
  if (it == fonts.end()) {
    // Starting over at 64 fonts bounds the memory. Items hold their own shared copies of their
    // lines, so text already set is unaffected.
    if (fonts.size() >= 64) fonts.clear();
    const QFontMetricsF metrics(font);
    FontLayouts layouts;
    layouts.line_spacing = metrics.lineSpacing();
    layouts.height = metrics.height();
    it = fonts.insert(font, std::move(layouts));
  }
  return *it;
}

// Returns a copy, not a reference, because a later call may clear the table.
QStaticText laid_out(FontLayouts& layouts, const QString& line, const QFont& font) {
  const auto found = layouts.lines.constFind(line);
  if (found != layouts.lines.constEnd()) return *found;
  if (layouts.lines.size() >= 4096) layouts.lines.clear();
  QStaticText prepared(line);
  prepared.setTextFormat(Qt::PlainText);
  // Shaping depends on the font, which is why lines are cached per font and why TextItem::paint
  // sets the same font before drawing.
  prepared.prepare(QTransform(), font);
  layouts.lines.insert(line, prepared);
  return prepared;
}

}  // namespace

void TextItem::set_text(const QString& text, const QFont& font) {
  // Must come before box_ changes, so that the scene can update its index and repaint the old
  // area.
  prepareGeometryChange();
  font_ = font;
  lines_.clear();
  FontLayouts& layouts = layouts_for(font);
  line_spacing_ = layouts.line_spacing;
  double width = 0;
  // Splitting yields at least one element even for empty text, so lines_.back() is valid and the
  // box is at least one line high.
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    lines_.push_back(laid_out(layouts, line, font));
    width = std::max(width, lines_.back().size().width());
  }
  // Spacing counts only between lines: three lines of height 15 and spacing 18 give 15 + 2 * 18 =
  // 51.
  const double height =
      layouts.height + (static_cast<double>(lines_.size()) - 1) * layouts.line_spacing;
  box_ = QRectF(0, 0, width, height);
  update();
}

void TextItem::set_color(const QColor& color) {
  color_ = color;
  update();
}

void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  // A default QColor is invalid, so nothing is drawn until set_color has supplied a valid colour.
  if (!color_.isValid()) return;
  painter->setFont(font_);
  painter->setPen(color_);
  double y = 0;
  for (const QStaticText& line : lines_) {
    painter->drawStaticText(QPointF(0, y), line);
    y += line_spacing_;
  }
}

}  // namespace vemu::canvas_detail

namespace vemu {

QColor Canvas::parse_color(const QString& color) {
  // Boards draw the same few colours hundreds of times per redraw.
  thread_local QHash<QString, QColor> known;
  const auto cached = known.constFind(color);
  if (cached != known.constEnd()) return *cached;
  // An unknown name throws here, before the insert, so only valid colours are remembered. The key
  // is the text as given, so "Red" and "red" take separate entries.
  const QColor parsed = read_color(color);
  // A full table is kept as it is: further names are still parsed, just not remembered.
  if (known.size() < 256) known.insert(color, parsed);
  return parsed;
}

QColor Canvas::read_color(const QString& color) {
  const QString name = color.trimmed().toLower();
  static const QRegularExpression grey_level(QStringLiteral("^gr[ae]y(\\d{1,3})$"));
  const QRegularExpressionMatch match = grey_level.match(name);
  if (match.hasMatch()) {
    // The number is a percentage of white: gray50 gives 127.5, rounded to 128 for all three
    // channels. Levels above 100 fall through and end in the exception below.
    const int level = match.captured(1).toInt();
    if (level <= 100) {
      const int v = static_cast<int>(std::lround(level * 255.0 / 100.0));
      return QColor(v, v, v);
    }
  }
  // Tk follows X11 where it differs from the SVG colour names Qt knows.
  if (name == QLatin1String("gray") || name == QLatin1String("grey"))
    return QColor(0xBE, 0xBE, 0xBE);
  if (name == QLatin1String("green")) return QColor(0x00, 0xFF, 0x00);
  if (name == QLatin1String("maroon")) return QColor(0xB0, 0x30, 0x60);
  if (name == QLatin1String("purple")) return QColor(0xA0, 0x20, 0xF0);
  QColor parsed(name);
  if (!parsed.isValid()) {
    throw std::invalid_argument("unknown color name \"" + color.toStdString() + "\"");
  }
  return parsed;
}

}  // namespace vemu
