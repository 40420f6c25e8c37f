#pragma once

#include <compare>
#include <string>

namespace vemu {

// A joseki move as the joseki screens handle it: color "B" or "W" and a 1-based board-model point
// (x the column from the left, y the row from the top). Tenuki is (0, 0) in the joseki tree and
// (-1, -1) in a parsed joseki SGF pattern.
struct JosekiMove {
  std::string color;
  int x = 0;
  int y = 0;

  friend bool operator==(const JosekiMove&, const JosekiMove&) = default;
  friend auto operator<=>(const JosekiMove&, const JosekiMove&) = default;
};

}  // namespace vemu
