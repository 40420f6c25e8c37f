/*
 * Runs the opening-study widget on a real temporary games database and checks it through its
 * buttons, lists, labels and board clicks. The fixture stores five short games, builds the
 * position source from them and waits for the loader, so the tests begin after loading. Dates and
 * delays come from a clock and a scheduler that move only when a test advances them. On this base
 * the tests go through categories, study by move, practice, the quiz and an empty collection.
 */
#include "gui/fuseki/fuseki_mode.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <chrono>

#include "core/util/iso_time.h"
#include "core/util/random.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "storage/fuseki/collection_lines.h"
#include "storage/games/games_database.h"

namespace vemu {
namespace {

using namespace std::chrono_literals;

std::string game(const std::string& header, const std::string& moves) {
  return "(;GM[1]FF[4]SZ[19]" + header + moves + ")";
}

// A small collection: two Low Chinese (one mirrored), a High Chinese, a sanrensei and an early
// approach. Every game opens on a 4-4 point; the counts of the positions are worked out by hand
// in the tests.
const char* const kGames[][2] = {
    {"PB[Alice]PW[Bob]RE[B+R]DT[2019]", ";B[pd];W[dd];B[qp];W[dp];B[qj];W[fq];B[cn];W[jd];B[nc]"},
    {"PB[Alice]PW[Cid]RE[W+2.5]DT[2021]", ";B[dd];W[pd];B[cp];W[pp];B[cj];W[nq];B[qn];W[jd];B[fc]"},
    {"PB[Dan]PW[Bob]RE[B+R]DT[2020]", ";B[pd];W[dd];B[qp];W[dp];B[pj];W[fq];B[cn];W[jd];B[nc]"},
    {"PB[Eve]PW[Fay]RE[W+R]DT[2018]", ";B[pd];W[dd];B[pp];W[dp];B[pj];W[fq];B[cn];W[jd];B[nc]"},
    {"PB[Gus]PW[Hal]RE[B+4.5]DT[2022]", ";B[pd];W[dp];B[dd];W[qf];B[pp];W[nd];B[jp];W[jj];B[qn]"},
};

class FusekiModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    seed(11);
    {
      // The inner scope destroys this object before the mode opens the same file.
      GamesDatabase games(collection());
      // Table order decides the ids in the new database: the fifth row, Gus against Hal, becomes
      // game 5, which a later test expects to view.
      for (const auto& g : kGames) {
        games.add_game(game(g[0], g[1]));
      }
    }
  }

  std::filesystem::path collection() const {
    return std::filesystem::path(dir_.path().toStdString()) / "games.db";
  }

  FusekiModeOptions options() {
    FusekiModeOptions o;
    o.collection = collection();
    o.study_database = std::filesystem::path(dir_.path().toStdString()) / "study.db";
    o.clock = &clock_;
    o.practice_min_games = 2;
    // The database object lives only during this call, so the source must work from the lines read
    // here and not from the connection.
    o.source_factory = [](const std::filesystem::path& path, const auto&, const auto*) {
      GamesDatabase games(path);
      return std::make_unique<fuseki::MemoryPositionSource>(
          read_opening_lines(games.connection(), 30));
    };
    o.view_game = [this](std::int64_t id, int move) { viewed_.emplace_back(id, move); };
    o.open_games_window = [this] { ++games_window_opened_; };
    return o;
  }

  // Opens the mode and lets its loader finish.
  FusekiMode& open() {
    mode_ = new FusekiMode(&frame_, nlohmann::json::object(), options());
    // Waiting comes before polling, since a poll while the worker still runs would find the load
    // unfinished.
    if (mode_->loader() != nullptr) {
      mode_->loader()->wait_for_worker();
      mode_->loader()->poll();
    }
    return *mode_;
  }

  // Searches all descendants of frame_ and returns null for an unknown name, so a misspelt name
  // crashes at its first use.
  QPushButton* button(const QString& name) { return frame_.findChild<QPushButton*>(name); }
  std::string feedback() const { return mode_->feedback()->text().toStdString(); }
  std::string description() const { return mode_->description()->toPlainText().toStdString(); }
  std::size_t labels_on_board() const {
    return mode_->board_view()->canvas()->find_withtag("move_label").size();
  }
  // Clicks the board at a zero-based point.
  void click_point(int x, int y) {
    const auto pixel = mode_->board_view()->pixel_of(x, y);
    ASSERT_TRUE(pixel.has_value());
    Q_EMIT mode_->board_view()->canvas()->clicked(static_cast<int>(pixel->x()),
                                                  static_cast<int>(pixel->y()));
  }

