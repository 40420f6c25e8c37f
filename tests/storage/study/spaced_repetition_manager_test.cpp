/*
 * Exercises a study scheduler that spreads repetitions of games over numbered sessions and keeps
 * its progress in a database. A manager needs initialize_schedule before a session can start.
 * After that, start_new_session opens a chosen number, while get_or_resume_session continues the
 * stored active session or opens the next one. complete_current_game marks a slot and moves on,
 * and complete_session closes the session. Resuming is checked by giving a second manager the same
 * database, so whatever it knows must have come from stored rows.
 */
#include "storage/study/spaced_repetition_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/util/random.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory and database path. The tests open StudyDatabase as a local, so
// it is destroyed before TearDown deletes the directory.
class SpacedRepetitionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs that share the temp directory from opening each other's
    // database.
    dir_ = fs::temp_directory_path() / ("vemu_sr_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    db_path_ = dir_ / "go_games.db";
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument instead of throwing,
    // so leftover files do not fail a test.
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
  fs::path db_path_;
};

// Position in this list is the game's letter in the comments below: A is 11, B 12, C 17, D 14, E
// 15. The 17 breaks ascending order, so a schedule built from sorted ids would give different
// slots.
const std::vector<std::int64_t> kGames = {11, 12, 17, 14, 15};

TEST_F(SpacedRepetitionManagerTest, PausedSessionResumesInANewManager) {
  SRHintConfig custom(5);
  // Repetitions count from 1, so this changes the hint used when a game comes up for the third
  // time.
  custom.update_hint(3, 9, false);
  {
    StudyDatabase db(db_path_);
    SpacedRepetitionManager manager(db);
    manager.initialize_schedule(5, 5);
    const auto session = manager.start_new_session(4, kGames);
    ASSERT_EQ(session.slots.size(), 4u);
    manager.update_hint_config(custom);
    manager.complete_current_game(40, 35, 52);
    manager.complete_current_game(30, 30, 31);
    manager.save_progress(37);
    // Closing before the scope ends makes the second manager below work from the file alone.
    db.close();
  }

  StudyDatabase db(db_path_);
  SpacedRepetitionManager manager(db);
  manager.initialize_schedule(5, 5);
  const auto session = manager.get_or_resume_session(kGames);
  EXPECT_EQ(session.session_number, 4);
  // Two completed games move the slot index from 0 to 2; the move index is the 37 saved
  // afterwards.
  EXPECT_EQ(manager.current_slot_index, 2);
  EXPECT_EQ(manager.current_move_index, 37);
  ASSERT_TRUE(manager.hint_config.has_value());
  EXPECT_EQ(*manager.hint_config, custom);
  // Session 4 is D 1, C 2, B 3, A 4: position 2 is game B (id 12) at repetition 3.
  EXPECT_EQ(manager.get_current_slot(), (StudySlot{12, 3, 2}));
  EXPECT_EQ(manager.get_hint_for_current_game(), (SRHintConfig::Hint{9, false}));

  const auto slots = db.sr_get_session_slots(*manager.current_session_id);
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_EQ(slots[0].int_or("Is_Completed", -1), 1);
  EXPECT_EQ(slots[0].int_or("Moves_Correct", -1), 35);
  EXPECT_EQ(slots[0].int_or("Total_Attempts", -1), 52);
  EXPECT_EQ(slots[1].int_or("Is_Completed", -1), 1);
  EXPECT_EQ(slots[2].int_or("Is_Completed", -1), 0);
  const auto active = db.sr_get_active_session();
  ASSERT_TRUE(active.has_value());
  EXPECT_EQ(active->int_or("Current_Game_ID", -1), 12);
}

TEST_F(SpacedRepetitionManagerTest, SessionsFollowEachOtherAndCompleteTheirRows) {
  StudyDatabase db(db_path_);
  SpacedRepetitionManager manager(db);
  manager.initialize_schedule(5, 5);
  // With five games and five repetitions, sessions 1 to 5 each bring in one new game. Session 6
  // has no sixth game to bring in, so it begins at a second repetition.
  for (int expected = 1; expected <= 6; ++expected) {
    const auto session = manager.get_or_resume_session(kGames);
    ASSERT_EQ(session.session_number, expected);
    if (expected == 6) {
      // Session 6 starts with E 2 at slot index 1; its row is the one marked.
      ASSERT_EQ(manager.get_current_slot(), (StudySlot{15, 2, 1}));
      manager.complete_current_game(3, 3, 4);
      // Four slots remain: E 2, D 3, C 4 and B 5, with slot indexes 1 to 4. Completing the first
      // must therefore update the row by its stored Slot_Index 1, not by its list position 0.
      const auto slots = db.sr_get_session_slots(*manager.current_session_id);
      ASSERT_EQ(slots.size(), 4u);
      EXPECT_EQ(slots[0].int_or("Slot_Index", -1), 1);
      EXPECT_EQ(slots[0].int_or("Is_Completed", -1), 1);
      EXPECT_EQ(slots[1].int_or("Is_Completed", -1), 0);
      break;
    }
    while (!manager.is_session_completed()) {
      manager.complete_current_game(1, 1, 1);
    }
    EXPECT_EQ(manager.get_progress_summary(), "Session completed!");
    // Without closing the session, the next pass would not reach the following number.
    manager.complete_session();
  }
  // Session 6 counts although it was left unfinished: the number is that of the last session
  // started.
  EXPECT_EQ(db.sr_get_last_session_number(), 6);
}

