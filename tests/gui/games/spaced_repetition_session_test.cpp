/*
 * Takes the spaced-repetition session through whole study runs: starting, guessing, pausing,
 * continuing, stopping and resetting, together with its hint editor and its game dialogs. Scripted
 * dialogs and prompts answer for the student, and their answers have to be queued before the
 * action that asks for them. Checks look at the labels, the menu states, the study controller and
 * the saved session record. Several tests drop all objects and open them again on the same
 * database file, which shows what survives the end of the program. Games are listed newest first,
 * so ids[0] is the game added last.
 */
#include <QCheckBox>
#include <QSpinBox>
#include <QTreeWidget>

#include "gui/games/choose_game_dialog.h"
#include "gui/games/starting_game_dialog.h"
#include "spaced_repetition_fixture.h"

namespace vemu {
namespace {

using testing::SpacedRepetitionTest;

// Titles come in the order the prompts were shown, so back() is the latest of that kind.
std::vector<std::string> titles(const ScriptedPrompts& prompts, PromptKind kind) {
  std::vector<std::string> result;
  for (const auto& call : prompts.calls_of(kind)) {
    result.push_back(call.title);
  }
  return result;
}

// The start counts from 1: with 3, the order begins at index 2 (30, 20, 10) and the skipped 50 and
// 40 follow at the end. Numbers outside 1 to 5, here 0 and 6, leave the order alone.
TEST(SpacedRepetitionOrder, StartingGameHeadsTheOrder) {
  struct Case {
    int start;
    std::vector<std::int64_t> expected;
  };
  const std::vector<std::int64_t> ids = {50, 40, 30, 20, 10};
  for (const Case& c : {Case{1, {50, 40, 30, 20, 10}},
                        {3, {30, 20, 10, 50, 40}},
                        {5, {10, 50, 40, 30, 20}},
                        {6, {50, 40, 30, 20, 10}},
                        {0, {50, 40, 30, 20, 10}}}) {
    EXPECT_EQ(SpacedRepetitionSession::rotate_to_start(ids, c.start), c.expected) << c.start;
  }
}

// Starting game 3 of 5 studies game 3 first; the question comes only with the first session.
TEST_F(SpacedRepetitionTest, FirstSequentialSessionAsksForTheStartingGameOnce) {
  const auto ids = add_games(5, 6);
  // A single answer is queued. A second question would find the queue empty and count as
  // cancelled.
  dialogs.starting_games = {3};
  start(5, 5);
  EXPECT_EQ(dialogs.starting_game_max, std::vector<int>{5});
  EXPECT_EQ(db->get_setting_or("sr_games_per_session", ""), "5");
  EXPECT_EQ(db->get_setting_or("sr_game_selection_mode", ""), "sequential");
  // Stored counting from 0, so starting game 3 becomes "2".
  EXPECT_EQ(db->get_setting_or("sr_sequential_start", ""), "2");
  ASSERT_TRUE(sr->sr_game_running());
  // ids[2] is the third game in the list and also the third one added, which is why its players
  // below are "Black 3" and "White 3".
  EXPECT_EQ(studied_game(), ids[2]);
  EXPECT_EQ(selected.back(), ids[2]);
  const auto record = active_record();
  ASSERT_TRUE(record);
  const auto slots = db->sr_get_session_slots(*record->get_int("SR_Session_ID"));
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].get_int("Game_ID"), ids[2]);
  EXPECT_EQ(finish->text().toStdString(), "⏸ Pause Session");
  // The button belongs to a running session: it is visible now and hidden again once the session
  // is complete.
  ASSERT_NE(sr->edit_hints_button(), nullptr);
  EXPECT_FALSE(sr->edit_hints_button()->isHidden());
  EXPECT_EQ(feedback->text().toStdString(),
            "Study the game (Repetition #1) - Use navigation buttons");
  EXPECT_EQ(info->text().toStdString(),
            "Session 1 | Slot 1/1 | Unique games: 0/1 | Current: Game #" + std::to_string(ids[2]) +
                " (Rep 1) | Black 3 vs White 3 (B+R)");
  EXPECT_EQ(menu_states.back(), true);

