/*
 * Checks that the appearance settings survive a trip through a JSON dictionary, that a partial
 * dictionary changes just the keys it names, and that a bad dictionary changes nothing.
 */
#include "core/board/appearance_settings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vemu {
namespace {

TEST(AppearanceSettings, DictRoundTripAndPartialUpdate) {
  AppearanceSettings settings;
  const nlohmann::json dict = settings.to_dict();
  EXPECT_EQ(dict.size(), 8u);
  EXPECT_EQ(dict["board_color"], "#E8B06F");
  EXPECT_EQ(dict["background_color"], "#F5F5F5");
  EXPECT_EQ(dict["grid_line_width"], 1);

  // The unknown key is ignored and the absent board_color keeps its default.
  settings.from_dict({{"line_color", "#333333"}, {"stone_outline_width", 2}, {"other", 5}});
  EXPECT_EQ(settings.line_color, "#333333");
  EXPECT_EQ(settings.stone_outline_width, 2);
  EXPECT_EQ(settings.board_color, "#E8B06F");

  AppearanceSettings copy;
  copy.from_dict(settings.to_dict());
  EXPECT_EQ(copy, settings);
}

TEST(AppearanceSettings, WrongKindsAreRejectedWithoutChange) {
  AppearanceSettings settings;
  // The line colour is valid on its own, but the bad width beside it must keep it from being
  // applied; the comparison with fresh settings below would show a half-finished update.
  EXPECT_THROW(settings.from_dict({{"line_color", "#111111"}, {"grid_line_width", "thick"}}),
               std::invalid_argument);
  EXPECT_THROW(settings.from_dict(nlohmann::json::array()), std::invalid_argument);
  EXPECT_EQ(settings, AppearanceSettings{});
}

}  // namespace
}  // namespace vemu