  // Declared first and so destroyed last: the folder is removed only after frame_ and its widgets
  // are gone.
  QTemporaryDir dir_;
  QWidget frame_;
  FusekiMode* mode_ = nullptr;
  ManualClock clock_{*parse_iso_local("2026-03-01T10:00:00")};
  ScriptedPrompts prompts_;
  // Must follow prompts_, so that it is destroyed while the object it refers to still exists; the
  // scheduler pair below keeps the same order.
  ScopedPrompts prompts_installed_{prompts_};
  ManualScheduler scheduler_;
  ScopedScheduler scheduler_installed_{scheduler_};
  std::vector<std::pair<std::int64_t, int>> viewed_;
  int games_window_opened_ = 0;
};

TEST_F(FusekiModeTest, CategoryButtonsCountTheirGamesAndShowTheirMostFrequentOpening) {
  FusekiMode& mode = open();
  ASSERT_TRUE(mode.ready());
  // Categories overlap. In the first four games each player holds both corners of one side, which
  // makes 4 here, and the two Low Chinese games among them count again under their own button.
  EXPECT_EQ(button("fuseki_category_0")->text().toStdString(), "📐 Parallel Fuseki (4)");
  EXPECT_EQ(button("fuseki_category_5")->text().toStdString(), "🔷 Low Chinese (2)");
  EXPECT_EQ(button("fuseki_category_8")->text().toStdString(), "🌟 Other Pro Patterns (1)");

  button("fuseki_category_5")->click();
  EXPECT_EQ(description().substr(0, description().find('\n')), "Category: 🔷 Low Chinese");
  EXPECT_NE(description().find("Games: 2\n(only 2 games: these figures rest on very few games)"),
            std::string::npos);
  EXPECT_NE(description().find("Chosen most by: Alice (2)"), std::string::npos);
  EXPECT_NE(description().find("Played: 2019–2021"), std::string::npos);
  // The opening is drawn at its eighth move; both games reach it and go on with one move.
  EXPECT_EQ(mode.current_index(), 8);
  // Game two is game one mirrored left to right, move for move (pd becomes dd, nc becomes fc), so
  // both count as one position with a single continuation.
  EXPECT_EQ(mode.position().games, 2u);
  ASSERT_EQ(mode.continuation_list()->topLevelItemCount(), 1);
  EXPECT_EQ(mode.continuation_list()->topLevelItem(0)->text(2).toStdString(), "2");
  EXPECT_EQ(labels_on_board(), 10u) << "one letter: its disc, eight halo texts and the letter";

  button("fuseki_nav_0")->click();
  EXPECT_EQ(mode.current_index(), 0);
  EXPECT_FALSE(button("fuseki_nav_1")->isEnabled());
  button("fuseki_nav_2")->click();
  EXPECT_EQ(mode.current_index(), 1);
  // Stepping back does not shorten the line: all eight moves are still there to run to.
  button("fuseki_nav_3")->click();
  EXPECT_EQ(mode.current_index(), 8);
}

TEST_F(FusekiModeTest, ALetterPlaysItsMoveAndTheGamesOpenInViewGame) {
  FusekiMode& mode = open();
  // From the empty board all five games open on a 4-4 point: one letter.
  EXPECT_EQ(mode.position().games, 5u);
  ASSERT_EQ(mode.position().continuations.size(), 1u);
  mode._play_letter('A');
  ASSERT_EQ(mode.current_index(), 1);
  // Column and row count from zero: p is 15 and d is 3. Game two opened on dd, which symmetry
  // makes the same move.
  EXPECT_EQ(mode.line()[0], (fuseki::Move{'B', 15, 3}));
  // After Black's 4-4: White's 4-4 answers (dd and its mirror pp) four times, dp once.
  EXPECT_EQ(mode.position().games, 5u);
  ASSERT_EQ(mode.continuation_list()->topLevelItemCount(), 2);
  EXPECT_EQ(mode.continuation_list()->topLevelItem(0)->text(2).toStdString(), "4");
  // dp is column 3, row 15 from the top; labels count rows from the bottom, 19 - 15 = 4, hence D4.
  EXPECT_EQ(mode.continuation_list()->topLevelItem(1)->text(1).toStdString(), "D4");

  // Clicking the list row plays the move as the letter does.
  mode.continuation_list()->itemClicked(mode.continuation_list()->topLevelItem(1), 0);
  EXPECT_EQ(mode.current_index(), 2);
  EXPECT_EQ(mode.position().games, 1u);
  ASSERT_EQ(mode.games_list()->topLevelItemCount(), 1);
  EXPECT_EQ(mode.games_list()->topLevelItem(0)->text(1).toStdString(), "Gus");
  mode._view_game_row(0);
  ASSERT_EQ(viewed_.size(), 1u);
  // Game 5 opens at move 2, the position now on the board.
  EXPECT_EQ(viewed_[0], (std::pair<std::int64_t, int>(5, 2)));
  // A board click on an empty point plays it too, even where no game went.
  click_point(9, 9);
  EXPECT_EQ(mode.current_index(), 3);
  EXPECT_EQ(mode.position().games, 0u);
  EXPECT_NE(description().find("No professional of this collection reached it."),
            std::string::npos);
}

