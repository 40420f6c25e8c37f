#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/joseki/joseki_move.h"
#include "core/joseki/joseki_node.h"

namespace vemu {

// Reads a joseki pattern written as SGF with variations into a tree of JosekiNode. The dialect
// is small: one value per property (further values are skipped), a value runs to the first "]"
// (a backslash escapes nothing), every run of white space in a value reads as one blank, and only
// moves, comments and the "BM"/"TE" marks are used. Malformed text never raises: unreadable
// characters are skipped, an unclosed variation ends at the end of the text and a stray ")" at
// the top level ends the reading.
class JosekiSGFParser {
 public:
  // Receives a pattern in text order as read() finds it, without a tree being built. A sequence
  // continues from its current node; "(" starts a variation at the current node of the enclosing
  // sequence and ")" returns to that node.
  class Listener {
   public:
    virtual ~Listener() = default;
    // The record's own first node, when it carries no move: game information, not a step of
    // play. Comes at most once, before any node().
    virtual void record_root(const JosekiNode& node) = 0;
    // "(": a variation starts at the current node.
    virtual void open_variation() = 0;
    // ")" of an open variation: the current node becomes again the one at its "(". Variations
    // still open at the end of the text get no call.
    virtual void close_variation() = 0;
    // A node with at least one property; it follows the current node and becomes the current
    // node. From read() its children are empty; from walk() it is the tree's own node, whose
    // children follow as further events.
    virtual void node(const JosekiNode& node) = 0;
  };

  JosekiSGFParser() = default;

  // Reads the text and reports it to the listener in text order. Needs no memory beyond the
  // values of one node and the listener's own.
  static void read(std::string_view sgf_content, Listener& listener);

  // Parses the text and returns the new root, which the parser keeps as root(). The root has no
  // move; the record's own first node, when it carries no move, is merged into it (its comment
  // becomes the root's comment and the record's first moves become the root's children).
  const JosekiNode& parse(std::string_view sgf_content);

  // The root of the last tree parsed, or nullptr before the first parse.
  const JosekiNode* root() const { return root_.get(); }

  // The moves that may follow the sequence from the root, matched by color and point and taking
  // the first matching child at each step; empty when the sequence leaves the tree or nothing
  // was parsed.
  std::vector<JosekiMove> get_continuations(const std::vector<JosekiMove>& move_sequence) const;

  // Every move that occurs as the (depth + 1)-th move of some line (depth 0: the first moves).
  std::set<JosekiMove> get_all_moves_at_depth(int depth) const;

  // Reports the tree below the root to the listener as read() would report a text written from
  // it: record_root for the root, then each child as a variation of its own, in order.
  static void walk(const JosekiNode& root, Listener& listener);

 private:
  std::unique_ptr<JosekiNode> root_;
};

}  // namespace vemu
