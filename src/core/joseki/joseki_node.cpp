#include "core/joseki/joseki_node.h"

namespace vemu {

JosekiNode::~JosekiNode() {
  // Move every descendant into a flat list first; each node is then destroyed with no children.
  std::vector<std::unique_ptr<JosekiNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<JosekiNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

JosekiNode* JosekiNode::add_child(std::unique_ptr<JosekiNode> node) {
  children.push_back(std::move(node));
  return children.back().get();
}

std::vector<JosekiMove> JosekiNode::get_next_moves() const {
  std::vector<JosekiMove> moves;
  for (const auto& child : children) {
    if (child->move) moves.push_back(*child->move);
  }
  return moves;
}

}  // namespace vemu
