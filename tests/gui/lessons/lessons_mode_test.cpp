/*
 * Drives the lessons screen with simulated clicks, from the list of lessons to the statistics row
 * stored at the end. A variation passes through show, practice, play black, play white and play
 * both; lessons with several variations end with three random reviews. Time has two independent
 * sources: the manual scheduler fires pauses and automatic moves, and the manual clock supplies
 * the times that are displayed and stored, so a test often has to advance both. Lessons must be in
 * the file before the mode opens. The last tests open the mode through the whole application
 * window.
 */
#include "gui/lessons/lessons_mode.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../shell/shell_fixture.h"
#include "core/util/clock.h"
#include "core/util/random.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"

namespace vemu {
namespace {

using namespace std::chrono_literals;

// Colours follow from the position in the list: Black first, then in turn. A variation that does
// not alternate has to be written out move by move.
std::vector<VariationMove> alternate(std::initializer_list<std::pair<int, int>> points) {
  std::vector<VariationMove> moves;
  bool black = true;
  for (const auto& [x, y] : points) {
    moves.push_back({black ? "B" : "W", x, y});
    black = !black;
  }
  return moves;
}

// A lessons mode over its own lessons file, with the manual scheduler, scripted prompts and a
// manual clock. Lessons are added with add_lesson before open_mode().
class LessonsModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    db_path_ = std::filesystem::path(dir_.path().toStdString()) / "lessons.db";
    // Orientations and reviews are drawn at random. The fixed seed makes runs repeatable, but
    // tests should still take points from expected_moves() or set the orientation themselves.
    seed(7);
  }

  // Destroying the frame also destroys the mode, which is its child, while the scheduler and the
  // prompts are still installed. mode_ dangles from here on.
  void TearDown() override { frame_.reset(); }

  std::int64_t add_lesson(const std::string& title,
                          std::vector<std::vector<VariationMove>> variations,
                          std::vector<std::string> comments = {}) {
    LessonData data;
    data.title = title;
    data.difficulty = "10-6 kyu";
    data.category = "4-4 Point";
    data.creator = "Teacher";
    for (std::size_t i = 0; i < variations.size(); ++i) {
      LessonVariation v;
      v.moves = variations[i];
      // The comments may be fewer than the variations; those without one get an empty text.
      v.comment = i < comments.size() ? comments[i] : "";
      data.variations.push_back(v);
    }
    return LessonsDatabase(db_path_, clock_).create_lesson(data);
  }

  LessonsMode& open_mode() {
    frame_ = std::make_unique<QWidget>();
    // The frame owns the mode, so mode_ is a plain pointer that is valid as long as frame_ is.
    mode_ = new LessonsMode(frame_.get(), nlohmann::json::object(), nullptr, db_path_, clock_);
    frame_->resize(860, 700);
    // The frame is sized and shown so that the list and the canvas have a layout for the mouse
    // clicks to land on.
    frame_->show();
    return *mode_;
  }

  // Opens the mode and starts the lesson on the first line of the list by a double click.
  LessonsMode& start_first_lesson() {
    LessonsMode& mode = open_mode();
    QListWidget* list = mode.lesson_list();
    const QRect rect = list->visualItemRect(list->item(0));
    // A real double click begins with a single one, which selects the row, so both are sent to the
    // middle of the same line.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    return mode;
  }

  // Points count from 1 and the first line lies on the margin. With a margin of 30 and a cell of
  // 26, (16, 4) is the pixel (30 + 15 * 26, 30 + 3 * 26) = (420, 108).
  void click_point(int x, int y) {
    QTest::mouseClick(mode_->canvas()->viewport(), Qt::LeftButton, {},
                      QPoint(LessonsMode::kMargin + (x - 1) * LessonsMode::kCell,
                             LessonsMode::kMargin + (y - 1) * LessonsMode::kCell));
  }

  // Clicks the next expected move of the repetition.
  void click_expected() {
    const auto& expected = mode_->expected_moves();
    // The number of moves on the board is the index of the next one. This relies on the opponent's
    // moves having been played already, so that the next move is the student's. at() throws if the
    // variation is complete.
    const auto& move = expected.at(mode_->current_moves().size());
    click_point(move.x, move.y);
  }

