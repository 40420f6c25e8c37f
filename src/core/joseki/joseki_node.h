#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/joseki/joseki_move.h"

namespace vemu {

// One node of a parsed joseki pattern. A node owns its children; the first child is the main
// line, the others are variations.
class JosekiNode {
 public:
  JosekiNode() = default;
  // Destroys the subtree without recursion, so very deep patterns cannot exhaust the stack.
  ~JosekiNode();
  JosekiNode(const JosekiNode&) = delete;
  JosekiNode& operator=(const JosekiNode&) = delete;

  // The move of the node; (color, -1, -1) for a pass, absent for a node without a move.
  std::optional<JosekiMove> move;
  // The node's comment, empty when none.
  std::string comment;
  std::vector<std::unique_ptr<JosekiNode>> children;
  // True when the node carries a "BM" or "TE" property.
  bool is_mistake = false;
  // Reserved; always false.
  bool is_tenuki = false;
  // True when the node places or removes stones ("AB", "AW" or "AE"); only its move is used.
  bool has_setup = false;

  // Appends the child and returns a pointer to it; the node takes ownership.
  JosekiNode* add_child(std::unique_ptr<JosekiNode> node);

  // The moves of the children that have one, in file order.
  std::vector<JosekiMove> get_next_moves() const;
};

}  // namespace vemu
