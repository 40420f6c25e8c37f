#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fuseki/fuseki_move.h"

namespace vemu::fuseki {

// The opening categories of the fuseki mode, in the order of its buttons. A game may belong to
// several (a Low Chinese is also a Chinese Opening and usually a Parallel Fuseki); Other holds
// the classified games that belong to none of the first eight.
enum class Category : int {
  Parallel = 0,
  Diagonal,
  Chinese,
  Kobayashi,
  Sanrensei,
  LowChinese,
  HighChinese,
  MiniChinese,
  Other,
};

inline constexpr int kCategoryCount = 9;
// The number of moves a game needs to be classified, and the length of its opening key.
inline constexpr std::size_t kOpeningLength = 8;

using CategoryMask = std::uint32_t;

constexpr CategoryMask bit(Category category) {
  return CategoryMask{1} << static_cast<int>(category);
}

// Which categories the first moves of a game belong to. Only the first kOpeningLength moves are
// read. A game shorter than that has mask 0 (unclassified); otherwise the mask holds at least one
// bit, Other alone when no rule matches. The rules, each tried under all eight symmetries, are
// written out in the README ("Fuseki categories").
CategoryMask classify_opening(const Line& moves);

// The formation categories (Chinese family, Sanrensei, Kobayashi) that `player` ('B' or 'W')
// built with their own first stones: whose choice the opening was.
CategoryMask formations_of(const Line& moves, char player);

// Each rule on its own, for tests and for the description texts.
bool is_parallel(const Line& moves);
bool is_diagonal(const Line& moves);
bool is_sanrensei(const Line& moves);
bool is_chinese(const Line& moves);
bool is_low_chinese(const Line& moves);
bool is_high_chinese(const Line& moves);
bool is_mini_chinese(const Line& moves);
bool is_kobayashi(const Line& moves);

// The position after the first kOpeningLength moves (fewer when the line is shorter) reduced
// over the eight symmetries: the same key for every image and every move order reaching it.
struct OpeningKey {
  // Black's points, then "/" and White's, each sorted, as SGF points, in the smallest image.
  std::string position;
  // The moves in that image, in the order played.
  Line line;
};
OpeningKey opening_key(const Line& moves);

}  // namespace vemu::fuseki
