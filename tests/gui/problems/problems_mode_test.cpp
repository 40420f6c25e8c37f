/*
 * Drives the problem-solving screen through its buttons, board clicks and menu entries, then
 * checks the labels, the stones on the canvas and the records in a real database file. Each test
 * gets a fresh folder holding the three problems above SetUp, and calls open() before any other
 * helper, since those work on the frame and mode it creates. Time moves only by hand: the clock
 * decides which day it is for reviews, and the scheduler must be advanced before a delayed answer,
 * a solution step or a finished load shows up. Dialog answers are queued before the action that
 * asks for them, and the last message shown is read back afterwards.
 */
#include "gui/problems/problems_mode.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/util/clock.h"
#include "core/util/paths.h"
#include "gui/background/import_progress_dialog.h"
#include "gui/problems/problem_board_view.h"
#include "gui/problems/problems_statistics_dialog.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"

namespace vemu::testing {
namespace {

// Black to live in the corner of a 9x9 board (the straight three aa-ca, vital point ba): a right
// line that ends with White's answer outside, and a wrong try refuted at ba. Then a tesuji at the
// same level and a problem of the Dan level.
const char* kSet =
    "(;GN[Straight three]VL[Beginner]VT[Life & Death]SZ[9]C[Black to live.]"
    "AB[da][ab][bb][cb][db]AW[ea][eb][ac][bc][cc][dc][ec]"
    "(;B[ba];W[fa]C[Correct: two eyes.])(;B[aa];W[ba]C[Wrong: one eye only.]))"
    "(;GN[Atari]VL[Beginner]VT[Tesuji]SZ[9]AB[cc]AW[dc][ee];B[ed]C[Correct])"
    "(;GN[Hard one]VL[Dan]VT[Life & Death]SZ[9]PL[W]AB[aa]AW[ba];W[ab]C[Correct])";

// Gives local noon on the given day of May 2026: tm_mon counts from 0, so 4 is May, and tm_year
// counts from 1900. Noon keeps the date well away from midnight, and tm_isdst = -1 lets mktime
// work out daylight saving itself. noon(2) is thus the day "2026-05-02" that the hint test
// expects.
std::chrono::system_clock::time_point noon(int day) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 4;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// GoogleTest builds a new fixture for each test, so attempts and reviews stored by one test can't
// leak into another.
class ProblemsModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // No starter set beside the program: the tests see their own problems only.
    paths::set_install_dir(root() / "install");
    {
      // The inner block closes this database before open() lets the mode open the same file.
      ProblemsDatabase db(db_path());
      db.import_text(kSet, "test.sgf", "Beginner", "Life & Death");
    }
    // Every test starts on 1 May; a test moves the date itself when it needs a review to fall due.
    clock_.set(noon(1));
  }
  void TearDown() override {
    // The frame goes first, while the scheduler, prompts and clock that its widgets may use are
    // still alive; they are members and outlive TearDown.
    delete frame_;
    // No event loop runs here, so objects handed to deleteLater() would linger; this call deletes
    // them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The install folder is global state, so it is put back for the tests that follow.
    paths::set_install_dir(std::nullopt);
  }

  std::filesystem::path root() const { return dir_.path().toStdString(); }
  std::filesystem::path db_path() const { return root() / "problems.db"; }

  // Builds the screen in a new top-level frame over the same database file. A second call in one
  // test acts like a restart: stored results stay, everything on screen starts again. It deletes
  // the earlier frame, so a reference returned by an earlier call must not be used afterwards.
  ProblemsMode& open() {
    delete frame_;
    frame_ = new QWidget();
    frame_->resize(900, 760);
    mode_ = new ProblemsMode(frame_, {{"problems_db", db_path().string()}}, &clock_);
    frame_->show();
    return *mode_;
  }

