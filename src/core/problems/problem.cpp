/*
 * Turns the text of a problem set into problems with judged answer trees. read_set cuts the text
 * into game trees and parses them all, looking for a mark, before it builds any problem, because a
 * set without marks has its leaves judged differently. build_problem reads the setup from the
 * root, flattens the tree into a vector linked by indices, and carries right leaves up to node 0.
 * Broken rules raise std::invalid_argument, which read_set turns into a message per problem and
 * read_problem passes to its caller.
 */
#include "core/problems/problem.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>
#include <stdexcept>

#include "core/sgf/sgf_parser.h"

namespace vemu {

namespace {

bool contains_ci(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < word.size() && same; ++k) {
      // The casts are needed because tolower is undefined for negative char values other than EOF.
      same = std::tolower(static_cast<unsigned char>(text[i + k])) ==
             std::tolower(static_cast<unsigned char>(word[k]));
    }
    if (same) return true;
  }
  return false;
}

// A two-letter SGF point as zero-based (x, y), or (-1, -1) for a pass or anything else.
std::pair<int, int> point_of(std::string_view value, int size) {
  if (value.size() != 2) return {-1, -1};
  const int x = value[0] - 'a';
  const int y = value[1] - 'a';
  // On a 19-line board "tt" gives 19 for both coordinates, fails this test and so reads as a pass.
  if (x < 0 || y < 0 || x >= size || y >= size) return {-1, -1};
  return {x, y};
}

// The points of a setup property, compressed rectangles ("aa:cc") included.
void add_points(std::span<const std::string_view> values, int size,
                std::vector<std::pair<int, int>>& out) {
  for (std::string_view value : values) {
    if (value.size() == 5 && value[2] == ':') {
      const auto [x1, y1] = point_of(value.substr(0, 2), size);
      const auto [x2, y2] = point_of(value.substr(3, 2), size);
      // A failed point has both coordinates at -1, so testing x is enough; a rectangle with one
      // bad corner is dropped whole.
      if (x1 < 0 || x2 < 0) continue;
      // The corners may come in either order: "cc:aa" yields the same nine points as "aa:cc".
      for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) out.emplace_back(x, y);
      }
    } else {
      const auto p = point_of(value, size);
      if (p.first >= 0) out.push_back(p);
    }
  }
}

LineMark node_mark(const SGFNode& node) {
  const auto comment = node.first_value("C");
  return ProblemSetReader::mark_of(comment.value_or(std::string_view{}), node.has_property("TE"),
                                   node.has_property("BM"));
}

// True when some node below the root of the tree carries a mark.
bool has_marks(const SGFNode& root) {
  std::vector<const SGFNode*> stack;
  // Starting at the children leaves the root out, so a question containing a word such as "right"
  // does not make the set count as marked.
  for (const SGFNode* c = root.first_child(); c != nullptr; c = c->next_sibling()) {
    stack.push_back(c);
  }
  while (!stack.empty()) {
    const SGFNode* node = stack.back();
    stack.pop_back();
    if (node_mark(*node) != LineMark::None) return true;
    for (const SGFNode* c = node->first_child(); c != nullptr; c = c->next_sibling()) {
      stack.push_back(c);
    }
  }
  return false;
}

Problem build_problem(const SGFNode& root, std::string_view sgf, bool unmarked) {
  Problem problem;
  problem.sgf = std::string(sgf);
  if (auto size = root.first_value("SZ")) {
    int value = 0;
    std::size_t i = 0;
    // Only leading digits count: "13:9" reads as 13, and a value without leading digits stays 0
    // and is rejected below.
    while (i < size->size() && std::isdigit(static_cast<unsigned char>((*size)[i])) != 0) {
      value = value * 10 + ((*size)[i] - '0');
      // Stops long numbers before they can overflow; "1234567" stops at 1234 and fails the range
      // check.
      if (value > 1000) break;
      ++i;
    }
    if (value < 2 || value > 19) {
      throw std::invalid_argument("board size " + std::string(*size) + " is not 2 to 19");
    }
    problem.size = value;
  }
  problem.title = std::string(root.first_value("GN").value_or(""));
  problem.question = std::string(root.first_value("C").value_or(""));
  problem.level = std::string(root.first_value("VL").value_or(""));
  problem.type = std::string(root.first_value("VT").value_or(""));
  problem.goal = std::string(root.first_value("VG").value_or(""));
  if (auto pl = root.first_value("PL"); pl && !pl->empty()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>((*pl)[0])));
    problem.to_play = c == 'W' ? 'W' : 'B';
  }
  // The size must be settled by now, because points outside it are dropped.
  add_points(root.values("AB"), problem.size, problem.black);
  add_points(root.values("AW"), problem.size, problem.white);
  for (const auto& [id, name] : {std::pair<const char*, const char*>{"TR", "Triangle"},
                                 {"SQ", "Square"},
                                 {"CR", "Circle"},
                                 {"MA", "Cross"}}) {
    std::vector<std::pair<int, int>> points;
    add_points(root.values(id), problem.size, points);
    for (const auto& [x, y] : points) problem.marks.emplace_back(x, y, name);
  }
  if (problem.black.empty() && problem.white.empty()) {
    throw std::invalid_argument("no setup stones (AB/AW)");
  }

  problem.nodes.emplace_back();
  // Walk the tree without recursion; a node without a move lends its comment and mark to the
  // move before it and its children continue from there.
  std::vector<std::pair<const SGFNode*, int>> stack;
  const std::vector<SGFNode*> children = root.children();
  // Pushed in reverse so that the first variation is popped first. Nodes are thus numbered in text
  // order, children lists keep that order, and a parent always has a lower index than its
  // children.
  for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, 0);
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    const SGFNodeText text = SGFNodeText::of(*node);
    int index = parent;
    if (text.color != 0) {
      ProblemNode move;
      move.color = text.color;
      // A pass or a point off the board still becomes a node, with both coordinates at -1.
      const auto [x, y] = point_of(text.point, problem.size);
      move.x = x;
      move.y = y;
      move.parent = parent;
      // Taken before the push, so it is the new node's position. The parent is looked up by index
      // afterwards because the push may move the nodes.
      index = static_cast<int>(problem.nodes.size());
      problem.nodes.push_back(std::move(move));
      problem.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    }
    // Index 0 here means that no move has been played yet, so the text and mark have no move to go
    // to.
    if (index != 0) {
      ProblemNode& target = problem.nodes[static_cast<std::size_t>(index)];
      if (text.comment) {
        if (!target.comment.empty()) target.comment += "\n";
        target.comment += std::string(*text.comment);
      }
      const LineMark mark = node_mark(*node);
      // A later mark replaces an earlier one, while a node without a mark leaves it alone.
      if (mark != LineMark::None) target.mark = mark;
    }
    const std::vector<SGFNode*> below = node->children();
    for (auto it = below.rbegin(); it != below.rend(); ++it) stack.emplace_back(*it, index);
  }

  // Judge the leaves, then carry "a right line passes here" up to the root.
  for (std::size_t i = problem.nodes.size(); i-- > 1;) {
    // Going backwards finishes every child before its parent. If node 1 has leaves 2 (wrong) and 3
    // (right), leaf 3 makes 1 and then 0 right while 2 stays false. Marks on inner nodes do not
    // decide anything here. The loop ends before node 0, whose parent of -1 is no index.
    ProblemNode& node = problem.nodes[i];
    if (node.children.empty()) {
      node.right = unmarked || node.mark == LineMark::Right;
    }
    if (node.right) problem.nodes[static_cast<std::size_t>(node.parent)].right = true;
  }
  // A tree without moves also ends here, even in an unmarked set, as only leaves below the root
  // can set the flag.
  if (!problem.nodes[0].right) {
    throw std::invalid_argument("no right line in the answer tree");
  }
  return problem;
}

}  // namespace

