#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/book/book_content.h"

namespace vemu {

// Where everything of a book goes on its pages, in points (1/72 inch) from the top-left corner of
// the page. Pure geometry: the caller measures text (TextWidth) and paints the pages.

struct BookPaper {
  std::string name;
  double width = 0;
  double height = 0;
};

// "A4" (595.28 × 841.89) or "Letter" (612 × 792), in any letter case; std::invalid_argument for
// any other name.
BookPaper book_paper(std::string_view name);

struct BookLayoutOptions {
  BookPaper paper = book_paper("A4");
  // 1: one diagram with its text under it per page; 2: two per page, the text beside each
  // diagram; 4: a 2 × 2 grid, the text under each diagram. Anything else: std::invalid_argument.
  int diagrams_per_page = 1;
};

// The width in points of a UTF-8 text set in the book's font at `size` points, bold or not.
using TextWidth = std::function<double(std::string_view text, double size, bool bold)>;

struct PlacedText {
  double x = 0;         // left end of the text
  double baseline = 0;  // from the top of the page
  double size = 10;
  bool bold = false;
  std::string text;
};

// A square box holding the picture of content.diagrams[diagram]: the board with its
// coordinates, scaled to `side` points.
struct PlacedDiagram {
  std::size_t diagram = 0;
  double x = 0;
  double y = 0;
  double side = 0;
};

struct BookPage {
  int number = 1;
  std::vector<PlacedText> texts;
  std::vector<PlacedDiagram> diagrams;
};

// Lays the book out: the title block at the top of page 1, then the diagrams in order, each with
// its caption, footnotes and comments (the move number, a colon, the text). A main-line diagram
// starts a new slot (a page, a half page or a quarter, after diagrams_per_page); a side-line
// diagram is drawn smaller and shares the slot of the diagram before it when it fits. Text that
// does not fit its slot goes on in the next one under the caption "... (continued)". Every page
// ends with "Page N of M" centred at its foot.
std::vector<BookPage> layout_book(const BookContent& content, const BookLayoutOptions& options,
                                  const TextWidth& width);

// Breaks `text` into lines no wider than `max_width`: at spaces, and between two characters of
// the Chinese, Japanese and Korean scripts, which are written without spaces. A word wider than
// a line is broken between characters. Spaces at the breaks are dropped.
std::vector<std::string> wrap_text(std::string_view text, double max_width, double size, bool bold,
                                   const TextWidth& width);

}  // namespace vemu