  // Plays the current repetition to its end with right clicks.
  void play_repetition() {
    // The guard ends the loop when a click is not accepted; a repetition that never finishes then
    // fails the assertion and does not hang the test.
    for (int guard = 0; mode_->guess_mode_active() && guard < 50; ++guard) {
      click_expected();
    }
    ASSERT_FALSE(mode_->guess_mode_active());
  }

  // An empty point that no symmetric image of the variation's next move covers.
  static std::pair<int, int> wrong_point() { return {10, 12}; }

  std::string message() const { return mode_->messages()->toPlainText().toStdString(); }

  int stats_rows() const {
    // Uses a connection of its own, so it counts the rows that have been written to the file.
    SQLite::Database db(db_path_.string());
    return db.execAndGet("SELECT COUNT(*) FROM lesson_statistics").getInt();
  }

  QTemporaryDir dir_;
  std::filesystem::path db_path_;
  ManualClock clock_{std::chrono::system_clock::time_point(1'700'000'000s)};
  ScriptedPrompts prompts_;
  // Each scoped installer is declared after the object it installs, so it is removed before that
  // object is destroyed.
  ScopedPrompts prompts_installed_{prompts_};
  ManualScheduler scheduler_;
  ScopedScheduler scheduler_installed_{scheduler_};
  std::unique_ptr<QWidget> frame_;
  LessonsMode* mode_ = nullptr;
};

// Black has two moves here and White one, so both playing stages need at least one click.
const std::vector<VariationMove> kShort = alternate({{16, 4}, {17, 6}, {14, 3}});

TEST_F(LessonsModeTest, ListShowsLessonsAndDoubleClickStartsTheShowStage) {
  add_lesson("Approach", {kShort}, {"Black answers with a knight's move."});
  LessonsMode& mode = start_first_lesson();
  EXPECT_EQ(mode.lesson_list()->item(0)->text().toStdString(), "Approach (10-6 kyu)");
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_SHOW_VARIATION);
  // The start message gives way to "Варіант 1" at once; the header keeps title and level.
  EXPECT_EQ(mode.header_label()->text().toStdString(), "📚 Approach   📊 10-6 kyu");
  EXPECT_TRUE(mode.timer_running());
  EXPECT_EQ(mode.comments()->toPlainText().toStdString(), "Black answers with a knight's move.");

  // The first move at once, then one every 500 ms.
  EXPECT_EQ(mode.current_moves().size(), 1u);
  EXPECT_TRUE(mode.board().get_stone(16, 4).is_black());
  EXPECT_EQ(message(), "Варіант 1");
  // The first stone was placed by the start itself; stopping at 499 ms and adding one more fixes
  // the interval for the second at 500.
  scheduler_.advance(499);
  EXPECT_EQ(mode.current_moves().size(), 1u);
  scheduler_.advance(1);
  EXPECT_TRUE(mode.board().get_stone(17, 6).is_white());
  scheduler_.advance(500);
  EXPECT_EQ(mode.current_moves(), kShort);
  EXPECT_EQ(message(),
            "Варіант 1\n\nВаріант показано.\nНатисніть '⏭ Наступний крок' для продовження.");
  // The canvas holds the three stones, drawn at the board's geometry, left column first.
  const auto stones = mode.canvas()->find_withtag("stone");
  ASSERT_EQ(stones.size(), 3u);
  const CanvasItemInfo first = mode.canvas()->item(stones[0]);
  // The leftmost stone is the third move, (14, 3): its centre is (30 + 13 * 26, 30 + 2 * 26) =
  // (368, 82). A radius of 10 gives the box from (358, 72) to (378, 92).
  EXPECT_EQ(first.coords, (std::vector<double>{30 + 13 * 26 - 10, 30 + 2 * 26 - 10,
                                               30 + 13 * 26 + 10, 30 + 2 * 26 + 10}));
  EXPECT_EQ(first.fill, "black");
  EXPECT_EQ(first.width, 2);

  // Both times have to move: the clock supplies the 65 seconds, and the scheduler fires the tick
  // that writes them to the label. The second run on the scheduler adds nothing to the displayed
  // time.
  clock_.advance(65s);
  scheduler_.advance(1000);
  EXPECT_EQ(mode.clock_label()->text().toStdString(), "⏱ 01:05");
  mode._next_stage();
  EXPECT_EQ(mode.header_label()->text().toStdString(), "📚 Approach   📊 10-6 kyu");
}

TEST_F(LessonsModeTest, OneVariationLessonRunsEveryStageAndFinishesWithoutReviews) {
  add_lesson("One", {kShort});
  LessonsMode& mode = start_first_lesson();
  // The list starts with the stage that the lesson opens in; the others are added as they are
  // reached.
  std::vector<std::string> stages{*mode.current_stage()};
  mode._next_stage();
  stages.push_back(*mode.current_stage());
  mode._next_stage();
  for (int stage = 0; stage < 3; ++stage) {
    stages.push_back(*mode.current_stage());
    for (int repetition = 0; repetition < 3; ++repetition) {
      play_repetition();
      EXPECT_EQ(mode.L1_counter(), repetition + 1);
      // After the first and second repetition a pause of 2500 ms leads to the next one. After the
      // third, 2000 ms bring the message that the stage is complete, and the stage changes 1500 ms
      // later.
      scheduler_.advance(repetition < 2 ? 2500 : 2000);
    }
    EXPECT_EQ(message(), "✅ Етап завершено!\n\nВиконано 3 повторень\nПомилок у варіанті: 0");
    // The clock moves before the last pause runs out, because the end of the last stage also ends
    // the lesson and fixes its time. Three stages of 20 seconds give the 01:00 in the summary.
    clock_.advance(20s);
    scheduler_.advance(1500);
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"show_variation", "practice_moves", "play_black",
                                              "play_white", "play_both"}));
  EXPECT_TRUE(mode.lesson_finished());
  EXPECT_FALSE(mode.timer_running());
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_PLAY_BOTH);
  EXPECT_EQ(message(),
            "✅ Урок закінчено!\n\n⏱ Загальний час: 01:00\n❌ Всього помилок: 0\n\n"
            "Статистика по варіантах:\n  1. 01:00 - 0 помилок\n\n🎉 Вітаємо!");
  // The finished lesson leaves exactly one row, written without any further action by the student.
  EXPECT_EQ(stats_rows(), 1);
}