  // Searches the whole widget tree by object name and gives null when no child has both that name
  // and type T.
  template <typename T = QWidget>
  T* find(const QString& name) const {
    return frame_->findChild<T*>(name);
  }
  // A failed ASSERT leaves only this helper, not the calling test, which then runs on with the
  // failure recorded. click() does nothing on a disabled button.
  void press(const QString& name) {
    auto* button = find<QPushButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
  }
  // Opens the "📚 Load Set" menu, picks the entry `action` and lets the worker finish.
  void load_from(const char* action) {
    press("problems_set_0");
    ASSERT_NE(mode_->load_menu(), nullptr);
    auto* entry = mode_->load_menu()->findChild<QAction*>(action);
    ASSERT_NE(entry, nullptr) << action;
    entry->trigger();
    // There is no runner when the chooser was cancelled. Otherwise waiting only ends the worker's
    // part: the result is picked up by a poll on the manual scheduler, so one poll interval must
    // pass before the report appears.
    if (BackgroundRunner* runner = mode_->load_runner()) {
      runner->wait_for_worker();
      scheduler_.advance(BackgroundRunner::kPollMs);
    }
  }
  std::string feedback() const { return mode_->feedback_label()->text().toStdString(); }
  std::string statistics() const { return mode_->statistics_label()->text().toStdString(); }

  // Clicks the canvas on the zero-based board point (x, y).
  void click_point(int x, int y) {
    // Points here count from 0, while the board's get_stone() counts from 1: click_point(1, 0) is
    // the SGF point ba and is read back as get_stone(2, 1). The click goes to the viewport because
    // that is the widget of a scroll area that receives mouse events.
    const auto [px, py] = mode_->board_view()->pixel_of(x, y);
    QTest::mouseClick(mode_->board_view()->canvas()->viewport(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(px), static_cast<int>(py)));
  }
  // Counts canvas items by tag, so "stone" gives the number of stones drawn, not those in the
  // solver's board.
  std::size_t items(const char* tag) const {
    return mode_->board_view()->canvas()->find_withtag(tag).size();
  }

  // Members are destroyed in reverse order, so each Scoped object is gone before the prompts or
  // scheduler it refers to, and the folder is removed last. Keep each pair in this order.
  QTemporaryDir dir_;
  ManualClock clock_;
  ScriptedPrompts prompts_;
  ScopedPrompts prompts_installed_{prompts_};
  ManualScheduler scheduler_;
  ScopedScheduler scheduler_installed_{scheduler_};
  QWidget* frame_ = nullptr;
  ProblemsMode* mode_ = nullptr;
};

