#include "core/fuseki/opening_classifier.h"

#include <algorithm>
#include <optional>

namespace vemu::fuseki {
namespace {

// Lines counted from the edges, 1-based: the rules are written in these.
struct Lines {
  int from_left;
  int from_right;
  int from_top;
  int from_bottom;
};

Lines lines_of(const Move& m) { return {m.x + 1, kBoardSize - m.x, m.y + 1, kBoardSize - m.y}; }

// The corner a point belongs to (0 top left, 1 top right, 2 bottom left, 3 bottom right): both
// nearest edges at most five lines away.
std::optional<int> corner_of(const Move& m) {
  const Lines l = lines_of(m);
  const int across = std::min(l.from_left, l.from_right);
  const int down = std::min(l.from_top, l.from_bottom);
  if (across > 5 || down > 5) {
    return std::nullopt;
  }
  return (l.from_top <= 5 ? 0 : 2) + (l.from_left <= 5 ? 0 : 1);
}

// The first `count` stones of one colour within the first kOpeningLength moves.
Line stones_of(const Line& moves, char color, std::size_t count) {
  Line result;
  for (std::size_t i = 0; i < moves.size() && i < kOpeningLength && result.size() < count; ++i) {
    if (moves[i].color == color) {
      result.push_back(moves[i]);
    }
  }
  return result;
}

bool holds(const Line& stones, int x, int y) {
  return std::any_of(stones.begin(), stones.end(),
                     [&](const Move& m) { return m.x == x && m.y == y; });
}

// The rules below look at one player's first four stones in one image of the board, the
// "canonical frame": the two corners of the formation are the upper right (C1) and the lower
// right (C2), so the side they share is the right side. Trying all eight images of the stones
// puts every formation into this frame once.
using FrameRule = bool (*)(const Line& own, const Line& other);

bool any_image_for(const Line& moves, char player, FrameRule rule) {
  if (moves.size() < kOpeningLength) {
    return false;
  }
  const char opponent = player == 'B' ? 'W' : 'B';
  const Line own = stones_of(moves, player, 4);
  const Line other = stones_of(moves, opponent, 4);
  for (int s = 0; s < 8; ++s) {
    if (rule(transform(own, s), transform(other, s))) {
      return true;
    }
  }
  return false;
}

bool any_image(const Line& moves, FrameRule rule) {
  return any_image_for(moves, 'B', rule) || any_image_for(moves, 'W', rule);
}

// Points of the frame, by their lines from the right edge and from the bottom edge.
bool at(const Move& m, int from_right, int from_bottom) {
  const Lines l = lines_of(m);
  return l.from_right == from_right && l.from_bottom == from_bottom;
}
bool holds_lines(const Line& stones, int from_right, int from_bottom) {
  return std::any_of(stones.begin(), stones.end(),
                     [&](const Move& m) { return at(m, from_right, from_bottom); });
}

// The 4-4 point of C1 (Q16).
bool c1_hoshi(const Line& own) { return holds_lines(own, 4, 16); }
// A 3-4 point of C2 in either orientation (R4 or Q3).
bool c2_komoku(const Line& own) { return holds_lines(own, 3, 4) || holds_lines(own, 4, 3); }
// A stone on the right side on `line` (3 or 4) between `low` and `high` lines from the bottom.
bool side_stone(const Line& own, int line, int low, int high) {
  return std::any_of(own.begin(), own.end(), [&](const Move& m) {
    const Lines l = lines_of(m);
    return l.from_right == line && l.from_bottom >= low && l.from_bottom <= high;
  });
}

bool frame_sanrensei(const Line& own, const Line&) {
  return holds(own, 15, 3) && holds(own, 15, 15) && holds(own, 15, 9);
}
bool frame_low_chinese(const Line& own, const Line&) {
  return c1_hoshi(own) && c2_komoku(own) && side_stone(own, 3, 9, 11);
}
bool frame_high_chinese(const Line& own, const Line&) {
  return c1_hoshi(own) && c2_komoku(own) && side_stone(own, 4, 9, 11);
}
bool frame_mini_chinese(const Line& own, const Line&) {
  const bool c1_corner = c1_hoshi(own) || holds_lines(own, 3, 16) || holds_lines(own, 4, 17);
  return c1_corner && c2_komoku(own) && side_stone(own, 3, 7, 8);
}
// The komoku of C1 low towards the right side (R16), the opponent's stone in C2 and the player's
// approach to it from the right side, three to four lines from the edge and five to seven from
// the bottom; the player has no stone of their own in C2.
bool frame_kobayashi(const Line& own, const Line& other) {
  if (!holds_lines(own, 3, 16)) {
    return false;
  }
  const bool opponent_in_c2 =
      std::any_of(other.begin(), other.end(), [](const Move& m) { return corner_of(m) == 3; });
  const bool own_in_c2 =
      std::any_of(own.begin(), own.end(), [](const Move& m) { return corner_of(m) == 3; });
  return opponent_in_c2 && !own_in_c2 && (side_stone(own, 3, 5, 7) || side_stone(own, 4, 5, 7));
}

// The corners of the first four moves, when they are four different corners.
std::optional<std::array<int, 4>> four_corners(const Line& moves) {
  if (moves.size() < 4) {
    return std::nullopt;
  }
  std::array<int, 4> corners{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<int> corner = corner_of(moves[i]);
    if (!corner) {
      return std::nullopt;
    }
    corners[i] = *corner;
  }
  std::array<int, 4> sorted = corners;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    return std::nullopt;
  }
  return corners;
}

// Corners 0 and 3, and 1 and 2, face each other across the centre.
bool opposite(int a, int b) { return a + b == 3; }

}  // namespace