  // Session 1 has one slot: finishing its game ends the session.
  finish_game();
  // Finishing the game is enough here; the slot's completion runs through the scheduler, which
  // finish_game() advances by 0.
  EXPECT_EQ(titles(prompts, PromptKind::Info).back(), "Session Complete! 🎉");
  EXPECT_EQ(prompts.last().text,
            "Session 1 completed!\n\nGreat job! Start next session to continue.");
  EXPECT_FALSE(sr->has_manager());
  EXPECT_FALSE(active_record());
  EXPECT_EQ(menu_states.back(), false);
  EXPECT_TRUE(sr->edit_hints_button()->isHidden());

  // Session 2 goes on in the turned order without asking again: game 4 new, game 3 again.
  start(5, 5);
  EXPECT_EQ(dialogs.starting_game_max.size(), 1u);
  // The turned order is ids[2], ids[3], ids[4], ids[0], ids[1]. Session 2 takes the next new game,
  // ids[3], and then repeats ids[2] in its second slot.
  EXPECT_EQ(studied_game(), ids[3]);
  ASSERT_TRUE(sr->manager()->current_session);
  EXPECT_EQ(sr->manager()->current_session->session_number, 2);
  EXPECT_EQ(sr->manager()->current_session->slots[1].game_id, ids[2]);
}

// Two starts that come to nothing: one with an empty collection, one where the student cancels the
// question. Neither may leave a manager, an active record or a used session number, or the next
// start would not count as the first.
TEST_F(SpacedRepetitionTest, CancelledOrEmptyStartsLeaveNothingBehind) {
  start(5, 5);
  EXPECT_EQ(prompts.last().title, "Error");
  EXPECT_EQ(prompts.last().text, "No games in database!");

  add_games(3, 6);
  start(5, 5);  // The starting-game question is cancelled.
  EXPECT_EQ(dialogs.starting_game_max, std::vector<int>{3});
  EXPECT_FALSE(sr->has_manager());
  EXPECT_FALSE(active_record());
  EXPECT_EQ(db->sr_get_last_session_number(), 0);
  EXPECT_FALSE(study->is_studying());
}

// Item 4 of the progress promise: every completed move is in the file, so dropping everything
// (no pause, no close) and opening again resumes at that move.
TEST_F(SpacedRepetitionTest, PausedOrDroppedSessionsContinueAtTheSavedMove) {
  const auto ids = add_games(2, 60);
  dialogs.starting_games = {1};
  start(5, 5);
  // The wrong guess does not advance the game, so the 37 right ones that follow leave the index at
  // exactly 37.
  guess(false);
  guess_moves(37);
  EXPECT_EQ(active_record()->int_or("Current_Move_Index", -1), 37);

  // The click asks its question at once, so the answer has to be waiting beforehand.
  prompts.answer_yes_no(true);
  finish->click();  // "⏸ Pause Session"
  EXPECT_EQ(prompts.calls_of(PromptKind::YesNo).back().title, "Pause Session?");
  EXPECT_EQ(prompts.last().title, "Session Paused");
  EXPECT_FALSE(study->is_studying());
  // A pause ends the study but keeps the session in memory and the menu on, so it can be continued
  // without loading anything.
  EXPECT_TRUE(sr->has_manager());
  EXPECT_EQ(menu_states.back(), true);
  EXPECT_EQ(finish->text().toStdString(), "✓ Finish Session");

  drop();
  // The list belongs to the fixture and outlives drop(); clearing it leaves just the states set
  // after the restart.
  menu_states.clear();
  open();
  sr->_load_active_sr_session();
  ASSERT_TRUE(sr->has_manager());
  EXPECT_TRUE(menu_states.empty());
  // The menu is updated 100 ms after loading, not during it: nothing at 99 ms, one entry at 100
  // ms.
  scheduler.advance(99);
  EXPECT_TRUE(menu_states.empty());
  scheduler.advance(1);
  EXPECT_EQ(menu_states, std::vector<bool>{true});

  sr->_continue_sr_study();
  EXPECT_EQ(studied_game(), ids[0]);
  ASSERT_NE(controller(), nullptr);
  EXPECT_EQ(controller()->current_move_index, 37);
  // Board 2 must show the restored position too, not just the controller's index.
  EXPECT_EQ(study->board2()->navigation_move_index, 37);

  // Two more moves, then the program dies without pausing.
  guess_moves(2);
  drop();
  open();
  sr->_load_active_sr_session();
  sr->_continue_sr_study();
  ASSERT_NE(controller(), nullptr);
  // The saved 37 plus the two moves guessed since, although no pause or close wrote them.
  EXPECT_EQ(controller()->current_move_index, 39);
}

