/*
 * Renders a whole board as a vector page, either painted through QPainter into a PDF or written as
 * SVG text. Both formats take their positions from the same Page geometry and draw in the same
 * layers: background, grid, star points and coordinates, then each point's stone followed by its
 * markup. Later layers cover earlier ones, so this order matters. The PDF path needs a running
 * QGuiApplication and a well-formed board colour, while the SVG path only assembles strings. Both
 * report a file that cannot be written by throwing.
 */
#include "gui/board/vector_export.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace vemu {

namespace {

// Column letters skip I, which leaves exactly 19; the coordinate loops stop there, so further
// columns of a wider board get no letter.
constexpr std::string_view kColumnLetters = "ABCDEFGHJKLMNOPQRST";
constexpr std::string_view kLabelPrefix = "Label:";

// Tells whether a label lies on a dark disc and needs a light colour. Numbered stones count as
// black when odd, so 7 is black and 8 is white; an empty point gives false.
bool shows_black(Stone stone) {
  return stone.is_black() || (stone.is_numbered() && stone.number() % 2 == 1);
}

// "#RRGGBB" as a colour; anything else is an invalid value.
QColor hex_color(const std::string& text) {
  // The cast matters because isxdigit is undefined for negative char values, which non-ASCII bytes
  // can be.
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  // The length is tested first, so an empty text never reaches the index or the iterator range.
  if (text.size() != 7 || text[0] != '#' || !std::all_of(text.begin() + 1, text.end(), hex)) {
    throw std::invalid_argument("board colour must be \"#RRGGBB\": \"" + text + "\"");
  }
  // Every digit has been checked by now, so stoi cannot throw here. "#DCB35C" gives 220, 179 and
  // 92.
  const auto byte = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16); };
  return QColor(byte(1), byte(3), byte(5));
}

// The page geometry shared by both formats.
struct Page {
  double cell;
  double margin;
  int num_x;
  int num_y;
  // Lines count from 1 and n lines span n − 1 cells: 19 lines with cell 30 and margin 40 make 80 +
  // 540 = 620. By the same rule column 4 lies at 40 + 90 = 130.
  double width() const { return 2 * margin + (num_x - 1) * cell; }
  double height() const { return 2 * margin + (num_y - 1) * cell; }
  double x(int column) const { return margin + (column - 1) * cell; }
  double y(int row) const { return margin + (row - 1) * cell; }  // from the top edge
};

// The size is in points, which equal page units only on a device of 72 dots per inch, as
// export_eps sets up.
QFont helvetica(double size) {
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(size);
  return font;
}

// Draws `text` with its baseline at y, horizontally centred on x.
void centred_text(QPainter& painter, double x, double y, const QString& text) {
  // Measuring against the painter's own device gives widths at its resolution rather than the
  // screen's. A text 12 units wide centred on 130 starts at 124.
  const QFontMetricsF metrics(painter.font(), painter.device());
  painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2, y), text);
}

// Draws one mark centred on (cx, cy) and reaching s units each way. Unknown names and empty labels
// draw nothing. It leaves its own pen, brush and font on the painter, so the caller must set them
// again before the next stone.
void pdf_markup(QPainter& painter, double cx, double cy, double s, const std::string& markup,
                Stone under) {
  if (markup.starts_with(kLabelPrefix)) {
    const QString text = QString::fromStdString(markup.substr(kLabelPrefix.size()));
    if (text.isEmpty()) return;
    painter.setPen(shows_black(under) ? Qt::white : Qt::red);
    painter.setFont(helvetica(12));
    centred_text(painter, cx, cy + 4, text);
    return;
  }
  painter.setPen(QPen(Qt::red, 1.0));
  painter.setBrush(Qt::NoBrush);
  if (markup == "Triangle") {
    const QPointF corners[] = {{cx, cy - s}, {cx - s, cy + s}, {cx + s, cy + s}};
    painter.drawPolygon(corners, 3);
  } else if (markup == "Square") {
    painter.drawRect(QRectF(cx - s, cy - s, 2 * s, 2 * s));
  } else if (markup == "Circle") {
    painter.drawEllipse(QPointF(cx, cy), s, s);
  } else if (markup == "Cross") {
    painter.drawLine(QPointF(cx - s, cy - s), QPointF(cx + s, cy + s));
    painter.drawLine(QPointF(cx - s, cy + s), QPointF(cx + s, cy - s));
  }
}