// The two Beginner problems are listed at first, as no type is chosen; the Dan problem stays out
// until its level is picked.
TEST_F(ProblemsModeTest, LevelsAndTypesChooseTheProblems) {
  ProblemsMode& mode = open();
  EXPECT_EQ(mode.problems().size(), 2u);
  EXPECT_EQ(find<QLabel>("problems_board_title")->text().toStdString(), "Straight three");
  EXPECT_EQ(mode.board_view()->canvas()->accessibleName().toStdString(), "Problem board");
  // Five black and seven white setup stones make 12.
  EXPECT_EQ(items("stone"), 12u) << "the setup is drawn";
  EXPECT_EQ(feedback(), "Black to play.");
  const std::string description = mode.description()->toPlainText().toStdString();
  // rfind with position 0 matches only at the very start, so this is a "starts with" check.
  EXPECT_EQ(description.rfind("Black to live.", 0), 0u) << description;
  EXPECT_NE(description.find("Problem 1 of 2"), std::string::npos) << description;
  // A 9x9 problem is shown whole.
  EXPECT_EQ(mode.board_view()->columns(), 9);

  // With two problems, stepping forward twice wraps from the last to the first, and stepping back
  // from the first wraps to the last.
  press("problems_nav_2");
  EXPECT_EQ(find<QLabel>("problems_board_title")->text().toStdString(), "Atari");
  press("problems_nav_2");
  EXPECT_EQ(find<QLabel>("problems_board_title")->text().toStdString(), "Straight three");
  press("problems_nav_1");
  EXPECT_EQ(find<QLabel>("problems_board_title")->text().toStdString(), "Atari");

  // The tesuji button keeps that type only; pressing it again shows every type.
  auto* tesuji = find<QPushButton>("problem_type_2");
  ASSERT_EQ(tesuji->text().toStdString(), "✨ Tesuji (Skillful Moves)");
  tesuji->click();
  EXPECT_TRUE(tesuji->isChecked());
  EXPECT_EQ(mode.problems().size(), 1u);
  tesuji->click();
  EXPECT_FALSE(tesuji->isChecked());
  EXPECT_EQ(mode.problems().size(), 2u);

  // A screen reader's toggle action checks a button without clicking it; it chooses all the same.
  tesuji->toggle();
  EXPECT_EQ(mode.current_type(), std::optional<std::string>("Tesuji"));
  EXPECT_EQ(mode.problems().size(), 1u);
  tesuji->toggle();
  EXPECT_EQ(mode.current_type(), std::nullopt);
  find<QRadioButton>("difficulty_Dan")->toggle();
  EXPECT_EQ(mode.current_difficulty(), "Dan");
  EXPECT_EQ(find<QLabel>("problems_board_title")->text().toStdString(), "Hard one");
  find<QRadioButton>("difficulty_Beginner")->click();
  EXPECT_EQ(mode.problems().size(), 2u);

  find<QRadioButton>("difficulty_Dan")->click();
  EXPECT_EQ(mode.current_difficulty(), "Dan");
  EXPECT_EQ(find<QLabel>("problems_board_title")->text().toStdString(), "Hard one");

  // A level without problems says so and leaves nothing to solve.
  find<QRadioButton>("difficulty_Expert")->click();
  EXPECT_TRUE(mode.problems().empty());
  EXPECT_EQ(find<QLabel>("problems_board_title")->text().toStdString(), "No problem loaded");
  EXPECT_EQ(mode.description()->toPlainText().toStdString(),
            "Difficulty: Expert\n\nNo problems at this level yet.\n\nThis level holds problems "
            "suitable for expert players.\n\nMore problems can be added with \"📚 Load Set\".");
  EXPECT_FALSE(find<QPushButton>("problems_action_0")->isEnabled());
  EXPECT_TRUE(find<QPushButton>("problems_set_0")->isEnabled());
}

TEST_F(ProblemsModeTest, SolvingWithTheProgramsAnswer) {
  ProblemsMode& mode = open();
  // This is ba, the right first move: the 12 setup stones become 13 at once, and White's answer
  // makes 14 later.
  click_point(1, 0);
  EXPECT_EQ(feedback(), "Good. White answers...");
  EXPECT_EQ(items("stone"), 13u);
  // The answer comes after the delay; clicks meanwhile are ignored.
  click_point(6, 6);
  EXPECT_EQ(items("stone"), 13u);
  // Stopping one millisecond short and then adding it pins the answer to exactly kReplyDelayMs.
  scheduler_.advance(ProblemsMode::kReplyDelayMs - 1);
  EXPECT_EQ(items("stone"), 13u);
  scheduler_.advance(1);
  EXPECT_EQ(items("stone"), 14u);
  EXPECT_EQ(items("last_move"), 1u);
  EXPECT_EQ(feedback(), "✓ Correct! Problem solved.");
  EXPECT_NE(mode.description()->toPlainText().toStdString().find("Correct: two eyes."),
            std::string::npos);
  EXPECT_EQ(statistics(), "Problems Solved: 1\nAttempts: 1\nSuccess Rate: 100%");
  // Asking for a check after the problem is solved repeats the verdict and must not count again:
  // the record below still shows one attempt.
  press("problems_action_1");
  EXPECT_EQ(feedback(), "✓ Correct! Problem solved.");

  const ProblemRecord record = mode.database()->get(mode.problems()[0]);
  EXPECT_EQ(record.attempts, 1);
  EXPECT_EQ(record.clean_solves, 1);
  EXPECT_EQ(record.review.due, "");
}