// Children are in text order, so the earliest right variation wins.
int Problem::first_right_child(int node) const {
  for (int child : nodes[static_cast<std::size_t>(node)].children) {
    if (nodes[static_cast<std::size_t>(child)].right) return child;
  }
  return -1;
}

LineMark ProblemSetReader::mark_of(std::string_view comment, bool has_te, bool has_bm) {
  // Wrong is tested first because "incorrect" contains "correct"; a node with both BM and TE is
  // therefore wrong.
  if (has_bm || contains_ci(comment, "wrong") || contains_ci(comment, "incorrect")) {
    return LineMark::Wrong;
  }
  if (has_te || contains_ci(comment, "right") || contains_ci(comment, "correct")) {
    return LineMark::Right;
  }
  return LineMark::None;
}

// The results are views into the given text, which must outlive them.
std::vector<std::string_view> ProblemSetReader::split_game_trees(std::string_view text) {
  std::vector<std::string_view> trees;
  int depth = 0;
  bool in_value = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_value) {
      if (c == '\\') {
        // Skips the escaped character, so "\]" does not end the value.
        ++i;
      } else if (c == ']') {
        in_value = false;
      }
      continue;
    }
    // Brackets count only inside a tree; a stray "[" in text between trees cannot hide the next
    // "(".
    if (depth > 0 && c == '[') {
      in_value = true;
    } else if (c == '(') {
      if (depth == 0) start = i;
      ++depth;
    } else if (c == ')' && depth > 0) {
      // Only the parenthesis that returns to depth 0 ends a tree: "(a(b))x(c)" gives "(a(b))" and
      // "(c)".
      if (--depth == 0) trees.push_back(text.substr(start, i - start + 1));
    }
  }
  if (depth > 0) trees.push_back(text.substr(start));
  return trees;
}

Problem ProblemSetReader::read_problem(std::string_view sgf, bool unmarked) {
  const auto root = SGFParser::read_tree(sgf);
  if (!root) throw std::invalid_argument("not an SGF game tree");
  return build_problem(*root, sgf, unmarked);
}

ProblemSetReading ProblemSetReader::read_set(std::string_view text) {
  ProblemSetReading reading;
  const auto trees = split_game_trees(text);
  if (trees.empty()) {
    reading.errors.push_back("not an SGF file: no game tree found");
    return reading;
  }
  std::vector<std::shared_ptr<SGFNode>> roots;
  roots.reserve(trees.size());
  bool marked = false;
  for (std::string_view tree : trees) {
    // Unreadable trees keep their null entry so that roots and trees share the same index.
    roots.push_back(SGFParser::read_tree(tree));
    if (!marked && roots.back() && has_marks(*roots.back())) marked = true;
  }
  reading.unmarked = !marked;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    // Built outside the try block so the handler can use it. Failed trees count too: if the second
    // fails, the next is still "Problem 3".
    std::string name = "Problem " + std::to_string(i + 1);
    try {
      if (!roots[i]) throw std::invalid_argument("not an SGF game tree");
      if (auto gn = roots[i]->first_value("GN"); gn && !gn->empty()) {
        name += " (" + std::string(*gn) + ")";
      }
      Problem problem = build_problem(*roots[i], trees[i], reading.unmarked);
      if (problem.title.empty()) problem.title = "Problem " + std::to_string(i + 1);
      reading.problems.push_back(std::move(problem));
    } catch (const std::invalid_argument& e) {
      reading.errors.push_back(name + ": " + e.what());
    }
  }
  return reading;
}

}  // namespace vemu