std::string num(double value) {
  // The magnitude limit keeps the conversion to long long within range.
  if (value == std::floor(value) && std::fabs(value) < 1e12) {
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text(buffer);
  while (text.back() == '0') text.pop_back();
  // The zero stripping above stops at the decimal point at the latest, so digits before it are
  // kept; a bare trailing point is removed here.
  if (text.back() == '.') text.pop_back();
  return text;
}

// Escapes text for use in both element content and quoted attributes. Each input character is
// looked at once, so the ampersand of an inserted entity is not escaped again. Bytes outside ASCII
// pass through unchanged.
std::string xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One SVG text element: `anchor_x`, `baseline_y`, font size, fill.
void svg_text(std::ostream& out, double x, double y, double size, const std::string& fill,
              std::string_view text) {
  // The middle anchor makes the SVG viewer centre the text on x, so no font metrics are needed
  // here.
  out << "<text x=\"" << num(x) << "\" y=\"" << num(y) << "\" font-size=\"" << num(size)
      << "\" font-family=\"Arial, Helvetica, sans-serif\" text-anchor=\"middle\" fill=\""
      << xml(fill) << "\">" << xml(text) << "</text>\n";
}

void svg_circle(std::ostream& out, double cx, double cy, double r, const std::string& fill,
                const std::string& stroke, double stroke_width) {
  out << "<circle cx=\"" << num(cx) << "\" cy=\"" << num(cy) << "\" r=\"" << num(r) << "\" fill=\""
      << xml(fill) << "\"";
  // An empty stroke omits both stroke attributes, and SVG then draws no outline; the star points
  // use this.
  if (!stroke.empty()) {
    out << " stroke=\"" << xml(stroke) << "\" stroke-width=\"" << num(stroke_width) << "\"";
  }
  out << "/>\n";
}

void svg_line(std::ostream& out, double x1, double y1, double x2, double y2,
              const std::string& stroke, double width) {
  out << "<line x1=\"" << num(x1) << "\" y1=\"" << num(y1) << "\" x2=\"" << num(x2) << "\" y2=\""
      << num(y2) << "\" stroke=\"" << xml(stroke) << "\" stroke-width=\"" << num(width) << "\"/>\n";
}

void svg_markup(std::ostream& out, double cx, double cy, double s, const std::string& markup,
                Stone under, const AppearanceSettings& appearance) {
  const std::string& color = appearance.markup_color;
  // This tail also closes the element, so the shapes that append it must not write their own
  // ending. Cross goes through svg_line, which closes its lines itself.
  const std::string style = " fill=\"none\" stroke=\"" + xml(color) + "\" stroke-width=\"2\"/>\n";
  if (markup.starts_with(kLabelPrefix)) {
    const std::string text = markup.substr(kLabelPrefix.size());
    if (text.empty()) return;
    // A size-12 text is centred vertically by putting its baseline 0.35 em below the point.
    svg_text(out, cx, cy + 4.2, 12, shows_black(under) ? appearance.white_stone_color : color,
             text);
  } else if (markup == "Triangle") {
    out << "<polygon points=\"" << num(cx) << "," << num(cy - s) << " " << num(cx - s) << ","
        << num(cy + s) << " " << num(cx + s) << "," << num(cy + s) << "\"" << style;
  } else if (markup == "Square") {
    out << "<rect x=\"" << num(cx - s) << "\" y=\"" << num(cy - s) << "\" width=\"" << num(2 * s)
        << "\" height=\"" << num(2 * s) << "\"" << style;
  } else if (markup == "Circle") {
    out << "<circle cx=\"" << num(cx) << "\" cy=\"" << num(cy) << "\" r=\"" << num(s) << "\""
        << style;
  } else if (markup == "Cross") {
    svg_line(out, cx - s, cy - s, cx + s, cy + s, color, 2);
    svg_line(out, cx - s, cy + s, cx + s, cy - s, color, 2);
  }
}

}  // namespace

void paint_board_page(QPainter& painter, const GoBoard& board, const AppearanceSettings& appearance,
                      int cell_size, int margin, bool show_coordinates) {
  // The empty callback makes numbered stones fall back to odd black, even white.
  paint_board_page(painter, board, appearance, cell_size, margin, show_coordinates, {});
}