TEST_F(LessonsModeTest, ErrorsAddPenaltyRepetitionsThatCarryIntoLaterStages) {
  add_lesson("Penalty", {kShort});
  LessonsMode& mode = start_first_lesson();
  mode._next_stage();
  mode._next_stage();
  ASSERT_EQ(mode.current_stage(), LessonsMode::STAGE_PLAY_BLACK);

  const auto [wx, wy] = wrong_point();
  // Two different wrong points are clicked. Each error adds one required repetition, so the count
  // goes from 3 to 5 while the attempt stays the first.
  click_point(wx, wy);
  click_point(wx + 1, wy);
  EXPECT_EQ(mode.errors_count(), 2);
  EXPECT_EQ(mode.L1_current(), 5);
  EXPECT_TRUE(mode.current_moves().empty()) << "the expected move stays the same";
  EXPECT_EQ(message(),
            "❌ Помилка!\n\nСпроба 1 з 5\nПомилок у варіанті: 2\n\nДодано 1 штрафне повторення!");

  // The red cross: two red lines of width 3 about the point, gone after 1500 ms.
  auto crosses = mode.canvas()->find_withtag("error_cross");
  // Two errors, each with a cross of two lines, make four items.
  ASSERT_EQ(crosses.size(), 4u);
  const CanvasItemInfo line = mode.canvas()->item(crosses[0]);
  EXPECT_EQ(line.fill, "red");
  EXPECT_EQ(line.width, 3);
  // For (10, 12) the centre is (30 + 9 * 26, 30 + 11 * 26) = (264, 316), so the first line runs
  // from (256, 308) to (272, 324).
  const double cx = 30 + (wx - 1) * 26;
  const double cy = 30 + (wy - 1) * 26;
  EXPECT_EQ(line.coords, (std::vector<double>{cx - 8, cy - 8, cx + 8, cy + 8}));
  scheduler_.advance(1500);
  EXPECT_TRUE(mode.canvas()->find_withtag("error_cross").empty());

  int repetitions = 0;
  while (mode.current_stage() == LessonsMode::STAGE_PLAY_BLACK) {
    play_repetition();
    ++repetitions;
    // The last repetition needs 2000 ms for its message and 1500 ms for the change of stage, 3500
    // in all; the others need 2500. Once the stage changes the loop ends, so the number of passes
    // is the number of repetitions demanded.
    scheduler_.advance(mode.L1_counter() >= mode.L1_current() ? 3500 : 2500);
  }
  EXPECT_EQ(repetitions, 5);
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_PLAY_WHITE);
  EXPECT_EQ(mode.L1_current(), 5) << "penalties hold until the next show stage";
  // Just the requirement carries over. The repetitions already done start again from zero in each
  // stage.
  EXPECT_EQ(mode.L1_counter(), 0);
  EXPECT_NE(message().find("Спроба 1 з 5"), std::string::npos) << message();

  // No error is made in this stage, so five repetitions here can come only from the penalties of
  // the stage before.
  repetitions = 0;
  while (mode.current_stage() == LessonsMode::STAGE_PLAY_WHITE) {
    play_repetition();
    ++repetitions;
    scheduler_.advance(mode.L1_counter() >= mode.L1_current() ? 3500 : 2500);
  }
  EXPECT_EQ(repetitions, 5);
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_PLAY_BOTH);
  EXPECT_EQ(mode.L1_current(), 5);
}