TEST_F(SpacedRepetitionManagerTest, StatusTexts) {
  StudyDatabase db(db_path_);
  SpacedRepetitionManager manager(db);
  EXPECT_EQ(manager.get_progress_summary(), "No active session");
  EXPECT_EQ(manager.get_detailed_progress(), "No active session");
  EXPECT_TRUE(manager.is_session_completed());

  manager.initialize_schedule(5, 5);
  manager.start_new_session(4, kGames);
  // Moves from D 1 to C 2, which is game 17 at its second repetition; hence "Game 2/4" and the
  // default second hint of 7.
  manager.complete_current_game();
  EXPECT_EQ(manager.get_progress_summary(), "Session 4 | Game 2/4 | #17 (Repetition 2)");
  EXPECT_EQ(manager.get_detailed_progress(),
            "Session 4 | Slot 2/4 | Unique games: 1/4 | Current: Game #17 (Rep 2)");
  EXPECT_EQ(manager.get_hint_for_current_game(), (SRHintConfig::Hint{7, true}));
}

TEST_F(SpacedRepetitionManagerTest, ErrorsAndEmptyCollections) {
  StudyDatabase db(db_path_);
  SpacedRepetitionManager manager(db);
  try {
    manager.start_new_session(1, kGames);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Schedule not initialized");
  }

  manager.initialize_schedule(5, 5);
  const auto empty = manager.get_or_resume_session({});
  // An empty collection still yields a stored session with an id, which is what the next step
  // corrupts and the second manager tries to resume.
  EXPECT_TRUE(empty.slots.empty());
  EXPECT_FALSE(manager.get_current_slot().has_value());
  EXPECT_TRUE(manager.is_session_completed());
  EXPECT_EQ(manager.get_hint_for_current_game(), (SRHintConfig::Hint{0, true}));

  // A stored configuration that is not JSON makes the resume fail and changes nothing.
  db.sr_update_hint_config(*manager.current_session_id, "not json");
  SpacedRepetitionManager second(db);
  second.initialize_schedule(3, 3);
  EXPECT_THROW(second.get_or_resume_session(kGames), std::invalid_argument);
  // The 3 set by initialize_schedule survives, since the stored scheme of 5 must not be applied
  // when the resume throws.
  EXPECT_EQ(second.schedule->games_per_session, 3);
  EXPECT_FALSE(second.current_session.has_value());
}

TEST_F(SpacedRepetitionManagerTest, ResumeTakesTheStoredSchemeAndMode) {
  StudyDatabase db(db_path_);
  {
    SpacedRepetitionManager manager(db);
    manager.initialize_schedule(3, 2, "choose");
    manager.get_or_resume_session(kGames);
  }
  SpacedRepetitionManager manager(db);
  // Deliberately differs from the stored 3, 2 and "choose", so the checks below can pass only if
  // resuming overrides it.
  manager.initialize_schedule(5, 5);
  manager.get_or_resume_session(kGames);
  EXPECT_EQ(manager.schedule->games_per_session, 3);
  EXPECT_EQ(manager.schedule->repetitions_per_game, 2);
  EXPECT_EQ(manager.game_selection_mode, "choose");
  // One entry per repetition, so two here, matching the resumed scheme and not the five just set.
  EXPECT_EQ(manager.hint_config->to_json(), "[[5, true], [7, true]]");
}

TEST_F(SpacedRepetitionManagerTest, RandomModeShufflesAndResetForgetsEverything) {
  StudyDatabase db(db_path_);
  SpacedRepetitionManager manager(db);
  manager.initialize_schedule(5, 5, "random");
  std::vector<std::int64_t> ids;
  for (int i = 1; i <= 30; ++i) {
    ids.push_back(i);
  }
  // A fixed seed makes the shuffle repeatable, so the check that the order changed cannot fail by
  // chance.
  seed(3);
  manager.get_or_resume_session(ids);
  auto sorted = manager.game_order;
  std::sort(sorted.begin(), sorted.end());
  // Equal after sorting means that the shuffle neither lost nor duplicated an id.
  EXPECT_EQ(sorted, ids);
  EXPECT_NE(manager.game_order, ids);
  EXPECT_EQ(manager.get_current_slot()->game_id, manager.game_order[0]);

  manager.save_progress(12);
  manager.reset_all_progress();
  EXPECT_FALSE(manager.current_session.has_value());
  EXPECT_FALSE(manager.current_session_id.has_value());
  EXPECT_EQ(manager.current_move_index, 0);
  // Stored sessions are gone too, not just the manager's own state, so numbering starts over.
  EXPECT_EQ(db.sr_get_last_session_number(), 0);
  EXPECT_FALSE(db.sr_get_active_session().has_value());
}

}  // namespace
}  // namespace vemu
