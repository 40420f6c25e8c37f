#include "core/search/pattern.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "core/search/position_key.h"

namespace vemu::search {
namespace {

std::string trim(std::string_view text) {
  const auto start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return "";
  const auto end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(start, end - start + 1));
}

bool is_number(const std::string& text) {
  return !text.empty() && text.size() <= 3 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint8_t required_color(char sign, bool swapped) {
  if (sign == '.') return PositionBoard::kEmpty;
  const bool black = (sign == 'X') != swapped;
  return black ? PositionBoard::kBlack : PositionBoard::kWhite;
}

}  // namespace

Pattern parse_pattern(std::string_view text) {
  Pattern pattern;
  std::istringstream in{std::string(text)};
  std::string raw;
  int line_number = 0;
  while (std::getline(in, raw)) {
    ++line_number;
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("at ", 0) == 0 || line == "at") {
      std::istringstream words(line.substr(2));
      std::vector<std::string> args;
      for (std::string word; words >> word;) args.push_back(word);
      if (args.size() == 1 && args[0].size() == 2 && args[0][0] >= 'a' && args[0][0] <= 's' &&
          args[0][1] >= 'a' && args[0][1] <= 's') {
        pattern.x = args[0][0] - 'a';
        pattern.y = args[0][1] - 'a';
      } else if (args.size() == 2 && is_number(args[0]) && is_number(args[1]) &&
                 std::stoi(args[0]) < kBoardSize && std::stoi(args[1]) < kBoardSize) {
        pattern.x = std::stoi(args[0]);
        pattern.y = std::stoi(args[1]);
      } else {
        throw PatternError(fmt::format(
            "line {}: the placement \"{}\" is not a point of the board (write \"at pd\" or "
            "\"at 15 3\")",
            line_number, line));
      }
      continue;
    }
    if (line == "anywhere") {
      pattern.anywhere = true;
      continue;
    }
    std::vector<char> row;
    for (const char c : line) {
      if (c == ' ' || c == '\t') continue;
      char sign = c;
      if (c == 'x') sign = 'X';
      if (c == 'o') sign = 'O';
      if (sign != 'X' && sign != 'O' && sign != '.' && sign != '?') {
        throw PatternError(fmt::format(
            "line {}: unknown sign '{}' (use X black, O white, . empty, ? any)", line_number, c));
      }
      row.push_back(sign);
    }
    if (pattern.height > 0 && static_cast<int>(row.size()) != pattern.width) {
      throw PatternError(fmt::format("line {}: the row has {} points, the rows above have {}",
                                     line_number, row.size(), pattern.width));
    }
    pattern.width = static_cast<int>(row.size());
    ++pattern.height;
    pattern.cells.insert(pattern.cells.end(), row.begin(), row.end());
  }
  if (pattern.height == 0) throw PatternError("the pattern has no grid");
  if (pattern.x + pattern.width > kBoardSize || pattern.y + pattern.height > kBoardSize) {
    throw PatternError(fmt::format("the {}x{} grid placed at {} {} does not fit on the 19x19 board",
                                   pattern.width, pattern.height, pattern.x, pattern.y));
  }
  return pattern;
}

std::string format_pattern(const Pattern& pattern) {
  std::string out = fmt::format("at {}{}\n", static_cast<char>('a' + pattern.x),
                                static_cast<char>('a' + pattern.y));
  if (pattern.anywhere) out += "anywhere\n";
  for (int r = 0; r < pattern.height; ++r) {
    for (int c = 0; c < pattern.width; ++c) {
      if (c > 0) out += ' ';
      out += pattern.at(c, r);
    }
    out += '\n';
  }
  return out;
}

PatternMatcher::PatternMatcher(const Pattern& pattern, bool swap_colours) : by_point_(kPoints) {
  // The region's points on the query board, and the constrained ones with their signs.
  std::vector<int> region;
  std::vector<std::pair<int, char>> constrained;
  for (int r = 0; r < pattern.height; ++r) {
    for (int c = 0; c < pattern.width; ++c) {
      const int point = (pattern.x + c) * kBoardSize + (pattern.y + r);
      region.push_back(point);
      if (pattern.at(c, r) != '?') constrained.emplace_back(point, pattern.at(c, r));
    }
  }
  std::set<std::vector<std::pair<int, std::uint8_t>>> seen;
  for (int swapped = 0; swapped <= (swap_colours ? 1 : 0); ++swapped) {
    for (int s = 0; s < kSymmetryCount; ++s) {
      int min_x = kBoardSize;
      int min_y = kBoardSize;
      int max_x = -1;
      int max_y = -1;
      for (const int point : region) {
        const int m = map_point_index(s, point);
        min_x = std::min(min_x, m / kBoardSize);
        max_x = std::max(max_x, m / kBoardSize);
        min_y = std::min(min_y, m % kBoardSize);
        max_y = std::max(max_y, m % kBoardSize);
      }
      const int dx_from = pattern.anywhere ? -min_x : 0;
      const int dx_to = pattern.anywhere ? kBoardSize - 1 - max_x : 0;
      const int dy_from = pattern.anywhere ? -min_y : 0;
      const int dy_to = pattern.anywhere ? kBoardSize - 1 - max_y : 0;
      for (int dx = dx_from; dx <= dx_to; ++dx) {
        for (int dy = dy_from; dy <= dy_to; ++dy) {
          std::vector<std::pair<int, std::uint8_t>> cells;
          for (const auto& [point, sign] : constrained) {
            const int m = map_point_index(s, point);
            const int bx = m / kBoardSize + dx;
            const int by = m % kBoardSize + dy;
            cells.emplace_back(bx * kBoardSize + by, required_color(sign, swapped != 0));
          }
          std::sort(cells.begin(), cells.end());
          if (!seen.insert(cells).second) continue;
          Placement placement;
          placement.symmetry = s;
          placement.dx = dx;
          placement.dy = dy;
          placement.swapped = swapped != 0;
          const auto index = static_cast<std::uint32_t>(placements_.size());
          for (const auto& [point, color] : cells) {
            if (color == PositionBoard::kBlack) add_point(placement.black, point);
            if (color == PositionBoard::kWhite) add_point(placement.white, point);
            if (color != PositionBoard::kEmpty) ++placement.stones;
            by_point_[static_cast<std::size_t>(point)].push_back(Requirement{index, color});
          }
          placements_.push_back(placement);
        }
      }
    }
  }
}

