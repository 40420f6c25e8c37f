#pragma once

#include <functional>
#include <string>

#include "core/board/appearance_settings.h"
#include "core/board/go_board.h"

class QPainter;

namespace vemu {

// Vector pictures of a board with its stones, numbered stones, star points, markup and
// coordinates. Page: 2 × margin + (num_x − 1) × cell_size wide, likewise high, filled with the
// board colour; point (x, y) at (margin + (x − 1) × cell_size, margin + (y − 1) × cell_size) from
// the top-left corner. Columns are lettered "ABCDEFGHJKLMNOPQRST" from the left (at most 19
// letters), rows numbered from the bottom (the top row is num_y).

// Writes a one-page PDF titled "Go Diagram" (sizes in points). Returns false, writing nothing,
// when no QGuiApplication exists (the PDF facility needs Qt's font system). Throws
// std::invalid_argument when the board colour is not "#RRGGBB" and std::runtime_error when the
// file cannot be written.
bool export_eps(const GoBoard& board, const AppearanceSettings& appearance, int cell_size,
                int margin, bool show_coordinates, const std::string& file_path);
bool export_eps(const GoBoard& board, const AppearanceSettings& appearance, int cell_size,
                int margin, const std::string& file_path);

// Paints the PDF page of export_eps with `painter` (one unit per point, origin at the top-left
// corner). The painter may draw on any device; export_eps gives it the PDF writer.
void paint_board_page(QPainter& painter, const GoBoard& board, const AppearanceSettings& appearance,
                      int cell_size, int margin, bool show_coordinates);

// Tells whether the numbered stone `number` at board point (x, y) is black. Where moves do not
// alternate from a black first move (handicap games, side lines started by White), a printed
// diagram colours its numbered stones by who played them instead of by the parity of the number.
using NumberedStoneColor = std::function<bool(int x, int y, long long number)>;

// paint_board_page with the colours of the numbered stones given by `numbered_is_black`; an empty
// function keeps the parity rule.
void paint_board_page(QPainter& painter, const GoBoard& board, const AppearanceSettings& appearance,
                      int cell_size, int margin, bool show_coordinates,
                      const NumberedStoneColor& numbered_is_black);

// Writes an SVG document in user units. Always available (plain text writer), so it returns
// true when written. Colours and texts are written XML-escaped. Throws std::runtime_error when
// the file cannot be written.
bool export_svg(const GoBoard& board, const AppearanceSettings& appearance, int cell_size,
                int margin, bool show_coordinates, const std::string& file_path);
bool export_svg(const GoBoard& board, const AppearanceSettings& appearance, int cell_size,
                int margin, const std::string& file_path);

}  // namespace vemu
