/*
 * Drives a study session from loading a game to its last move. A guess is first judged by
 * check_guess, which counts the attempt but leaves the position alone; advance_move then places
 * the move, reports it and steps the diagram or chunk. The tests cover how this cycle differs by
 * game mode, when hints appear, and what is undone when a chunk is taken back. Moves are numbered
 * from 1, while current_move_index holds how many are on the board, so the next move is always
 * that index plus one.
 */
#include "core/study/game_study_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/util/random.h"

#include "study/study_test_support.h"

namespace vemu {
namespace {

using ::testing::ElementsAre;

using testing_support::game_with_moves;

std::string read_fixture(const std::string& name) {
  return testing_support::read_study_fixture(name);
}

// The defaulted comparison lets ElementsAre match whole records. Comparing the time exactly works
// because the tests expect the very value they passed to advance_move.
struct Completed {
  int move_number, x, y;
  StoneColor color;
  int attempts;
  double time_taken;
  bool operator==(const Completed&) const = default;
};

// A controller whose callbacks are recorded.
struct Recorder {
  std::vector<Completed> completed;
  std::vector<std::pair<int, int>> diagram_changes;
  // Declared before the controller, which is built with it: members are initialised in order of
  // declaration and destroyed in reverse. The callbacks capture this, so a Recorder must stay
  // where it was created.
  ManualClock clock;
  GameStudyController controller{
      [this](int n, int x, int y, StoneColor c, int a, double t) {
        completed.push_back({n, x, y, c, a, t});
      },
      [this](int index, int total) { diagram_changes.emplace_back(index, total); }, clock};