// Follows one problem through two failed tries on one day and its review on the next. The inner
// block ends the first mode's reference before open() replaces that screen.
TEST_F(ProblemsModeTest, WrongTriesShowTheRefutationAndComeBackForReview) {
  {
    ProblemsMode& mode = open();
    // A check with no move played only gives advice; the attempt count is 1 after the wrong move
    // below, so this press added nothing.
    press("problems_action_1");
    EXPECT_EQ(feedback(), "Play a move on the board first.");
    click_point(0, 0);  // in the tree, but wrong
    EXPECT_EQ(feedback(), "✗ Wrong.");
    scheduler_.advance(ProblemsMode::kReplyDelayMs);
    EXPECT_EQ(feedback(), "✗ Wrong: see the answer on the board.");
    // White's refutation at ba, on the point that would have been right for Black.
    EXPECT_TRUE(mode.solver()->board().get_stone(2, 1).is_white());
    EXPECT_EQ(statistics(), "Problems Solved: 0\nAttempts: 1\nSuccess Rate: 0%");
    press("problems_action_1");
    EXPECT_EQ(feedback(), "✗ This line does not work. Press 🔄 Reset to try again.");

    // Starting over is a new try: a move off the tree is wrong at once.
    press("problems_action_3");
    EXPECT_EQ(items("stone"), 12u);
    click_point(7, 7);
    EXPECT_EQ(feedback(), "✗ Wrong: that move is not among the answers.");
    // A move outside the tree has no stored answer, so nothing is left waiting on the scheduler.
    EXPECT_EQ(scheduler_.pending(), 0u);
    EXPECT_EQ(statistics(), "Problems Solved: 0\nAttempts: 2\nSuccess Rate: 0%");
    EXPECT_EQ(find<QPushButton>("problems_set_1")->text().toStdString(), "🎓 Review Wrong");
    press("problems_set_1");
    // A problem failed today falls due tomorrow, so the review list is still empty on the day of
    // the mistake.
    EXPECT_EQ(prompts_.last().text, "No problems are due for review today.");
  }
  // The next day the failed problem is due.
  clock_.set(noon(2));
  ProblemsMode& mode = open();
  // Two failed tries at the same problem count as one problem to review.
  EXPECT_EQ(find<QPushButton>("problems_set_1")->text().toStdString(), "🎓 Review Wrong (1)");
  press("problems_set_1");
  EXPECT_TRUE(mode.reviewing());
  EXPECT_EQ(mode.problems().size(), 1u);
  EXPECT_NE(mode.description()->toPlainText().toStdString().find("Review: problem 1 of 1 due"),
            std::string::npos);
  // Solving it in review clears it from today's list, and the number disappears from the button.
  click_point(1, 0);
  scheduler_.advance(ProblemsMode::kReplyDelayMs);
  EXPECT_EQ(find<QPushButton>("problems_set_1")->text().toStdString(), "🎓 Review Wrong");
}

TEST_F(ProblemsModeTest, HintSquaresShrinkAroundTheAnswer) {
  ProblemsMode& mode = open();
  // Starts wider than any square, so the first comparison passes and each later one demands a
  // strictly narrower hint.
  double last_width = 1e9;
  const auto [ax, ay] = mode.board_view()->pixel_of(1, 0);
  for (int press_count = 0; press_count < 3; ++press_count) {
    press("problems_action_0");
    const auto hints = mode.board_view()->canvas()->find_withtag("hint");
    // Each press replaces the earlier square rather than adding another, and the new one must
    // still contain the answer.
    ASSERT_EQ(hints.size(), 1u);
    const QRectF box = mode.board_view()->canvas()->bbox(hints[0]);
    EXPECT_TRUE(box.contains(ax, ay));
    EXPECT_LT(box.width(), last_width);
    last_width = box.width();
  }
  EXPECT_EQ(feedback(), "💡 The answer lies in the grey square.");
  // Solved after a hint: counted as solved, and the problem comes back for review.
  click_point(1, 0);
  EXPECT_EQ(items("hint"), 0u);
  scheduler_.advance(ProblemsMode::kReplyDelayMs);
  const ProblemRecord record = mode.database()->get(mode.problems()[0]);
  EXPECT_EQ(record.solved, 1);
  EXPECT_EQ(record.clean_solves, 0);
  // One day after the fixture's date of 1 May.
  EXPECT_EQ(record.review.due, "2026-05-02");
}

