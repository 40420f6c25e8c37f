/*
 * Turns a game record into printed pages, as one PDF or as one SVG per page. Both writers take the
 * same path: plan() selects the content and lays it out in points, paint_book_page draws each
 * page, the output gathers in memory, and publish puts it on disk through temporary files.
 * Measuring and drawing share book_font and a resolution of 72 dpi, so the widths used by the
 * layout fit the painted text. No file is created until every page has been painted.
 */
#include "gui/book/book_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <atomic>
#include <cerrno>
#include <memory>
#include <random>
#include <stdexcept>
#include <system_error>

#include "core/board/appearance_settings.h"
#include "core/board/go_board.h"
#include "gui/board/vector_export.h"

namespace vemu {

namespace fs = std::filesystem;

namespace {

// The board pictures use the vector export with a cell of 24 units, the smallest that its stone
// numbers (three digits in Helvetica 10) fit in, so that the numbers print as large as they can
// once the picture is scaled to its box. The paper stays white.
constexpr int kCellSize = 24;
// Distance from the outer grid lines to the picture's edge, in the same units as the cell;
// paint_diagram needs it to work out the scale.
constexpr int kBoardMargin = 26;

// Used both to measure and to paint texts; a different font in either place would make lines miss
// their planned width.
QFont book_font(double size, bool bold) {
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(size);
  font.setBold(bold);
  return font;
}

// Papers other than the two named ones keep their exact size in points; ExactMatch stops Qt from
// replacing it with a similar standard size.
QPageSize page_size(const BookPaper& paper) {
  if (paper.name == "A4") return QPageSize(QPageSize::A4);
  if (paper.name == "Letter") return QPageSize(QPageSize::Letter);
  return QPageSize(QSizeF(paper.width, paper.height), QPageSize::Point, QString(),
                   QPageSize::ExactMatch);
}

void paint_diagram(QPainter& painter, const BookDiagram& diagram, const PlacedDiagram& placed) {
  const int size = diagram.board_size;
  GoBoard board(size, size);
  // Who owns each stone, row by row from 1-based coordinates: on a 19 × 19 board point (4, 3) is
  // at index 2 × 19 + 3 = 41. Numbered stones would otherwise be coloured by the parity of their
  // number.
  std::vector<char> black(static_cast<std::size_t>(size) * size, 0);
  for (const BookStone& stone : diagram.stones) {
    const bool is_black = stone.color == StoneColor::BLACK;
    black[static_cast<std::size_t>(stone.y - 1) * size + (stone.x - 1)] = is_black ? 1 : 0;
    // A number of zero or less means a plain stone; a numbered one gets its colour from the table
    // above.
    board.board.stone(stone.x, stone.y) = stone.number > 0 ? Stone::numbered(stone.number)
                                          : is_black       ? Stone::black()
                                                           : Stone::white();
    if (!stone.label.empty()) board.board.markup(stone.x, stone.y) = "Label:" + stone.label;
  }
  AppearanceSettings appearance;
  appearance.board_color = "#FFFFFF";
  // The unscaled side of the picture: 2 × 26 + 18 × 24 = 484 units for a 19 × 19 board.
  const double picture = 2.0 * kBoardMargin + (size - 1) * kCellSize;
  painter.save();
  // Moved before scaling, so that placed.x and placed.y count in page points. A side of 242 points
  // then gives a factor of 0.5 and cells of 12 points.
  painter.translate(placed.x, placed.y);
  painter.scale(placed.side / picture, placed.side / picture);
  paint_board_page(painter, board, appearance, kCellSize, kBoardMargin, true,
                   [&black, size](int x, int y, long long) {
                     return black[static_cast<std::size_t>(y - 1) * size + (x - 1)] != 0;
                   });
  // Undoes the move and the scale, which would otherwise apply to the next diagram and the page's
  // texts.
  painter.restore();
}

// A new file beside `out` that nobody else uses, created empty with the usual permissions.
fs::path create_temporary_beside(const fs::path& out) {
  // Shared by all threads of the process, so books written at the same time get different names.
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  // A bare file name has no parent path and means the current folder. Staying in the target's
  // folder matters because rename cannot cross file systems.
  const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "book.pdf", process 4711, counter 0 and random part 52314 this gives
    // ".book.pdf.4711.052314.part".
    const fs::path candidate =
        folder / ("." + out.filename().string() + "." + std::to_string(::getpid()) + "." +
                  std::to_string(counter++) + std::to_string(seed() % 100000) + ".part");
    // O_EXCL makes the call fail when the name exists, so another file is never taken over; the
    // umask narrows the 0666.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Only a name already in use is worth another try; other errors, such as a missing folder, are
    // reported at once.
    if (errno != EEXIST) {
      throw std::runtime_error("cannot write " + out.string() + ": " +
                               std::error_code(errno, std::generic_category()).message());
    }
  }
  throw std::runtime_error("cannot write " + out.string() + ": no free temporary name");
}

// Writes to `file` but names `shown` in errors, so that the user reads the chosen path and not the
// temporary one.
void write_bytes(const fs::path& file, const fs::path& shown, const QByteArray& bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0;
  // write() may take fewer bytes than offered, so the loop goes on from `done`; a call interrupted
  // by a signal is repeated.
  for (qsizetype done = 0; ok && done < bytes.size();) {
    const ssize_t n =
        ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += n;
  }
  // Saved first because close() may overwrite errno.
  const int error = errno;
  // Some write errors surface only at close, so a failing close fails the whole write.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    throw std::runtime_error("cannot write " + shown.string() + ": " +
                             std::error_code(error, std::generic_category()).message());
  }
}

