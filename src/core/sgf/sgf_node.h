#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemu {

class SGFTree;

// One property of a node inside its tree: the identifier and the range of its values.
struct SGFPropertyRecord {
  std::string_view id;
  std::uint32_t first_value;
  std::uint32_t value_count;
};

// One node of an SGF game tree: its properties (identifier → list of value texts, escapes
// resolved, in order) and its children (the first continues the line, the others start side
// lines). Nodes live in an SGFTree, which owns them and every text they hold; a node stays valid
// as long as its tree does (SGFSummary::root keeps the tree alive).
class SGFNode {
 public:
  // The values of property `key`; absent when the node does not have it.
  std::optional<std::vector<std::string>> get_property(std::string_view key) const;
  // The values of property `key` as views into the tree; empty when the node does not have it.
  std::span<const std::string_view> values(std::string_view key) const;
  // The first value of property `key`; absent when the node does not have it.
  std::optional<std::string_view> first_value(std::string_view key) const;
  bool has_property(std::string_view key) const { return find(key) != nullptr; }
  // The records of the node's properties, in the order they were first read; their values are
  // value(record.first_value + i) for i below record.value_count.
  inline std::span<const SGFPropertyRecord> property_records() const;
  // Precondition: `index` comes from one of this node's records.
  inline std::string_view value(std::uint32_t index) const;
  // The identifiers of the node's properties, in the order they were first read.
  std::vector<std::string_view> property_ids() const;
  // Sets property `key` to copies of `values`, replacing an earlier value list.
  void set_property(std::string_view key, const std::vector<std::string>& values);

  // The parent set by add_child; null for a root.
  SGFNode* parent() const { return parent_; }
  std::size_t child_count() const { return child_count_; }
  SGFNode* first_child() const { return first_child_; }
  SGFNode* next_sibling() const { return next_sibling_; }
  // The children in order.
  std::vector<SGFNode*> children() const;

  // Appends `child` to the children and sets its parent. The child must belong to the same tree
  // and have no parent yet; otherwise std::invalid_argument is thrown.
  void add_child(SGFNode& child);

  SGFTree& tree() const { return *tree_; }

 private:
  friend class SGFTree;
  // Only a tree can make the key, so only a tree creates nodes.
  class CreationKey {
    friend class SGFTree;
    CreationKey() = default;
  };

 public:
  SGFNode(SGFTree& tree, CreationKey) : tree_(&tree) {}

 private:
  const SGFPropertyRecord* find(std::string_view key) const;

  SGFTree* tree_;
  std::uint32_t first_property_ = 0;
  std::uint32_t property_count_ = 0;
  SGFNode* parent_ = nullptr;
  SGFNode* first_child_ = nullptr;
  SGFNode* last_child_ = nullptr;
  SGFNode* next_sibling_ = nullptr;
  std::uint32_t child_count_ = 0;
};

// The owner of the nodes of one parsed SGF record and of all their texts. Nodes are never freed
// one by one, so trees of any depth are destroyed without recursion.
class SGFTree {
 public:
  SGFTree() = default;
  // Adopts `source` as the text that value views may point into. `expected_nodes` sizes the
  // storage for about that many nodes (more may still be created).
  explicit SGFTree(std::string source, std::size_t expected_nodes = 0);
  SGFTree(const SGFTree&) = delete;
  SGFTree& operator=(const SGFTree&) = delete;

  // A new node without properties, children or parent.
  SGFNode& create_node();

  // The adopted source text.
  std::string_view source() const { return source_; }
  std::size_t node_count() const { return node_count_; }

  // Parses the properties of one node's text into `node`, which must be the most recently
  // created node of this tree. `text` must lie inside source() or stay alive with the tree.
  // Every identifier (a run of capital letters) directly followed by one or more bracketed
  // values is a property; a value runs to the first "]" not escaped by a backslash, and a
  // backslash stands for the character after it. A repeated identifier keeps the last
  // occurrence. Anything else is skipped.
  void parse_properties(SGFNode& node, std::string_view text);

  // Reads the node of a game tree whose text starts at text[from] (just after its ";") into
  // `node`, which must be the most recently created node of this tree, and returns where the
  // node ends: the next ";", "(" or ")" outside brackets, or the end of the text. Inside
  // brackets a backslash takes the following character literally. The properties are those
  // parse_properties reads from the node's text.
  std::size_t parse_node(SGFNode& node, std::string_view text, std::size_t from);

  // The end of the node text starting at text[from], as parse_node finds it.
  static std::size_t node_end(std::string_view text, std::size_t from);

 private:
  friend class SGFNode;

  // From this many properties on, a node's identifiers are looked up in a hash index.
  static constexpr std::uint32_t kIndexFrom = 8;

  // Reads the bracketed values that start at s[k] == "[" into values_, moves k past the last
  // one and returns their number; `unterminated` tells that a value ran to the end of the text
  // (it is not counted).
  std::uint32_t read_values(const char* s, std::size_t n, std::size_t& k, bool& unterminated);
  // Stores `text` in the tree and returns a view of the stored copy.
  std::string_view store(std::string text);
  // Adds (or replaces) property `id` of `node` with values_[first, first + count).
  void put_property(SGFNode& node, std::string_view id, std::uint32_t first, std::uint32_t count);

  std::string source_;
  // Nodes in chunks that never reallocate, so node addresses stay valid.
  std::vector<std::vector<SGFNode>> node_chunks_;
  std::size_t node_count_ = 0;
  std::vector<SGFPropertyRecord> properties_;
  std::vector<std::string_view> values_;
  std::deque<std::string> texts_;
};

inline std::span<const SGFPropertyRecord> SGFNode::property_records() const {
  return {tree_->properties_.data() + first_property_, property_count_};
}

inline std::string_view SGFNode::value(std::uint32_t index) const { return tree_->values_[index]; }

}  // namespace vemu