TEST_F(SpacedRepetitionTest, NoAtContinueKeepsTheSessionForTheNextStart) {
  const auto ids = add_games(3, 4);
  dialogs.starting_games = {1};
  start(2, 2);
  finish_game();  // Session 1: game 1.
  start(2, 2);    // Session 2: game 2 (rep 1), game 1 (rep 2).
  EXPECT_EQ(studied_game(), ids[1]);
  // Session 2 has a second slot, so finishing the first one asks whether to continue, and No is
  // queued for that.
  prompts.answer_yes_no(false);
  finish_game();
  const PromptCall question = prompts.calls_of(PromptKind::YesNo).back();
  EXPECT_EQ(question.title, "Game Complete");
  EXPECT_EQ(question.text, "Game completed! 🎉\n\nNext: Game #" + std::to_string(ids[0]) +
                               " (Repetition #2)\n\nContinue?");
  EXPECT_EQ(question.icon, QuestionIcon::Information);
  // No drops the session from memory and switches the menu off, while its record stays active in
  // the file and points at slot 1, the repetition still to do.
  EXPECT_FALSE(sr->has_manager());
  EXPECT_FALSE(study->is_studying());
  EXPECT_EQ(menu_states.back(), false);
  const auto record = active_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->int_or("Session_Number", 0), 2);
  EXPECT_EQ(record->int_or("Current_Slot_Index", 0), 1);

  start(2, 2);
  // The same settings do not start session 3: the active record is found and resumed at its second
  // slot.
  EXPECT_EQ(studied_game(), ids[0]);
  EXPECT_EQ(feedback->text().toStdString(),
            "Study the game (Repetition #2) - Use navigation buttons");
  // Yes at the end of the last slot is not asked: the session is complete.
  finish_game();
  EXPECT_EQ(prompts.last().title, "Session Complete! 🎉");
  EXPECT_FALSE(active_record());
}

// With Yes the next slot starts at once, and the finished one is already stored as completed with
// its 4 correct moves.
TEST_F(SpacedRepetitionTest, YesAtContinueStudiesTheNextSlot) {
  const auto ids = add_games(2, 4);
  dialogs.starting_games = {1};
  start(2, 2);
  // Session 1 has a single slot, so it completes without asking whether to continue.
  finish_game();
  start(2, 2);
  prompts.answer_yes_no(true);
  finish_game();
  EXPECT_TRUE(sr->sr_game_running());
  EXPECT_EQ(studied_game(), ids[0]);
  const auto slots = db->sr_get_session_slots(*active_record()->get_int("SR_Session_ID"));
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0].int_or("Is_Completed", 0), 1);
  EXPECT_EQ(slots[0].int_or("Moves_Correct", -1), 4);
}

// An active session whose slots are all done (the program ended before it was marked complete)
// is closed at the next start instead of blocking every later one.
TEST_F(SpacedRepetitionTest, ActiveSessionWithoutSlotsLeftIsClosedAtTheNextStart) {
  // next_session is the number expected to be running after the start; 0 means that none is
  // started.
  struct Case {
    std::string mode;
    std::string message;
    int next_session;
  };
  for (const Case& c :
       {Case{"sequential", "Session 2 is completed!\n\nStarting new session...", 3},
        Case{"random", "Session 2 is already completed!\n\nStart a new session to continue.", 0}}) {
    // Each case begins without sessions. The games outlast the reset, so they are added in the
    // first round only.
    db->sr_reset_all_progress();
    if (db->games_db().get_all_games().empty()) {
      add_games(3, 4);
    }
    // Builds the situation straight in the database: session 1 is completed, session 2 is started
    // but never marked complete.
    SpacedRepetitionManager seed(*db);
    seed.initialize_schedule(5, 5, c.mode);
    seed.start_new_session(1, {1, 2, 3});
    seed.complete_session();
    seed.start_new_session(2, {1, 2, 3});
    // Slot index 2 lies behind slots 0 and 1, so the active session has nothing left to study.
    db->sr_update_session_progress(*seed.current_session_id, 2, std::nullopt, 0);
    // Forgets the prompts of the previous case, so that infos.front() is the first message of this
    // start.
    prompts.clear();

    start(5, 5, c.mode);
    const auto infos = prompts.calls_of(PromptKind::Info);
    ASSERT_FALSE(infos.empty()) << c.mode;
    EXPECT_EQ(infos.front().title, "Session Complete") << c.mode;
    EXPECT_EQ(infos.front().text, c.message) << c.mode;
    const auto record = active_record();
    if (c.next_session > 0) {
      ASSERT_TRUE(record) << c.mode;
      EXPECT_EQ(record->int_or("Session_Number", 0), c.next_session);
      EXPECT_TRUE(sr->sr_game_running());
      // Session 3 is not the first, so the starting game is not asked for.
      EXPECT_TRUE(dialogs.starting_game_max.empty());
    } else {
      EXPECT_FALSE(record) << c.mode;
      EXPECT_FALSE(sr->has_manager());
    }
    prompts.answer_yes_no(true);
    if (sr->sr_game_running()) {
      // Ends the session still running from the sequential case, with the Yes queued above, before
      // the next case resets the progress.
      sr->_stop_sr_study();
    }
  }
}

