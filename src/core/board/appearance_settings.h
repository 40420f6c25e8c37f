#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace vemu {

// The colours and line widths a board is drawn with. Colours are "#RRGGBB" texts or colour
// names. The map form (to_dict / from_dict) uses the field names as keys.
struct AppearanceSettings {
  std::string board_color = "#E8B06F";  // fill of the grid area
  std::string line_color = "#000000";   // grid lines and star points
  std::string black_stone_color = "#000000";
  std::string white_stone_color = "#FFFFFF";
  std::string markup_color = "#FF0000";      // used by the SVG export; the screen draws red
  std::string background_color = "#F5F5F5";  // carried only
  int grid_line_width = 1;                   // width of inner grid lines
  int stone_outline_width = 1;               // width of stone outlines

  // A JSON object with exactly the eight keys above.
  nlohmann::json to_dict() const;
  // Copies each of the eight keys present in `dict` and leaves the other fields unchanged; other
  // keys are ignored. Throws std::invalid_argument when `dict` is not an object or a present key
  // has a value of the wrong kind (a colour must be a string, a width an integer), in which case
  // no field changes.
  void from_dict(const nlohmann::json& dict);

  bool operator==(const AppearanceSettings&) const = default;
};

}  // namespace vemu
