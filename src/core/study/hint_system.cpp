/*
 * Builds a square of board points around a target point and decides when it may be shown.
 * create_hint clamps the target, chooses a corner square or a randomly shifted one, and stores the
 * result in hint_region; the HintRegion constructor turns centre and side into bounds, with
 * fit_axis pushing them back onto the board. Creating a region and enabling hints are separate
 * steps, and the region is handed out by get_hint_region only while the flag is set.
 */
#include "core/study/hint_system.h"

#include <algorithm>

#include "core/util/random.h"

namespace vemu {

namespace {

// Places [center - below, center + above] on 0..last without changing its length.
std::pair<int, int> fit_axis(int center, int below, int above, int last) {
  int low = center - below;
  int high = center + above;
  // Both ends move by the same overshoot: centre 1 with 2 points either side gives -1..3, which
  // becomes 0..4. Only one end is corrected, so the span must not be longer than the board.
  if (low < 0) {
    high -= low;
    low = 0;
  } else if (high > last) {
    low -= high - last;
    high = last;
  }
  return {low, high};
}

}  // namespace

HintRegion::HintRegion(int cx, int cy, int requested_size, int board)
    : center_x(cx), center_y(cy), size(std::clamp(requested_size, 1, 10)), board_size(board) {
  const int last = board_size - 1;
  // An even side has no middle point, so the extra point goes to the high side: side 4 gives 1
  // below and 2 above.
  const int below = (size - 1) / 2;
  const int above = size - 1 - below;
  std::tie(min_x, max_x) = fit_axis(center_x, below, above, last);
  std::tie(min_y, max_y) = fit_axis(center_y, below, above, last);
}

bool HintRegion::contains(int x, int y) const {
  return x >= min_x && x <= max_x && y >= min_y && y <= max_y;
}

std::tuple<int, int, int, int> HintRegion::get_bounds() const {
  return {min_x, min_y, max_x, max_y};
}

HintSystem::HintSystem(int board) : board_size(board) {}

HintRegion HintSystem::create_hint(int target_x, int target_y, int size) {
  const int last = board_size - 1;
  const int x = std::clamp(target_x, 0, last);
  const int y = std::clamp(target_y, 0, last);

  // A region built around a corner point is shifted flush into that corner.
  auto corner_region = [&](bool right, bool bottom, int side) {
    // The centre is the corner point itself, and fit_axis does the shifting: side 5 at 18 on a
    // 19-line board goes from 16..20 to 14..18.
    return HintRegion(right ? last : 0, bottom ? last : 0, side, board_size);
  };

  if (size <= 1) {
    hint_region = HintRegion(x, y, size, board_size);
  } else if (size >= 10) {
    const int mid = board_size / 2;
    // On a 19-line board mid is 9, so 9 counts as the high half. The squares cover 0..9 and 9..18,
    // so the target is inside either way.
    hint_region = corner_region(x >= mid, y >= mid, 10);
  } else {
    // With size 5, t is 4: 0..3 is near the low edge and 15..18 near the high one. A target near
    // just one edge takes the random branch.
    const int t = size - 1;
    const bool low_x = x < t;
    const bool high_x = x > last - t;
    const bool low_y = y < t;
    const bool high_y = y > last - t;
    if (low_x && low_y) {
      hint_region = corner_region(false, false, size);
    } else if (high_x && low_y) {
      hint_region = corner_region(true, false, size);
    } else if (low_x && high_y) {
      hint_region = corner_region(false, true, size);
    } else if (high_x && high_y) {
      hint_region = corner_region(true, true, size);
    } else {
      // The offset stays within the shorter arm of the square, so the target remains covered. Size
      // 5 allows -2..2; size 2 allows no shift.
      const int m = (size - 1) / 2;
      const int ox = randint(-m, m);
      const int oy = randint(-m, m);
      hint_region =
          HintRegion(std::clamp(x - ox, 0, last), std::clamp(y - oy, 0, last), size, board_size);
    }
  }
  return *hint_region;
}

void HintSystem::enable_hint() { hint_enabled = true; }

void HintSystem::disable_hint() {
  hint_enabled = false;
  hint_region.reset();
}

bool HintSystem::is_hint_active() const { return hint_enabled && hint_region.has_value(); }

std::optional<HintRegion> HintSystem::get_hint_region() const {
  // A region may already be stored while hints are off, so the flag is tested first.
  if (!hint_enabled) {
    return std::nullopt;
  }
  return hint_region;
}

bool HintSystem::should_show_hint(int attempt_number) const {
  return attempt_number >= show_hint_after;
}

}  // namespace vemu