bool PatternMatcher::may_match(const PointSet& black_points, const PointSet& white_points) const {
  for (const Placement& placement : placements_) {
    if (contains(black_points, placement.black) && contains(white_points, placement.white)) {
      return true;
    }
  }
  return false;
}

int PatternMatcher::to_query(const Placement& placement, int point) const {
  const int x = point / kBoardSize - placement.dx;
  const int y = point % kBoardSize - placement.dy;
  if (x < 0 || y < 0 || x >= kBoardSize || y >= kBoardSize) return -1;
  return unmap_point_index(placement.symmetry, x * kBoardSize + y);
}

void PatternMatcher::match(std::int64_t game_id, Winner winner,
                           const std::vector<PackedMove>& moves, const PointSet& black_points,
                           const PointSet& white_points, std::vector<RawHit>& out) const {
  // Only the placements the game's points allow take part.
  std::vector<char> active(placements_.size(), 0);
  std::vector<int> missing(placements_.size(), 0);
  bool any_active = false;
  for (std::size_t k = 0; k < placements_.size(); ++k) {
    const Placement& p = placements_[k];
    if (contains(black_points, p.black) && contains(white_points, p.white)) {
      active[k] = 1;
      missing[k] = p.stones;
      any_active = true;
    }
  }
  if (!any_active) return;
  int matching = 0;
  std::size_t last_zeroed = 0;
  for (std::size_t k = 0; k < placements_.size(); ++k) {
    if (active[k] != 0 && missing[k] == 0) {
      if (matching == 0) last_zeroed = k;
      ++matching;
    }
  }
  const auto change = [&](int point, std::uint8_t before, std::uint8_t after) {
    if (before == after) return;
    for (const Requirement& r : by_point_[static_cast<std::size_t>(point)]) {
      if (active[r.placement] == 0) continue;
      int& m = missing[r.placement];
      const int delta = (r.color == before ? 1 : 0) - (r.color == after ? 1 : 0);
      if (delta == 0) continue;
      if (m == 0) --matching;
      m += delta;
      if (m == 0) {
        ++matching;
        last_zeroed = r.placement;
      }
    }
  };
  const auto record = [&](int move_number, std::size_t next_index) {
    std::size_t k = last_zeroed;
    if (active[k] == 0 || missing[k] != 0) {
      for (k = 0; k < placements_.size() && (active[k] == 0 || missing[k] != 0); ++k) {
      }
    }
    const Placement& placement = placements_[k];
    RawHit raw;
    raw.hit.game_id = game_id;
    raw.hit.move_number = move_number;
    raw.hit.swapped = placement.swapped;
    raw.winner = winner;
    if (placement.swapped && winner != kNoWinner) {
      raw.winner = winner == kBlackWon ? kWhiteWon : kBlackWon;
    }
    if (next_index < moves.size()) {
      SearchMove next = unpack_move(moves[next_index]);
      if (placement.swapped) next.color = next.color == 'B' ? 'W' : 'B';
      if (next.is_pass()) {
        raw.hit.next_move = next;
      } else {
        const int q = to_query(placement, next.x * kBoardSize + next.y);
        if (q >= 0) raw.hit.next_move = SearchMove{next.color, q / kBoardSize, q % kBoardSize};
      }
    }
    out.push_back(raw);
  };

  thread_local PositionBoard board(false);
  board.clear();
  std::size_t i = 0;
  for (; i < moves.size() && is_setup(moves[i]); ++i) {
    const int point = packed_point(moves[i]);
    if (point >= kPoints) continue;
    const std::uint8_t color =
        (moves[i] & kWhiteBit) != 0 ? PositionBoard::kWhite : PositionBoard::kBlack;
    change(point, board.at(point), color);
    board.place(point, color);
  }
  bool was_matching = matching > 0;
  if (was_matching) record(0, i);
  int move_number = 0;
  for (; i < moves.size(); ++i) {
    const SearchMove move = unpack_move(moves[i]);
    ++move_number;
    if (!move.is_pass()) {
      const int point = move.x * kBoardSize + move.y;
      const std::uint8_t before = board.at(point);
      board.play(move);
      change(point, before, board.at(point));
      const std::uint8_t captured_color =
          move.color == 'B' ? PositionBoard::kWhite : PositionBoard::kBlack;
      for (const int p : board.captured()) change(p, captured_color, PositionBoard::kEmpty);
    }
    const bool now = matching > 0;
    if (now && !was_matching) record(move_number, i + 1);
    was_matching = now;
  }
}

}  // namespace vemu::search