// Paints the page with its top-left corner at the painter's origin, one painter unit per page
// unit. It throws std::invalid_argument on a malformed board colour before painting anything.
// numbered_is_black, when set, receives the column, row and number of each numbered stone and
// decides its colour.
void paint_board_page(QPainter& painter, const GoBoard& board, const AppearanceSettings& appearance,
                      int cell_size, int margin, bool show_coordinates,
                      const NumberedStoneColor& numbered_is_black) {
  const QColor board_color = hex_color(appearance.board_color);
  const Page page{static_cast<double>(cell_size), static_cast<double>(margin), board.num_x(),
                  board.num_y()};

  painter.fillRect(QRectF(0, 0, page.width(), page.height()), board_color);

  QPen grid(Qt::black, 0.5);
  // Flat caps end each line exactly on the outermost crossing line instead of running past it.
  grid.setCapStyle(Qt::FlatCap);
  painter.setPen(grid);
  for (int x = 1; x <= page.num_x; ++x) {
    painter.drawLine(QPointF(page.x(x), page.y(1)), QPointF(page.x(x), page.y(page.num_y)));
  }
  for (int y = 1; y <= page.num_y; ++y) {
    painter.drawLine(QPointF(page.x(1), page.y(y)), QPointF(page.x(page.num_x), page.y(y)));
  }

  if (show_coordinates) {
    painter.setPen(Qt::black);
    painter.setFont(helvetica(8));
    for (int y = 1; y <= page.num_y; ++y) {
      // Rows are stored from the top but labelled from the bottom: on 19 lines, y = 1 shows 19 and
      // y = 19 shows 1.
      painter.drawText(QPointF(margin - 15, page.y(y)), QString::number(page.num_y - y + 1));
    }
    // This works out to 15 units below the last grid line: with height 620 and margin 40 the
    // baseline is 595, and the last line is at 580.
    const double letters_baseline = page.height() - (margin - 15);
    for (int x = 1; x <= std::min<int>(page.num_x, kColumnLetters.size()); ++x) {
      painter.drawText(QPointF(page.x(x) - 3, letters_baseline), QString(kColumnLetters[x - 1]));
    }
  }

  // Without a pen the dots keep their exact radius of 3. Their places come from the board's point
  // types, and stones drawn later cover them.
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  for (int x = 1; x <= page.num_x; ++x) {
    for (int y = 1; y <= page.num_y; ++y) {
      if (board.board.type(x, y) == PointType::HandicapPoint) {
        painter.drawEllipse(QPointF(page.x(x), page.y(y)), 3.0, 3.0);
      }
    }
  }

  // With cell 30 the stone radius is 13, leaving 4 units between neighbouring discs, and markup
  // reaches 10 units from the centre.
  const double r = cell_size / 2.0 - 2;
  const double s = cell_size / 2.0 - 5;
  const QPen outline(Qt::black, 0.5);
  for (int x = 1; x <= page.num_x; ++x) {
    for (int y = 1; y <= page.num_y; ++y) {
      const double cx = page.x(x);
      const double cy = page.y(y);
      const Stone stone = board.get_stone(x, y);
      if (stone.is_black()) {
        // Pen and brush are set for every stone, because the previous point's markup or number may
        // have changed them.
        painter.setPen(outline);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(cx, cy), r, r);
      } else if (stone.is_white()) {
        painter.setPen(outline);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(cx, cy), r, r);
      } else if (stone.is_numbered()) {
        const bool odd =
            numbered_is_black ? numbered_is_black(x, y, stone.number()) : stone.number() % 2 == 1;
        painter.setPen(outline);
        painter.setBrush(odd ? Qt::black : Qt::white);
        painter.drawEllipse(QPointF(cx, cy), r, r);
        painter.setPen(odd ? Qt::white : Qt::black);
        painter.setFont(helvetica(10));
        centred_text(painter, cx, cy + 3, QString::number(stone.number()));
      }
      const std::optional<std::string> markup = board.get_markup(x, y);
      // Markup comes after the stone of the same point so that it stays visible on top; the stone
      // is passed along to choose the label colour.
      if (markup && !markup->empty()) pdf_markup(painter, cx, cy, s, *markup, stone);
    }
  }
}

// Writes a one-page PDF cut to the size of the diagram. It returns false when no QGuiApplication
// exists, since Qt's font handling needs one, and throws when the colour is malformed or the file
// cannot be written.
bool export_eps(const GoBoard& board, const AppearanceSettings& appearance, int cell_size,
                int margin, bool show_coordinates, const std::string& file_path) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  // A malformed colour is reported before the file is created.
  hex_color(appearance.board_color);
  const Page page{static_cast<double>(cell_size), static_cast<double>(margin), board.num_x(),
                  board.num_y()};

  QPdfWriter writer(QString::fromStdString(file_path));
  writer.setTitle(QStringLiteral("Go Diagram"));
  writer.setCreator(QStringLiteral("Vemu Study"));
  // At 72 dots per inch one painter unit is one point, so Page values serve directly as
  // coordinates. The resolution, page size and margins must be set before the painter begins.
  writer.setResolution(72);
  writer.setPageSize(QPageSize(QSizeF(page.width(), page.height()), QPageSize::Point, QString(),
                               QPageSize::ExactMatch));
  // Zero margins put the painter's origin at the corner of the page, as paint_board_page expects.
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // Declared after the writer, so it is destroyed first and never outlives the device it paints
  // on, even when an exception unwinds.
  QPainter painter;
  if (!painter.begin(&writer)) throw std::runtime_error("cannot write PDF file " + file_path);
  painter.setRenderHint(QPainter::Antialiasing);
  paint_board_page(painter, board, appearance, cell_size, margin, show_coordinates);
  // Ending the painter finishes the document, so a failure at this stage is reported as a write
  // error as well.
  if (!painter.end()) throw std::runtime_error("cannot write PDF file " + file_path);
  return true;
}

