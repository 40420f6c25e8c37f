// The guess and replay modes of the joseki screen.
#include <QApplication>

#include "gui/joseki/joseki_loading_window.h"
#include "joseki_fixture.h"

namespace vemu::testing {
namespace {

using Move = JosekiMove;

class JosekiTrainingTest : public JosekiTest {
 protected:
  // Seeding comes after the base set-up, so the random sequence starts at the same place in every
  // test. The program's answers and the replay's choice of line, length and corner are then the
  // same from run to run.
  void SetUp() override {
    JosekiTest::SetUp();
    seed(7);
  }

  // Plays a line in view mode so that it joins the session's pool.
  void play_line(const std::vector<BoardPoint>& points) {
    // Without the reset the clicks would continue the line already on the board. The call belongs
    // before a switch to replay, which draws from the lines played so far.
    mode_->_reset_board();
    for (const BoardPoint& p : points) click_point(p.x, p.y);
  }
};

TEST_F(JosekiTrainingTest, GuessModeHidesLabelsAndAcceptsAMirroredGuess) {
  open_small_tree();
  mode_->_switch_to_guess_mode();
  EXPECT_EQ(prompts_.last().title, "Guess Mode Enabled");
  EXPECT_EQ(prompts_.last().text,
            "Guess Next Move mode is now active!\n\nClick on the board to guess the next joseki "
            "move.\nCorrect moves will continue the sequence.\nIncorrect moves will show a hint.");
  EXPECT_TRUE(canvas()->find_withtag("move_label").empty());

  // On a 19-line board the mirror of x = 4 is 20 - 4 = 16. The move list keeps the tree's own
  // coordinates, (4, 3), and the mirroring is held apart as symmetry 1.
  click_point(16, 3);  // the mirror of A: a right guess that sets the corner
  EXPECT_EQ(nav().current_moves(), (std::vector<Move>{{"B", 4, 3}}));
  EXPECT_EQ(nav().current_symmetry(), 1);
  // Stopping 1 ms short and then taking the last millisecond pins the delay to exactly 500 ms.
  scheduler_.advance(499);
  EXPECT_EQ(nav().current_moves().size(), 1u);
  scheduler_.advance(1);
  ASSERT_EQ(nav().current_moves().size(), 2u) << "White answers after 500 ms";
  EXPECT_EQ(nav().current_moves()[1].color, "W");
  scheduler_.advance(2000);
  EXPECT_EQ(nav().current_moves().size(), 2u) << "one answer per move";
}

TEST_F(JosekiTrainingTest, GuessAnswersFollowTheSideTheStudentPlays) {
  struct Case {
    const char* play_as;
    std::size_t moves_after_first_guess;
  };
  // The first guess is Black's move, so White is next. The program answers only if White is not
  // the student's: "both" and "white" leave one move on the board, "black" gives two.
  for (const Case& c : {Case{"both", 1u}, Case{"white", 1u}, Case{"black", 2u}}) {
    SCOPED_TRACE(c.play_as);
    open_small_tree();
    mode_->joseki_settings().set("guess_play_as", c.play_as);
    mode_->_switch_to_guess_mode();
    click_point(4, 3);
    scheduler_.advance(500);
    EXPECT_EQ(nav().current_moves().size(), c.moves_after_first_guess);
    // Every round starts from nothing. The screen goes first, because it has the tree open, and
    // then the file, so that the next round builds its tree anew.
    delete window_.data();
    flush_deletions();
    std::filesystem::remove(tree_file());
  }
}

TEST_F(JosekiTrainingTest, AWhiteStudentGetsBlacksAnswerAfterTheirOwnMove) {
  open_small_tree();
  mode_->joseki_settings().set("guess_play_as", "white");
  mode_->_switch_to_guess_mode();
  click_point(4, 3);
  // The student enters Black's opening move as well as White's reply. After these two it is
  // Black's turn, and (7, 4) is the one continuation the small tree has there.
  click_point(6, 3);
  scheduler_.advance(500);
  EXPECT_EQ(nav().current_moves().back(), (Move{"B", 7, 4}));
}

TEST_F(JosekiTrainingTest, AWrongGuessIsCrossedOutAndHintsShowAsGreyDots) {
  open_small_tree();
  mode_->joseki_settings().set("guess_hint_region", true);
  mode_->_switch_to_guess_mode();
  // The grey dots carry the same tag as the letters, so a count alone would not tell them apart;
  // the fill colour does. There are two, one for each first move of the tree.
  const auto hints = canvas()->find_withtag("move_label");
  ASSERT_EQ(hints.size(), 2u) << "the hint stays visible as grey dots";
  EXPECT_EQ(canvas()->item(hints[0]).fill, "#808080");

  click_point(10, 10);
  EXPECT_TRUE(nav().current_moves().empty());
  const auto cross = canvas()->find_withtag("wrong_move");
  ASSERT_EQ(cross.size(), 2u);
  EXPECT_EQ(canvas()->item(cross[0]).fill, "red");
  EXPECT_DOUBLE_EQ(canvas()->item(cross[0]).width, 3.0);
  // The cross is made of two lines that share a centre, so the same point is reported twice.
  EXPECT_EQ(points_of("wrong_move"), (std::vector<BoardPoint>{{10, 10}, {10, 10}}));
  EXPECT_EQ(canvas()->find_withtag("move_label").size(), 2u);
  scheduler_.advance(1000);
  EXPECT_TRUE(canvas()->find_withtag("wrong_move").empty());
}

TEST_F(JosekiTrainingTest, ReplayInTheTopRightCornerUsesSymmetryOne) {
  open_small_tree();
  play_line({{4, 3}, {6, 3}});
  mode_->joseki_settings().set("replay_corner", "top-right");
  mode_->joseki_settings().set("replay_play_as", "black");
  mode_->_switch_to_replay_mode();
  EXPECT_EQ(mode_->study_mode(), "replay");
  EXPECT_EQ(prompts_.last().title, "Replay Mode Started");
  EXPECT_EQ(prompts_.last().text,
            "Replay Joseki mode is now active!\n\nCorner: Top-Right\nPlaying as: B\nMoves to "
            "replay: 2\n\nClick on the board to replay the joseki sequence.\nYou have 3 attempts "
            "per move.");
  // The target line stays in tree coordinates although the replay runs in another corner. Only
  // clicks and drawing are mirrored: Black's (4, 3) is expected at (16, 3), and White's (6, 3)
  // appears at 20 - 6 = 14, that is (14, 3).
  EXPECT_EQ(mode_->training().replay_target_sequence(),
            (std::vector<Move>{{"B", 4, 3}, {"W", 6, 3}}));
  EXPECT_EQ(nav().current_symmetry(), 1);
  EXPECT_TRUE(nav().current_moves().empty());
  EXPECT_TRUE(canvas()->find_withtag("move_label").empty());
  ASSERT_EQ(points_of("replay_hint"), (std::vector<BoardPoint>{{16, 3}}));
  EXPECT_DOUBLE_EQ(canvas()->bbox(canvas()->find_withtag("replay_hint")[0]).width(), 81.0 + 2.0);

  click_point(16, 3);
  EXPECT_EQ(mode_->training().replay_current_step(), 1u);
  EXPECT_TRUE(stone_at(16, 3));
  EXPECT_TRUE(canvas()->find_withtag("replay_hint").empty()) << "White's move is the program's";
  scheduler_.advance(500);
  EXPECT_EQ(mode_->training().replay_current_step(), 2u);
  EXPECT_TRUE(stone_at(14, 3));

  // Clearing the record first makes the count below cover just the prompt caused by the next
  // click.
  prompts_.clear();
  click_point(1, 1);  // after the last move: a new replay
  EXPECT_EQ(prompts_.calls_of(PromptKind::Info).size(), 1u);
  EXPECT_EQ(prompts_.last().title, "Replay Mode Started");
  EXPECT_EQ(mode_->training().replay_current_step(), 0u);
  EXPECT_TRUE(nav().current_moves().empty());
}

TEST_F(JosekiTrainingTest, ClicksWhileTheReplyIsPendingAreNotHeldAgainstTheStudent) {
  open_small_tree();
  play_line({{4, 3}, {6, 3}});
  mode_->joseki_settings().set("replay_corner", "top-left");
  mode_->joseki_settings().set("replay_play_as", "black");

  // Another point: ignored; the reply still comes.
  mode_->_switch_to_replay_mode();
  click_point(4, 3);
  // It is White's turn and White belongs to the program, so this click must cost no attempt and
  // leave no red ring.
  click_point(12, 12);
  EXPECT_EQ(mode_->training().replay_attempts(), 0);
  EXPECT_TRUE(canvas()->find_withtag("wrong_replay_click").empty());
  scheduler_.advance(500);
  EXPECT_EQ(mode_->training().replay_current_step(), 2u);

  // The reply's own point: played at once, and the pending reply is dropped.
  mode_->_switch_to_replay_mode();
  click_point(4, 3);
  click_point(6, 3);
  EXPECT_EQ(mode_->training().replay_current_step(), 2u);
  EXPECT_EQ(mode_->training().replay_attempts(), 0);
  EXPECT_TRUE(canvas()->find_withtag("wrong_replay_click").empty());
  EXPECT_TRUE(stone_at(6, 3));
  // This runs past the time at which the dropped reply was due. A reply that still fired would add
  // a third move or play White's move twice.
  scheduler_.advance(500);
  EXPECT_EQ(nav().current_moves(), (std::vector<Move>{{"B", 4, 3}, {"W", 6, 3}}));
}

TEST_F(JosekiTrainingTest, WrongReplayClicksShowRedRingsThenTheExactPoint) {
  open_small_tree();
  play_line({{4, 3}, {6, 3}});
  mode_->joseki_settings().set("replay_corner", "top-left");
  mode_->joseki_settings().set("replay_play_as", "both");
  mode_->_switch_to_replay_mode();
  EXPECT_NE(last_info_text().find("Playing as: Both"), std::string::npos);
  click_point(10, 10);
  click_point(11, 11);
  EXPECT_EQ(canvas()->find_withtag("wrong_replay_click").size(), 2u);
  EXPECT_TRUE(canvas()->find_withtag("exact_hint").empty());
  // The first two rings start at 0 ms and the third at 400 ms. After 600 ms more the clock stands
  // at 1000 ms: the first two have expired and the third has not. It goes at 1400 ms, after the
  // next 400.
  scheduler_.advance(400);
  click_point(12, 12);
  // The default limit is three attempts, so two wrong clicks show no exact hint and the third
  // brings it up at the point of the expected move.
  EXPECT_EQ(mode_->training().replay_attempts(), 3);
  const auto exact = canvas()->find_withtag("exact_hint");
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(canvas()->item(exact[0]).outline, "#00FF00");
  EXPECT_EQ(points_of("exact_hint"), (std::vector<BoardPoint>{{4, 3}}));
  scheduler_.advance(600);
  EXPECT_EQ(points_of("wrong_replay_click"), (std::vector<BoardPoint>{{12, 12}}))
      << "each red ring goes one second after its own click";
  scheduler_.advance(400);
  EXPECT_TRUE(canvas()->find_withtag("wrong_replay_click").empty());
  click_point(13, 13);
  EXPECT_EQ(canvas()->find_withtag("exact_hint").size(), 1u) << "drawn again, still one ring";

  click_point(4, 3);
  EXPECT_TRUE(canvas()->find_withtag("exact_hint").empty());
  // A right move clears the count, so the next move starts with its full number of attempts.
  EXPECT_EQ(mode_->training().replay_attempts(), 0);
  EXPECT_EQ(points_of("replay_hint"), (std::vector<BoardPoint>{{6, 3}}))
      << "the grey ring moves on to the next move of a student who plays both colours";
  scheduler_.advance(500);
  EXPECT_EQ(nav().current_moves().size(), 1u) << "no automatic reply when playing both";
}

TEST_F(JosekiTrainingTest, AnEmptySessionReplaysARandomLineOfFiveToTenMoves) {
  // The tree is one chain of 12 moves laid out in rows of five: depth 0 is (3, 3), depth 4 is (7,
  // 3), depth 5 is (3, 4). Beside it stands a second first move, (16, 16), with nothing after it.
  // The chain is longer than ten moves, so a line along it is limited by the drawn length and not
  // by the tree.
  VemuJosekiTree tree(tree_file());
  std::optional<VemuJosekiTree::MoveId> parent;
  for (int depth = 0; depth < 12; ++depth) {
    parent = tree.add_child(parent, 3 + depth % 5, 3 + depth / 5);
    if (depth == 0) tree.add_child(std::nullopt, 16, 16);
  }
  tree.close();
  open_mode(tree_file());
  // Collects the lengths seen over the rounds, so that the last check can tell a drawn length from
  // a fixed one.
  std::set<std::size_t> lengths;
  for (int i = 0; i < 12; ++i) {
    mode_->_switch_to_replay_mode();
    const auto& line = mode_->training().replay_target_sequence();
    if (line.size() == 1u) {
      EXPECT_EQ(line[0], (Move{"B", 16, 16})) << "the short root line ends where the tree does";
      continue;
    }
    lengths.insert(line.size());
    EXPECT_GE(line.size(), 5u);
    EXPECT_LE(line.size(), 10u);
    // The chain has no branches, so the k-th move is known in advance: Black on even k, with x
    // running from 3 to 7 and starting over.
    for (std::size_t k = 0; k < line.size(); ++k) {
      EXPECT_EQ(line[k].color, k % 2 == 0 ? "B" : "W");
      EXPECT_EQ(line[k].x, 3 + static_cast<int>(k) % 5);
    }
    EXPECT_NE(last_info_text().find("Moves to replay: " + std::to_string(line.size())),
              std::string::npos);
    // A random line takes a random corner; the message names it by the index modulo 4.
    static const char* const kNames[] = {"Top-Left", "Top-Right", "Bottom-Left", "Bottom-Right"};
    // A replay without a chosen corner becomes -1 and stops at the assertion below, before the
    // value is used as an index into the names.
    const int corner = mode_->training().replay_selected_corner().value_or(-1);
    ASSERT_GE(corner, 0);
    EXPECT_EQ(nav().current_symmetry(), corner);
    EXPECT_NE(last_info_text().find(std::string("Corner: ") + kNames[corner % 4] + "\n"),
              std::string::npos);
  }
  EXPECT_GT(lengths.size(), 1u) << "the length is drawn";
}

TEST_F(JosekiTrainingTest, AWhiteStudentAlsoPlaysBlacksFirstMove) {
  open_small_tree();
  play_line({{4, 3}, {6, 3}, {7, 4}});
  mode_->joseki_settings().set("replay_play_as", "white");
  mode_->joseki_settings().set("replay_corner", "top-left");
  mode_->_switch_to_replay_mode();
  // The pool holds [A, W] and [A, W, B]; take the longer one.
  for (int i = 0; i < 20 && mode_->training().replay_target_sequence().size() != 3u; ++i) {
    mode_->_switch_to_replay_mode();
  }
  ASSERT_EQ(mode_->training().replay_target_sequence().size(), 3u);
  click_point(4, 3);
  // The wait passes the reply delay, so a single move on the board shows that no reply was
  // scheduled. After the student's White move the same wait does bring Black's (7, 4).
  scheduler_.advance(500);
  EXPECT_EQ(nav().current_moves().size(), 1u) << "White's move is the student's";
  click_point(6, 3);
  EXPECT_EQ(nav().current_moves().size(), 2u);
  scheduler_.advance(500);
  EXPECT_EQ(nav().current_moves().back(), (Move{"B", 7, 4}));
}

// Decision: a replayed tenuki is played for the opponent; the student plays their own with the
// Tenuki button.
TEST_F(JosekiTrainingTest, ReplayedTenukiIsAutomaticForTheOpponentAndAButtonForTheStudent) {
  open_small_tree();
  click_point(4, 3);
  mode_->_tenuki();
  click_point(3, 6);
  // The three moves leave two lines in the pool: the one ending with the tenuki and the full one.
  // A first move alone does not count as a line.
  ASSERT_EQ(nav().session_history().size(), 2u);
  mode_->joseki_settings().set("replay_corner", "top-left");
  for (const char* side : {"black", "white"}) {
    SCOPED_TRACE(side);
    mode_->joseki_settings().set("replay_play_as", side);
    // The pool also holds the two-move line, so replays are started until the full one is drawn.
    // The loop has no limit and relies on the check above that both lines are there.
    do {
      mode_->_switch_to_replay_mode();
    } while (mode_->training().replay_target_sequence().size() != 3u);
    click_point(4, 3);
    if (std::string(side) == "black") {
      // White is the program's here. Its tenuki is stored as a move at (0, 0) and comes after the
      // normal reply delay, which makes Black's (3, 6) the student's move again.
      scheduler_.advance(500);
      EXPECT_EQ(nav().current_moves().back(), (Move{"W", 0, 0}));
      EXPECT_EQ(mode_->training().replay_current_step(), 2u);
      click_point(3, 6);
    } else {
      // A tenuki has no point on the board, so any click while it is expected is a wrong attempt.
      // The button plays it and also starts the delay for Black's automatic (3, 6).
      click_point(10, 10);
      EXPECT_EQ(mode_->training().replay_attempts(), 1) << "the board cannot reproduce a tenuki";
      mode_->_tenuki();
      EXPECT_EQ(nav().current_moves().back(), (Move{"W", 0, 0}));
      scheduler_.advance(500);
    }
    EXPECT_EQ(mode_->training().replay_current_step(), 3u);
    EXPECT_EQ(nav().current_moves().back(), (Move{"B", 3, 6}));
  }
}

TEST_F(JosekiTrainingTest, TheLoadingWindowClosesAfterHalfASecond) {
  open_small_tree();
  mode_->_switch_to_replay_mode();
  // A QPointer turns null when its object is destroyed, not when the window is merely closed. The
  // queue therefore has to be flushed after the half second before the check can hold.
  QPointer<JosekiLoadingWindow> loading = window_->findChild<JosekiLoadingWindow*>();
  ASSERT_FALSE(loading.isNull());
  EXPECT_EQ(loading->windowTitle(), "Loading...");
  EXPECT_TRUE(loading->isVisible());
  scheduler_.advance(500);
  flush_deletions();
  EXPECT_TRUE(loading.isNull());
}

TEST_F(JosekiTrainingTest, LeavingReplayClearsItsRingsAndState) {
  open_small_tree();
  mode_->_switch_to_replay_mode();
  // No line was played in this session, so the target comes from the tree at random. Checking that
  // it is not empty keeps the later check for an empty one meaningful.
  ASSERT_FALSE(mode_->training().replay_target_sequence().empty());
  mode_->_switch_to_view_mode();
  EXPECT_TRUE(mode_->training().replay_target_sequence().empty());
  EXPECT_TRUE(canvas()->find_withtag("replay_hint").empty());
  EXPECT_EQ(mode_->study_mode(), "view");
  EXPECT_FALSE(letters().empty());
}

// Decision: opening with replay_mode saved on starts a replay at once.
TEST_F(JosekiTrainingTest, OpeningWithReplaySavedStartsAReplay) {
  // The file is written before the screen exists, because the saved mode takes effect while the
  // screen opens.
  write_settings(R"({"replay_mode": true})");
  open_small_tree();
  EXPECT_EQ(mode_->study_mode(), "replay");
  EXPECT_TRUE(window_->findChild<QAction*>("joseki_mode_replay")->isChecked());
  EXPECT_FALSE(mode_->training().replay_target_sequence().empty());
  EXPECT_EQ(prompts_.last().title, "Replay Mode Started");
}

}  // namespace
}  // namespace vemu::testing