TEST_F(ProblemsModeTest, SolutionPlaysStepByStepAndCountsAsFailed) {
  ProblemsMode& mode = open();
  press("problems_action_2");
  // Asking for the solution costs an attempt at once, before the first stone is played.
  EXPECT_EQ(statistics(), "Problems Solved: 0\nAttempts: 1\nSuccess Rate: 0%");
  EXPECT_EQ(items("stone"), 12u);
  scheduler_.advance(ProblemsMode::kSolutionStepMs);
  EXPECT_TRUE(mode.solver()->board().get_stone(2, 1).is_black());
  click_point(5, 5);
  EXPECT_TRUE(mode.solver()->board().get_stone(6, 6).is_none()) << "no clicks while it plays";
  scheduler_.advance(ProblemsMode::kSolutionStepMs);
  // The second step is White's fa, zero-based (5, 0), so get_stone(6, 1).
  EXPECT_TRUE(mode.solver()->board().get_stone(6, 1).is_white());
  EXPECT_EQ(feedback(), "👁️ Solution shown. Press 🔄 Reset to try it yourself.");
  // Playing the solution through to its end adds no further attempt to the one counted at the
  // start.
  EXPECT_EQ(mode.database()->get(mode.problems()[0]).attempts, 1);
  press("problems_action_3");
  EXPECT_EQ(feedback(), "Black to play.");
  // After the reset the board takes clicks again and the problem can be tried as usual.
  click_point(1, 0);
  EXPECT_EQ(feedback(), "Good. White answers...");
}

TEST_F(ProblemsModeTest, LoadSetReportsWhatItAddedAndWhatFailed) {
  ProblemsMode& mode = open();
  const auto file = root() / "more.sgf";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded. Its first problem names no level and so takes the one chosen in the window; the second
  // has no setup stones and is rejected without stopping the first.
  std::ofstream(file) << "(;GN[New]AB[aa]AW[ba];B[ab]C[Correct])(;GN[Broken];B[aa]C[Correct])";
  find<QRadioButton>("difficulty_Elementary")->click();
  prompts_.answer_open_file(file.string());
  load_from("problems_load_file");
  ASSERT_EQ(prompts_.last().kind, PromptKind::Warning);
  EXPECT_EQ(prompts_.last().text,
            "Problems added: 1\nAlready stored: 0\nNot loaded: 1\n\n"
            "more.sgf: Problem 2 (Broken): no setup stones (AB/AW)\n");
  // The set took the level chosen on the left.
  EXPECT_EQ(mode.problems().size(), 1u);
  EXPECT_EQ(find<QLabel>("problems_board_title")->text().toStdString(), "New");
  prompts_.answer_open_file(file.string());
  load_from("problems_load_file");
  // Still a warning the second time: the good problem is now a duplicate, but the broken one fails
  // again.
  EXPECT_EQ(prompts_.last().kind, PromptKind::Warning);
  EXPECT_EQ(prompts_.last().text.rfind("Problems added: 0\nAlready stored: 1", 0), 0u);
  // A cancelled chooser starts nothing.
  prompts_.answer_open_file(std::nullopt);
  load_from("problems_load_file");
  EXPECT_EQ(mode.load_runner(), nullptr);
  // The three problems from SetUp plus "New"; neither the repeated load nor the cancelled one
  // added any.
  EXPECT_EQ(mode.database()->count(), 4);
}