TEST_F(LessonsModeTest, SymmetricHitsArePlacedAtTheExpectedPoint) {
  add_lesson("Star", {alternate({{4, 4}, {6, 3}, {3, 6}})});
  LessonsMode& mode = start_first_lesson();
  mode._next_stage();
  mode._next_stage();
  mode._next_stage();
  mode._next_stage();
  ASSERT_EQ(mode.current_stage(), LessonsMode::STAGE_PLAY_BOTH);
  // Symmetry 1 mirrors x, so the first move (4, 4) is now expected at (20 - 4, 4) = (16, 4).
  // Fixing the orientation makes the points below known.
  mode.set_orientation(1, 0);
  EXPECT_EQ(mode.expected_moves().front(), (VariationMove{"B", 16, 4}));

  // This is the same corner point seen from another corner. The answer is accepted, but the stone
  // goes where the variation continues; otherwise the following moves would not fit it.
  click_point(4, 4);
  EXPECT_TRUE(mode.board().get_stone(16, 4).is_black());
  EXPECT_FALSE(mode.board().get_stone(4, 4).has_value());
  EXPECT_EQ(message(), "✓ Правильно! (Інший кут)\n\nСпроба 1 з 3\nПомилок: 0");

  // After an error the message counts the repetitions required now.
  const auto [wx, wy] = wrong_point();
  click_point(wx, wy);
  ASSERT_EQ(mode.errors_count(), 1);
  // White (6, 3) is expected at (14, 3); its transposed image in this corner is (17, 6).
  click_point(17, 6);
  EXPECT_TRUE(mode.board().get_stone(14, 3).is_white());
  EXPECT_FALSE(mode.board().get_stone(17, 6).has_value());
  EXPECT_EQ(message(), "✓ Правильно! (Симетрія)\n\nСпроба 1 з 4\nПомилок: 1");
  EXPECT_EQ(mode.errors_count(), 1);
}

TEST_F(LessonsModeTest, TransformationTable) {
  // The point (3, 5) has a different image under each of the eight symmetries, so no two can be
  // confused. Symmetry 4 and above swap x and y first; then bit 0 mirrors x and bit 1 mirrors y.
  // Symmetry 5 takes (3, 5) to (5, 3) and then to (15, 3); mirroring before the swap would give
  // (5, 17). The corner is applied last and uses the same two bits.
  const struct {
    int symmetry;
    int corner;
    BoardPoint expected;
  } cases[] = {{0, 0, {3, 5}},  {1, 0, {17, 5}}, {2, 0, {3, 15}},  {3, 0, {17, 15}},
               {4, 0, {5, 3}},  {5, 0, {15, 3}}, {6, 0, {5, 17}},  {7, 0, {15, 17}},
               {0, 1, {17, 5}}, {0, 2, {3, 15}}, {0, 3, {17, 15}}, {4, 3, {15, 17}}};
  for (const auto& c : cases) {
    const auto moved = LessonsMode::_transform_variation({{"W", 3, 5}}, c.symmetry, c.corner);
    EXPECT_EQ(moved.front(), (VariationMove{"W", c.expected.x, c.expected.y}))
        << c.symmetry << "/" << c.corner;
  }
}

