/*
 * Turns moves and lines of an opening under the eight board symmetries, reads and writes them as
 * SGF-style text, and replays them on a GoBoard. Points are zero-based from the top left; replay
 * and display_point convert them to the board's one-based points and to labels. Parsing stops at
 * the first node it cannot use and replay at the first move the board refuses, so each works on a
 * prefix of its input.
 */
#include "core/fuseki/fuseki_move.h"

#include <utility>

#include "core/board/go_board.h"

namespace vemu::fuseki {

Move transform(const Move& move, int s) {
  int x = move.x;
  int y = move.y;
  // The transposition must come before the mirrors, because inverse_symmetry relies on that order.
  // With s = 5, (15, 3) becomes (3, 15) and then (15, 15).
  if ((s & 4) != 0) {
    std::swap(x, y);
  }
  if ((s & 1) != 0) {
    x = kBoardSize - 1 - x;
  }
  if ((s & 2) != 0) {
    y = kBoardSize - 1 - y;
  }
  return {move.color, x, y};
}

int inverse_symmetry(int s) {
  // A transposition followed by one mirror is a quarter turn; its inverse mirrors the other axis.
  if ((s & 4) != 0 && (s & 3) != 0 && (s & 3) != 3) {
    // Flipping both mirror bits exchanges 5 and 6: 5 takes (2, 3) to (15, 2), and 6 takes (15, 2)
    // back to (2, 3).
    return 4 | ((s & 3) ^ 3);
  }
  return s;
}

Line transform(const Line& line, int s) {
  Line result;
  result.reserve(line.size());
  for (const Move& move : line) {
    result.push_back(transform(move, s));
  }
  return result;
}

std::string sgf_point(int x, int y) {
  if (x < 0 || y < 0 || x >= kBoardSize || y >= kBoardSize) {
    return {};
  }
  return {static_cast<char>('a' + x), static_cast<char>('a' + y)};
}

Line parse_main_line(std::string_view text, std::size_t limit) {
  Line line;
  std::size_t i = 0;
  while (i < text.size() && line.size() < limit) {
    if (text[i] == ';' || text[i] == ' ' || text[i] == '\n' || text[i] == '\r') {
      ++i;
      continue;
    }
    const char color = text[i];
    if ((color != 'B' && color != 'W') || i + 1 >= text.size() || text[i + 1] != '[') {
      break;
    }
    const std::size_t close = text.find(']', i + 2);
    if (close == std::string_view::npos) {
      break;
    }
    const std::string_view value = text.substr(i + 2, close - i - 2);
    if (value.size() != 2) {
      break;  // a pass ("" or "tt" beyond the board) ends the opening
    }
    const int x = value[0] - 'a';
    const int y = value[1] - 'a';
    // Uppercase letters give negative values and letters after 's' give 19 or more; both end the
    // line, keeping the moves read so far.
    if (x < 0 || y < 0 || x >= kBoardSize || y >= kBoardSize) {
      break;
    }
    line.push_back({color, x, y});
    i = close + 1;
  }
  return line;
}

std::string format_line(const Line& line) {
  std::string text;
  for (const Move& move : line) {
    if (!text.empty()) {
      text += ';';
    }
    text += move.color;
    text += '[';
    // A point off the board would leave "B[]" here, where parse_main_line stops reading.
    text += sgf_point(move.x, move.y);
    text += ']';
  }
  return text;
}

std::size_t replay(const Line& line, GoBoard& board) {
  board.clear_board();
  board.previous_board.reset();
  std::size_t played = 0;
  for (const Move& move : line) {
    const Stone there = board.get_stone(move.x + 1, move.y + 1);
    if (there.is_black() || there.is_white()) {
      break;
    }
    if (!board.set_stone(move.x + 1, move.y + 1,
                         move.color == 'B' ? Stone::black() : Stone::white())) {
      break;
    }
    ++played;
  }
  return played;
}

std::string display_point(int x, int y) {
  static constexpr const char* kColumns = "ABCDEFGHJKLMNOPQRST";
  if (x < 0 || y < 0 || x >= kBoardSize || y >= kBoardSize) {
    return "?";
  }
  return std::string(1, kColumns[x]) + std::to_string(kBoardSize - y);
}

}  // namespace vemu::fuseki
