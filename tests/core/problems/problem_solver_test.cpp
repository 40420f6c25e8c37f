#include "core/problems/problem_solver.h"

#include <gtest/gtest.h>

namespace vemu {
namespace {

// Black to live in the corner of a 9x9 board: the straight three aa-ca with the vital point ba.
// A right line that ends with White's answer outside (ba, White fa), a wrong try with its
// refutation, and a wrong try that ends at once.
const char* kSet =
    "(;SZ[9]AB[da][ab][bb][cb][db]AW[ea][eb][ac][bc][cc][dc][ec]C[Black to live.]"
    "(;B[ba];W[fa]C[RIGHT])"
    "(;B[aa];W[ba]C[Wrong: one eye only])"
    "(;B[ca]C[Wrong]))";

Problem load() {
  const ProblemSetReading reading = ProblemSetReader::read_set(kSet);
  EXPECT_TRUE(reading.errors.empty());
  return reading.problems.at(0);
}

bool black_at(const ProblemSolver& s, int x, int y) {
  return s.board().get_stone(x + 1, y + 1).is_black();
}
bool white_at(const ProblemSolver& s, int x, int y) {
  return s.board().get_stone(x + 1, y + 1).is_white();
}

TEST(ProblemSolver, RightLineWithTheProgramsAnswer) {
  const Problem problem = load();
  ProblemSolver solver(problem);
  EXPECT_TRUE(solver.students_turn());
  EXPECT_EQ(solver.next_right_move(), std::make_pair(1, 0));
  // Occupied points and the opponent's turn are refused without a verdict.
  EXPECT_FALSE(solver.play(3, 0).played);
  EXPECT_TRUE(solver.play(1, 0).on_tree);
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Open);
  EXPECT_FALSE(solver.students_turn());
  EXPECT_FALSE(solver.play(2, 0).played);
  ASSERT_TRUE(solver.pending_reply().has_value());
  ASSERT_TRUE(solver.play_reply());
  EXPECT_TRUE(white_at(solver, 5, 0));
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Right);
  EXPECT_EQ(solver.current_comment(), "RIGHT");
  EXPECT_FALSE(solver.pending_reply().has_value());
  EXPECT_FALSE(solver.play(5, 5).played) << "nothing is accepted after the line ended";
}

TEST(ProblemSolver, WrongTriesOnAndOffTheTree) {
  const Problem problem = load();
  ProblemSolver solver(problem);
  // A wrong try in the tree is wrong at once; the refutation still comes.
  EXPECT_TRUE(solver.play(0, 0).on_tree);
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Wrong);
  ASSERT_TRUE(solver.play_reply());
  EXPECT_TRUE(white_at(solver, 1, 0));
  EXPECT_EQ(solver.current_comment(), "Wrong: one eye only");
  EXPECT_EQ(solver.moves().size(), 2u);

  solver.reset();
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Open);
  EXPECT_TRUE(solver.moves().empty());
  EXPECT_TRUE(solver.board().get_stone(1, 1).is_none());
  EXPECT_TRUE(solver.play(2, 0).on_tree);
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Wrong);
  EXPECT_FALSE(solver.pending_reply().has_value());

  // A move off the tree is played on the board and is wrong; no answer follows.
  solver.reset();
  const auto off = solver.play(6, 6);
  EXPECT_TRUE(off.played);
  EXPECT_FALSE(off.on_tree);
  EXPECT_TRUE(black_at(solver, 6, 6));
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Wrong);
  EXPECT_FALSE(solver.pending_reply().has_value());
  EXPECT_EQ(solver.next_right_move(), std::nullopt);
}

TEST(ProblemSolver, SolutionLineFollowsRightMoves) {
  const Problem problem = load();
  ProblemSolver solver(problem);
  const std::vector<int> line = solver.solution_line();
  ASSERT_EQ(line.size(), 2u);
  std::vector<std::tuple<char, int, int>> moves;
  for (int node : line) {
    const ProblemNode& n = problem.nodes[static_cast<std::size_t>(node)];
    moves.emplace_back(n.color, n.x, n.y);
  }
  EXPECT_EQ(moves, (std::vector<std::tuple<char, int, int>>{{'B', 1, 0}, {'W', 5, 0}}));
}

// A right line of three moves: the program answers the first move with its main resistance (the
// first of two), the student must find the follow-up; a second move that is in the tree as a
// wrong try gets its refutation, and one off the tree is simply wrong.
TEST(ProblemSolver, MultiMoveLineWithTheOpponentsResistance) {
  const ProblemSetReading reading = ProblemSetReader::read_set(
      "(;SZ[9]AB[ee]AW[ff]C[Black to play.]"
      "(;B[aa](;W[bb](;B[cc]C[Correct])(;B[dd];W[cc]C[Wrong: refuted]))(;W[dd];B[gg]C[Correct]))"
      "(;B[hh];W[aa]C[Wrong]))");
  ASSERT_TRUE(reading.errors.empty());
  const Problem& problem = reading.problems.at(0);

  ProblemSolver solver(problem);
  EXPECT_EQ(solver.solution_line().size(), 3u);
  ASSERT_TRUE(solver.play(0, 0).on_tree);
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Open);
  ASSERT_TRUE(solver.play_reply());
  EXPECT_TRUE(white_at(solver, 1, 1)) << "the main resistance, the first answer in the tree";
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Open);
  EXPECT_TRUE(solver.students_turn());
  EXPECT_EQ(solver.next_right_move(), std::make_pair(2, 2));
  EXPECT_TRUE(solver.play(2, 2).on_tree);
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Right);
  EXPECT_FALSE(solver.pending_reply().has_value());

  // The second move as a wrong try in the tree: wrong at once, then refuted.
  solver.reset();
  solver.play(0, 0);
  solver.play_reply();
  EXPECT_TRUE(solver.play(3, 3).on_tree);
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Wrong);
  ASSERT_TRUE(solver.play_reply());
  EXPECT_TRUE(white_at(solver, 2, 2));
  EXPECT_EQ(solver.current_comment(), "Wrong: refuted");

  // The second move off the tree.
  solver.reset();
  solver.play(0, 0);
  solver.play_reply();
  const auto off = solver.play(6, 0);
  EXPECT_TRUE(off.played);
  EXPECT_FALSE(off.on_tree);
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Wrong);
}

TEST(ProblemSolver, CapturesFollowTheRules) {
  // White captures the lone black stone at aa by playing ab; the student is White.
  const ProblemSetReading reading =
      ProblemSetReader::read_set("(;SZ[5]PL[W]AB[aa]AW[ba];W[ab]C[RIGHT])");
  ASSERT_EQ(reading.problems.size(), 1u);
  ProblemSolver solver(reading.problems[0]);
  EXPECT_TRUE(solver.play(0, 1).on_tree);
  EXPECT_TRUE(solver.board().get_stone(1, 1).is_none());
  EXPECT_EQ(solver.verdict(), ProblemVerdict::Right);
}

}  // namespace
}  // namespace vemu
