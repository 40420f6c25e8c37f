// The tree reader and the fallback reader of SGFParser.
#include <algorithm>
#include <cstring>

#include "core/sgf/sgf_parser.h"

namespace vemu {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text without surrounding white space. A leading UTF-8 byte-order mark is white space too:
// files saved by some editors start with one, and it is never part of a record.
std::string_view trim_record(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  for (;;) {
    if (text.starts_with(kBom)) {
      text.remove_prefix(kBom.size());
    } else if (!text.empty() && is_space(text.front())) {
      text.remove_prefix(1);
    } else {
      break;
    }
  }
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool is_blank(std::string_view text) {
  for (const char c : text) {
    if (!is_space(c)) return false;
  }
  return true;
}

struct Counts {
  std::size_t brackets = 0;    // "["
  std::size_t openings = 0;    // "("
  std::size_t semicolons = 0;  // ";"
};

// Sixteen bytes as one vector of the compiler's vector extension (GCC and Clang), which turns
// into plain vector instructions on any target at any optimisation level.
using Bytes = unsigned char __attribute__((vector_size(16)));

std::size_t lane_sum(Bytes lanes) {
  std::size_t sum = 0;
  for (int i = 0; i < 16; ++i) sum += lanes[i];
  return sum;
}

Counts count_delimiters(std::string_view text) {
  // Sixteen bytes at a time into byte-wide counters (a comparison gives all ones, that is -1,
  // per equal byte), summed up every 255 steps before they can overflow.
  Counts counts;
  const char* p = text.data();
  std::size_t left = text.size();
  while (left >= 16) {
    const std::size_t steps = std::min<std::size_t>(left / 16, 255);
    Bytes brackets{};
    Bytes openings{};
    Bytes semicolons{};
    for (std::size_t k = 0; k < steps; ++k) {
      Bytes v;
      std::memcpy(&v, p + 16 * k, 16);
      brackets -= reinterpret_cast<Bytes>(v == '[');
      openings -= reinterpret_cast<Bytes>(v == '(');
      semicolons -= reinterpret_cast<Bytes>(v == ';');
    }
    counts.brackets += lane_sum(brackets);
    counts.openings += lane_sum(openings);
    counts.semicolons += lane_sum(semicolons);
    p += 16 * steps;
    left -= 16 * steps;
  }
  for (; left > 0; --left, ++p) {
    counts.brackets += *p == '[';
    counts.openings += *p == '(';
    counts.semicolons += *p == ';';
  }
  return counts;
}

// Reads the first game tree of `text`, which starts with "(". Nested trees are kept on an
// explicit stack, so any depth is read without recursion. An unclosed tree ends with the text.
// `openings` is the number of "(" in the text, which bounds the nesting.
SGFNode* read_game_tree(SGFTree& tree, std::string_view text, std::size_t openings) {
  // For each open tree, the last node read in it (kNone before its first node). A nested tree
  // hangs from the last node of the tree around it, which stays put while the nested one is
  // open, so that is all a level needs: 4 bytes.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> open{kNone};
  // Reserved at once: growing by copies would hold the stack twice over at its deepest.
  open.reserve(openings + 1);
  const std::size_t n = text.size();
  std::size_t i = 1;
  while (i < n && !open.empty()) {
    const char c = text[i];
    if (c == ';') {
      const std::uint32_t current = open.back();
      // A node without any property that the line simply continues from carries nothing, so
      // the next node is read into it instead of below it: a run of empty nodes costs one node,
      // and the lines, moves and comments stay as they were. It is the most recently created
      // node, since it has no children. The root (index 0) always stays a node of its own.
      if (current != kNone && current != 0) {
        SGFNode& node = tree.node(current);
        if (node.property_records().empty() && !node.has_children()) {
          i = tree.parse_node(node, text, i + 1);
          continue;
        }
      }
      SGFNode& node = tree.create_node();
      const auto index = static_cast<std::uint32_t>(tree.node_count() - 1);
      i = tree.parse_node(node, text, i + 1);
      if (current != kNone) {
        tree.link_child(current, index);
      } else if (open.size() > 1) {
        tree.link_child(open[open.size() - 2], index);
      }
      open.back() = index;
    } else if (c == '(') {
      if (open.back() != kNone) open.push_back(kNone);
      ++i;
    } else if (c == ')') {
      open.pop_back();
      ++i;
    } else {
      ++i;
    }
  }
  return tree.node_count() > 0 ? &tree.node(0) : nullptr;
}

// Reads text that is not a game tree as one straight line of nodes: one pair of outer
// parentheses is stripped, the text is cut at every ";" outside brackets and outside nested
// parentheses, and every non-blank piece becomes the only child of the piece before it.
SGFNode* read_fallback_line(SGFTree& tree, std::string_view text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
  }
  const auto add_piece = [&](std::string_view piece) {
    if (is_blank(piece)) return;
    SGFNode& node = tree.create_node();
    tree.parse_properties(node, piece);
    const auto index = static_cast<std::uint32_t>(tree.node_count() - 1);
    if (index > 0) tree.link_child(index - 1, index);
  };
  const std::size_t n = text.size();
  std::size_t piece_start = 0;
  std::size_t depth = 0;
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '[') {
      ++i;
      while (i < n && text[i] != ']') i += (text[i] == '\\') ? 2 : 1;
      ++i;
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ';' && depth == 0) {
      add_piece(text.substr(piece_start, i - piece_start));
      piece_start = i + 1;
    }
    ++i;
  }
  if (piece_start < n) add_piece(text.substr(piece_start));
  return tree.node_count() > 0 ? &tree.node(0) : nullptr;
}

}  // namespace

std::shared_ptr<SGFNode> SGFParser::read_tree(std::string_view sgf_text) {
  AdoptedTree read = adopt_tree(std::string(trim_record(sgf_text)));
  if (read.root == nullptr) return nullptr;
  return std::shared_ptr<SGFNode>(std::move(read.tree), read.root);
}

SGFParser::AdoptedTree SGFParser::adopt_tree(std::string&& sgf_text) {
  const std::string_view trimmed = trim_record(sgf_text);
  if (trimmed.empty()) return {};
  if (trimmed.size() != sgf_text.size()) {
    const auto skipped = static_cast<std::size_t>(trimmed.data() - sgf_text.data());
    const std::size_t kept = trimmed.size();
    sgf_text.erase(0, skipped);
    sgf_text.resize(kept);
  }
  // Every value starts at a "[", so their count bounds the values and the properties; the
  // storage is reserved once, and a long record never pays for copies while it grows. The
  // same pass counts the "(" that bound the nesting of the game tree and the ";" that bound
  // its nodes.
  const Counts counts = count_delimiters(sgf_text);
  AdoptedTree read{
      std::make_shared<SGFTree>(std::move(sgf_text), counts.brackets, counts.semicolons + 1)};
  const std::string_view text = read.tree->source();
  read.root = text.front() == '(' ? read_game_tree(*read.tree, text, counts.openings)
                                  : read_fallback_line(*read.tree, text);
  return read;
}

}  // namespace vemu
