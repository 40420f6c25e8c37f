/*
 * Turns the appearance fields into a JSON object and reads them back key by key. Reading goes
 * through two helpers that skip absent keys and reject values of the wrong kind, and it fills a
 * copy that replaces the object only once every key has passed.
 */
#include "core/board/appearance_settings.h"

#include <stdexcept>

namespace vemu {

nlohmann::json AppearanceSettings::to_dict() const {
  return nlohmann::json{{"board_color", board_color},
                        {"line_color", line_color},
                        {"black_stone_color", black_stone_color},
                        {"white_stone_color", white_stone_color},
                        {"markup_color", markup_color},
                        {"background_color", background_color},
                        {"grid_line_width", grid_line_width},
                        {"stone_outline_width", stone_outline_width}};
}

namespace {

// An absent key keeps the current value, but a key present with null is not a string and throws.
void copy_text(const nlohmann::json& dict, const char* key, std::string& field) {
  const auto it = dict.find(key);
  if (it == dict.end()) return;
  if (!it->is_string()) throw std::invalid_argument(std::string(key) + " must be a string");
  field = it->get<std::string>();
}

void copy_int(const nlohmann::json& dict, const char* key, int& field) {
  const auto it = dict.find(key);
  if (it == dict.end()) return;
  // A width written as 2.0 is held as floating point and is refused, although its value is whole.
  if (!it->is_number_integer())
    throw std::invalid_argument(std::string(key) + " must be an integer");
  field = it->get<int>();
}

}  // namespace

void AppearanceSettings::from_dict(const nlohmann::json& dict) {
  if (!dict.is_object()) throw std::invalid_argument("appearance settings must be an object");
  // If the colours are accepted and a width then throws, only this copy has changed.
  AppearanceSettings updated = *this;
  copy_text(dict, "board_color", updated.board_color);
  copy_text(dict, "line_color", updated.line_color);
  copy_text(dict, "black_stone_color", updated.black_stone_color);
  copy_text(dict, "white_stone_color", updated.white_stone_color);
  copy_text(dict, "markup_color", updated.markup_color);
  copy_text(dict, "background_color", updated.background_color);
  copy_int(dict, "grid_line_width", updated.grid_line_width);
  copy_int(dict, "stone_outline_width", updated.stone_outline_width);
  *this = updated;
}

}  // namespace vemu
