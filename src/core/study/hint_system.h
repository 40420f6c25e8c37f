#pragma once

#include <optional>
#include <tuple>

namespace vemu {

// A square of board points (zero-based, bounds inclusive) that always lies inside the board.
struct HintRegion {
  // Builds the square of side `size` (limited to 1..10) around the centre: for a side s it runs
  // from centre - (s - 1) / 2 to centre + s - 1 - (s - 1) / 2 on each axis, and is shifted back
  // onto the board without changing its side where it sticks out.
  HintRegion(int center_x, int center_y, int size, int board_size = 19);

  // True when (x, y) lies within the inclusive bounds.
  bool contains(int x, int y) const;

  // (min_x, min_y, max_x, max_y).
  std::tuple<int, int, int, int> get_bounds() const;

  bool operator==(const HintRegion&) const = default;

  int center_x;
  int center_y;
  int size;
  int board_size;
  int min_x = 0;
  int min_y = 0;
  int max_x = 0;
  int max_y = 0;
};

// Chooses where a hint square around the move to be guessed lies: flush in a corner when the
// move is near one or the square is large, otherwise shifted by a random offset drawn from the
// process-wide engine (vemu::rng()), so the move is not simply the centre.
class HintSystem {
 public:
  explicit HintSystem(int board_size = 19);

  // Makes a new region of the requested size that contains the (clamped) target, keeps it as
  // hint_region and returns it. Sizes 1 or less give the target point alone; 10 or more give the
  // 10 by 10 square in the nearest corner; 2 to 9 give the corner square when the target is
  // within size - 2 points of both edges of a corner, else a randomly offset square.
  HintRegion create_hint(int target_x, int target_y, int size);

  void enable_hint();
  // Disables hints and forgets the last region.
  void disable_hint();
  // True when hints are enabled and a region exists.
  bool is_hint_active() const;
  // The last region while hints are enabled, otherwise nothing.
  std::optional<HintRegion> get_hint_region() const;
  // True when the attempt number has reached show_hint_after.
  bool should_show_hint(int attempt_number) const;

  int board_size;
  std::optional<HintRegion> hint_region;
  bool hint_enabled = false;
  int show_hint_after = 2;
};

}  // namespace vemu
