// The joseki screen's settings file and menu entries, and the screen over a missing, empty or
// unreadable joseki database.
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <fstream>
#include <iterator>

#include "joseki_fixture.h"

namespace vemu::testing {
namespace {

// Reads the file from disk again, so a test compares what was really saved and not what the
// settings object holds in memory. A missing or malformed file makes parse() throw, which fails
// the test at once.
nlohmann::json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

class JosekiSettingsTest : public JosekiTest {};

TEST_F(JosekiSettingsTest, SavedKeysLieOverTheDefaultsAndUnknownKeysAreKept) {
  // Three kinds of key go in: a valid override, a key the program does not know, and a known key
  // with a string where a number belongs.
  write_settings(R"({"label_style": "dots", "my_own_key": [1, 2], "replay_max_attempts": "x"})");
  open_small_tree();
  JosekiSettings& settings = mode_->joseki_settings();
  EXPECT_EQ(settings.get_string("label_style"), "dots");
  EXPECT_TRUE(settings.get_bool("show_coordinates")) << "a missing key keeps its default";
  EXPECT_EQ(settings.replay_max_attempts(), 3) << "a value of the wrong type reads as the default";
  EXPECT_TRUE(window_->findChild<QAction*>("joseki_show_dots")->isChecked());

  // show_coordinates starts as true by default, so one trigger turns it off. The checks that
  // follow look at the canvas, the live settings and the file, because the one action has to reach
  // all three.
  window_->findChild<QAction*>("joseki_show_coordinates")->trigger();
  EXPECT_TRUE(canvas()->find_withtag("coordinate").empty());
  EXPECT_EQ(mode_->settings()["show_coordinates"], false);
  const nlohmann::json saved = read_json(settings_file());
  EXPECT_EQ(saved["show_coordinates"], false);
  EXPECT_EQ(saved["my_own_key"], nlohmann::json::array({1, 2}));
  // This key was not in the file written above, so its presence shows that a save writes the
  // merged set and not just the changed key.
  EXPECT_EQ(saved["replay_period"], "session");
  // The two known keys replace defaults and add nothing to the count; the one extra entry is
  // my_own_key.
  EXPECT_EQ(saved.size(), JosekiSettings::defaults().size() + 1);
}

TEST_F(JosekiSettingsTest, AnUnreadableFileGivesTheDefaults) {
  write_settings("{not json");
  JosekiSettings settings(settings_file());
  // A value that differs from the default goes in first. The comparison after load() then proves
  // that a failed parse puts the defaults back and does not just leave the old values in memory.
  settings.set("label_style", "dots");
  settings.load();
  EXPECT_EQ(settings.values(), JosekiSettings::defaults());
}

TEST_F(JosekiSettingsTest, ResetToDefaultsAsksFirst) {
  open_small_tree();
  mode_->_set_label_style("dots");
  mode_->_reset_settings();  // answered No
  EXPECT_EQ(mode_->joseki_settings().get_string("label_style"), "dots");
  EXPECT_EQ(prompts_.last().title, "Reset Settings");
  EXPECT_EQ(prompts_.last().text, "Reset all Joseki settings to defaults?");
  // Scripted prompts answer No until told otherwise, so the same call now takes the other branch.
  prompts_.answer_yes_no(true);
  mode_->_reset_settings();
  EXPECT_EQ(read_json(settings_file())["label_style"], "letters");
  EXPECT_TRUE(window_->findChild<QAction*>("joseki_show_letters")->isChecked());
  // The small tree has two first moves. Two letters on the canvas mean the board was redrawn by
  // the reset itself.
  EXPECT_EQ(letters().size(), 2u);
}

TEST_F(JosekiSettingsTest, TheModeChoiceIsSavedAcrossRestarts) {
  open_small_tree();
  mode_->_switch_to_guess_mode();
  EXPECT_EQ(read_json(settings_file())["guess_mode"], true);
  // The old screen has to be gone, deferred deletions included, before the second one opens on the
  // same settings and tree files. What the new screen knows can then come only from disk.
  delete window_.data();
  flush_deletions();
  open_mode(tree_file());
  EXPECT_EQ(mode_->study_mode(), "guess");
  EXPECT_TRUE(window_->findChild<QAction*>("joseki_mode_guess")->isChecked());
}

TEST_F(JosekiSettingsTest, TheFirstMoveDialogStoresTheColour) {
  open_small_tree();
  mode_->_show_first_move_dialog();
  // The dialog must open without blocking: the test itself finds the buttons and clicks them after
  // the call has returned.
  auto* dialog = window_->findChild<QDialog*>("joseki_first_move_dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "First Move Color");
  dialog->findChild<QAbstractButton*>("first_move_white")->click();
  dialog->findChild<QAbstractButton*>("first_move_ok")->click();
  EXPECT_EQ(read_json(settings_file())["first_move_color"], "white");
}

// An empty or unreadable database: a clear notice on the board and a screen that still works.
TEST_F(JosekiSettingsTest, AnEmptyOrUnreadableDatabaseIsSaidOnTheBoard) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: an empty tree made by the store
    const char* notice;
  };
  for (const Case& c : {Case{"empty", nullptr, "The joseki database is empty"},
                        Case{"unreadable", "this is not a database file at all, not even close",
                             "could not be opened"}}) {
    SCOPED_TRACE(c.name);
    const auto file = home() / (std::string(c.name) + ".db");
    if (c.content == nullptr) {
      // Opening the store creates a valid tree without moves, and closing it at once releases the
      // file before the screen opens it.
      VemuJosekiTree(file).close();
    } else {
      // SQLite takes a zero-length file for a new, empty database, so this case needs real bytes
      // that do not start with the SQLite header.
      std::ofstream(file) << c.content << std::string(4096, 'x');
    }
    open_mode(file);
    EXPECT_NE(mode_->board_notice().toStdString().find(c.notice), std::string::npos);
    const auto notice = canvas()->find_withtag("db_notice");
    ASSERT_FALSE(notice.empty());
    // The notice may consist of several canvas items, not all of them text. Joined line by line,
    // the text items must give exactly the notice the mode reports.
    QStringList shown;
    for (ItemId id : notice) {
      if (canvas()->item(id).type == ItemType::Text) shown << canvas()->item(id).text;
    }
    EXPECT_EQ(shown.join('\n'), mode_->board_notice());
    // An empty tree stays open and db() is set; db() is null just for the file that could not be
    // opened.
    EXPECT_EQ(mode_->db() == nullptr, c.content != nullptr);

    // Clicks, navigation and every study mode are run through in turn, since each must cope with a
    // null database as well as with one that has no moves.
    click_point(4, 4);
    mode_->_next_move();
    mode_->_prev_move();
    mode_->_switch_to_guess_mode();
    mode_->_switch_to_replay_mode();
    click_point(4, 4);
    EXPECT_TRUE(mode_->training().replay_target_sequence().empty());
    EXPECT_NE(last_info_text().find("Moves to replay: 0"), std::string::npos);
    mode_->_switch_to_view_mode();
    EXPECT_TRUE(nav().current_moves().empty());
    EXPECT_NE(window_->menuWidget(), nullptr);
    // Going back deletes the screen later, from the event queue, so the queue is flushed before
    // the menu's card is looked up.
    window_->findChild<QAction*>("joseki_back_to_menu")->trigger();
    flush_deletions();
    EXPECT_NE(find("card_games"), nullptr);
  }
}

}  // namespace
}  // namespace vemu::testing