TEST_F(LessonsModeTest, RandomBothPlaysEveryThirdClickItself) {
  const auto long_line = alternate({{4, 4}, {6, 3}, {3, 6}, {9, 3}, {3, 9}, {12, 3}, {3, 12}});
  // Both variations are the same line, so it makes no difference which one the review draws.
  add_lesson("Long", {long_line, long_line});
  LessonsMode& mode = start_first_lesson();
  mode._random_both_stage();
  ASSERT_EQ(mode.current_stage(), LessonsMode::STAGE_RANDOM_BOTH);
  // The reviews have no stage line.
  EXPECT_TRUE(QString::fromStdString(message()).contains(
      QRegularExpression("^Варіант [12]\n\n\nСпроба 1 з 3\nПомилок у варіанті: 0$")))
      << message();
  mode.set_orientation(0, 0);
  const auto [wx, wy] = wrong_point();
  for (int click = 1; click <= 6; ++click) {
    // On clicks 3 and 6 the program plays the expected move wherever the student clicks. The wrong
    // point is used to show this: the line still grows by one move, no error is counted and no
    // stone lands there.
    if (click % 3 == 0) {
      click_point(wx, wy);
    } else {
      click_expected();
    }
    EXPECT_EQ(mode.current_moves().size(), static_cast<std::size_t>(click));
  }
  EXPECT_EQ(mode.auto_move_counter(), 6);
  EXPECT_EQ(mode.errors_count(), 0);
  EXPECT_FALSE(mode.board().get_stone(wx, wy).has_value());
  // The seventh click completes the seven moves and is not a multiple of three, so it has to be
  // right.
  click_expected();
  EXPECT_FALSE(mode.guess_mode_active());
  EXPECT_EQ(mode.L1_counter(), 1);
}

TEST_F(LessonsModeTest, OpponentOnlyVariationCompletesWithoutAClick) {
  add_lesson("White only", {std::vector<VariationMove>{{"W", 16, 4}, {"W", 17, 6}}});
  LessonsMode& mode = start_first_lesson();
  mode._next_stage();
  mode._next_stage();
  // Both moves are White's and the student is Black, so the program plays them on entering the
  // stage. The repetition is then complete, and it has to be counted without any click to trigger
  // that.
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_PLAY_BLACK);
  EXPECT_EQ(mode.L1_counter(), 1);
  EXPECT_FALSE(mode.guess_mode_active());
  EXPECT_EQ(message(), "✅ Успіх!\n\nСпроба 1 з 3 завершена\nПомилок у варіанті: 0");
}

TEST_F(LessonsModeTest, ThreeVariationLessonRecordsEachVariationAndStoresItsStatistics) {
  add_lesson("Three", {kShort, alternate({{4, 4}, {3, 3}}), alternate({{16, 16}, {17, 17}})});
  LessonsMode& mode = start_first_lesson();
  std::vector<std::string> stages;
  for (int variation = 0; variation < 3; ++variation) {
    EXPECT_EQ(mode.current_variation_index(), variation);
    // Two steps lead from show through practice to play black, where clicks begin to count as
    // guesses.
    mode._next_stage();
    mode._next_stage();
    // One error in each variation's play_black stage.
    const auto [wx, wy] = wrong_point();
    click_point(wx, wy);
    // A different time for each variation, 30, 31 and 32 seconds, would reveal a time stored under
    // the wrong one.
    clock_.advance(std::chrono::seconds(30 + variation));
    // These steps pass play white and play both and then enter the next variation's show stage or,
    // after the third variation, the first review.
    for (int step = 0; step < 3; ++step) {
      mode._next_stage();
    }
  }
  // Neither the clock nor the error count moves during the reviews, so the totals below come from
  // the variations alone. The step out of the third review finishes the lesson.
  for (int review = 0; review < 3; ++review) {
    stages.push_back(*mode.current_stage());
    mode._next_stage();
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"random_black", "random_white", "random_both"}));
  EXPECT_TRUE(mode.lesson_finished());
  EXPECT_EQ(mode.variation_times(), (std::vector<int>{30, 31, 32}));
  EXPECT_EQ(mode.variation_errors(), (std::vector<int>{1, 1, 1}));

  SQLite::Database db(db_path_.string());
  SQLite::Statement row(db,
                        "SELECT user_name, errors_count, total_repetitions, time_spent_seconds, "
                        "variations_completed FROM lesson_statistics");
  ASSERT_TRUE(row.executeStep());
  EXPECT_EQ(row.getColumn(0).getString(), "Student");
  EXPECT_EQ(row.getColumn(1).getInt(), 3);
  EXPECT_EQ(row.getColumn(2).getInt(), 9);
  // The sum of the three variation times: 30 + 31 + 32 = 93 seconds.
  EXPECT_EQ(row.getColumn(3).getInt(), 93);
  EXPECT_EQ(row.getColumn(4).getInt(), 3);
  EXPECT_NE(message().find("  2. 00:31 - 1 помилок\n"), std::string::npos) << message();
}

