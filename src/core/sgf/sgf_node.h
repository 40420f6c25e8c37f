#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemu {

class SGFTree;

// One property of a node inside its tree: the identifier and the range of its values. The
// identifier is not stored with its length: in the text it is followed by its first "[", and a
// stored copy ends with the string's terminating NUL, so a record takes 16 bytes.
struct SGFPropertyRecord {
  std::string_view id() const {
    std::size_t size = 0;
    while (id_start[size] != '[' && id_start[size] != '\0') ++size;
    return {id_start, size};
  }

  const char* id_start;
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
  // Sets property `key` to copies of `values`, replacing an earlier value list. A key holding
  // "[" or a NUL character is no SGF identifier: std::invalid_argument.
  void set_property(std::string_view key, const std::vector<std::string>& values);

  // The parent set by add_child; null for a root.
  inline SGFNode* parent() const;
  // The number of children, counted along the sibling links.
  std::size_t child_count() const;
  bool has_children() const { return first_child_ != kNoNode; }
  // True when the node has more than one child, so side lines start from it.
  bool has_side_lines() const { return first_child_ != last_child_; }
  inline SGFNode* first_child() const;
  inline SGFNode* next_sibling() const;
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

  // Links are indices of nodes in their tree: a record of millions of moves holds millions of
  // nodes, and a node takes 32 bytes this way instead of 56 with pointers and a child count.
  static constexpr std::uint32_t kNoNode = UINT32_MAX;

  SGFTree* tree_;
  std::uint32_t first_property_ = 0;
  std::uint32_t property_count_ = 0;
  std::uint32_t parent_ = kNoNode;
  std::uint32_t first_child_ = kNoNode;
  std::uint32_t last_child_ = kNoNode;
  std::uint32_t next_sibling_ = kNoNode;
};

// The owner of the nodes of one parsed SGF record and of all their texts. Nodes are never freed
// one by one, so trees of any depth are destroyed without recursion.
class SGFTree {
 public:
  SGFTree() = default;
  // Adopts `source` as the text that value views may point into. `expected_values` sizes the
  // storage of property records and values for about that many values, and `expected_nodes`
  // the first block of nodes for about that many nodes (more of either may still be read);
  // storage reserved and never used costs address space, not memory.
  explicit SGFTree(std::string source, std::size_t expected_values = 0,
                   std::size_t expected_nodes = 0);
  SGFTree(const SGFTree&) = delete;
  SGFTree& operator=(const SGFTree&) = delete;
  ~SGFTree();

  // A new node without properties, children or parent; its index is node_count() - 1.
  inline SGFNode& create_node();
  // The node with index `index` (below node_count()), in the order of creation.
  SGFNode& node(std::uint32_t index) { return *node_at(index); }
  // The index of a node of this tree; std::invalid_argument for a node of another tree.
  std::uint32_t index_of(const SGFNode& node) const;
  // SGFNode::add_child by indices, for readers that know them: `child` has no parent yet.
  inline void link_child(std::uint32_t parent, std::uint32_t child);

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
  static constexpr std::uint32_t kIndexFrom = 32;

  // Nodes live in chunks that never move; chunk k holds F << k nodes, from index F * (2^k - 1),
  // where F = 1 << first_chunk_shift_ is a power of two from 64 to 65536 chosen at construction
  // (a record of a few hundred moves then takes one chunk).
  static constexpr unsigned kMinChunkShift = 6;
  static constexpr unsigned kMaxChunkShift = 16;
  static constexpr std::size_t kChunks = 27;  // enough for every 32-bit index
  std::size_t chunk_of(std::uint32_t index) const {
    return static_cast<std::size_t>(std::bit_width((index >> first_chunk_shift_) + 1u)) - 1;
  }
  std::size_t chunk_base(std::size_t chunk) const {
    return ((std::size_t{1} << chunk) - 1) << first_chunk_shift_;
  }
  std::size_t chunk_capacity(std::size_t chunk) const {
    return std::size_t{1} << (first_chunk_shift_ + chunk);
  }
  SGFNode* node_at(std::uint32_t index) const {
    // Most records fit in the first chunk.
    if (index < first_chunk_size_) return first_chunk_ + index;
    const std::size_t chunk = chunk_of(index);
    return node_chunks_[chunk].get() + (index - chunk_base(chunk));
  }
  // Allocates the chunk that node `index` opens; returns its first node.
  SGFNode* open_chunk(std::uint32_t index);

