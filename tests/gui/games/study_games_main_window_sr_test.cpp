/*
 * Drives spaced-repetition study through the games window, from choosing a game to pausing,
 * resuming, stopping and finishing it. A scripted runner takes the place of the dialogs, so a test
 * sets the starting games, triggers a button, menu entry or method, and guesses moves by clicking
 * the points the renderer holds. The tests then compare the window's menu, panel, settings and ids
 * with the study session behind it. Some of the window's work waits for the fixture's scheduler,
 * so a test must call advance() before it checks the result.
 */
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include "games_window_fixture.h"
#include "gui/games/spaced_repetition_session.h"
#include "gui/games/study_settings_dialog.h"
#include "spaced_repetition_fixture.h"

namespace vemu {
namespace {

using testing::numbered_game;
using testing::ScriptedSrDialogs;

// The games window with scripted spaced-repetition dialogs.
class GamesWindowSrTest : public testing::GamesWindowTest {
 protected:
  // Opens the window with a scripted runner for its dialogs. The window takes ownership; dialogs
  // is only a borrowed pointer for setting answers and reading call counts, so it is stale from
  // the moment the window is deleted until the next open_sr_window().
  StudyGamesMainWindow& open_sr_window() {
    StudyGamesMainWindow& window = open_window();
    auto runner = std::make_unique<ScriptedSrDialogs>();
    dialogs = runner.get();
    window.set_sr_dialog_runner(std::move(runner));
    return window;
  }

  // The games of `count` moves, as the list numbers them (newest first).
  std::vector<std::int64_t> store(int games, int moves) {
    std::vector<std::string> sgfs;
    for (int i = 1; i <= games; ++i) {
      sgfs.push_back(numbered_game(i, moves));
    }
    // store_games() gives the ids in the order stored; reversed, index 0 is the newest game, which
    // the dialog counts as number 1. Starting game 2 of three is therefore ids[1], the middle one.
    auto ids = store_games(sgfs);
    return {ids.rbegin(), ids.rend()};
  }

  bool enabled(const char* label) {
    QAction* action = window_->game_menu_entry(label);
    EXPECT_NE(action, nullptr) << label;
    return action != nullptr && action->isEnabled();
  }
  std::vector<bool> sr_menu() {
    return {enabled("🎓 Spaced Repetition Study"), enabled("▶️ Continue Study"),
            enabled("⏹ Stop Study"), enabled("📊 Study Statistics")};
  }

  GameStudySession& study() { return window_->study_session(); }
  void guess_moves(int count) {
    for (int i = 0; i < count; ++i) {
      // Fetched anew for each move, because a move can end the session. The ASSERTs leave only
      // this helper, so the calling test goes on after a failure.
      const auto* c = study().controller();
      ASSERT_NE(c, nullptr);
      const auto move = c->diagram_renderer->get_move_at(c->current_move_index + 1);
      ASSERT_TRUE(move);
      study().on_board_click(move->x, move->y);
    }
  }
  bool study_panel_shown() {
    return find<QStackedWidget>("panels")->currentWidget() == window_->study_panel().panel;
  }

  ScriptedSrDialogs* dialogs = nullptr;
};

TEST_F(GamesWindowSrTest, PausedAtMove37TheNextWindowContinuesThere) {
  const auto ids = store(3, 60);
  open_sr_window();
  const std::vector<bool> idle = {true, false, false, false};
  const std::vector<bool> active = {false, true, true, true};
  EXPECT_EQ(sr_menu(), idle);

  dialogs->starting_games = {2};
  find<QPushButton>("spaced_repetition_button")->click();
  EXPECT_EQ(dialogs->configure_calls, 1);
  ASSERT_TRUE(study_panel_shown());
  EXPECT_EQ(study().current_game_id(), ids[1]);
  EXPECT_EQ(window_->selected_game_id(), ids[1]);
  // The window knows the SR game's game and session record like a plain study's.
  EXPECT_EQ(window_->current_game_id, ids[1]);
  ASSERT_TRUE(study().current_session_id().has_value());
  EXPECT_EQ(window_->current_session_id, study().current_session_id());
  EXPECT_EQ(sr_menu(), active);
  guess_moves(37);

  prompts_.answer_yes_no(true);
  window_->study_panel().finish_button->click();  // "⏸ Pause Session"
  EXPECT_EQ(prompts_.last().title, "Session Paused");
  EXPECT_FALSE(study_panel_shown());
  EXPECT_EQ(sr_menu(), active);

  // The window goes away without its close path; a new one on the same files restores.
  delete window_.data();
  flush_deletions();
  open_sr_window();
  // The active session is restored by a scheduled step and not while the window is built, so the
  // menu stays idle until the scheduler has moved on.
  EXPECT_EQ(sr_menu(), idle);
  scheduler_.advance(100);
  EXPECT_EQ(sr_menu(), active);

  window_->game_menu_entry("▶️ Continue Study")->trigger();
  ASSERT_TRUE(study_panel_shown());
  EXPECT_EQ(study().current_game_id(), ids[1]);
  EXPECT_EQ(window_->current_session_id, study().current_session_id());
  ASSERT_NE(study().controller(), nullptr);
  EXPECT_EQ(study().controller()->current_move_index, 37);
  EXPECT_EQ(study().board2()->navigation_move_index, 37);
  EXPECT_EQ(window_->study_panel().finish_button->text().toStdString(), "⏸ Pause Session");
  auto* edit = find<QPushButton>("edit_hints_button");
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->isHidden());

