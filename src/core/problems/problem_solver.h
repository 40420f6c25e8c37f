#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/board/go_board.h"
#include "core/problems/problem.h"

namespace vemu {

// Where a try at a problem stands.
enum class ProblemVerdict {
  Open,   // nothing decided yet: no move, or a line that can still end right
  Right,  // the line played ended right
  Wrong,  // the line left the tree, or can only end wrong
};

// One student's try at one problem: the board with the setup and the moves played, the place in
// the answer tree, and the verdict. The student plays the side to play; the program's answers
// come from the tree (the first answer given there), played by the caller through play_reply so
// that a window can show them after a delay. The problem must outlive the solver.
class ProblemSolver {
 public:
  explicit ProblemSolver(const Problem& problem);

  // The outcome of a student's click.
  struct PlayResult {
    bool played = false;   // false when the point is occupied, illegal or not the student's turn
    bool on_tree = false;  // the move is one of the tree's answers
  };

  // Plays the student's move at zero-based (x, y). A move off the tree is played on the board
  // all the same and makes the verdict Wrong; after that (or after the line ended) nothing more
  // is accepted until reset.
  PlayResult play(int x, int y);
  // The program's answer to play now (a tree node of the opponent's colour), if any.
  std::optional<int> pending_reply() const;
  // Plays the pending answer; false when there is none.
  bool play_reply();
  // Back to the setup position.
  void reset();
  // True when the student may play: the line is open and it is the student's turn.
  bool students_turn() const;

  // The first move of a right line from the current node (zero-based point), or absent.
  std::optional<std::pair<int, int>> next_right_move() const;
  // A right line from the setup: the tree nodes in order (student's moves and answers).
  std::vector<int> solution_line() const;

  ProblemVerdict verdict() const { return verdict_; }
  int current_node() const { return node_; }
  // The comment of the current node (empty at the setup or off the tree).
  std::string current_comment() const;
  const GoBoard& board() const { return board_; }
  const Problem& problem() const { return *problem_; }
  // The moves played since the setup, as (colour, x, y).
  const std::vector<std::tuple<char, int, int>>& moves() const { return moves_; }

 private:
  bool place(char color, int x, int y);
  void judge();

  const Problem* problem_;
  GoBoard board_;
  int node_ = 0;
  bool off_tree_ = false;
  ProblemVerdict verdict_ = ProblemVerdict::Open;
  std::vector<std::tuple<char, int, int>> moves_;
};

}  // namespace vemu