bool is_parallel(const Line& moves) {
  if (moves.size() < kOpeningLength) {
    return false;
  }
  const auto corners = four_corners(moves);
  return corners && (*corners)[0] != (*corners)[2] && !opposite((*corners)[0], (*corners)[2]);
}

bool is_diagonal(const Line& moves) {
  if (moves.size() < kOpeningLength) {
    return false;
  }
  const auto corners = four_corners(moves);
  return corners && opposite((*corners)[0], (*corners)[2]);
}

bool is_sanrensei(const Line& moves) { return any_image(moves, frame_sanrensei); }
bool is_low_chinese(const Line& moves) { return any_image(moves, frame_low_chinese); }
bool is_high_chinese(const Line& moves) { return any_image(moves, frame_high_chinese); }
bool is_chinese(const Line& moves) { return is_low_chinese(moves) || is_high_chinese(moves); }
bool is_mini_chinese(const Line& moves) { return any_image(moves, frame_mini_chinese); }
bool is_kobayashi(const Line& moves) { return any_image(moves, frame_kobayashi); }

CategoryMask formations_of(const Line& moves, char player) {
  CategoryMask mask = 0;
  if (any_image_for(moves, player, frame_kobayashi)) mask |= bit(Category::Kobayashi);
  if (any_image_for(moves, player, frame_sanrensei)) mask |= bit(Category::Sanrensei);
  if (any_image_for(moves, player, frame_mini_chinese)) mask |= bit(Category::MiniChinese);
  if (any_image_for(moves, player, frame_low_chinese)) {
    mask |= bit(Category::LowChinese) | bit(Category::Chinese);
  }
  if (any_image_for(moves, player, frame_high_chinese)) {
    mask |= bit(Category::HighChinese) | bit(Category::Chinese);
  }
  return mask;
}

CategoryMask classify_opening(const Line& moves) {
  if (moves.size() < kOpeningLength) {
    return 0;
  }
  CategoryMask mask = 0;
  if (is_parallel(moves)) mask |= bit(Category::Parallel);
  if (is_diagonal(moves)) mask |= bit(Category::Diagonal);
  if (is_kobayashi(moves)) mask |= bit(Category::Kobayashi);
  if (is_sanrensei(moves)) mask |= bit(Category::Sanrensei);
  if (is_mini_chinese(moves)) mask |= bit(Category::MiniChinese);
  if (is_low_chinese(moves)) mask |= bit(Category::LowChinese) | bit(Category::Chinese);
  if (is_high_chinese(moves)) mask |= bit(Category::HighChinese) | bit(Category::Chinese);
  return mask == 0 ? bit(Category::Other) : mask;
}

OpeningKey opening_key(const Line& moves) {
  const std::size_t count = std::min(moves.size(), kOpeningLength);
  const Line first(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(count));
  OpeningKey best;
  bool have = false;
  for (int s = 0; s < 8; ++s) {
    const Line image = transform(first, s);
    std::vector<std::string> black;
    std::vector<std::string> white;
    for (const Move& m : image) {
      (m.color == 'B' ? black : white).push_back(sgf_point(m.x, m.y));
    }
    std::sort(black.begin(), black.end());
    std::sort(white.begin(), white.end());
    std::string key;
    for (const std::string& p : black) key += p;
    key += '/';
    for (const std::string& p : white) key += p;
    if (!have || key < best.position) {
      best.position = std::move(key);
      best.line = image;
      have = true;
    }
  }
  return best;
}

}  // namespace vemu::fuseki