bool export_eps(const GoBoard& board, const AppearanceSettings& appearance, int cell_size,
                int margin, const std::string& file_path) {
  return export_eps(board, appearance, cell_size, margin, true, file_path);
}

// Builds the complete document in memory and opens the file only at the end. Colours and line
// widths come from the appearance settings, apart from the fixed black of coordinates and
// outlines. Board colour text is escaped but not checked for "#RRGGBB". It returns true or throws.
bool export_svg(const GoBoard& board, const AppearanceSettings& appearance, int cell_size,
                int margin, bool show_coordinates, const std::string& file_path) {
  const Page page{static_cast<double>(cell_size), static_cast<double>(margin), board.num_x(),
                  board.num_y()};
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << num(page.width())
      << "\" height=\"" << num(page.height()) << "\" viewBox=\"0 0 " << num(page.width()) << " "
      << num(page.height()) << "\">\n"
      << "<title>Go Diagram</title>\n"
      << "<rect x=\"0\" y=\"0\" width=\"" << num(page.width()) << "\" height=\""
      << num(page.height()) << "\" fill=\"" << xml(appearance.board_color) << "\"/>\n";

  for (int x = 1; x <= page.num_x; ++x) {
    svg_line(out, page.x(x), page.y(1), page.x(x), page.y(page.num_y), appearance.line_color,
             appearance.grid_line_width);
  }
  for (int y = 1; y <= page.num_y; ++y) {
    svg_line(out, page.x(1), page.y(y), page.x(page.num_x), page.y(y), appearance.line_color,
             appearance.grid_line_width);
  }
  for (int x = 1; x <= page.num_x; ++x) {
    for (int y = 1; y <= page.num_y; ++y) {
      if (board.board.type(x, y) == PointType::HandicapPoint) {
        svg_circle(out, page.x(x), page.y(y), 4, appearance.line_color, "", 0);
      }
    }
  }

  if (show_coordinates) {
    for (int y = 1; y <= page.num_y; ++y) {
      // The text is centred on this x, and the shift of 5 lowers the baseline so that the digits
      // straddle the grid line.
      svg_text(out, margin - 15, page.y(y) + 5, 10, "black", std::to_string(page.num_y - y + 1));
    }
    // The letters sit 15 units below the last line, inside the page, as in the PDF.
    const double letters_y = page.y(page.num_y) + 15;
    for (int x = 1; x <= std::min<int>(page.num_x, kColumnLetters.size()); ++x) {
      svg_text(out, page.x(x), letters_y, 10, "black", kColumnLetters.substr(x - 1, 1));
    }
  }

  const double r = cell_size / 2.0 - 2;
  const double s = cell_size / 2.0 - 5;
  const double outline_width = appearance.stone_outline_width;
  for (int x = 1; x <= page.num_x; ++x) {
    for (int y = 1; y <= page.num_y; ++y) {
      const double cx = page.x(x);
      const double cy = page.y(y);
      const Stone stone = board.get_stone(x, y);
      if (stone.is_black()) {
        // A black stone is outlined in its own colour, while white and numbered stones get a black
        // outline that keeps light discs visible on the board.
        svg_circle(out, cx, cy, r, appearance.black_stone_color, appearance.black_stone_color,
                   outline_width);
      } else if (stone.is_white()) {
        svg_circle(out, cx, cy, r, appearance.white_stone_color, "black", outline_width);
      } else if (stone.is_numbered()) {
        const bool odd = stone.number() % 2 == 1;
        svg_circle(out, cx, cy, r,
                   odd ? appearance.black_stone_color : appearance.white_stone_color, "black",
                   outline_width);
        // Baseline 0.35 em below the point centres the digits vertically.
        svg_text(out, cx, cy + 3.5, 10,
                 odd ? appearance.white_stone_color : appearance.black_stone_color,
                 std::to_string(stone.number()));
      }
      const std::optional<std::string> markup = board.get_markup(x, y);
      if (markup && !markup->empty()) svg_markup(out, cx, cy, s, *markup, stone, appearance);
    }
  }
  out << "</svg>\n";

  // Binary mode keeps the line ends as written on every platform, and trunc replaces an existing
  // file.
  std::ofstream file(file_path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write SVG file " + file_path);
  file << out.str();
  file.close();
  // Closing flushes buffered data, so errors such as a full disk may only show up now; hence this
  // second test.
  if (!file) throw std::runtime_error("cannot write SVG file " + file_path);
  return true;
}

bool export_svg(const GoBoard& board, const AppearanceSettings& appearance, int cell_size,
                int margin, const std::string& file_path) {
  return export_svg(board, appearance, cell_size, margin, true, file_path);
}

}  // namespace vemu
