#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vemu {

// The joseki screen's settings, kept in "joseki_settings.json" in the data folder: one JSON
// object written with an indentation of 2 spaces.
//
// Loading lays the saved keys over the defaults: missing keys keep their defaults and keys this
// program does not know are carried along and written back unchanged. An unreadable file is
// logged ("Failed to load joseki settings: ...") and the defaults are used. The typed readers
// fall back to the default of a key whose saved value has the wrong type, so a hand-edited file
// never stops the screen.
class JosekiSettings {
 public:
  // The defaults, in the order they are written.
  static const nlohmann::ordered_json& defaults();

  // The settings file: "joseki_settings.json" in the per-user data folder.
  static std::filesystem::path default_path();

  // Settings at the default path, or at `path` when given. Nothing is read until load().
  explicit JosekiSettings(std::optional<std::filesystem::path> path = std::nullopt);

  // Reads the file over the defaults (see the class comment). A missing file gives the defaults
  // without a message.
  void load();
  // Writes the whole map, creating the folder when missing. A failure is logged as "Failed to
  // save joseki settings: ..." and otherwise ignored; returns false then.
  bool save() const;
  // Replaces every setting by the defaults (unknown keys are dropped). Does not save.
  void reset_to_defaults();

  // Typed readers; a missing key or a value of the wrong type gives the key's default.
  bool get_bool(const std::string& key) const;
  std::string get_string(const std::string& key) const;
  int get_int(const std::string& key) const;

  // Sets one value in memory; call save() to write it.
  void set(const std::string& key, const nlohmann::ordered_json& value) { values_[key] = value; }

  // "replay_max_attempts" limited to 1..10.
  int replay_max_attempts() const;

  const nlohmann::ordered_json& values() const { return values_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  nlohmann::ordered_json values_;
};

}  // namespace vemu