  // Guesses the next move right at once and places it.
  void play_next_correctly() {
    // The optional is dereferenced unchecked, so a game must be loaded and at least one move must
    // be left.
    const auto move = *controller.diagram_renderer->get_move_at(controller.current_move_index + 1);
    const auto result = controller.check_guess(move.x, move.y);
    // A failed ASSERT leaves only this helper, not the calling test, so one wrong guess can show
    // up as several later failures.
    ASSERT_TRUE(result.is_correct);
    controller.advance_move(result.x, result.y, result.color,
                            controller.move_guesser.current_attempts, 1.5);
  }
};

TEST(GameStudyControllerTest, DefaultsBeforeLoading) {
  GameStudyController controller;
  EXPECT_FALSE(controller.diagram_renderer.has_value());
  EXPECT_EQ(controller.get_current_diagram(), nullptr);
  EXPECT_EQ(controller.move_guesser.max_attempts, 3);
  EXPECT_EQ(controller.hint_board2_after, 2);
  EXPECT_FALSE(controller.get_hint_board1().has_value());
  EXPECT_FALSE(controller.auto_play_next_move());
  try {
    // Without a game the getters above answer with null or an empty value, but a guess is an
    // error. The try block is used instead of EXPECT_THROW so that the message can be compared
    // too.
    controller.check_guess(3, 3);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No game loaded");
  }
}

TEST(GameStudyControllerTest, ChecksGuessesAndPlacesMoves) {
  Recorder r;
  r.controller.load_game(game_with_moves(3));
  EXPECT_EQ(r.controller.total_moves, 3);
  ASSERT_NE(r.controller.get_current_diagram(), nullptr);

  const auto wrong = r.controller.check_guess(3, 2);
  EXPECT_FALSE(wrong.is_correct);
  // The distance is the sum of both offsets: from the guess (3, 2) to the move at (0, 0) it is 3 +
  // 2 = 5.
  EXPECT_EQ(wrong.distance, 5);
  EXPECT_EQ(wrong.move_num, 1);
  // The result carries the recorded move, not the guessed point, even when the guess is wrong.
  EXPECT_EQ(std::tie(wrong.x, wrong.y), std::make_tuple(0, 0));
  EXPECT_EQ(wrong.color, StoneColor::BLACK);
  EXPECT_EQ(r.controller.current_move_index, 0);
  EXPECT_EQ(r.controller.get_progress_info().attempts, 1);

  // Placing needs no correct guess before it. The callback reports the attempts given here, 2,
  // although only one guess was checked; the guesser's own counter is reset for the next move.
  r.controller.advance_move(0, 0, StoneColor::BLACK, 2, 4.0);
  EXPECT_EQ(r.controller.move_guesser.current_attempts, 0);
  EXPECT_THAT(r.completed, ElementsAre(Completed{1, 0, 0, StoneColor::BLACK, 2, 4.0}));
  r.play_next_correctly();
  r.play_next_correctly();
  EXPECT_TRUE(r.controller.is_game_completed());
  EXPECT_DOUBLE_EQ(r.controller.get_progress_info().completion_percent, 100.0);
  EXPECT_THAT(r.controller.get_played_moves(), ElementsAre(DiagramMove{0, 0, StoneColor::BLACK},
                                                           DiagramMove{1, 0, StoneColor::WHITE},
                                                           DiagramMove{2, 0, StoneColor::BLACK}));
  EXPECT_EQ(r.controller.get_board2_stones().size(), 3u);

  try {
    r.controller.check_guess(0, 0);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Game already completed");
  }
  // A move count larger than the record (as a caller might set it) has no move to guess.
  r.controller.total_moves = 5;
  try {
    r.controller.check_guess(0, 0);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // Three moves are placed, so the next one is number 4, and the message uses that number,
    // counted from 1.
    EXPECT_STREQ(e.what(), "No move at index 4");
  }
}

TEST(GameStudyControllerTest, GuessNextMoveAsWhitePlaysBlackAutomatically) {
  Recorder r;
  StudyLoadOptions options;
  options.game_mode = "guess_next_move";
  options.play_as_color = "white";
  r.controller.load_game(game_with_moves(6), options);
  EXPECT_TRUE(r.controller.diagrams.empty());
  EXPECT_EQ(r.controller.get_current_diagram(), nullptr);
  // Loading has already placed Black's first move, so the user starts with move 2.
  EXPECT_EQ(r.controller.current_move_index, 1);
  EXPECT_THAT(r.controller.played_moves, ElementsAre(DiagramMove{0, 0, StoneColor::BLACK}));

  const auto result = r.controller.check_guess(1, 0);
  EXPECT_TRUE(result.is_correct);
  EXPECT_EQ(result.color, StoneColor::WHITE);
  EXPECT_EQ(result.move_num, 2);
  r.controller.advance_move(result.x, result.y, result.color, 1, 2.5);
  EXPECT_EQ(r.controller.current_move_index, 3);
  // Black's reply, move 3, is placed before the callback runs, so the reported number is 3
  // although the point is that of move 2. Neither of Black's automatic moves is reported.
  EXPECT_THAT(r.completed, ElementsAre(Completed{3, 1, 0, StoneColor::WHITE, 1, 2.5}));
  EXPECT_EQ(r.controller.check_guess(3, 0).move_num, 4);
}

TEST(GameStudyControllerTest, ModeFourWithThreeMovesStepsOneDiagramPerMove) {
  Recorder r;
  StudyLoadOptions options;
  options.diagram_mode = "4";
  r.controller.load_game(game_with_moves(3), options);
  ASSERT_EQ(r.controller.diagrams.size(), 4u);
  // Three moves split four ways give 3 / 4 = 0 for each diagram, and the last one takes the
  // remainder, here all three moves.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(r.controller.diagrams[static_cast<size_t>(i)].moves.empty());
  }
  EXPECT_EQ(r.controller.diagram_index, 0);
  EXPECT_TRUE(r.controller.get_current_diagram()->moves.empty());