TEST_F(LessonsModeTest, LeavingTheShowStageCancelsItsRemainingMoves) {
  add_lesson("Show", {alternate({{16, 4}, {17, 6}, {14, 3}, {17, 3}, {16, 3}})});
  LessonsMode& mode = start_first_lesson();
  scheduler_.advance(500);
  ASSERT_EQ(mode.current_moves().size(), 2u);
  mode._next_stage();
  // The three moves left would have needed 1500 ms, so 5000 ms is ample for a leftover timer to
  // put a stone on the practice board.
  scheduler_.advance(5000);
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_PRACTICE_MOVES);
  EXPECT_TRUE(mode.current_moves().empty());
  EXPECT_TRUE(mode.canvas()->find_withtag("stone").empty());
}

TEST_F(LessonsModeTest, PendingPausesDoNotFireIntoTheNextStage) {
  add_lesson("Pause", {kShort});
  LessonsMode& mode = start_first_lesson();
  mode._next_stage();
  mode._next_stage();
  for (int repetition = 0; repetition < 3; ++repetition) {
    play_repetition();
    // The pause after the third repetition is deliberately not run, which leaves the stage's own
    // change to the next one waiting.
    if (repetition < 2) {
      scheduler_.advance(2500);
    }
  }
  mode._next_stage();  // while the stage's own step to the next stage is pending
  ASSERT_EQ(mode.current_stage(), LessonsMode::STAGE_PLAY_WHITE);
  // The waiting change would need 3500 ms. If it fired it would skip from play white to play both;
  // the message check also covers a late text from the old stage.
  scheduler_.advance(4000);
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_PLAY_WHITE);
  EXPECT_NE(message().find("Грайте за білих"), std::string::npos) << message();
}

TEST_F(LessonsModeTest, FinishedLessonIgnoresStageButtonsUntilRestarted) {
  add_lesson("Done", {kShort});
  LessonsMode& mode = start_first_lesson();
  // Five steps go through the five stages of a single variation and finish the lesson.
  for (int step = 0; step < 5; ++step) {
    mode._next_stage();
  }
  ASSERT_TRUE(mode.lesson_finished());
  const std::string summary = message();
  mode._next_stage();
  mode._prev_stage();
  click_point(10, 10);
  // A second finish would add another row, so the count shows that the step after the end was
  // ignored and not carried out again.
  EXPECT_EQ(stats_rows(), 1);
  EXPECT_EQ(message(), summary);

  mode._restart_lesson();
  EXPECT_FALSE(mode.lesson_finished());
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_SHOW_VARIATION);
  mode._next_stage();
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_PRACTICE_MOVES);
}

