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
// (a backslash escapes nothing), and only moves, comments and the "BM"/"TE" marks are used.
// Malformed text never raises: unreadable characters are skipped, an unclosed variation ends at
// the end of the text and a stray ")" at the top level ends the reading.
class JosekiSGFParser {
 public:
  JosekiSGFParser() = default;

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

 private:
  std::unique_ptr<JosekiNode> root_;
};

}  // namespace vemu