  // Empty diagrams are not skipped in one go: the index rises by exactly one for each move placed.
  for (int move = 1; move <= 3; ++move) {
    r.play_next_correctly();
    EXPECT_EQ(r.controller.diagram_index, move);
  }
  EXPECT_THAT(r.diagram_changes, ElementsAre(std::pair{1, 4}, std::pair{2, 4}, std::pair{3, 4}));
  EXPECT_EQ(r.controller.get_current_diagram()->moves.size(), 3u);
  EXPECT_EQ(r.controller.get_all_diagrams_up_to_current().size(), 4u);
}

TEST(GameStudyControllerTest, MovesModeChangesDiagramAfterItsLastMove) {
  Recorder r;
  StudyLoadOptions options;
  options.diagram_mode = "moves";
  options.moves_per_diagram = 25;
  r.controller.load_game(game_with_moves(60), options);
  ASSERT_EQ(r.controller.diagrams.size(), 3u);
  for (int i = 0; i < 24; ++i) {
    r.play_next_correctly();
  }
  // The 60 moves split into 1 to 25, 26 to 50 and 51 to 60. After 24 moves the first diagram still
  // lacks one, so nothing may be reported yet.
  EXPECT_TRUE(r.diagram_changes.empty());
  EXPECT_EQ(r.controller.get_all_diagrams_up_to_current().size(), 1u);
  r.play_next_correctly();
  EXPECT_THAT(r.diagram_changes, ElementsAre(std::pair{1, 3}));
  EXPECT_EQ(r.controller.get_current_diagram()->start_move, 26);
  const auto progress = r.controller.get_progress_info();
  // The progress counts diagrams from 1 for display, while the callback above reports the same
  // diagram with index 1, counted from 0.
  EXPECT_EQ(progress.current_diagram, 2);
  EXPECT_EQ(progress.total_diagrams, 3);
}

TEST(GameStudyControllerTest, RecaptureInsideADiagramKeepsTheDiagram) {
  // Moves 16 and 20 of the fixture are played on the point of move 6.
  Recorder r;
  StudyLoadOptions options;
  options.diagram_mode = "2";
  r.controller.load_game(read_fixture("ko_game.sgf"), options);
  for (int i = 0; i < 10; ++i) {
    r.play_next_correctly();
  }
  EXPECT_EQ(r.controller.diagram_index, 1);
  for (int i = 0; i < 10; ++i) {
    r.play_next_correctly();
  }
  // The diagram must follow from the move number. Looking it up by point could lead from move 16
  // or 20 back to the first diagram, which holds move 6.
  EXPECT_THAT(r.diagram_changes, ElementsAre(std::pair{1, 2}));
  EXPECT_EQ(r.controller.board_stones.at(StudyPoint{4, 4}), StoneColor::WHITE);
}

TEST(GameStudyControllerTest, BoardTwoHintWaitsForTheConfiguredAttempts) {
  // A fixed seed makes the run repeatable. The checks below do not depend on where the region
  // falls, only on its size and on its containing the move.
  seed(99);
  for (const int after : {0, 2}) {
    GameStudyController controller;
    StudyLoadOptions options;
    options.hint_board2_after = after;
    options.hint_board2_size = 6;
    controller.load_game(game_with_moves(30), options);
    // Move 1 is at (0, 0); the next move after placing 20 is move 21 at (1, 1).
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(controller.auto_play_next_move());
    }
    if (after == 0) {
      EXPECT_TRUE(controller.get_hint_board2().has_value());
    }
    // The next move is at (1, 1), so this guess is wrong and adds an attempt without moving on.
    controller.check_guess(10, 10);
    // One attempt has been made, so the hint is due for a setting of 0 but not for 2, which needs
    // the second wrong guess below.
    EXPECT_EQ(controller.get_hint_board2().has_value(), after <= 1) << after;
    controller.check_guess(10, 10);
    const auto hint = controller.get_hint_board2();
    ASSERT_TRUE(hint.has_value()) << after;
    EXPECT_EQ(std::tie(hint->correct_x, hint->correct_y, hint->size), std::make_tuple(1, 1, 6));
    EXPECT_TRUE(hint->region.contains(1, 1));
    EXPECT_EQ(hint->region.size, 6);
  }
}

TEST(GameStudyControllerTest, BoardOneHintFollowsItsSwitchAndSize) {
  GameStudyController controller;
  StudyLoadOptions options;
  options.hint_board1_size = 3;
  controller.load_game(game_with_moves(2), options);
  const auto hint = controller.get_hint_board1();
  ASSERT_TRUE(hint.has_value());
  // The first move is in the corner, and the only 3 by 3 region on the board that contains (0, 0)
  // runs from 0 to 2 on both axes, ends included.
  EXPECT_EQ(hint->region.get_bounds(), std::make_tuple(0, 0, 2, 2));

  // The settings are read at each request, so changing them after loading takes effect without a
  // reload.
  controller.hint_board1_size = 0;
  EXPECT_FALSE(controller.get_hint_board1().has_value());
  controller.hint_board1_size = 5;
  controller.hint_board1_enabled = false;
  EXPECT_FALSE(controller.get_hint_board1().has_value());
  controller.hint_board1_enabled = true;
  controller.auto_play_next_move();
  controller.auto_play_next_move();
  EXPECT_FALSE(controller.get_hint_board1().has_value());  // no next move
}

