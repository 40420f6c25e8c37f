#include "core/search/pattern.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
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

PatternMatcher::PatternMatcher(const Pattern& pattern, bool swap_colours) {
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
  std::vector<std::vector<Requirement>> stones_at(kPoints);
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
              continue;
            }
            add_point(color == PositionBoard::kBlack ? placement.black : placement.white, point);
            ++placement.stones;
            stones_at[p].push_back(Requirement{index, color});
          }
          placement.empty_end = static_cast<std::uint32_t>(empty_cells_.size());
          if (placement.stones == 0) stoneless_.push_back(index);
          placements_.push_back(placement);
        }
      }
    }
  }
  stone_begin_.assign(3 * kPoints + 1, 0);
  for (int p = 0; p < kPoints; ++p) {
    for (const Requirement& r : stones_at[static_cast<std::size_t>(p)]) {
      ++stone_begin_[static_cast<std::size_t>(3 * p + r.color) + 1];
    }
  }
  for (std::size_t i = 1; i < stone_begin_.size(); ++i) stone_begin_[i] += stone_begin_[i - 1];
  stone_list_.resize(stone_begin_.back());
  std::vector<std::uint32_t> next(stone_begin_.begin(), stone_begin_.end() - 1);
  for (int p = 0; p < kPoints; ++p) {
    for (const Requirement& r : stones_at[static_cast<std::size_t>(p)]) {
      stone_list_[next[static_cast<std::size_t>(3 * p + r.color)]++] = r.placement;
    }
  }
  words_ = (placements_.size() + 63) / 64;
  empty_at_.assign(kPoints * words_, 0);
  for (std::size_t k = 0; k < placements_.size(); ++k) {
    const Placement& placement = placements_[k];
    for (std::uint32_t i = placement.empty_begin; i < placement.empty_end; ++i) {
      empty_at_[empty_cells_[i] * words_ + k / 64] |= std::uint64_t{1} << (k % 64);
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

constexpr std::uint32_t kNotMatching = 0xffffffffu;

// The memory of one thread's matching, reused from game to game. Between games every slot is
// kNotMatching.
struct MatchScratch {
  std::vector<int> missing;
  // Bit k: placement k stands.
  std::vector<std::uint64_t> standing;
  std::vector<std::uint32_t> slot;
  std::vector<std::uint32_t> matching;
  std::array<std::uint8_t, kPoints> cells{};
  PointSet occupied{};
};

}  // namespace

// The state of the placements while one game is followed. A placement stands when no stone of
// it is missing, and matches when it stands and none of its empty points is occupied. Only the
// matching placements are kept in a list: a standing placement with an occupied empty point can
// only come to match when a capture empties that point, and is looked at then. Every change of a
// point goes through change(), in the order the game makes them; `last_zeroed` is the placement
// that came to match last (the highest-numbered one among those of one change).
class PatternMatcher::Run {
 public:
  // Only the placements of `enabled` (bit k for placement k; null: all) take part: the others
  // must be known never to match in the game.
  Run(const PatternMatcher& matcher, MatchScratch& scratch, const std::uint64_t* enabled)
      : m_(matcher), s_(scratch) {
    const std::size_t n = m_.placements_.size();
    if (s_.slot.size() != n) s_.slot.assign(n, kNotMatching);
    s_.standing.assign(m_.words_, 0);
    s_.missing.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const bool on = enabled == nullptr || (enabled[k / 64] >> (k % 64) & 1) != 0;
      // A disabled placement never comes to stand.
      s_.missing[k] = on ? m_.placements_[k].stones : kPoints + 1;
    }
    s_.matching.clear();
    s_.cells.fill(PositionBoard::kEmpty);
    s_.occupied = {};
    for (const std::uint32_t k : m_.stoneless_) {
      if (s_.missing[k] != 0) continue;
      if (s_.matching.empty()) last_zeroed = k;
      set_standing(k, true);
      start_matching(k);
    }
  }
  ~Run() {
    for (const std::uint32_t k : s_.matching) s_.slot[k] = kNotMatching;
    s_.matching.clear();
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  std::uint8_t at(int point) const { return s_.cells[static_cast<std::size_t>(point)]; }
  bool any_matching() const { return !s_.matching.empty(); }

  void change(int point, std::uint8_t before, std::uint8_t after) {
    if (before == after) return;
    const auto p = static_cast<std::size_t>(point);
    s_.cells[p] = after;
    const std::uint64_t bit = std::uint64_t{1} << (p % 64);
    if (after == PositionBoard::kEmpty) {
      s_.occupied[p / 64] &= ~bit;
    } else {
      s_.occupied[p / 64] |= bit;
    }
    std::int64_t zeroed = -1;
    // The placements that needed the stone that goes lose it; those that need the one that
    // comes gain it. (A placement has one requirement on a point, so none is in both lists.)
    if (before != PositionBoard::kEmpty) {
      const std::uint32_t* list = m_.stone_list_.data();
      for (std::uint32_t i = m_.stone_begin_[3 * p + before],
                         e = m_.stone_begin_[3 * p + before + 1];
           i < e; ++i) {
        const std::uint32_t k = list[i];
        int& missing = s_.missing[k];
        if (missing == 0) {
          set_standing(k, false);
          if (s_.slot[k] != kNotMatching) stop_matching(k);
        }
        ++missing;
      }
    }
    if (after != PositionBoard::kEmpty) {
      const std::uint32_t* list = m_.stone_list_.data();
      for (std::uint32_t i = m_.stone_begin_[3 * p + after], e = m_.stone_begin_[3 * p + after + 1];
           i < e; ++i) {
        const std::uint32_t k = list[i];
        if (--s_.missing[k] != 0) continue;
        set_standing(k, true);
        if (unblocked(k)) {
          start_matching(k);
          zeroed = std::max<std::int64_t>(zeroed, k);
        }
      }
    }
    const bool was_empty = before == PositionBoard::kEmpty;
    const bool is_empty = after == PositionBoard::kEmpty;
    if (was_empty && !is_empty) {
      // The matching placements that need the point empty stop matching. (One that came to
      // match in this change needs a stone here, not an empty point.)
      for (std::size_t i = 0; i < s_.matching.size();) {
        const std::uint32_t k = s_.matching[i];
        if (has_point(m_.placements_[k].empty, point)) {
          stop_matching(k);
        } else {
          ++i;
        }
      }
    } else if (!was_empty && is_empty) {
      // The standing placements that need the point empty may come to match.
      const std::uint64_t* watchers = &m_.empty_at_[p * m_.words_];
      for (std::size_t w = 0; w < m_.words_; ++w) {
        for (std::uint64_t bits = watchers[w] & s_.standing[w]; bits != 0; bits &= bits - 1) {
          const auto k =
              static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
          if (s_.slot[k] == kNotMatching && unblocked(k)) {
            start_matching(k);
            zeroed = std::max<std::int64_t>(zeroed, k);
          }
        }
      }
    }
    if (zeroed >= 0) last_zeroed = static_cast<std::size_t>(zeroed);
  }

  // The placement a hit reports: the one that came to match last, or when it no longer
  // matches, the first matching one.
  std::size_t reported() const {
    if (s_.slot[last_zeroed] != kNotMatching) return last_zeroed;
    return *std::min_element(s_.matching.begin(), s_.matching.end());
  }

  std::size_t last_zeroed = 0;

 private:
  // Whether every empty point of the placement is empty.
  bool unblocked(std::uint32_t k) const {
    return !intersects(m_.placements_[k].empty, s_.occupied);
  }

  void set_standing(std::uint32_t k, bool on) {
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    if (on) {
      s_.standing[k / 64] |= bit;
    } else {
      s_.standing[k / 64] &= ~bit;
    }
  }

  void start_matching(std::uint32_t k) {
    s_.slot[k] = static_cast<std::uint32_t>(s_.matching.size());
    s_.matching.push_back(k);
  }

  void stop_matching(std::uint32_t k) {
    const std::uint32_t slot = s_.slot[k];
    const std::uint32_t last = s_.matching.back();
    s_.matching[slot] = last;
    s_.slot[last] = slot;
    s_.matching.pop_back();
    s_.slot[k] = kNotMatching;
  }

  const PatternMatcher& m_;
  MatchScratch& s_;
};

void PatternMatcher::match(std::int64_t game_id, Winner winner,
                           const std::vector<PackedMove>& moves, const PointSet& black_points,
                           const PointSet& white_points, std::vector<RawHit>& out,
                           const PointSet* unstable_points) const {
  const auto color_of = [](PackedMove m) {
    return (m & kWhiteBit) != 0 ? PositionBoard::kWhite : PositionBoard::kBlack;
  };
  // With few placements, those that cannot match in this game are found from the move list:
  // a placement can only match from the move its last stone first comes on (`from`) on, and only
  // before an empty point of it that is not unstable is first occupied, for that stone stays.
  // When the points of the others are free of unstable points, each holds the first stone
  // played on it from then on, and the move list alone tells when the pattern appears.
  std::uint64_t enabled = ~std::uint64_t{0};
  PointSet area{};
  bool replay = true;
  if (unstable_points != nullptr && placements_.size() <= kMoveListPlacements) {
    constexpr std::uint16_t kNever = 0xffff;
    // first[c][p]: the move number at which a stone of colour c (0 Black, 1 White) first comes
    // on p; 0 for a setup stone.
    thread_local std::array<std::array<std::uint16_t, kPoints>, 2> first;
    first[0].fill(kNever);
    first[1].fill(kNever);
    std::uint16_t number = 0;
    for (const PackedMove m : moves) {
      if (!is_setup(m)) ++number;
      const int point = packed_point(m);
      if (point >= kPoints) continue;
      std::uint16_t& f = first[(m & kWhiteBit) != 0 ? 1 : 0][static_cast<std::size_t>(point)];
      if (f == kNever) f = is_setup(m) ? 0 : number;
    }
    enabled = 0;
    for (std::size_t k = 0; k < placements_.size(); ++k) {
      const Placement& p = placements_[k];
      if (!contains(black_points, p.black) || !contains(white_points, p.white)) continue;
      std::uint16_t from = 0;
      for (std::size_t w = 0; w < p.black.size(); ++w) {
        for (std::uint64_t bits = p.black[w]; bits != 0; bits &= bits - 1) {
          from =
              std::max(from, first[0][w * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
        }
        for (std::uint64_t bits = p.white[w]; bits != 0; bits &= bits - 1) {
          from =
              std::max(from, first[1][w * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
        }
      }
      bool possible = true;
      for (std::size_t w = 0; w < p.empty.size() && possible; ++w) {
        for (std::uint64_t bits = p.empty[w] & ~(*unstable_points)[w]; bits != 0;
             bits &= bits - 1) {
          const std::size_t q = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
          if (std::min(first[0][q], first[1][q]) <= from) {
            possible = false;
            break;
          }
        }
      }
      if (!possible) continue;
      enabled |= std::uint64_t{1} << k;
      for (std::size_t i = 0; i < area.size(); ++i) area[i] |= p.black[i] | p.white[i] | p.empty[i];
    }
    if (enabled == 0) return;
    replay = intersects(area, *unstable_points);
  }
  thread_local MatchScratch scratch;
  Run run(*this, scratch, placements_.size() <= 64 ? &enabled : nullptr);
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

  if (!replay) {
    // Only the points of the enabled placements matter; none of them ever changes again once
    // a stone is on it.
    std::size_t i = 0;
    for (; i < moves.size() && is_setup(moves[i]); ++i) {
      const int point = packed_point(moves[i]);
      if (point < kPoints && has_point(area, point)) {
        run.change(point, run.at(point), color_of(moves[i]));
      }
    }
    bool was_matching = run.any_matching();
    if (was_matching) record(0, i);
    int move_number = 0;
    for (; i < moves.size(); ++i) {
      ++move_number;
      const int point = packed_point(moves[i]);
      if (point >= kPoints || !has_point(area, point)) continue;
      run.change(point, run.at(point), color_of(moves[i]));
      const bool now = run.any_matching();
      if (now && !was_matching) record(move_number, i + 1);
      was_matching = now;
    }
    return;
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
  bool was_matching = run.any_matching();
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
    const bool now = run.any_matching();
    if (now && !was_matching) record(move_number, i + 1);
    was_matching = now;
  }
}

}  // namespace vemu::search