// Stopping differs from pausing: the session is marked complete although just 2 of its 6 moves
// were guessed, so the following start takes number 2 instead of resuming.
TEST_F(SpacedRepetitionTest, StopCompletesTheSessionAndTheNextStartTakesTheNextNumber) {
  add_games(3, 6);
  dialogs.starting_games = {1};
  start(5, 5);
  guess_moves(2);
  prompts.answer_yes_no(true);
  finish->click();  // pause
  // Pausing used up the first Yes; stopping asks a question of its own.
  prompts.answer_yes_no(true);
  sr->_stop_sr_study();
  const PromptCall question = prompts.calls_of(PromptKind::YesNo).back();
  EXPECT_EQ(question.title, "Stop Study?");
  EXPECT_EQ(question.icon, QuestionIcon::Warning);
  EXPECT_EQ(prompts.last().title, "Study Stopped");
  EXPECT_FALSE(sr->has_manager());
  EXPECT_FALSE(active_record());
  EXPECT_EQ(menu_states.back(), false);

  start(5, 5);
  EXPECT_EQ(sr->manager()->current_session->session_number, 2);
  EXPECT_EQ(dialogs.starting_game_max.size(), 1u);
}

// The window's own settings come back however the SR game ends.
TEST_F(SpacedRepetitionTest, OverriddenSettingsComeBack) {
  add_games(2, 6);
  // Nearly all these values differ from what a repetition sets (full study, hint size 5 after 0
  // misses, Board 1 hints off, numbers hidden), so a setting that is not put back shows up.
  settings.game_mode = "guess_next_move";
  settings.hint_board2_size = 3;
  settings.hint_board2_after = 4;
  settings.hint_board1_enabled = true;
  settings.hide_move_numbers = false;
  settings.hint_size = 7;
  const StudyGamesSettings before = settings;
  // Compares with the copy taken before the start; `how` names the way the study ended in a
  // failure message.
  auto same = [&](const char* how) {
    EXPECT_EQ(settings.game_mode, before.game_mode) << how;
    EXPECT_EQ(settings.hint_board2_size, before.hint_board2_size) << how;
    EXPECT_EQ(settings.hint_board2_after, before.hint_board2_after) << how;
    EXPECT_EQ(settings.hint_board2_enabled, before.hint_board2_enabled) << how;
    EXPECT_EQ(settings.hint_board1_enabled, before.hint_board1_enabled) << how;
    EXPECT_EQ(settings.hide_move_numbers, before.hide_move_numbers) << how;
    EXPECT_EQ(settings.hint_size, before.hint_size) << how;
  };

  dialogs.starting_games = {1};
  start(5, 5);
  ASSERT_NE(controller(), nullptr);
  EXPECT_EQ(controller()->game_mode, "full_study");
  EXPECT_FALSE(controller()->hint_board1_enabled);
  EXPECT_EQ(controller()->hint_board2_size, 5);
  EXPECT_EQ(controller()->hint_board2_after, 0);
  EXPECT_TRUE(controller()->hide_move_numbers);
  // The override goes through the window's shared settings, not just the controller, which is why
  // each way out has to undo it.
  EXPECT_EQ(settings.hint_board2_size, 5);

  prompts.answer_yes_no(true);
  finish->click();
  same("paused");

  // Continuing applies the overrides again, so every ending below tests its own restore.
  sr->_continue_sr_study();
  study->diagram_window()->close();  // Closing Board 1 finishes the study.
  EXPECT_FALSE(study->is_studying());
  same("Board 1 closed");

  sr->_continue_sr_study();
  finish_game();
  same("completed");
}