TEST(GameStudyControllerTest, SequentialChunksCompleteAndGoBack) {
  Recorder r;
  StudyLoadOptions options;
  options.game_mode = "sequential_memorization";
  options.sequential_chunk_size = 10;
  r.controller.load_game(game_with_moves(25), options);
  ASSERT_EQ(r.controller.diagrams.size(), 3u);

  for (int i = 0; i < 9; ++i) {
    r.play_next_correctly();
  }
  auto chunk = *r.controller.get_current_sequential_chunk();
  EXPECT_EQ(std::tie(chunk.chunk_start, chunk.placed_count), std::make_tuple(0, 9));
  EXPECT_TRUE(chunk.show_numbers);

  // The tenth placement completes the chunk by itself; no separate call to
  // sequential_chunk_completed is needed.
  r.play_next_correctly();
  chunk = *r.controller.get_current_sequential_chunk();
  EXPECT_EQ(chunk.chunk_start, 10);
  EXPECT_EQ(chunk.placed_count, 0);
  EXPECT_EQ(chunk.chunk_size, 10);
  EXPECT_FALSE(chunk.show_numbers);
  EXPECT_EQ(r.controller.diagram_index, 1);
  // start_move is a move number and chunk_start a count of earlier moves, so 11 and 10 name the
  // same place.
  EXPECT_EQ(r.controller.get_current_diagram()->start_move, 11);

  // Going back with nothing placed in the chunk does nothing.
  r.controller.sequential_go_back_chunk();
  EXPECT_EQ(r.controller.current_move_index, 10);

  for (int i = 0; i < 4; ++i) {
    r.play_next_correctly();
  }
  // Of the 14 moves placed, only the 4 in the current chunk are taken back; the completed first
  // chunk stays.
  r.controller.sequential_go_back_chunk();
  EXPECT_EQ(r.controller.current_move_index, 10);
  EXPECT_EQ(r.controller.played_moves.size(), 10u);
  EXPECT_EQ(r.controller.board_stones.size(), 10u);
  chunk = *r.controller.get_current_sequential_chunk();
  EXPECT_EQ(std::tie(chunk.chunk_start, chunk.placed_count), std::make_tuple(10, 0));
  // Numbers were off when this chunk was first entered and are on once it has been taken back.
  EXPECT_TRUE(chunk.show_numbers);
  EXPECT_EQ(r.controller.diagram_index, 1);

  // Past the last chunk the index keeps growing while the last diagram stays current.
  for (int i = 0; i < 15; ++i) {
    r.play_next_correctly();
  }
  EXPECT_TRUE(r.controller.is_game_completed());
  EXPECT_EQ(r.controller.diagram_index, 2);
  r.controller.sequential_chunk_completed();
  // Only indexes 0 to 2 exist in diagrams, so read the current one through get_current_diagram and
  // do not index the vector with diagram_index.
  EXPECT_EQ(r.controller.diagram_index, 3);
  EXPECT_EQ(r.controller.get_current_diagram()->start_move, 21);
}

TEST(GameStudyControllerTest, AChunkPlacedAgainIsPracticeForTheCounts) {
  Recorder r;
  StudyLoadOptions options;
  options.game_mode = "sequential_memorization";
  options.sequential_chunk_size = 10;
  r.controller.load_game(game_with_moves(22), options);
  for (int i = 0; i < 14; ++i) r.play_next_correctly();
  r.controller.sequential_go_back_chunk();
  // Going back lowers current_move_index to 10 but not this mark. Moves up to 14 therefore count
  // as repeats, and move 15 is the first new one.
  EXPECT_EQ(r.controller.furthest_move_index, 14);

  // Moves 11 to 14 again: judged as before, but counted once only.
  const auto move = *r.controller.diagram_renderer->get_move_at(11);
  const auto wrong = r.controller.check_guess(move.x + 1, move.y);
  EXPECT_FALSE(wrong.is_correct);
  EXPECT_TRUE(wrong.is_repeat);
  const auto right = r.controller.check_guess(move.x, move.y);
  EXPECT_TRUE(right.is_correct);
  EXPECT_TRUE(right.is_repeat);
  r.controller.advance_move(right.x, right.y, right.color, 2, 1.0);
  for (int i = 0; i < 3; ++i) r.play_next_correctly();
  // Move 15 is new again (a wrong first guess here, so it is no first-try success).
  EXPECT_FALSE(r.controller.check_guess(0, 18).is_repeat);
  while (!r.controller.is_game_completed()) r.play_next_correctly();

  const auto stats = r.controller.move_guesser.get_statistics();
  EXPECT_EQ(stats.success_count, 22);
  EXPECT_EQ(stats.first_try_count, 21);
  // Guesses on repeated moves still count as attempts: 14 at first, 2 on move 11 again, 3 on moves
  // 12 to 14, 1 wrong on move 15, then 8 for moves 15 to 22. Successes count once per move, hence
  // 22, and only move 15 misses the first try.
  EXPECT_EQ(stats.total_moves_attempted, 14 + 2 + 3 + 1 + 8);
  EXPECT_DOUBLE_EQ(r.controller.get_progress_info().completion_percent, 100.0);
}

