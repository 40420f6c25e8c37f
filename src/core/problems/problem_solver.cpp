/*
 * Follows one student's try through a problem's answer tree while the board shows the same moves.
 * play() looks for the move among the children of the current node, place() puts it on the board,
 * and judge() derives the verdict from the node reached. The caller then fetches the answer with
 * pending_reply() and plays it with play_reply(), which advances the node in the same way. The
 * verdict, node, board and move list change together and go back to the setup only through
 * reset().
 */
#include "core/problems/problem_solver.h"

namespace vemu {

ProblemSolver::ProblemSolver(const Problem& problem)
    : problem_(&problem), board_(problem.size, problem.size) {
  reset();
}

void ProblemSolver::reset() {
  board_.clear_board();
  // Problem points are zero-based and board points one-based, so (0, 0) in the problem becomes (1,
  // 1) here.
  for (const auto& [x, y] : problem_->black) board_.place_initial_stone(x + 1, y + 1, "B");
  for (const auto& [x, y] : problem_->white) board_.place_initial_stone(x + 1, y + 1, "W");
  for (const auto& [x, y, mark] : problem_->marks) board_.set_markup(x + 1, y + 1, mark);
  board_.previous_board.reset();
  node_ = 0;
  off_tree_ = false;
  verdict_ = ProblemVerdict::Open;
  moves_.clear();
}

bool ProblemSolver::place(char color, int x, int y) {
  // A pass leaves the board alone but is still listed, because students_turn() works out the turn
  // from the number of moves.
  if (x < 0 || y < 0) {  // a pass
    moves_.emplace_back(color, x, y);
    return true;
  }
  if (!board_.get_stone(x + 1, y + 1).is_none()) return false;
  if (!board_.set_stone(x + 1, y + 1, color == 'B' ? Stone::black() : Stone::white())) {
    return false;
  }
  moves_.emplace_back(color, x, y);
  return true;
}

bool ProblemSolver::students_turn() const {
  if (verdict_ != ProblemVerdict::Open) return false;
  const char expected =
      moves_.size() % 2 == 0 ? problem_->to_play : (problem_->to_play == 'B' ? 'W' : 'B');
  return expected == problem_->to_play;
}

ProblemSolver::PlayResult ProblemSolver::play(int x, int y) {
  PlayResult result;
  if (!students_turn()) return result;
  int found = -1;
  for (int child : problem_->nodes[static_cast<std::size_t>(node_)].children) {
    const ProblemNode& n = problem_->nodes[static_cast<std::size_t>(child)];
    if (n.color == problem_->to_play && n.x == x && n.y == y) {
      found = child;
      break;
    }
  }
  // The board decides before any tree state changes: a refused move leaves the node and the
  // verdict as they were, so the student can try another point.
  if (!place(problem_->to_play, x, y)) return result;
  result.played = true;
  if (found < 0) {
    off_tree_ = true;
    verdict_ = ProblemVerdict::Wrong;
    return result;
  }
  result.on_tree = true;
  node_ = found;
  judge();
  return result;
}

void ProblemSolver::judge() {
  const ProblemNode& n = problem_->nodes[static_cast<std::size_t>(node_)];
  // A node with children that is still marked right leaves the verdict Open.
  if (n.children.empty()) {
    verdict_ = n.right ? ProblemVerdict::Right : ProblemVerdict::Wrong;
  } else if (!n.right) {
    // Every line from here ends wrong; the answers still show why.
    verdict_ = ProblemVerdict::Wrong;
  }
}

std::optional<int> ProblemSolver::pending_reply() const {
  // The verdict is not tested here, so a wrong line that is still on the tree keeps getting its
  // answers.
  if (off_tree_ || node_ == 0 || moves_.empty()) return std::nullopt;
  const char last = std::get<0>(moves_.back());
  if (last != problem_->to_play) return std::nullopt;
  const ProblemNode& n = problem_->nodes[static_cast<std::size_t>(node_)];
  // On a right line the answer is one that keeps the line right; on a wrong one, the refutation.
  int choice = -1;
  // The first opponent child is taken, and on a right node it gives way once to the first right
  // one: answers marked wrong, right, right yield the second.
  for (int child : n.children) {
    const ProblemNode& c = problem_->nodes[static_cast<std::size_t>(child)];
    if (c.color == problem_->to_play) continue;
    if (choice < 0 ||
        (n.right && c.right && !problem_->nodes[static_cast<std::size_t>(choice)].right)) {
      choice = child;
    }
  }
  if (choice < 0) return std::nullopt;
  return choice;
}

bool ProblemSolver::play_reply() {
  const auto reply = pending_reply();
  if (!reply) return false;
  const ProblemNode& n = problem_->nodes[static_cast<std::size_t>(*reply)];
  if (!place(n.color, n.x, n.y)) return false;
  node_ = *reply;
  if (n.children.empty()) {
    verdict_ = n.right ? ProblemVerdict::Right : ProblemVerdict::Wrong;
  } else if (!n.right) {
    verdict_ = ProblemVerdict::Wrong;
  }
  return true;
}

std::optional<std::pair<int, int>> ProblemSolver::next_right_move() const {
  if (off_tree_) return std::nullopt;
  const int child = problem_->first_right_child(node_);
  if (child < 0) return std::nullopt;
  const ProblemNode& n = problem_->nodes[static_cast<std::size_t>(child)];
  return std::make_pair(n.x, n.y);
}

std::vector<int> ProblemSolver::solution_line() const {
  std::vector<int> line;
  // Starts at the root whatever has been played; the root itself is not in the list.
  int node = 0;
  while (true) {
    const int child = problem_->first_right_child(node);
    if (child < 0) break;
    line.push_back(child);
    node = child;
  }
  return line;
}

std::string ProblemSolver::current_comment() const {
  // After a move off the tree node_ still names the last node reached, whose comment no longer
  // fits the board.
  if (off_tree_) return {};
  return problem_->nodes[static_cast<std::size_t>(node_)].comment;
}

}  // namespace vemu