TEST_F(LessonsModeTest, PracticeStepsThroughTheVariationAndPlacesStudentStones) {
  add_lesson("Practice", {kShort});
  LessonsMode& mode = start_first_lesson();
  mode._next_stage();
  // Going back from the start stays at 0.
  mode._nav_back();
  EXPECT_EQ(mode.current_move(), 0);
  mode._nav_forward();
  mode._nav_forward();
  EXPECT_EQ(message(), "Хід 2 з 3");
  EXPECT_TRUE(mode.board().get_stone(17, 6).is_white());

  click_point(10, 10);
  click_point(11, 10);
  click_point(10, 10);  // occupied: ignored
  EXPECT_TRUE(mode.board().get_stone(10, 10).is_black());
  EXPECT_TRUE(mode.board().get_stone(11, 10).is_white());
  // Pixel rounding: halves go to the even index, outside the grid nothing happens.
  mode._on_board_click(30 + 13, 30);  // column 0.5 -> 0
  EXPECT_TRUE(mode.board().get_stone(1, 1).is_black());
  mode._on_board_click(30 + 26 + 13, 30);  // column 1.5 -> 2
  EXPECT_TRUE(mode.board().get_stone(3, 1).is_white());
  // 14 pixels outside is more than half a cell: the columns come out as -1 and 19, which are off
  // the board. At 13 pixels the tie would still fall on the edge line.
  mode._on_board_click(30 - 14, 30);
  mode._on_board_click(30 + 18 * 26 + 14, 30);
  // Two stones from the navigation, two from the first clicks and two from the rounding clicks.
  EXPECT_EQ(mode.canvas()->find_withtag("stone").size(), 6u);

  mode._nav_end();
  EXPECT_EQ(message(), "Перейшли в кінець варіанту");
  EXPECT_EQ(mode.canvas()->find_withtag("stone").size(), 3u) << "own stones are gone";
  // Going forward at the end stays on the last move, number 3.
  mode._nav_forward();
  EXPECT_EQ(mode.current_move(), 3);
  mode._nav_start();
  EXPECT_EQ(message(), "Повернулися на початок варіанту");
  EXPECT_TRUE(mode.canvas()->find_withtag("stone").empty());

  mode._prev_stage();
  EXPECT_EQ(mode.current_stage(), LessonsMode::STAGE_SHOW_VARIATION);
}

TEST_F(LessonsModeTest, PracticeColoursAlternateOverTheWholeStage) {
  add_lesson("Practice", {kShort});
  LessonsMode& mode = start_first_lesson();
  mode._next_stage();
  click_point(10, 10);  // black
  click_point(11, 10);  // white
  click_point(12, 10);  // black
  // A navigation step takes the stones away but not the count: white follows.
  mode._nav_forward();
  click_point(10, 12);
  EXPECT_TRUE(mode.board().get_stone(10, 12).is_white());
  mode._nav_back();
  click_point(10, 13);
  EXPECT_TRUE(mode.board().get_stone(10, 13).is_black());
  // A new practice stage starts again with black.
  mode._prev_stage();
  mode._next_stage();
  click_point(10, 10);
  EXPECT_TRUE(mode.board().get_stone(10, 10).is_black());
}

TEST_F(LessonsModeTest, LessonsThatCannotStartKeepTheCurrentState) {
  add_lesson("Empty", {});
  const auto gone = add_lesson("Gone", {kShort});
  LessonsMode& mode = open_mode();
  // The list was read when the mode opened, so the deleted lesson is still on its second line, and
  // starting it reaches the failed load.
  LessonsDatabase(db_path_, clock_).delete_lesson(gone);

  mode._start_lesson_at(0);
  EXPECT_EQ(prompts_.last().kind, PromptKind::Warning);
  EXPECT_EQ(prompts_.last().title, "Увага");
  EXPECT_EQ(prompts_.last().text, "Урок не містить варіантів!");
  mode._start_lesson_at(1);
  EXPECT_EQ(prompts_.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts_.last().title, "Помилка");
  EXPECT_EQ(prompts_.last().text, "Не вдалося завантажити урок");
  // Neither attempt may leave a half-started lesson behind: without a current lesson there is no
  // stage, and the stage button has no effect.
  EXPECT_FALSE(mode.current_lesson());
  EXPECT_FALSE(mode.current_stage());
  mode._next_stage();
  EXPECT_FALSE(mode.current_stage());

  mode._select_summary_lesson();
  EXPECT_EQ(prompts_.last().title, "Підсумковий урок");
  EXPECT_EQ(prompts_.last().text, "Функція в розробці.\nБуде готово найближчим часом!");
  mode._select_standard_lesson();
  EXPECT_EQ(message(), "Виберіть урок зі списку нижче");
}

