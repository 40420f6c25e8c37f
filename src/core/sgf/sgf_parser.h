#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sgf/sgf_node.h"

namespace vemu {

// A move of a line: colour "B" or "W", the first value of the move property (normally two
// lower-case letters, column first, "a" = 0; the empty text or "tt" for a pass) and its 1-based
// position within its own line.
struct SGFMove {
  std::string color;
  std::string point;
  int number = 0;

  bool operator==(const SGFMove&) const = default;
};

// A comment: the number of moves of its line up to and including its node, and the text.
struct SGFComment {
  int move_number = 0;
  std::string text;

  bool operator==(const SGFComment&) const = default;
};

// A side line: its 1-based number, its start move (always 0) and its moves numbered from 1.
struct SGFVariation {
  int number = 0;
  int start_move = 0;
  std::vector<SGFMove> moves;

  bool operator==(const SGFVariation&) const = default;
};

// A mark: "TR", "SQ", "CR", "MA" or "LB", its two-letter points and, for "LB", the label.
struct SGFMark {
  std::string type;
  std::vector<std::string> points;
  std::optional<std::string> label;

  bool operator==(const SGFMark&) const = default;
};

// The setup stones found by the header scan, as two-letter points.
struct SGFSetupStones {
  std::vector<std::string> black;  // "B"
  std::vector<std::string> white;  // "W"

  bool operator==(const SGFSetupStones&) const = default;
};

// The result of SGFParser::parse.
struct SGFSummary {
  int size = 19;
  SGFSetupStones stones;
  std::vector<SGFMark> marks;
  std::vector<SGFMove> moves;  // the main line
  std::vector<SGFVariation> variations;
  std::vector<SGFComment> comments;
  // The root node; it keeps its whole tree alive. Null for empty text.
  std::shared_ptr<SGFNode> root;
};

// What the line reader takes from a node: its move (the first value of "B", or else of "W",
// when the node has one) and its comment (the first value of "C"). Views into the node's tree.
struct SGFNodeText {
  char color = 0;  // 'B' or 'W'; 0 for a node without a move
  std::string_view point;
  std::optional<std::string_view> comment;

  static SGFNodeText of(const SGFNode& node);
};

// The events of SGFParser::walk_lines. Any of them may be left empty.
struct SGFLineEvents {
  // A line starts; the nodes visited until its end_line belong to it, apart from the side lines
  // that begin and end in between.
  std::function<void()> begin_line;
  // A node of the current line, with the number of moves of that line up to and including it.
  std::function<void(const SGFNode& node, const SGFNodeText& text, int moves_in_line)> visit;
  // The current line ends; `start` is its first node (the line is the chain of first children
  // from there) and `main_line` tells the record's main line from a side line.
  std::function<void(const SGFNode& start, bool main_line)> end_line;
};

// The comment localizer: receives the raw text of a node's comment and the parser's language
// code and returns the text to show (get_comment_with_fallback).
using CommentLocalizer =
    std::function<std::string(const std::string& comment_text, const std::string& language)>;

// The tolerant reader of SGF game records and diagrams. It never rejects a record and never
// throws on malformed text: it skips what it does not understand and, when the text is not a
// game tree, reads the nodes as one straight line. Any input is read in time linear in its
// length, without recursion, whatever its nesting depth. In a game tree, a node without any
// property that is followed by a further node of its line is merged with that node (the root
// excepted), so runs of empty nodes cost no memory; lines, moves and comments are unchanged.
class SGFParser {
 public:
  explicit SGFParser(std::string language = "en", CommentLocalizer localizer = {});

  // The language code handed to the comment localizer.
  std::string language;
  // The optional comment localizer; when empty, comments are kept raw.
  CommentLocalizer get_comment_with_fallback;

  // The summary of an SGF text: header scans (size, setup stones, marks) over the whole text,
  // then the first game tree (or the fallback line) and its main line, side lines and comments.
  SGFSummary parse(std::string_view sgf_text) const;

  // The main line when `variation_num` is 0 or the record has no side lines; otherwise side line
  // number `variation_num` (1-based); an empty list when there is no such side line.
  std::vector<SGFMove> get_variation_moves(std::string_view sgf_text, int variation_num = 0) const;

  // Walks the lines of the tree under `root` in the order parse() reads them, without recursion
  // and without collecting moves: the main line starts at the root, or at its first child when
  // the root has several (the others then start side lines, after it); at every node, each
  // child after the first starts a side line, walked to its end (its own side lines first)
  // before the walk goes on with the first child. Side lines end, and are numbered, in the
  // order end_line reports them.
  static void walk_lines(const SGFNode& root, const SGFLineEvents& events);
  // The first node of the main line under `root`, as walk_lines takes it.
  static const SGFNode& main_line_start(const SGFNode& root) {
    return root.has_side_lines() ? *root.first_child() : root;
  }

  // The root of the tree read from `sgf_text` (tree reader, or fallback reader when the text is
  // not a game tree); null when nothing can be read.
  static std::shared_ptr<SGFNode> read_tree(std::string_view sgf_text);
  // The same, adopting the text instead of copying it: the tree holding the text without its
  // surrounding white space (null when nothing else is left) and the root (null when nothing can
  // be read, the text being kept all the same).
  struct AdoptedTree {
    std::shared_ptr<SGFTree> tree;
    SGFNode* root = nullptr;
  };
  static AdoptedTree adopt_tree(std::string&& sgf_text);

 private:
  void extract_lines(const SGFNode& root, SGFSummary& summary) const;
};

}  // namespace vemu