TEST_F(FusekiModeTest, PracticeJudgesEachMoveAndPoorAnswersBecomeQuizPositions) {
  FusekiMode& mode = open();
  mode._play_letter('A');             // B pd
  mode._play_letter('A');             // W dd
  button("fuseki_study_1")->click();  // practice as Black from here
  ASSERT_EQ(mode.mode(), FusekiMode::Mode::Practice);
  EXPECT_EQ(labels_on_board(), 0u) << "no letters while practising";
  // Four games reach the position; three went on at R4 (one of them in its mirror image).
  click_point(16, 15);
  // Column 16, row 15 is qp; it reads R4 because the column letters leave out I. Games one and
  // three play it, game two plays its mirror image cp, and game four plays pp: 3 of 4. White's
  // reply in all three is dp or its mirror image, hence D4.
  EXPECT_NE(feedback().find("R4: played in 3 of 4 games — the most popular. White answered D4."),
            std::string::npos)
      << feedback();
  ASSERT_GE(mode.line().size(), 3u);
  if (mode.practice() != nullptr && !mode.practice()->finished()) {
    // Whatever White answered, a move no professional played ends the practice.
    click_point(9, 9);
  }
  EXPECT_EQ(mode.mode(), FusekiMode::Mode::Study);
  EXPECT_NE(feedback().find("Practice finished:"), std::string::npos) << feedback();
  ASSERT_NE(mode.quiz_store(), nullptr);
  // The popular R4 leaves no card; the centre move is the poor answer that does.
  EXPECT_EQ(mode.quiz_store()->all_cards().size(), 1u);
}

TEST_F(FusekiModeTest, TheQuizAsksTheDuePositionsAndSchedulesThemAgain) {
  FusekiMode& mode = open();
  // Puts a card straight into the store without a practice session. Its line has two moves, so the
  // quiz asks at index 2 with Black to play.
  mode.quiz_store()->record_practice_answer(fuseki::parse_main_line("B[pd];W[dd]"), 'B', 0);
  EXPECT_EQ(button("fuseki_study_2")->text().toStdString(), "🎓 Quiz");
  // From 2026-03-01 10:00 this leads to 2026-03-02, when the card is due; the good answer below
  // moves it on to 2026-03-03.
  clock_.advance(24h);
  mode._start_study_mode();
  button("fuseki_study_2")->click();
  ASSERT_EQ(mode.mode(), FusekiMode::Mode::Quiz);
  EXPECT_EQ(feedback(), "Quiz 1 of 1: Black to play. What did the professionals play here?");
  EXPECT_EQ(mode.current_index(), 2);
  EXPECT_EQ(labels_on_board(), 0u) << "the answer is hidden";
  click_point(16, 15);  // R4, the most popular (with its mirror image)
  EXPECT_EQ(feedback(),
            "R4: played in 3 of 4 games — the most popular — next review on 2026-03-03");
  EXPECT_GT(labels_on_board(), 0u) << "the answer shows";
  // The step after an answer waits in the scheduler, so the quiz ends only once this time passes.
  // clock_ stays on 2026-03-02, before the new review date, which leaves nothing due.
  scheduler_.advance(2500);
  EXPECT_EQ(feedback(), "Quiz finished: 1 position reviewed.");
  EXPECT_EQ(mode.mode(), FusekiMode::Mode::Study);
  EXPECT_EQ(mode.quiz_store()->due_count(), 0);
}

TEST_F(FusekiModeTest, AnEmptyCollectionSaysHowToImportGames) {
  {
    // SetUp has already stored five games, so they are removed before the mode loads the file.
    GamesDatabase games(collection());
    for (const Row& row : games.get_all_games()) {
      games.delete_game(*row.get_int("Game_ID"));
    }
  }
  FusekiMode& mode = open();
  EXPECT_FALSE(mode.ready());
  EXPECT_NE(description().find("Your game collection holds no games yet."), std::string::npos);
  EXPECT_EQ(mode.board_view()->canvas()->find_withtag("board_notice").empty(), false);
  EXPECT_FALSE(button("fuseki_study_1")->isEnabled());
  EXPECT_EQ(button("fuseki_category_4")->text().toStdString(), "⭐ Sanrensei (0)");
  // A category without games stays clickable and must explain itself instead of drawing a line.
  button("fuseki_category_4")->click();
  EXPECT_NE(description().find("No game of the collection belongs to this category."),
            std::string::npos);
  ASSERT_NE(button("fuseki_open_games"), nullptr);
  button("fuseki_open_games")->click();
  EXPECT_EQ(games_window_opened_, 1);
}

}  // namespace
}  // namespace vemu
