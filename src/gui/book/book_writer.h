#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/book/book_content.h"
#include "core/book/book_layout.h"

class QPainter;

namespace vemu {

// Prints a game as a book: plan_book_content and layout_book decide what goes where, and the
// pages are painted here with the vector export's board pictures (paint_board_page) and Qt's
// fonts, which embed the glyphs of every script the texts use.

struct BookOptions {
  BookContentOptions content;
  BookLayoutOptions layout;
};

struct BookWriteResult {
  int pages = 0;
  int diagrams = 0;    // main-line diagrams
  int variations = 0;  // side-line diagrams
  // The files written: the PDF, or one SVG per page.
  std::vector<std::filesystem::path> files;
};

// The width of a text in the book's font, measured for a 72-dpi page (one unit per point).
// Needs a QGuiApplication.
TextWidth book_text_width();

// Paints one page (one unit per point, origin at the top-left corner).
void paint_book_page(QPainter& painter, const BookContent& content, const BookPage& page);

// Writes the book of the game in `sgf_text` as one PDF at `out`. The file is written under a
// temporary name in the same folder and renamed when complete, so a failure leaves no file (and
// an existing file at `out` as it was). Throws std::invalid_argument for a record that cannot be
// printed (see plan_book_content) and std::runtime_error when the file cannot be written. Needs a
// QGuiApplication; may run on any thread.
BookWriteResult write_book_pdf(std::string_view sgf_text, const BookOptions& options,
                               const std::filesystem::path& out);

// Writes one SVG document per page: "book.svg" gives "book-1.svg", "book-2.svg", ... Every page
// is written under a temporary name first and all are renamed at the end, so a failure leaves
// none of them. Errors as write_book_pdf.
BookWriteResult write_book_svg(std::string_view sgf_text, const BookOptions& options,
                               const std::filesystem::path& out);

// The SVG file of page `number` for the output path `out` ("book.svg" → "book-3.svg").
std::filesystem::path book_svg_page_path(const std::filesystem::path& out, int number);

}  // namespace vemu