// Writes every (path, bytes) under a temporary name, then renames them all; on failure removes
// what it wrote, so either every file is there or none is.
void publish(const std::vector<std::pair<fs::path, QByteArray>>& files) {
  std::vector<fs::path> temporaries;
  try {
    for (const auto& [path, bytes] : files) {
      // Listed before its bytes are written, so the cleanup below also finds a half-written file.
      temporaries.push_back(create_temporary_beside(path));
      write_bytes(temporaries.back(), path, bytes);
    }
    // Renaming starts only when all contents are complete; each rename replaces an existing target
    // in one step.
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (::rename(temporaries[i].c_str(), files[i].first.c_str()) != 0) {
        throw std::runtime_error("cannot write " + files[i].first.string() + ": " +
                                 std::error_code(errno, std::generic_category()).message());
      }
    }
  } catch (...) {
    // Receives removal errors so that they do not throw and hide the exception being passed on.
    std::error_code ignored;
    for (const fs::path& temporary : temporaries) fs::remove(temporary, ignored);
    throw;
  }
}

// Kept together because the diagrams placed on the pages are indexes into content.diagrams.
struct Plan {
  BookContent content;
  std::vector<BookPage> pages;
};

Plan plan(std::string_view sgf_text, const BookOptions& options) {
  Plan plan;
  plan.content = plan_book_content(sgf_text, options.content);
  plan.pages = layout_book(plan.content, options.layout, book_text_width());
  return plan;
}

// Leaves `files` empty for the caller to fill in.
BookWriteResult result_of(const Plan& plan) {
  BookWriteResult result;
  result.pages = static_cast<int>(plan.pages.size());
  for (const BookDiagram& diagram : plan.content.diagrams) {
    (diagram.kind == BookDiagram::Kind::Main ? result.diagrams : result.variations) += 1;
  }
  return result;
}

// The game name wins; without one, an unknown player becomes "?", as in "? (B) vs X (W)" for an
// empty black name.
std::string title_of(const BookGameInfo& info) {
  if (!info.game_name.empty()) return info.game_name;
  return (info.black.empty() ? "?" : info.black) + " (B) vs " +
         (info.white.empty() ? "?" : info.white) + " (W)";
}

}  // namespace

TextWidth book_text_width() {
  // Metrics of a 72-dpi PDF page, on a device that is never painted on.
  struct Device {
    // Declared before the writer, which holds a pointer to it and must be destroyed first.
    QBuffer buffer;
    QPdfWriter writer{&buffer};
    Device() { writer.setResolution(72); }
  };
  auto device = std::make_shared<Device>();
  // Capturing the shared pointer keeps the device alive as long as any copy of the returned
  // function.
  return [device](std::string_view text, double size, bool bold) {
    const QFontMetricsF metrics(book_font(size, bold), &device->writer);
    return metrics.horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  };
}