TEST_F(ProblemsModeTest, LoadSetTakesAFolderOnAWorkerBehindAProgressBox) {
  ProblemsMode& mode = open();
  const auto folder = root() / "sets";
  std::filesystem::create_directories(folder / "more");
  std::ofstream(folder / "a.sgf") << "(;GN[A]AB[aa]AW[ba];B[ab]C[Correct])";
  // The subfolder and the capital extension check that the search goes into folders and ignores
  // case; the text file must be passed over without being reported as a failure.
  std::ofstream(folder / "more" / "b.SGF") << "(;GN[B]AB[cc]AW[dc];B[cd]C[Correct])";
  std::ofstream(folder / "notes.txt") << "not a problem";

  // The set loads on a worker behind a progress box; the window stays responsive meanwhile.
  prompts_.answer_folder(folder.string());
  // Done by hand instead of through load_from(), which would finish the load before the progress
  // box could be checked. The runner stays until the scheduler is advanced, so these checks don't
  // depend on how fast the worker is.
  press("problems_set_0");
  mode.load_menu()->findChild<QAction*>("problems_load_folder")->trigger();
  ASSERT_NE(mode.load_runner(), nullptr);
  ASSERT_NE(mode.load_runner()->dialog(), nullptr);
  EXPECT_TRUE(mode.load_runner()->dialog()->isVisible());
  // A second load while one runs is refused before any chooser opens.
  mode._load_set_file();
  EXPECT_EQ(prompts_.last().text, "A problem set is already loading.");
  mode.load_runner()->wait_for_worker();
  scheduler_.advance(BackgroundRunner::kPollMs);
  EXPECT_EQ(mode.load_runner(), nullptr);
  EXPECT_EQ(prompts_.last().kind, PromptKind::Info);
  EXPECT_EQ(prompts_.last().text, "Problems added: 2\nAlready stored: 0");
  // Three problems from SetUp plus the two from the folder.
  EXPECT_EQ(mode.database()->count(), 5);
  EXPECT_EQ(mode.problems().size(), 4u) << "the Beginner list now holds the folder's two";
}

TEST_F(ProblemsModeTest, StatisticsShowEveryLevelAndType) {
  open();
  click_point(1, 0);
  scheduler_.advance(ProblemsMode::kReplyDelayMs);
  press("problems_set_2");
  // The dialog is looked up from the top-level window, so the search also covers children outside
  // the mode's own widgets.
  auto* dialog = frame_->window()->findChild<ProblemsStatisticsDialog*>();
  ASSERT_NE(dialog, nullptr);
  QTableWidget* table = dialog->table();
  EXPECT_EQ(table->accessibleName().toStdString(), "Problem statistics by level and type");
  ASSERT_EQ(table->rowCount(), 4);
  // Reads one row as text; every cell must hold an item, since item() gives null for an empty one.
  auto row = [&](int r) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
    return cells;
  };
  EXPECT_EQ(row(0), (QStringList{"Beginner", "Life & Death", "1", "1", "1", "100%"}));
  EXPECT_EQ(row(1), (QStringList{"Beginner", "Tesuji", "1", "0", "0", "0%"}));
  EXPECT_EQ(row(2), (QStringList{"Dan", "Life & Death", "1", "0", "0", "0%"}));
  // The total rate comes from the summed counts, 1 solved of 1 attempt, not from averaging the
  // rows, which would give 33%.
  EXPECT_EQ(row(3), (QStringList{"All", "", "3", "1", "1", "100%"}));
}

TEST_F(ProblemsModeTest, DestroyEmptiesTheFrameAndCancelsTheAnswer) {
  ProblemsMode& mode = open();
  click_point(1, 0);
  EXPECT_EQ(scheduler_.pending(), 1u);
  mode.destroy();
  // The waiting answer must be cancelled, or it would later run against a screen that has been
  // taken down.
  EXPECT_EQ(scheduler_.pending(), 0u);
  // Removal may be deferred, so buttons that still exist at this point must at least be hidden.
  EXPECT_TRUE(frame_->findChildren<QPushButton*>().isEmpty() ||
              frame_->findChildren<QPushButton*>().front()->isHidden());
  // A late signal can still reach the mode after destroy(); it must neither crash nor build the
  // widgets again, which the empty frame below confirms.
  mode._on_difficulty_changed("Dan");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame_->findChildren<QWidget*>().isEmpty());
}

}  // namespace
}  // namespace vemu::testing