// A slot whose game cannot be studied: nothing stays overridden, and the session stays reachable
// through the menu so it can be stopped.
TEST_F(SpacedRepetitionTest, FailedStartsPutTheSettingsBack) {
  add_games(1, 6);
  // Added last, this 21 x 21 game heads the list, and starting game 1 therefore picks it.
  const std::int64_t bad = db->games_db().add_game("(;GM[1]SZ[21]PB[Big];B[aa];W[bb])", true);
  settings.hint_board2_size = 2;
  settings.hint_board1_enabled = true;
  dialogs.starting_games = {1};
  start(5, 5);
  EXPECT_EQ(prompts.last().title, "Error");
  EXPECT_EQ(prompts.last().text.rfind("Failed to start study: ", 0), 0u) << prompts.last().text;
  EXPECT_EQ(settings.hint_board2_size, 2);
  EXPECT_TRUE(settings.hint_board1_enabled);
  // No mode was set in this test, so "full_study" is simply the value from before the start.
  EXPECT_EQ(settings.game_mode, "full_study");
  EXPECT_FALSE(sr->sr_game_running());
  EXPECT_TRUE(sr->has_manager());
  EXPECT_EQ(menu_states.back(), true);

  // Now the same slot fails earlier, as its game can no longer be found. The settings must come
  // back on this path as well.
  db->games_db().delete_game(bad);
  sr->_continue_sr_study();
  EXPECT_EQ(prompts.last().text, "Game #" + std::to_string(bad) + " not found");
  EXPECT_EQ(settings.hint_board2_size, 2);
}

TEST_F(SpacedRepetitionTest, RepetitionHintsOnBothBoards) {
  add_games(1, 8);
  dialogs.starting_games = {1};
  // Repetition 1 with no hint and numbers shown.
  SRHintConfig config(5);
  // Repetition 1 gets hint size 0 and hidden numbers, the same values the editor is made to save
  // below, so config.to_json() is the text expected in the record.
  config.update_hint(1, 0, true);
  start(5, 5);
  // The first repetition's hint (size 5) is on Board 2 before any guess, never on Board 1.
  EXPECT_EQ(canvas->find_withtag("hint").size(), 1u);
  EXPECT_TRUE(study->diagram_window()->canvas()->find_withtag("hint").empty());
  // Works the real editor through its named widgets; "rep_size_1" and "rep_hide_1" are the row of
  // repetition 1.
  dialogs.drive_hints = [](SRHintsEditorDialog& dialog) {
    dialog.findChild<QSpinBox*>("rep_size_1")->setValue(0);
    dialog.findChild<QCheckBox*>("rep_hide_1")->setChecked(true);
    dialog._save();
  };
  guess_moves(3);
  sr->edit_hints_button()->click();
  ASSERT_EQ(dialogs.edited.size(), 1u);
  // The editor is handed the session's current configuration, which still equals the default for
  // five repetitions.
  EXPECT_EQ(dialogs.edited[0], SRHintConfig(5));
  EXPECT_EQ(prompts.last().title, "Hints Updated");
  EXPECT_EQ(active_record()->text_or("Hint_Config_JSON", ""), config.to_json());
  // The slot started again at the same move, with the new hints.
  ASSERT_NE(controller(), nullptr);
  // Applying new hints restarts the slot, and the three moves already guessed must not be lost by
  // it.
  EXPECT_EQ(controller()->current_move_index, 3);
  // A hint size of 0 switches Board 2's hints off, so the two wrong guesses that follow draw none.
  EXPECT_FALSE(controller()->hint_board2_enabled);
  guess(false);
  guess(false);
  EXPECT_TRUE(canvas->find_withtag("hint").empty());

  // Hidden numbers: guessed moves on Board 1 are plain stones, the next ones keep numbers.
  Board1Manager* board1 = study->diagram_window()->board1_manager();
  // Move 1 lies at (1, 1) and move 4 at (4, 1), counted from 1. Three moves are guessed, so the
  // first is a plain stone and the fourth, still to come, shows its number.
  EXPECT_EQ(board1->board.get_stone(1, 1), Stone::black());
  EXPECT_EQ(board1->board.get_stone(4, 1), Stone::numbered(4));

  // A repetition with a hint shows it at once on Board 2 and never on Board 1.
  dialogs.drive_hints = [](SRHintsEditorDialog& dialog) {
    dialog.findChild<QSpinBox*>("rep_size_1")->setValue(4);
    dialog.findChild<QCheckBox*>("rep_hide_1")->setChecked(false);
    dialog._save();
  };
  sr->edit_hints_button()->click();
  EXPECT_EQ(canvas->find_withtag("hint").size(), 1u);
  EXPECT_TRUE(study->diagram_window()->canvas()->find_withtag("hint").empty());
  // With hiding switched off, the already guessed move 1 gets its number back.
  EXPECT_EQ(study->diagram_window()->board1_manager()->board.get_stone(1, 1), Stone::numbered(1));
}