void paint_book_page(QPainter& painter, const BookContent& content, const BookPage& page) {
  for (const PlacedDiagram& placed : page.diagrams) {
    // at() throws for an index outside the content instead of reading past its end.
    paint_diagram(painter, content.diagrams.at(placed.diagram), placed);
  }
  painter.setPen(Qt::black);
  for (const PlacedText& text : page.texts) {
    painter.setFont(book_font(text.size, text.bold));
    // The y value is the baseline of the text, not its top edge.
    painter.drawText(QPointF(text.x, text.baseline), QString::fromStdString(text.text));
  }
}

BookWriteResult write_book_pdf(std::string_view sgf_text, const BookOptions& options,
                               const fs::path& out) {
  // Planned first, so a record that cannot be printed throws before any output is begun.
  const Plan book = plan(sgf_text, options);
  QByteArray bytes;
  {
    // The inner block destroys painter, writer and buffer before `bytes` is published.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QString::fromStdString(title_of(book.content.info)));
    writer.setCreator(QStringLiteral("Vemu Study"));
    // Makes one painter unit one point, the unit of the layout.
    writer.setResolution(72);
    writer.setPageSize(page_size(options.layout.paper));
    // Without margins the origin is the corner of the sheet, as paint_book_page expects.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error("cannot write " + out.string());
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < book.pages.size(); ++i) {
      // The writer already starts on a first page, so three pages need only two calls.
      if (i > 0) writer.newPage();
      paint_book_page(painter, book.content, book.pages[i]);
    }
    if (!painter.end()) throw std::runtime_error("cannot write " + out.string());
  }
  publish({{out, bytes}});
  BookWriteResult result = result_of(book);
  result.files.push_back(out);
  return result;
}

// Only the last extension is split off: "a.b.svg" with number 3 gives "a.b-3.svg", and a plain
// "book" gives "book-3.svg".
fs::path book_svg_page_path(const fs::path& out, int number) {
  fs::path page = out;
  page.replace_filename(out.stem().string() + "-" + std::to_string(number) +
                        (out.has_extension() ? out.extension().string() : ".svg"));
  return page;
}

BookWriteResult write_book_svg(std::string_view sgf_text, const BookOptions& options,
                               const fs::path& out) {
  const Plan book = plan(sgf_text, options);
  const BookPaper& paper = options.layout.paper;
  std::vector<std::pair<fs::path, QByteArray>> files;
  for (const BookPage& page : book.pages) {
    QByteArray bytes;
    {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QSvgGenerator generator;
      generator.setOutputDevice(&buffer);
      generator.setResolution(72);
      // QSize holds whole numbers, so the sides are rounded (595.3 to 595, 841.9 to 842), while
      // the view box keeps the exact size for the coordinates.
      generator.setSize(
          QSize(static_cast<int>(paper.width + 0.5), static_cast<int>(paper.height + 0.5)));
      generator.setViewBox(QRectF(0, 0, paper.width, paper.height));
      generator.setTitle(QString::fromStdString(title_of(book.content.info)));
      generator.setDescription(
          QStringLiteral("Page %1 of %2").arg(page.number).arg(book.pages.size()));
      QPainter painter;
      if (!painter.begin(&generator)) throw std::runtime_error("cannot write " + out.string());
      painter.setRenderHint(QPainter::Antialiasing);
      // An SVG has no paper of its own, so the white sheet is painted first, under everything
      // else.
      painter.fillRect(QRectF(0, 0, paper.width, paper.height), Qt::white);
      paint_book_page(painter, book.content, page);
      // Completes the document; `bytes` is moved away only after this block.
      painter.end();
    }
    files.emplace_back(book_svg_page_path(out, page.number), std::move(bytes));
  }
  // Called once with all pages, so an error while painting a later page leaves no earlier one on
  // disk.
  publish(files);
  BookWriteResult result = result_of(book);
  for (auto& [path, bytes] : files) result.files.push_back(path);
  return result;
}

}  // namespace vemu