  // Stopping marks the session complete; the menu goes back to idle.
  prompts_.answer_yes_no(true);
  window_->game_menu_entry("⏹ Stop Study")->trigger();
  EXPECT_EQ(prompts_.last().title, "Study Stopped");
  EXPECT_EQ(sr_menu(), idle);
  EXPECT_TRUE(edit->isHidden());
  EXPECT_FALSE(window_->study_db().sr_get_active_session());
}

// The window's own settings are in force again once the SR game is over, and a plain study
// started afterwards uses them.
TEST_F(GamesWindowSrTest, WindowSettingsComeBackAfterTheSrGame) {
  store(2, 8);
  {
    // Written before the window opens, so that it starts with these values. They differ from the
    // repetition's, 3 against 5 for hint_board2_size, so a mix-up would show.
    StudyDatabase db;
    db.set_setting("hint_board2_size", "3");
    db.set_setting("hint_board2_after", "4");
    db.set_setting("game_mode", "guess_next_move");
  }
  open_sr_window();
  dialogs->starting_games = {1};
  window_->_start_spaced_repetition();
  ASSERT_NE(study().controller(), nullptr);
  EXPECT_EQ(study().controller()->hint_board2_size, 5);
  EXPECT_EQ(study().controller()->game_mode, "full_study");
  EXPECT_NE(study().diagram_window(), nullptr);

  // The last move ends the only slot of session 1.
  guess_moves(8);
  // The end of the session is queued on the scheduler, even with no delay, so it has to be
  // advanced before the box appears.
  scheduler_.advance(0);
  EXPECT_EQ(prompts_.last().title, "Session Complete! 🎉");
  EXPECT_FALSE(study_panel_shown());
  EXPECT_EQ(window_->settings().hint_board2_size, 3);
  EXPECT_EQ(window_->settings().hint_board2_after, 4);
  EXPECT_EQ(window_->settings().game_mode, "guess_next_move");
  EXPECT_TRUE(window_->settings().hint_board1_enabled);

  window_->game_list()->selectRow(0);
  window_->_start_study();
  ASSERT_NE(study().controller(), nullptr);
  EXPECT_EQ(study().controller()->game_mode, "guess_next_move");
  EXPECT_EQ(study().controller()->hint_board2_size, 3);
  EXPECT_EQ(window_->study_panel().finish_button->text().toStdString(), "✓ Finish Session");
  EXPECT_TRUE(find<QPushButton>("edit_hints_button")->isHidden());
}

// Settings saved during an SR game leave the game on its repetition's hints and are the ones in
// force after it.
TEST_F(GamesWindowSrTest, SettingsSavedDuringAnSrGameApplyAfterIt) {
  store(1, 8);
  open_sr_window();
  dialogs->starting_games = {1};
  window_->_start_spaced_repetition();
  ASSERT_NE(study().controller(), nullptr);

  // The values go straight into the database and the dialog is then rejected: closing it reloads
  // the settings, saved or not. The running game must not pick them up.
  window_->study_db().set_setting("hint_board2_size", "9");
  window_->study_db().set_setting("hint_board1_enabled", "false");
  window_->_open_settings();
  auto* settings_dialog = window_->findChild<StudySettingsDialog*>();
  ASSERT_NE(settings_dialog, nullptr);
  settings_dialog->reject();
  flush_deletions();
  EXPECT_EQ(study().controller()->hint_board2_size, 5);
  EXPECT_EQ(study().controller()->hint_board2_after, 0);

  prompts_.answer_yes_no(true);
  // In a spaced-repetition game this button pauses, and a pause is enough to put the window's
  // settings back in force. The 2 below is the window's own value, against the repetition's 0
  // above.
  window_->study_panel().finish_button->click();
  EXPECT_EQ(window_->settings().hint_board2_size, 9);
  EXPECT_FALSE(window_->settings().hint_board1_enabled);
  EXPECT_EQ(window_->settings().hint_board2_after, 2);
}

TEST_F(GamesWindowSrTest, StatisticsEntryOpensTheDialogWithASession) {
  store(1, 4);
  open_sr_window();
  // Without a session the window answers with its own box and does not reach the dialog runner;
  // the single call counted below belongs to the second request.
  window_->_show_sr_statistics();
  EXPECT_EQ(prompts_.last().title, "No Data");
  dialogs->starting_games = {1};
  window_->_start_spaced_repetition();
  window_->game_menu_entry("📊 Study Statistics")->trigger();
  EXPECT_EQ(dialogs->statistics_calls, 1);
}

}  // namespace
}  // namespace vemu
