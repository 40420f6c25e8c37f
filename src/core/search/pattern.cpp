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

PatternMatcher::PatternMatcher(const Pattern& pattern, bool swap_colours)
    : stones_at_(kPoints), empty_at_(kPoints) {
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
          placement.empty_begin = static_cast<std::uint32_t>(empty_cells_.size());
          const auto index = static_cast<std::uint32_t>(placements_.size());
          for (const auto& [point, color] : cells) {
            const auto p = static_cast<std::size_t>(point);
            if (color == PositionBoard::kEmpty) {
              add_point(placement.empty, point);
              empty_cells_.push_back(static_cast<std::uint16_t>(point));
              empty_at_[p].push_back(index);
              continue;
            }
            add_point(color == PositionBoard::kBlack ? placement.black : placement.white, point);
            ++placement.stones;
            stones_at_[p].push_back(Requirement{index, color});
          }
          placement.empty_end = static_cast<std::uint32_t>(empty_cells_.size());
          if (placement.stones == 0) stoneless_.push_back(index);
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

namespace {

constexpr std::uint32_t kNotStanding = 0xffffffffu;

// The memory of one thread's matching, reused from game to game. Between games every slot is
// kNotStanding.
struct MatchScratch {
  std::vector<int> missing;
  std::vector<int> blocked;
  std::vector<std::uint32_t> slot;
  std::vector<std::uint32_t> standing;
  std::array<std::uint8_t, kPoints> cells{};
};

}  // namespace

// The state of the placements while one game is followed. A placement matches when it stands
// (no stone of it is missing) and none of its empty points is occupied (blocked). Every change
// of a point goes through change(), in the order the game makes them; `last_zeroed` is the
// placement that came to match last (the highest-numbered one among those of one change).
class PatternMatcher::Run {
 public:
  Run(const PatternMatcher& matcher, MatchScratch& scratch) : m_(matcher), s_(scratch) {
    const std::size_t n = m_.placements_.size();
    if (s_.slot.size() != n) s_.slot.assign(n, kNotStanding);
    s_.blocked.resize(n);
    s_.missing.resize(n);
    for (std::size_t k = 0; k < n; ++k) s_.missing[k] = m_.placements_[k].stones;
    s_.standing.clear();
    s_.cells.fill(PositionBoard::kEmpty);
    for (const std::uint32_t k : m_.stoneless_) {
      if (matching == 0) last_zeroed = k;
      stand(k);
    }
  }
  ~Run() {
    for (const std::uint32_t k : s_.standing) s_.slot[k] = kNotStanding;
    s_.standing.clear();
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  std::uint8_t at(int point) const { return s_.cells[static_cast<std::size_t>(point)]; }

  void change(int point, std::uint8_t before, std::uint8_t after) {
    if (before == after) return;
    const auto p = static_cast<std::size_t>(point);
    s_.cells[p] = after;
    std::int64_t zeroed = -1;
    for (const Requirement& r : m_.stones_at_[p]) {
      const int delta = (r.color == before ? 1 : 0) - (r.color == after ? 1 : 0);
      if (delta == 0) continue;
      int& missing = s_.missing[r.placement];
      if (missing == 0) leave(r.placement);
      missing += delta;
      if (missing == 0 && stand(r.placement)) zeroed = std::max<std::int64_t>(zeroed, r.placement);
    }
    const int occupied = (after != PositionBoard::kEmpty ? 1 : 0) -
                         (before != PositionBoard::kEmpty ? 1 : 0);
    if (occupied != 0 && !s_.standing.empty()) {
      // A placement that came to stand in this change has no empty point here.
      const std::vector<std::uint32_t>& watchers = m_.empty_at_[p];
      if (s_.standing.size() <= watchers.size()) {
        for (const std::uint32_t k : s_.standing) {
          if (has_point(m_.placements_[k].empty, point) && block(k, occupied)) {
            zeroed = std::max<std::int64_t>(zeroed, k);
          }
        }
      } else {
        for (const std::uint32_t k : watchers) {
          if (s_.slot[k] != kNotStanding && block(k, occupied)) {
            zeroed = std::max<std::int64_t>(zeroed, k);
          }
        }
      }
    }
    if (zeroed >= 0) last_zeroed = static_cast<std::size_t>(zeroed);
  }

  bool matches(std::size_t k) const { return s_.slot[k] != kNotStanding && s_.blocked[k] == 0; }

  // The placement a hit reports: the one that came to match last, or when it no longer
  // matches, the first matching one.
  std::size_t reported() const {
    if (matches(last_zeroed)) return last_zeroed;
    std::uint32_t first = kNotStanding;
    for (const std::uint32_t k : s_.standing) {
      if (s_.blocked[k] == 0) first = std::min(first, k);
    }
    return first;
  }

  int matching = 0;
  std::size_t last_zeroed = 0;

 private:
  // Starts watching a placement whose stones all stand; true when it matches.
  bool stand(std::uint32_t k) {
    const Placement& placement = m_.placements_[k];
    int blocked = 0;
    for (std::uint32_t i = placement.empty_begin; i < placement.empty_end; ++i) {
      blocked += s_.cells[m_.empty_cells_[i]] != PositionBoard::kEmpty ? 1 : 0;
    }
    s_.blocked[k] = blocked;
    s_.slot[k] = static_cast<std::uint32_t>(s_.standing.size());
    s_.standing.push_back(k);
    if (blocked != 0) return false;
    ++matching;
    return true;
  }

  void leave(std::uint32_t k) {
    if (s_.blocked[k] == 0) --matching;
    const std::uint32_t slot = s_.slot[k];
    const std::uint32_t last = s_.standing.back();
    s_.standing[slot] = last;
    s_.slot[last] = slot;
    s_.standing.pop_back();
    s_.slot[k] = kNotStanding;
  }

  // Adds `delta` occupied empty points to a standing placement; true when it comes to match.
  bool block(std::uint32_t k, int delta) {
    int& blocked = s_.blocked[k];
    if (blocked == 0) --matching;
    blocked += delta;
    if (blocked != 0) return false;
    ++matching;
    return true;
  }

  const PatternMatcher& m_;
  MatchScratch& s_;
};

void PatternMatcher::match(std::int64_t game_id, Winner winner,
                           const std::vector<PackedMove>& moves, const PointSet& black_points,
                           const PointSet& white_points, std::vector<RawHit>& out,
                           const PointSet* unstable_points) const {
  thread_local MatchScratch scratch;
  Run run(*this, scratch);
  const auto record = [&](int move_number, std::size_t next_index) {
    const Placement& placement = placements_[run.reported()];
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
  const auto color_of = [](PackedMove m) {
    return (m & kWhiteBit) != 0 ? PositionBoard::kWhite : PositionBoard::kBlack;
  };

  // The points of the placements the game's points allow: when the game never takes a stone
  // off them (nor puts one on an occupied one), each holds the first stone played on it from
  // then on, and the move list alone tells when the pattern appears.
  if (unstable_points != nullptr && placements_.size() <= kMoveListPlacements) {
    PointSet area{};
    bool any = false;
    for (const Placement& p : placements_) {
      if (!contains(black_points, p.black) || !contains(white_points, p.white)) continue;
      any = true;
      for (std::size_t i = 0; i < area.size(); ++i) area[i] |= p.black[i] | p.white[i] | p.empty[i];
    }
    if (!any) return;
    if (!intersects(area, *unstable_points)) {
      std::size_t i = 0;
      for (; i < moves.size() && is_setup(moves[i]); ++i) {
        const int point = packed_point(moves[i]);
        if (point < kPoints && has_point(area, point)) run.change(point, run.at(point), color_of(moves[i]));
      }
      bool was_matching = run.matching > 0;
      if (was_matching) record(0, i);
      int move_number = 0;
      for (; i < moves.size(); ++i) {
        ++move_number;
        const int point = packed_point(moves[i]);
        if (point >= kPoints || !has_point(area, point)) continue;
        run.change(point, run.at(point), color_of(moves[i]));
        const bool now = run.matching > 0;
        if (now && !was_matching) record(move_number, i + 1);
        was_matching = now;
      }
      return;
    }
  }

  thread_local PositionBoard board(false);
  board.clear();
  std::size_t i = 0;
  for (; i < moves.size() && is_setup(moves[i]); ++i) {
    const int point = packed_point(moves[i]);
    if (point >= kPoints) continue;
    const std::uint8_t color = color_of(moves[i]);
    run.change(point, board.at(point), color);
    board.place(point, color);
  }
  bool was_matching = run.matching > 0;
  if (was_matching) record(0, i);
  int move_number = 0;
  for (; i < moves.size(); ++i) {
    const SearchMove move = unpack_move(moves[i]);
    ++move_number;
    if (!move.is_pass()) {
      const int point = move.x * kBoardSize + move.y;
      const std::uint8_t before = board.at(point);
      board.play(move);
      run.change(point, before, board.at(point));
      const std::uint8_t captured_color =
          move.color == 'B' ? PositionBoard::kWhite : PositionBoard::kBlack;
      for (const int p : board.captured()) run.change(p, captured_color, PositionBoard::kEmpty);
    }
    const bool now = run.matching > 0;
    if (now && !was_matching) record(move_number, i + 1);
    was_matching = now;
  }
}

}  // namespace vemu::search
