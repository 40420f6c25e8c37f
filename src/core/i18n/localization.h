#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemu {

// The interface texts in English and Ukrainian, the process-wide current language and the saved
// language preference. The class has no instances: its state belongs to the process and is used
// from the interface thread only.
//
// The saved preference is read the first time any operation of the class runs (the launcher
// touches it before building a window), so the first window already uses the saved language.
// Texts are looked up when widgets are built; nothing is notified when the language changes.
class Localization {
 public:
  Localization() = delete;

  // The supported languages in display order: ("en", "English"), ("uk", "Українська").
  static const std::vector<std::pair<std::string, std::string>>& supported_languages();

  // True when `code` names a supported language.
  static bool is_supported(std::string_view code);

  // The display name of a supported language code ("English"), or the code itself otherwise.
  static std::string display_name(std::string_view code);

  // Makes a supported code current and saves it in the preference file. An unsupported code is
  // ignored without a message: neither the language nor the file changes. A failure to save is
  // logged as a warning and the change still holds for the running process.
  static void set_language(std::string_view code);

  // The current language code, "en" until a preference is loaded or set.
  static std::string get_language();

  // The text of `key` in the current language. A key missing from that table gives
  // `default_text` when it is not empty, otherwise the key itself. There is no per-key fallback
  // from Ukrainian to English.
  static std::string get(std::string_view key, std::string_view default_text = {});

  // Reads the preference file (language_config.json in the data folder). A supported code in its
  // member "language" (default "en" when missing) becomes current; an unsupported one leaves the
  // current language as it is. A missing file is silently ignored; an unreadable or malformed one
  // is logged as a warning and leaves the current language as it is.
  static void load_language_preference();

  // Every key of the string table of `code` (the English table for an unsupported code), sorted.
  static std::vector<std::string> keys(std::string_view code);

  // The preference file: language_config.json in the data folder.
  static std::filesystem::path preference_file_path();
};

// The short lookup windows call while they build their widgets; the same as Localization::get.
// Inside a QObject subclass write vemu::tr(...): the inherited QObject::tr hides this function.
std::string tr(std::string_view key, std::string_view default_text = {});

}  // namespace vemu
