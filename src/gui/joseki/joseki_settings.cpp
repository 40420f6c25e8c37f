/*
 * Holds the joseki screen's settings as one JSON object that starts as a copy of the built-in
 * defaults and is overlaid with the values of a file. Loading accepts values of whatever type the
 * file has; the typed getters check the type on reading and fall back to the default of the key.
 * The constructor does not read the file, so load() must be called for saved values to take
 * effect, and changes reach the disk through save(). File errors are logged and not thrown to the
 * caller.
 */
#include "gui/joseki/joseki_settings.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/util/logging.h"
#include "core/util/paths.h"

namespace vemu {

namespace {

spdlog::logger& settings_log() { return log("joseki_mode"); }

}  // namespace

// Built once on the first call and shared by reference. The type of a default matters as much as
// its value, since a getter uses the default only when it has the type asked for.
const nlohmann::ordered_json& JosekiSettings::defaults() {
  static const nlohmann::ordered_json values = {{"first_move_color", "black"},
                                                {"label_style", "letters"},
                                                {"show_coordinates", true},
                                                {"auto_next", false},
                                                {"show_last_move", true},
                                                {"guess_mode", false},
                                                {"guess_play_as", "black"},
                                                {"guess_hint_region", false},
                                                {"replay_mode", false},
                                                {"replay_play_as", "random"},
                                                {"replay_corner", "random"},
                                                {"replay_symmetry", "random"},
                                                {"replay_hint_region", true},
                                                {"replay_max_attempts", 3},
                                                {"replay_show_wrong_click", true},
                                                {"replay_period", "session"}};
  return values;
}

std::filesystem::path JosekiSettings::default_path() {
  return paths::data_dir() / "joseki_settings.json";
}

JosekiSettings::JosekiSettings(std::optional<std::filesystem::path> path)
    : path_(path ? std::move(*path) : default_path()), values_(defaults()) {}

void JosekiSettings::load() {
  // Starting from the defaults drops values held before, so a second load() does not mix two
  // states.
  values_ = defaults();
  std::error_code ec;
  // A missing file is the normal first start: the defaults stay and nothing is logged.
  if (!std::filesystem::exists(path_, ec)) {
    return;
  }
  try {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
      throw std::runtime_error("cannot open " + path_.string());
    }
    const nlohmann::ordered_json saved = nlohmann::ordered_json::parse(in);
    if (!saved.is_object()) {
      throw std::runtime_error("the file does not hold a JSON object");
    }
    // Keys absent from the file keep their defaults, and keys without a default are kept too, so
    // save() writes them back.
    for (const auto& [key, value] : saved.items()) {
      values_[key] = value;
    }
  } catch (const std::exception& e) {
    // An unreadable file gives the full set of defaults, not a mixture.
    values_ = defaults();
    settings_log().error("Failed to load joseki settings: {}", e.what());
  }
}

bool JosekiSettings::save() const {
  try {
    std::filesystem::create_directories(path_.parent_path());
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    if (!out) {
      throw std::runtime_error("cannot write " + path_.string());
    }
    out << values_.dump(2);
    // Closing flushes the buffer, so a write error such as a full disk may show up only now; the
    // stream is tested again before success is reported.
    out.close();
    if (!out) {
      throw std::runtime_error("cannot write " + path_.string());
    }
    return true;
  } catch (const std::exception& e) {
    settings_log().error("Failed to save joseki settings: {}", e.what());
    return false;
  }
}

void JosekiSettings::reset_to_defaults() { values_ = defaults(); }

// A saved "yes" for show_coordinates is a string, so the default true is returned. A key without a
// boolean default gives false.
bool JosekiSettings::get_bool(const std::string& key) const {
  const auto it = values_.find(key);
  if (it != values_.end() && it->is_boolean()) {
    return it->get<bool>();
  }
  const auto fallback = defaults().find(key);
  return fallback != defaults().end() && fallback->is_boolean() && fallback->get<bool>();
}

std::string JosekiSettings::get_string(const std::string& key) const {
  const auto it = values_.find(key);
  if (it != values_.end() && it->is_string()) {
    return it->get<std::string>();
  }
  const auto fallback = defaults().find(key);
  return fallback != defaults().end() && fallback->is_string() ? fallback->get<std::string>()
                                                               : std::string();
}

// A saved 5.0 is not an integer in JSON terms, so replay_max_attempts would give its default 3. A
// key without an integer default gives 0.
int JosekiSettings::get_int(const std::string& key) const {
  const auto it = values_.find(key);
  if (it != values_.end() && it->is_number_integer()) {
    return it->get<int>();
  }
  const auto fallback = defaults().find(key);
  return fallback != defaults().end() && fallback->is_number_integer() ? fallback->get<int>() : 0;
}

// The range is applied on reading and the stored value is left as it is: 0 gives 1, 25 gives 10.
int JosekiSettings::replay_max_attempts() const {
  return std::clamp(get_int("replay_max_attempts"), 1, 10);
}

}  // namespace vemu