TEST_F(LessonsModeTest, SettingsChangeTheRepetitionsOfTheNextVariation) {
  add_lesson("Two", {kShort, kShort});
  LessonsMode& mode = start_first_lesson();
  mode._show_settings();
  // The dialog opens without blocking, so the test can set its fields and press the button itself.
  QDialog* dialog = mode.settings_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Налаштування уроків");
  auto* spin = dialog->findChild<QSpinBox*>("repetitions_spin");
  EXPECT_EQ(spin->value(), 3);
  EXPECT_EQ(spin->minimum(), 1);
  EXPECT_EQ(spin->maximum(), 10);
  spin->setValue(5);
  dialog->findChild<QPushButton*>("settings_save_button")->click();
  EXPECT_EQ(prompts_.last().title, "Збережено");
  EXPECT_EQ(prompts_.last().text, "Налаштування збережено!\nКількість повторень = 5");
  EXPECT_EQ(mode.L1(), 5);
  // The closed dialog is deleted through the event queue. No event loop runs here, so the deferred
  // deletion is carried out by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(mode.settings_dialog(), nullptr);

  EXPECT_EQ(mode.L1_current(), 3) << "the running variation keeps its count";
  // The five steps finish the first variation and enter the second, which takes its count from the
  // new setting.
  for (int step = 0; step < 5; ++step) {
    mode._next_stage();
  }
  EXPECT_EQ(mode.current_variation_index(), 1);
  EXPECT_EQ(mode.L1_current(), 5);
}

TEST_F(LessonsModeTest, DestroyingTheFrameLeavesPendingTimersHarmless) {
  add_lesson("Gone", {alternate({{16, 4}, {17, 6}, {14, 3}, {17, 3}})});
  start_first_lesson();
  frame_.reset();
  // The show stage still had moves waiting and the lesson clock was ticking. Destroying the mode
  // has to cancel them all; a callback left in the scheduler would run on a deleted object in the
  // next line.
  EXPECT_EQ(scheduler_.pending(), 0u);
  scheduler_.advance(10000);
}

TEST_F(LessonsModeTest, NewDefaultFileStartsWithTheStarterLessons) {
  // The test main points HOME at a temporary folder.
  std::filesystem::remove(LessonsDatabase::default_path());
  frame_ = std::make_unique<QWidget>();
  mode_ = new LessonsMode(frame_.get());
  EXPECT_GE(mode_->lesson_list()->count(), 3);
  const int count = mode_->lesson_list()->count();
  // The first mode is destroyed before the second opens the same file. An equal count then shows
  // that the starter lessons were not added twice.
  frame_.reset();
  frame_ = std::make_unique<QWidget>();
  mode_ = new LessonsMode(frame_.get());
  EXPECT_EQ(mode_->lesson_list()->count(), count) << "an existing file is not filled again";
}

// The selector's lessons card builds the mode in the window.
class LessonsModeInWindowTest : public testing::ShellTest {};

TEST_F(LessonsModeInWindowTest, LessonsCardOpensTheModeWithTheStarterLessons) {
  StudyMainWindow& window = open_window();
  click("card_lessons_button");
  // The cast gives null if the window built some other mode, and the assertion stops the test
  // before the pointer is used.
  auto* mode = qobject_cast<LessonsMode*>(window.mode_instance());
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->study_window(), &window);
  EXPECT_EQ(mode->lesson_list()->count(), 3);
  EXPECT_TRUE(prompts_.calls().empty());
}

TEST_F(LessonsModeInWindowTest, AnUnreadableLessonsFileIsReportedAndTheWindowCanGoBack) {
  // A directory at the path of the file makes opening fail for every user, including root, whom
  // permission bits would not stop.
  std::filesystem::create_directories(LessonsDatabase::default_path());
  StudyMainWindow& window = open_window();
  click("card_lessons_button");
  EXPECT_EQ(window.mode_instance(), nullptr);
  // The failure is reported once, and the window shows a placeholder in place of the mode, with a
  // back button that still leads to the selector.
  ASSERT_EQ(prompts_.calls().size(), 1u);
  EXPECT_EQ(prompts_.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts_.last().title, "Помилка");
  EXPECT_EQ(text_of("mode_unavailable"), "Режим уроків недоступний.");
  click("back_button");
  flush_deletions();
  EXPECT_EQ(window.current_mode(), std::nullopt);
}

}  // namespace
}  // namespace vemu
