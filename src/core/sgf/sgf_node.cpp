#include "core/sgf/sgf_node.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

namespace vemu {

namespace {

// Identifiers are a few capital letters: a plain loop beats a call to memcmp.
bool same_id(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A bit of 64 for an identifier, from its length and its first and last letters.
std::uint64_t id_bit(std::string_view id) {
  if (id.empty()) return 1;
  const auto hash = static_cast<unsigned>(id.front()) * 7u + static_cast<unsigned>(id.back()) * 3u +
                    static_cast<unsigned>(id.size());
  return std::uint64_t{1} << (hash & 63u);
}

}  // namespace

const SGFPropertyRecord* SGFNode::find(std::string_view key) const {
  const SGFPropertyRecord* record = tree_->properties_.data() + first_property_;
  for (std::uint32_t i = 0; i < property_count_; ++i, ++record) {
    if (same_id(record->id(), key)) return record;
  }
  return nullptr;
}

std::optional<std::vector<std::string>> SGFNode::get_property(std::string_view key) const {
  const SGFPropertyRecord* record = find(key);
  if (record == nullptr) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(record->value_count);
  for (const std::string_view value : values(key)) out.emplace_back(value);
  return out;
}

std::span<const std::string_view> SGFNode::values(std::string_view key) const {
  const SGFPropertyRecord* record = find(key);
  if (record == nullptr) return {};
  return {tree_->values_.data() + record->first_value, record->value_count};
}

std::optional<std::string_view> SGFNode::first_value(std::string_view key) const {
  const SGFPropertyRecord* record = find(key);
  if (record == nullptr || record->value_count == 0) return std::nullopt;
  return tree_->values_[record->first_value];
}

std::vector<std::string_view> SGFNode::property_ids() const {
  std::vector<std::string_view> ids;
  ids.reserve(property_count_);
  for (std::uint32_t i = 0; i < property_count_; ++i) {
    ids.push_back(tree_->properties_[first_property_ + i].id());
  }
  return ids;
}

void SGFNode::set_property(std::string_view key, const std::vector<std::string>& values) {
  if (key.find_first_of(std::string_view("[\0", 2)) != std::string_view::npos) {
    throw std::invalid_argument("not an SGF property identifier");
  }
  const std::string_view id = tree_->store(key);
  const auto first = static_cast<std::uint32_t>(tree_->values_.size());
  for (const std::string& value : values) tree_->values_.push_back(tree_->store(value));
  tree_->put_property(*this, id, first, static_cast<std::uint32_t>(values.size()));
}

std::size_t SGFNode::child_count() const {
  std::size_t count = 0;
  for (const SGFNode* child = first_child(); child != nullptr; child = child->next_sibling()) {
    ++count;
  }
  return count;
}

std::vector<SGFNode*> SGFNode::children() const {
  std::vector<SGFNode*> out;
  out.reserve(child_count());
  for (SGFNode* child = first_child(); child != nullptr; child = child->next_sibling()) {
    out.push_back(child);
  }
  return out;
}

void SGFNode::add_child(SGFNode& child) {
  if (child.tree_ != tree_) throw std::invalid_argument("SGF node belongs to another tree");
  if (child.parent_ != kNoNode || &child == this) {
    throw std::invalid_argument("SGF node already has a parent");
  }
  tree_->link_child(tree_->index_of(*this), tree_->index_of(child));
}

SGFTree::SGFTree(std::string source, std::size_t expected_values, std::size_t expected_nodes)
    : source_(std::move(source)) {
  if (expected_values > 0) {
    properties_.reserve(expected_values);
    values_.reserve(expected_values);
  }
  while (first_chunk_shift_ < kMaxChunkShift &&
         (std::size_t{1} << first_chunk_shift_) < expected_nodes) {
    ++first_chunk_shift_;
  }
}

SGFTree::~SGFTree() = default;

static_assert(std::is_trivially_destructible_v<SGFNode>);
static_assert(sizeof(SGFNode) <= 32 && sizeof(SGFPropertyRecord) <= 16,
              "long records hold millions of these");

std::uint32_t SGFTree::index_of(const SGFNode& node) const {
  // Nodes are linked soon after they are made: search from the newest chunk.
  const auto address = reinterpret_cast<std::uintptr_t>(&node);
  for (std::size_t chunk = node_count_ == 0 ? 0 : chunk_of(node_count_ - 1) + 1; chunk-- > 0;) {
    const auto first = reinterpret_cast<std::uintptr_t>(node_chunks_[chunk].get());
    const std::size_t size = chunk_capacity(chunk);
    if (address >= first && address < first + size * sizeof(SGFNode)) {
      return static_cast<std::uint32_t>(chunk_base(chunk) + (address - first) / sizeof(SGFNode));
    }
  }
  throw std::invalid_argument("SGF node belongs to another tree");
}

SGFNode* SGFTree::open_chunk(std::uint32_t index) {
  if (node_count_ >= SGFNode::kNoNode) throw std::length_error("too many SGF nodes");
  const std::size_t chunk = chunk_of(index);
  const std::size_t capacity = chunk_capacity(chunk);
  node_chunks_[chunk].reset(static_cast<SGFNode*>(::operator new(capacity * sizeof(SGFNode))));
  // Indices stay below kNoNode, which marks a missing link.
  chunk_room_ = std::min<std::size_t>(capacity, SGFNode::kNoNode - index);
  if (chunk == 0) {
    first_chunk_ = node_chunks_[0].get();
    first_chunk_size_ = static_cast<std::uint32_t>(capacity);
  }
  return node_chunks_[chunk].get();
}

char* SGFTree::allocate_text(std::size_t size) {
  if (text_blocks_.empty() || text_block_size_ - text_block_used_ < size + 1) {
    // Blocks double from 4 KiB to 1 MiB, so a short record pays little and a long one few
    // allocations; a text longer than that gets a block of its own size.
    const std::size_t next = std::clamp<std::size_t>(text_block_size_ * 2, 4096, 1 << 20);
    text_block_size_ = std::max(next, size + 1);
    text_blocks_.push_back(std::make_unique_for_overwrite<char[]>(text_block_size_));
    text_block_used_ = 0;
  }
  char* const at = text_blocks_.back().get() + text_block_used_;
  text_block_used_ += size + 1;
  at[size] = '\0';
  return at;
}

std::string_view SGFTree::store(std::string_view text) {
  char* const at = allocate_text(text.size());
  std::copy(text.begin(), text.end(), at);
  return {at, text.size()};
}

void SGFTree::put_property(SGFNode& node, std::string_view id, std::uint32_t first,
                           std::uint32_t count) {
  for (std::uint32_t i = 0; i < node.property_count_; ++i) {
    SGFPropertyRecord& record = properties_[node.first_property_ + i];
    if (same_id(record.id(), id)) {
      record.first_value = first;
      record.value_count = count;
      return;
    }
  }
  // The node's records must stay contiguous: move them to the end when others follow them.
  if (node.first_property_ + node.property_count_ != properties_.size()) {
    const auto moved_to = static_cast<std::uint32_t>(properties_.size());
    for (std::uint32_t i = 0; i < node.property_count_; ++i) {
      properties_.push_back(properties_[node.first_property_ + i]);
    }
    node.first_property_ = moved_to;
  }
  properties_.push_back(SGFPropertyRecord{id.data(), first, count});
  ++node.property_count_;
}

std::uint32_t SGFTree::read_values(const char* s, std::size_t n, std::size_t& k,
                                   bool& unterminated) {
  std::uint32_t count = 0;
  unterminated = false;
  while (k < n && s[k] == '[') {
    const std::size_t start = k + 1;
    std::size_t end = start;
    bool escaped = false;
    while (end < n && s[end] != ']') {
      if (s[end] == '\\') {
        escaped = true;
        end += 2;
      } else {
        ++end;
      }
    }
    if (end >= n) {
      unterminated = true;
      return count;
    }
    if (escaped) {
      // The decoded text is never longer than the raw one; the unused rest of the room is
      // taken back at once.
      char* const decoded = allocate_text(end - start);
      std::size_t size = 0;
      for (std::size_t p = start; p < end; ++p) {
        if (s[p] == '\\') ++p;
        decoded[size++] = s[p];
      }
      decoded[size] = '\0';
      text_block_used_ -= (end - start) - size;
      values_.emplace_back(decoded, size);
    } else {
      values_.emplace_back(s + start, end - start);
    }
    ++count;
    k = end + 1;
  }
  return count;
}

void SGFTree::parse_properties(SGFNode& node, std::string_view text) {
  // Identifiers already read in this node, by position among its records; built only for
  // nodes with many properties, so a node of thousands of identifiers stays linear.
  std::unordered_map<std::string_view, std::uint32_t> index;
  const auto add = [&](std::string_view id, std::uint32_t first, std::uint32_t count) {
    if (node.property_count_ < kIndexFrom) {
      put_property(node, id, first, count);
      return;
    }
    if (index.empty()) {
      for (std::uint32_t k = 0; k < node.property_count_; ++k) {
        index.emplace(properties_[node.first_property_ + k].id(), k);
      }
    }
    const auto [found, inserted] = index.emplace(id, node.property_count_);
    if (!inserted) {
      SGFPropertyRecord& record = properties_[node.first_property_ + found->second];
      record.first_value = first;
      record.value_count = count;
      return;
    }
    if (node.first_property_ + node.property_count_ == properties_.size()) {
      properties_.push_back(SGFPropertyRecord{id.data(), first, count});
      ++node.property_count_;
    } else {
      put_property(node, id, first, count);
    }
  };
  const char* s = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (s[i] < 'A' || s[i] > 'Z') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && s[j] >= 'A' && s[j] <= 'Z') ++j;
    if (j >= n || s[j] != '[') {
      i = j;
      continue;
    }
    const auto first = static_cast<std::uint32_t>(values_.size());
    std::size_t k = j;
    bool unterminated = false;
    const std::uint32_t count = read_values(s, n, k, unterminated);
    if (count > 0) add(std::string_view(s + i, j - i), first, count);
    // An unterminated value is not a value, and no later value can be terminated either: every
    // later "[" is scanned from the same escape state, so parsing ends here.
    if (unterminated) return;
    i = k;
  }
}