TEST_F(SpacedRepetitionTest, SevenRepetitionsEditorRowsAndDefaults) {
  add_games(1, 4);
  dialogs.starting_games = {1};
  // Seven repetitions must give the editor seven rows: number 7 exists, number 8 does not.
  start(5, 7);
  prompts.answer_yes_no(true);  // "Reset to Defaults?"
  dialogs.drive_hints = [](SRHintsEditorDialog& dialog) {
    EXPECT_NE(dialog.findChild<QSpinBox*>("rep_size_7"), nullptr);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("rep_size_8"), nullptr);
    // This change and the next are there to be undone: the reset turns size 9 back into 0 and
    // hides the numbers of repetition 7 again before the save.
    dialog.findChild<QSpinBox*>("rep_size_6")->setValue(9);
    dialog.findChild<QCheckBox*>("rep_hide_7")->setChecked(false);
    dialog._reset_defaults();
    dialog._save();
  };
  sr->edit_hints_button()->click();
  ASSERT_TRUE(sr->manager()->hint_config);
  const SRHintConfig& saved = *sr->manager()->hint_config;
  ASSERT_EQ(saved.repetitions(), 7);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(saved.get_hint_for_repetition(6), (SRHintConfig::Hint{0, true}));
  EXPECT_EQ(saved.get_hint_for_repetition(7), (SRHintConfig::Hint{0, true}));
}

// "Reset all progress" from the configuration dialog while a paused session is held.
TEST_F(SpacedRepetitionTest, ResetDuringAnActiveSessionEndsItInTheWindow) {
  add_games(2, 40);
  dialogs.starting_games = {1};
  start(5, 5);
  guess_moves(5);
  dialogs.scheme.reset();
  // With drive_config set, the scripted dialogs open the real configuration dialog and confirm no
  // scheme, so this second start resets the progress without beginning a session.
  dialogs.drive_config = [this](SpacedRepetitionConfigDialog& dialog) {
    // Two answers are queued because the reset is confirmed twice.
    prompts.answer_yes_no(true);
    prompts.answer_yes_no(true);
    dialog._reset_progress();
  };
  sr->_start_spaced_repetition();
  EXPECT_EQ(prompts.last().title, "Progress Reset");
  EXPECT_FALSE(sr->has_manager());
  EXPECT_FALSE(study->is_studying());
  EXPECT_EQ(menu_states.back(), false);
  // The numbering is back at 0, so the next session counts as the first again.
  EXPECT_EQ(db->sr_get_last_session_number(), 0);
  prompts.clear();
  // After the reset there must be nothing to continue, in memory or in the file.
  sr->_continue_sr_study();
  EXPECT_EQ(prompts.last().title, "No Active Session");
  EXPECT_FALSE(active_record());
}

TEST_F(SpacedRepetitionTest, ChooseModeStudiesThePickedGame) {
  const auto ids = add_games(3, 4);
  // The first question is cancelled and the second picks the oldest game, so the first start
  // studies nothing.
  dialogs.chosen_games = {std::nullopt, ids[2]};
  start(5, 5, "choose");
  EXPECT_EQ(dialogs.chosen_for_repetition, std::vector<int>{1});
  EXPECT_FALSE(study->is_studying());
  start(5, 5, "choose");
  // The student picks the game in this mode, so no starting game is asked for.
  EXPECT_TRUE(dialogs.starting_game_max.empty());
  EXPECT_EQ(studied_game(), ids[2]);
  guess_moves(2);
  // The pick survives a restart of the program through the saved progress.
  drop();
  open();
  sr->_load_active_sr_session();
  sr->_continue_sr_study();
  EXPECT_EQ(studied_game(), ids[2]);
  EXPECT_EQ(controller()->current_move_index, 2);
}

