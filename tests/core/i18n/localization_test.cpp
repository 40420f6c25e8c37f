/*
 * Tests the translated texts and the file that remembers the chosen language. The language and the
 * log are shared by the whole process and the file lives under HOME, so a fixture gives each test
 * a temporary home and a log sink of its own and afterwards puts things back. Within that frame
 * the tests compare the two text tables, look up texts with tr(), and follow the preference
 * through saving, loading and failure.
 */
#include "core/i18n/localization.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "core/util/logging.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that comparisons are exact to the byte. A file that cannot be opened
// gives an empty string.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the code under test reads it.
  std::ofstream(file, std::ios::binary) << text;
}

// Points HOME at a fresh temporary folder, captures the localization log, and leaves the
// process in English with the real HOME restored.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) {
      saved_home_ = home;
    }
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vemu_i18n_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    // HOME has to change before set_language, which saves the preference; otherwise the user's own
    // file would be overwritten.
    setenv("HOME", home_.c_str(), 1);
    Localization::set_language("en");
    // set_language has just written this file, and each test should start without one.
    fs::remove(config_file());
    sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
    // Attached last, so messages from the set-up are not captured. LoadingThePreference relies on
    // this sink being at the back of the list.
    log("localization").sinks().push_back(sink_);
  }

  void TearDown() override {
    auto& sinks = log("localization").sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    // The language is reset while HOME still points at the temporary folder, so that this save
    // does not reach the real one. Only then is the old value restored.
    setenv("HOME", home_.c_str(), 1);
    Localization::set_language("en");
    if (saved_home_) {
      setenv("HOME", saved_home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    fs::remove_all(home_);
  }

  fs::path config_file() const { return home_ / ".vemu" / "language_config.json"; }

  // Joins the captured messages, of which the sink keeps the latest 32. Formatted messages may
  // carry a time and a level, so tests search for a part of the text or expect nothing at all.
  std::string logged() const {
    std::string all;
    for (const auto& line : sink_->last_formatted()) {
      all += line;
    }
    return all;
  }

  fs::path home_;
  // Empty when HOME was not set at all, in which case TearDown unsets it again.
  std::optional<std::string> saved_home_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

TEST_F(LocalizationTest, BothTablesHoldTheSame109LowercaseKeys) {
  const auto english = Localization::keys("en");
  const auto ukrainian = Localization::keys("uk");
  EXPECT_EQ(english.size(), 109u);
  EXPECT_EQ(english, ukrainian);
  // Lowercase words joined by single underscores; digits and underscores at either end do not
  // match.
  const std::regex key_form("[a-z]+(_[a-z]+)*");
  for (const auto& key : english) {
    EXPECT_TRUE(std::regex_match(key, key_form)) << key;
  }
}

TEST_F(LocalizationTest, TextsFollowTheCurrentLanguage) {
  EXPECT_EQ(tr("title"), "Vemu Study v2.0 - Universal Go Study Tool");
  EXPECT_EQ(tr("first_move"), "First Move Color");
  EXPECT_EQ(tr("language"), "🌐 Language");
  EXPECT_EQ(tr("game_features"),
            "• Full Study\n• Guess Next Move\n• Sequential Memorization\n• View Game\n"
            "• Spaced Repetition");
  Localization::set_language("uk");
  EXPECT_EQ(tr("title"), "Vemu Study v2.0 - Універсальний інструмент вивчення Го");
  EXPECT_EQ(tr("show_dots"), "Показати точки (●)");
  EXPECT_EQ(tr("lessons_features"),
            "• Структуровані уроки\n• Покрокове навчання\n• Практичні вправи\n"
            "• Відстеження прогресу\n• Від початківця до досвідченого");
}

TEST_F(LocalizationTest, FeatureTextsHaveFiveBulletLines) {
  for (const char* code : {"en", "uk"}) {
    Localization::set_language(code);
    for (const char* key : {"game_features", "joseki_features", "fuseki_features",
                            "problems_features", "lessons_features"}) {
      const std::string text = tr(key);
      // Five lines have four line breaks between them, with none after the last.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << code << " " << key;
      // Searching backwards from position 0 can only match at the start, so this tests the prefix.
      EXPECT_EQ(text.rfind("• ", 0), 0u) << code << " " << key;
      EXPECT_EQ(text.find("\n\n"), std::string::npos);
      for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        // The bullet takes three bytes in UTF-8, so the length comes from the string itself and
        // not from a count of two characters.
        EXPECT_EQ(text.compare(at + 1, std::string("• ").size(), "• "), 0) << code << " " << key;
      }
    }
  }
}

TEST_F(LocalizationTest, MissingKeyGivesDefaultOrKey) {
  EXPECT_EQ(tr("no_such_key"), "no_such_key");
  EXPECT_EQ(tr("no_such_key", "Fallback"), "Fallback");
  // An empty default counts as no default, so the key comes back.
  EXPECT_EQ(tr("no_such_key", ""), "no_such_key");
  EXPECT_EQ(Localization::get("title", "Fallback"), "Vemu Study v2.0 - Universal Go Study Tool");
}

TEST_F(LocalizationTest, SetLanguageWritesThePreferenceFile) {
  Localization::set_language("uk");
  EXPECT_EQ(Localization::get_language(), "uk");
  // The exact layout matters here: an indent of two spaces and no line break at the end.
  EXPECT_EQ(read_file(config_file()), "{\n  \"language\": \"uk\"\n}");
  Localization::set_language("en");
  EXPECT_EQ(read_file(config_file()), "{\n  \"language\": \"en\"\n}");
  EXPECT_FALSE(fs::exists(config_file().string() + ".tmp"));
}

TEST_F(LocalizationTest, UnsupportedCodeChangesNothing) {
  // Starting from Ukrainian shows that a refused code does not fall back to English.
  Localization::set_language("uk");
  const std::string before = read_file(config_file());
  Localization::set_language("de");
  Localization::set_language("");
  EXPECT_EQ(Localization::get_language(), "uk");
  EXPECT_EQ(read_file(config_file()), before);
  EXPECT_EQ(logged(), "");
}

TEST_F(LocalizationTest, LoadingThePreference) {
  struct Case {
    const char* content;
    const char* expected;
    // Broken JSON, a wrong type or an empty file warns. An unsupported code or an absent entry
    // leaves English without a message.
    bool warns;
  };
  const Case cases[] = {
      {"{\"language\": \"uk\"}", "uk", false},
      {"{\"language\": \"de\"}", "en", false},
      {"{\"other\": 1}", "en", false},
      {"{not json", "en", true},
      {"[\"uk\"]", "en", true},
      {"{\"language\": 5}", "en", true},
      {"", "en", true},
  };
  for (const Case& c : cases) {
    Localization::set_language("en");
    sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
    // The list entry and sink_ are replaced together: each case then sees only its own messages,
    // and TearDown, which looks for sink_, still finds the one to remove.
    log("localization").sinks().back() = sink_;
    write_file(config_file(), c.content);
    Localization::load_language_preference();
    EXPECT_EQ(Localization::get_language(), c.expected) << c.content;
    EXPECT_EQ(logged().find("Could not load language preference: ") != std::string::npos, c.warns)
        << c.content << " logged: " << logged();
  }
}

TEST_F(LocalizationTest, MissingFileKeepsTheLanguageSilently) {
  Localization::set_language("uk");
  // Saving "uk" has created the file, so it is removed to make loading find nothing.
  fs::remove(config_file());
  Localization::load_language_preference();
  EXPECT_EQ(Localization::get_language(), "uk");
  EXPECT_EQ(logged(), "");
}

TEST_F(LocalizationTest, FailedSaveIsLoggedAndTheChangeHolds) {
  // The data folder cannot be created where a plain file stands.
  fs::remove_all(home_ / ".vemu");
  // A plain file in the folder's place makes the save fail whatever the user's permissions are,
  // even for root.
  write_file(home_ / ".vemu", "not a folder");
  ASSERT_TRUE(fs::is_regular_file(home_ / ".vemu"));
  Localization::set_language("uk");
  EXPECT_EQ(Localization::get_language(), "uk");
  EXPECT_NE(logged().find("Could not save language preference: "), std::string::npos);
}

}  // namespace
}  // namespace vemu
