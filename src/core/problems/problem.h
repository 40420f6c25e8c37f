#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace vemu {

// How a node of an answer tree is marked by its own properties.
enum class LineMark { None, Right, Wrong };

// One node of a problem's answer tree. Node 0 is the root (the setup), which has no move.
struct ProblemNode {
  char color = 0;  // 'B' or 'W'; 0 for the root
  int x = -1;      // zero-based column and row of the move; -1 for the root and for a pass
  int y = -1;
  std::string comment;
  LineMark mark = LineMark::None;
  // True when a right line passes through this node (for a leaf: the line ending here is right).
  bool right = false;
  int parent = -1;
  std::vector<int> children;
};

// A problem read from one SGF game tree: the setup, the side to play, the question, and the
// tree of answers with every line judged right or wrong.
struct Problem {
  std::string title;     // GN, else "Problem N" by its place in the set
  std::string question;  // the root comment
  int size = 19;
  std::vector<std::pair<int, int>> black;  // zero-based setup stones
  std::vector<std::pair<int, int>> white;
  char to_play = 'B';
  // Marks of the setup (TR, SQ, CR, MA at the root), as zero-based points with the board's
  // markup names "Triangle", "Square", "Circle", "Cross".
  std::vector<std::tuple<int, int, std::string>> marks;
  // The level and type the file records (VL and VT), empty when it records none.
  std::string level;
  std::string type;
  // The goal the engine check verifies (VG, for example "kill:cs"); empty when absent.
  std::string goal;
  std::vector<ProblemNode> nodes;
  // The text of this problem's game tree.
  std::string sgf;

  // The first move of a right line below `node` by the side to play there, or -1.
  int first_right_child(int node) const;
};

// The result of reading a set: the problems that could be read, and one message per problem that
// could not ("Problem 3 (Bent three): no setup stones (AB/AW)").
struct ProblemSetReading {
  std::vector<Problem> problems;
  std::vector<std::string> errors;
  // True when no node of the whole set carried a mark, so every line was counted right.
  bool unmarked = false;
};

// Reading problem sets in SGF. A set is the text of one file: one game tree or several. The
// lines of a tree are judged by their last node: right when its comment holds "RIGHT" or
// "Correct" (any letter case) or it carries TE; wrong when its comment holds "Wrong" or
// "Incorrect" or it carries BM (so "Incorrect" is wrong, not right). A set whose nodes carry no
// mark at all counts every line as right. A problem needs setup stones and at least one right
// line; a problem that fails is reported in `errors` and the others are still read.
class ProblemSetReader {
 public:
  static ProblemSetReading read_set(std::string_view text);

  // Reads one stored problem (the text of one game tree). `unmarked` says that its set carried
  // no marks. Throws std::invalid_argument with the reason when it is not a valid problem.
  static Problem read_problem(std::string_view sgf, bool unmarked);

  // The game trees of a collection: each top-level "(" ... ")" outside brackets, in order.
  // Text outside them is skipped; an unterminated last tree runs to the end of the text.
  static std::vector<std::string_view> split_game_trees(std::string_view text);

  // The mark of a node from its comment and its TE/BM properties.
  static LineMark mark_of(std::string_view comment, bool has_te, bool has_bm);
};

}  // namespace vemu
