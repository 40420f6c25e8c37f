#include "core/study/hint_system.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "core/util/random.h"

namespace vemu {
namespace {

using Bounds = std::tuple<int, int, int, int>;

TEST(HintRegionTest, BuildsAroundTheCentreAndShiftsOntoTheBoard) {
  struct Case {
    int cx, cy, size;
    Bounds expected;
  };
  const Case cases[] = {
      {8, 11, 5, {6, 9, 10, 13}},
      {9, 9, 4, {8, 8, 11, 11}},   // even sides reach one point further
                                   // right and down
      {0, 18, 4, {0, 15, 3, 18}},  // shifted up from the left edge and down from the bottom
      {18, 0, 10, {9, 0, 18, 9}},
      {7, 7, 1, {7, 7, 7, 7}},
      {7, 7, 0, {7, 7, 7, 7}},
      {9, 9, 15, {5, 5, 14, 14}},  // limited to 10
  };
  for (const auto& c : cases) {
    const HintRegion region(c.cx, c.cy, c.size);
    EXPECT_EQ(region.get_bounds(), c.expected) << c.cx << "," << c.cy << " size " << c.size;
    EXPECT_EQ(region.size, std::clamp(c.size, 1, 10));
  }
  const HintRegion region(8, 11, 5);
  EXPECT_TRUE(region.contains(6, 9));
  EXPECT_TRUE(region.contains(10, 13));
  EXPECT_FALSE(region.contains(11, 13));
  EXPECT_FALSE(region.contains(6, 8));
}

TEST(HintSystemTest, CornerAndSingleCases) {
  struct Case {
    int x, y, size;
    Bounds expected;
  };
  const Case cases[] = {
      {2, 1, 5, {0, 0, 4, 4}},        // top-left corner
      {5, 4, 9, {0, 0, 8, 8}},        // t = 8: still the top-left corner
      {16, 1, 5, {14, 0, 18, 4}},     // top-right
      {1, 17, 3, {0, 16, 2, 18}},     // bottom-left
      {17, 16, 4, {15, 15, 18, 18}},  // bottom-right
      {12, 3, 10, {9, 0, 18, 9}},     // size 10: nearest corner, top-right
      {3, 12, 12, {0, 9, 9, 18}},     // sizes above 10 give the size-10 square
      {9, 9, 11, {9, 9, 18, 18}},     // the midline belongs to the high side
      {8, 8, 15, {0, 0, 9, 9}},      {4, 4, 1, {4, 4, 4, 4}},
      {4, 4, 0, {4, 4, 4, 4}},       {-3, 25, 1, {0, 18, 0, 18}},  // target clamped onto the board
      {0, 0, 2, {0, 0, 1, 1}},
  };
  HintSystem hints;
  for (const auto& c : cases) {
    const auto region = hints.create_hint(c.x, c.y, c.size);
    EXPECT_EQ(region.get_bounds(), c.expected) << c.x << "," << c.y << " size " << c.size;
    EXPECT_EQ(hints.hint_region, region);
  }
}

TEST(HintSystemTest, EveryTargetAndSizeStaysOnTheBoardAndContainsTheTarget) {
  seed(12345);
  HintSystem hints;
  for (int size = 2; size <= 12; ++size) {
    const int side = std::min(size, 10);
    for (int x = 0; x < 19; ++x) {
      for (int y = 0; y < 19; ++y) {
        for (int draw = 0; draw < 5; ++draw) {
          const auto r = hints.create_hint(x, y, size);
          ASSERT_TRUE(r.contains(x, y)) << x << "," << y << " size " << size;
          ASSERT_GE(r.min_x, 0);
          ASSERT_GE(r.min_y, 0);
          ASSERT_LE(r.max_x, 18);
          ASSERT_LE(r.max_y, 18);
          ASSERT_EQ(r.max_x - r.min_x + 1, side);
          ASSERT_EQ(r.max_y - r.min_y + 1, side);
        }
      }
    }
  }
}

TEST(HintSystemTest, OffsetsAreRandomAndRepeatableUnderASeed) {
  // Size 4 at (15, 3) is not in a corner (t = 3 needs x > 15 and y < 3), so m = 1: the square's
  // left column is one of 13, 14, 15 and its top row one of 1, 2, 3.
  HintSystem hints;
  std::set<std::pair<int, int>> origins;
  seed(7);
  std::vector<Bounds> first_run;
  for (int i = 0; i < 200; ++i) {
    const auto r = hints.create_hint(15, 3, 4);
    origins.emplace(r.min_x, r.min_y);
    first_run.push_back(r.get_bounds());
  }
  EXPECT_EQ(origins.size(), 9u);
  for (const auto& [x, y] : origins) {
    EXPECT_GE(x, 13);
    EXPECT_LE(x, 15);
    EXPECT_GE(y, 1);
    EXPECT_LE(y, 3);
  }
  seed(7);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(hints.create_hint(15, 3, 4).get_bounds(), first_run[static_cast<size_t>(i)]);
  }
}

TEST(HintSystemTest, AccessorsFollowTheSwitch) {
  HintSystem hints;
  EXPECT_FALSE(hints.is_hint_active());
  hints.create_hint(9, 9, 3);
  EXPECT_FALSE(hints.is_hint_active());
  EXPECT_FALSE(hints.get_hint_region().has_value());
  hints.enable_hint();
  EXPECT_TRUE(hints.is_hint_active());
  EXPECT_TRUE(hints.get_hint_region().has_value());
  hints.disable_hint();
  EXPECT_FALSE(hints.hint_region.has_value());
  EXPECT_FALSE(hints.should_show_hint(1));
  EXPECT_TRUE(hints.should_show_hint(2));
}

}  // namespace
}  // namespace vemu
