/*
 * Reads the moves of a game record with a plain text scan and cuts them into book-like diagrams.
 * The renderer parses the record once in its constructor; generate_diagrams then picks index
 * ranges, and _create_diagram replays each range through add_move into a fresh StaticDiagram. A
 * point used twice within one range keeps its first stone and gets an overlap list, from which
 * get_footnotes makes its texts. The diagrams share one read-only list of the whole game.
 */
#include "core/diagram/static_diagram.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace vemu {

namespace {

// The first number after "SZ[" in the text, or 19 when there is none.
int read_board_size(const std::string& text) {
  const auto pos = text.find("SZ[");
  if (pos == std::string::npos) {
    return 19;
  }
  std::size_t i = pos + 3;
  int value = 0;
  int digits = 0;
  // Six digits at most keep the value within an int. The scan stops at the first other character,
  // so "SZ[19:13]" gives 19.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 6) {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  return digits > 0 ? value : 19;
}

// The 19 letters a to s are the lines of a 19-line board, so the pass "tt" does not match.
bool is_point_letter(char c) { return c >= 'a' && c <= 's'; }

}  // namespace

StaticDiagram::StaticDiagram(int first_move, int last_move, int size)
    : start_move(first_move), end_move(last_move), board_size(size) {}

// Must be called in playing order, because the first call for a point decides its stone. Example:
// moves 3, 23 and 105 on one point leave the stone 3 and the overlap list {3, 23, 105}.
void StaticDiagram::add_move(int x, int y, StoneColor color, int move_number) {
  moves.push_back({x, y, color, move_number});
  const StudyPoint point{x, y};
  const auto stone = stones.find(point);
  if (stone == stones.end()) {
    stones.emplace(point, DiagramStone{color, move_number});
    return;
  }
  // The list is created only at the second move on a point, seeded with the number of the first,
  // so each list holds at least two numbers.
  auto overlap = overlaps.find(point);
  if (overlap == overlaps.end()) {
    int first = stone->second.move_number;
    const auto first_move = std::find_if(
        moves.begin(), moves.end(), [&](const NumberedMove& m) { return m.x == x && m.y == y; });
    if (first_move != moves.end()) {
      first = first_move->move_number;
    }
    overlap = overlaps.emplace(point, std::vector<int>{first}).first;
  }
  overlap->second.push_back(move_number);
}

std::vector<std::string> StaticDiagram::get_footnotes() const {
  std::vector<std::string> notes;
  for (const auto& [point, numbers] : overlaps) {
    // Entry 0 is the first move, the one the notes refer to, so it gets no note of its own. The
    // list {3, 23, 105} gives "23 at 3" and "105 at 3".
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      notes.push_back(std::to_string(numbers[i]) + " at " + std::to_string(numbers.front()));
    }
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

// The initialisers run in the order the members are declared and each reads earlier ones, so that
// order must stay. They read sgf_content because sgf_text has been moved from.
StaticDiagramRenderer::StaticDiagramRenderer(std::string sgf_text)
    : sgf_content(std::move(sgf_text)),
      board_size(read_board_size(sgf_content)),
      moves(simple_sgf_parse(sgf_content)),
      total_moves(static_cast<int>(moves.size())) {
  auto numbered = std::make_shared<std::vector<NumberedMove>>();
  numbered->reserve(moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    numbered->push_back({moves[i].x, moves[i].y, moves[i].color, static_cast<int>(i) + 1});
  }
  numbered_moves_ = std::move(numbered);
  std::cout << "[StaticDiagramRenderer] Loaded " << total_moves << " moves from SGF" << std::endl;
}

std::vector<DiagramMove> StaticDiagramRenderer::simple_sgf_parse(const std::string& text) {
  std::vector<DiagramMove> result;
  // A move needs six characters: ";", the colour, "[", two letters and "]".
  for (std::size_t i = 0; i + 5 < text.size(); ++i) {
    if (text[i] != ';' || (text[i + 1] != 'B' && text[i + 1] != 'W') || text[i + 2] != '[' ||
        !is_point_letter(text[i + 3]) || !is_point_letter(text[i + 4]) || text[i + 5] != ']') {
      continue;
    }
    result.push_back({text[i + 3] - 'a', text[i + 4] - 'a',
                      text[i + 1] == 'B' ? StoneColor::BLACK : StoneColor::WHITE});
  }
  return result;
}

std::vector<StaticDiagram> StaticDiagramRenderer::generate_diagrams(const std::string& diagram_mode,
                                                                    int moves_per_diagram) const {
  std::vector<StaticDiagram> diagrams;
  const int total = total_moves;
  if (diagram_mode == "all") {
    diagrams.push_back(_create_diagram(0, total));
  } else if (diagram_mode == "2" || diagram_mode == "3" || diagram_mode == "4") {
    const int count = diagram_mode[0] - '0';
    // Example: 103 moves in mode "4" give 103 / 4 = 25, so the ranges are 0-25, 25-50, 50-75 and
    // 75-103, the last with 28 moves. With fewer moves than parts, all but the last are empty.
    const int per = total / count;
    for (int i = 0; i < count; ++i) {
      const int end = i == count - 1 ? total : (i + 1) * per;
      diagrams.push_back(_create_diagram(i * per, end));
    }
  } else if (diagram_mode == "moves") {
    if (moves_per_diagram <= 0) {
      throw std::invalid_argument("Moves per diagram must be positive, got " +
                                  std::to_string(moves_per_diagram));
    }
    for (int start = 0; start < total; start += moves_per_diagram) {
      diagrams.push_back(_create_diagram(start, std::min(start + moves_per_diagram, total)));
    }
  }
  return diagrams;
}

StaticDiagram StaticDiagramRenderer::_create_diagram(int start, int end) const {
  // A zero-based exclusive end equals the one-based inclusive last number, so only the start is
  // shifted: [25, 50) becomes moves 26 to 50. For an empty game the start stays 0.
  StaticDiagram diagram(start < total_moves ? start + 1 : start, end, board_size);
  diagram.all_moves = numbered_moves_;
  for (int i = std::max(start, 0); i < end && i < total_moves; ++i) {
    const auto& move = moves[static_cast<std::size_t>(i)];
    diagram.add_move(move.x, move.y, move.color, i + 1);
  }
  return diagram;
}

std::optional<DiagramMove> StaticDiagramRenderer::get_move_at(int move_number) const {
  if (move_number < 1 || move_number > total_moves) {
    return std::nullopt;
  }
  return moves[static_cast<std::size_t>(move_number - 1)];
}

}  // namespace vemu