std::size_t SGFTree::node_end(std::string_view text, std::size_t from) {
  const char* s = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
  while (i < n) {
    const char c = s[i];
    if (c == ';' || c == '(' || c == ')') return i;
    if (c == '[') {
      ++i;
      while (i < n && s[i] != ']') i += (s[i] == '\\') ? 2 : 1;
    }
    ++i;
  }
  return n;
}

std::size_t SGFTree::parse_node(SGFNode& node, std::string_view text, std::size_t from) {
  // One pass reads the properties and finds the end of the node. A node with many properties
  // or with a bracket that follows no identifier takes the general path: the end first, then
  // parse_properties over the node's text.
  const std::size_t properties_before = properties_.size();
  const std::size_t values_before = values_.size();
  const char* const s = text.data();
  const std::size_t n = text.size();
  // The identifiers read into the node so far, one bit per hash: an identifier whose bit is
  // clear is new, and its record is appended without searching the others.
  std::uint64_t seen = 0;
  for (const SGFPropertyRecord& record : node.property_records()) seen |= id_bit(record.id());
  std::size_t i = from;
  while (i < n) {
    const char c = s[i];
    if (c >= 'A' && c <= 'Z') {
      std::size_t j = i + 1;
      while (j < n && s[j] >= 'A' && s[j] <= 'Z') ++j;
      if (j >= n) return n;
      if (s[j] != '[') {
        i = j;
        continue;
      }
      if (node.property_count_ + 1 >= kIndexFrom) break;
      const std::string_view id(s + i, j - i);
      const auto first = static_cast<std::uint32_t>(values_.size());
      // The values; plain ones (no backslash) are views into the text, read right here.
      std::size_t k = j;
      std::uint32_t count = 0;
      bool unterminated = false;
      do {
        std::size_t end = k + 1;
        while (end < n && s[end] != ']' && s[end] != '\\') ++end;
        if (end >= n) {
          unterminated = true;
          break;
        }
        if (s[end] == '\\') {
          count += read_values(s, n, k, unterminated);
          break;
        }
        values_.emplace_back(s + k + 1, end - k - 1);
        ++count;
        k = end + 1;
      } while (k < n && s[k] == '[');
      if (count > 0) {
        const std::uint64_t bit = id_bit(id);
        if ((seen & bit) == 0 &&
            node.first_property_ + node.property_count_ == properties_.size()) {
          properties_.push_back(SGFPropertyRecord{id.data(), first, count});
          ++node.property_count_;
        } else {
          put_property(node, id, first, count);
        }
        seen |= bit;
      }
      if (unterminated) return n;
      i = k;
      continue;
    }
    if (c == ';' || c == '(' || c == ')') return i;
    if (c == '[') break;
    ++i;
  }
  if (i >= n) return n;
  // The general path, from a clean node.
  properties_.resize(properties_before);
  values_.resize(values_before);
  node.first_property_ = static_cast<std::uint32_t>(properties_before);
  node.property_count_ = 0;
  const std::size_t end = node_end(text, from);
  parse_properties(node, text.substr(from, end - from));
  return end;
}

}  // namespace vemu