  // Reads the bracketed values that start at s[k] == "[" into values_, moves k past the last
  // one and returns their number; `unterminated` tells that a value ran to the end of the text
  // (it is not counted).
  std::uint32_t read_values(const char* s, std::size_t n, std::size_t& k, bool& unterminated);
  // Room for `size` characters and a terminating NUL in the tree's text blocks.
  char* allocate_text(std::size_t size);
  // Stores `text` in the tree and returns a view of the stored copy, which a NUL follows.
  std::string_view store(std::string_view text);
  // Adds (or replaces) property `id` of `node` with values_[first, first + count).
  void put_property(SGFNode& node, std::string_view id, std::uint32_t first, std::uint32_t count);

  std::string source_;
  // Raw storage of the node chunks; the nodes need no destruction.
  struct ChunkRelease {
    void operator()(SGFNode* nodes) const { ::operator delete(static_cast<void*>(nodes)); }
  };
  std::array<std::unique_ptr<SGFNode, ChunkRelease>, kChunks> node_chunks_;
  std::size_t node_count_ = 0;
  unsigned first_chunk_shift_ = kMinChunkShift;
  // The first chunk and its size, once it is allocated (0 before).
  SGFNode* first_chunk_ = nullptr;
  std::uint32_t first_chunk_size_ = 0;
  // Where the next node goes and how many more fit in its chunk.
  SGFNode* next_node_ = nullptr;
  std::size_t chunk_room_ = 0;
  std::vector<SGFPropertyRecord> properties_;
  std::vector<std::string_view> values_;
  // Decoded values and texts set later, packed into blocks that never move.
  std::vector<std::unique_ptr<char[]>> text_blocks_;
  std::size_t text_block_size_ = 0;
  std::size_t text_block_used_ = 0;
};

inline SGFNode& SGFTree::create_node() {
  if (chunk_room_ == 0) next_node_ = open_chunk(static_cast<std::uint32_t>(node_count_));
  SGFNode* const node = new (next_node_) SGFNode(*this, SGFNode::CreationKey());
  ++next_node_;
  --chunk_room_;
  ++node_count_;
  node->first_property_ = static_cast<std::uint32_t>(properties_.size());
  return *node;
}

inline void SGFTree::link_child(std::uint32_t parent_index, std::uint32_t child_index) {
  SGFNode& parent = *node_at(parent_index);
  node_at(child_index)->parent_ = parent_index;
  if (parent.last_child_ == SGFNode::kNoNode) {
    parent.first_child_ = child_index;
  } else {
    node_at(parent.last_child_)->next_sibling_ = child_index;
  }
  parent.last_child_ = child_index;
}

inline std::span<const SGFPropertyRecord> SGFNode::property_records() const {
  return {tree_->properties_.data() + first_property_, property_count_};
}

inline std::string_view SGFNode::value(std::uint32_t index) const { return tree_->values_[index]; }

inline SGFNode* SGFNode::parent() const {
  return parent_ == kNoNode ? nullptr : tree_->node_at(parent_);
}

inline SGFNode* SGFNode::first_child() const {
  return first_child_ == kNoNode ? nullptr : tree_->node_at(first_child_);
}

inline SGFNode* SGFNode::next_sibling() const {
  return next_sibling_ == kNoNode ? nullptr : tree_->node_at(next_sibling_);
}

}  // namespace vemu