// The random order is drawn anew at every restore; the game in progress stays the same.
TEST_F(SpacedRepetitionTest, RandomModeRestoresTheGameInProgress) {
  add_games(5, 12);
  std::int64_t first_game = 0;
  // Every round but the first restores the session and guesses one move, so the index found at its
  // start equals the round number. With 12 moves, four guesses do not finish the game.
  for (int round = 0; round < 4; ++round) {
    drop();
    open();
    if (round == 0) {
      start(2, 2, "random");
    } else {
      sr->_load_active_sr_session();
      sr->_continue_sr_study();
    }
    ASSERT_TRUE(studied_game()) << round;
    const std::int64_t game = *studied_game();
    EXPECT_EQ(controller()->current_move_index, round) << round;
    guess_moves(1);
    // The game's ID is saved with the progress, which is what lets a restore find it whatever
    // order is drawn.
    EXPECT_EQ(active_record()->get_int("Current_Game_ID"), game) << round;
    if (round > 0) {
      EXPECT_EQ(game, first_game) << round;
    }
    first_game = game;
  }
}

// Continuing, showing statistics and loading all have to cope with there being no session: the
// first two explain themselves in a prompt, loading stays silent.
TEST_F(SpacedRepetitionTest, MessagesWithoutASession) {
  sr->_continue_sr_study();
  EXPECT_EQ(prompts.last().title, "No Active Session");
  EXPECT_EQ(prompts.last().text,
            "No active Spaced Repetition session to continue.\n\nStart a new session first.");
  sr->_show_sr_statistics();
  EXPECT_EQ(prompts.last().title, "No Data");
  EXPECT_EQ(dialogs.statistics_calls, 0);
  sr->_load_active_sr_session();
  EXPECT_FALSE(sr->has_manager());
  // Well past the 100 ms after which a loaded session would update the menu.
  scheduler.advance(200);
  EXPECT_TRUE(menu_states.empty());

  add_games(1, 4);
  dialogs.starting_games = {1};
  start(5, 5);
  sr->_show_sr_statistics();
  // Once a session is running, the statistics dialog opens instead of the "No Data" message.
  EXPECT_EQ(dialogs.statistics_calls, 1);
}

TEST_F(SpacedRepetitionTest, MalformedHintConfigurationKeepsTheDefaultsOnRestore) {
  add_games(1, 4);
  dialogs.starting_games = {1};
  start(5, 5);
  // Spoils the stored hints directly in the database. The restore must still bring the session
  // back, with the default hints for five repetitions.
  db->sr_update_hint_config(*sr->manager()->current_session_id, "not json");
  drop();
  open();
  sr->_load_active_sr_session();
  ASSERT_TRUE(sr->has_manager());
  EXPECT_EQ(*sr->manager()->hint_config, SRHintConfig(5));
}

// The number box spans 1 to the number of games, here 7. The dialog is not run; its OK handler is
// called directly, which accepts it with the number set.
TEST_F(SpacedRepetitionTest, StartingGameDialog) {
  StartingGameDialog dialog(host.get(), 7);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Starting Game");
  EXPECT_EQ(dialog.number_box()->minimum(), 1);
  EXPECT_EQ(dialog.number_box()->maximum(), 7);
  EXPECT_EQ(dialog.number_box()->value(), 1);
  dialog.number_box()->setValue(4);
  dialog._ok();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosen(), 4);
}

// The table follows the list order, so row 0 is the newer "Black 2" and row 1 the older game,
// ids[1].
TEST_F(SpacedRepetitionTest, ChooseGameDialog) {
  const auto ids = add_games(2, 4);
  ChooseGameDialog dialog(host.get(), db->games_db(), 3);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Choose Game (Repetition #3)");
  QTreeWidget* table = dialog.games_table();
  ASSERT_EQ(table->topLevelItemCount(), 2);
  EXPECT_EQ(table->topLevelItem(0)->text(1).toStdString(), "Black 2");
  EXPECT_EQ(table->topLevelItem(0)->text(3).toStdString(), "B+R");
  // With no row selected the dialog warns and leaves the choice empty, so the student can select
  // one and try again.
  dialog._select();
  EXPECT_EQ(prompts.last().title, "Warning");
  EXPECT_EQ(prompts.last().text, "Please select a game");
  EXPECT_FALSE(dialog.chosen());
  table->topLevelItem(1)->setSelected(true);
  dialog._select();
  EXPECT_EQ(dialog.chosen(), ids[1]);
}

}  // namespace
}  // namespace vemu