TEST(GameStudyControllerTest, GoingBackKeepsStonesPlayedBeforeTheChunk) {
  // In the fixture, move 16 (White) is on the point of move 6 and move 17 (Black) on the point
  // of move 2 (White). Taking back moves 11 to 17 must leave moves 2 and 6 on the board.
  Recorder r;
  StudyLoadOptions options;
  options.game_mode = "sequential_memorization";
  options.sequential_chunk_size = 10;
  r.controller.load_game(read_fixture("ko_game.sgf"), options);
  for (int i = 0; i < 17; ++i) {
    r.play_next_correctly();
  }
  EXPECT_EQ(r.controller.board_stones.at(StudyPoint{4, 3}), StoneColor::BLACK);
  // The board must become that of moves 1 to 10 again. Just erasing the points of moves 11 to 17
  // would also clear moves 2 and 6.
  r.controller.sequential_go_back_chunk();
  EXPECT_EQ(r.controller.current_move_index, 10);
  EXPECT_EQ(r.controller.board_stones.at(StudyPoint{4, 3}), StoneColor::WHITE);
  EXPECT_EQ(r.controller.board_stones.at(StudyPoint{4, 4}), StoneColor::WHITE);
  EXPECT_EQ(r.controller.board_stones.size(), 10u);
}

TEST(GameStudyControllerTest, SequentialStepsDoNothingInOtherModes) {
  GameStudyController controller;
  controller.load_game(game_with_moves(12));
  controller.auto_play_next_move();
  // Set by hand so that the call below cannot return merely because the chunk is empty; the game
  // mode alone has to stop it.
  controller.chunk_placed_count = 1;
  controller.sequential_go_back_chunk();
  controller.sequential_chunk_completed();
  EXPECT_EQ(controller.current_move_index, 1);
  EXPECT_EQ(controller.diagram_index, 0);
  EXPECT_FALSE(controller.get_current_sequential_chunk().has_value());
}

TEST(GameStudyControllerTest, MoveStartTimeFollowsTheClock) {
  Recorder r;
  // Set before loading because load_game stamps the start time of the first move.
  r.clock.set(Clock::time_point{std::chrono::seconds(1000)});
  r.controller.load_game(game_with_moves(4));
  EXPECT_EQ(r.controller.move_start_time, Clock::time_point{std::chrono::seconds(1000)});
  r.clock.advance(std::chrono::seconds(7));
  r.play_next_correctly();
  // Placing a move restarts the timing for the next one, at 1000 + 7 seconds. The clock moves only
  // when told to, so exact equality holds.
  EXPECT_EQ(r.controller.move_start_time, Clock::time_point{std::chrono::seconds(1007)});
}

TEST(GameStudyControllerTest, PassesAreNotCountedAsMoves) {
  GameStudyController controller;
  controller.load_game("(;GM[1];B[pd];W[];B[dd];W[tt];W[pp])");
  // Of the five move nodes, W[] and W[tt] are passes on a 19 by 19 board, which leaves pd, dd and
  // pp.
  EXPECT_EQ(controller.total_moves, 3);
  controller.auto_play_next_move();
  // The pass between pd and dd takes no number, so dd, at (3, 3) counted from 0, is move 2.
  EXPECT_EQ(controller.check_guess(3, 3).move_num, 2);
}

}  // namespace
}  // namespace vemu
