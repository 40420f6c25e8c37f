// The tree reader and the fallback reader of SGFParser.
#include <algorithm>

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

// Reads the first game tree of `text`, which starts with "(". Nested trees are kept on an
// explicit stack, so any depth is read without recursion. An unclosed tree ends with the text.
SGFNode* read_game_tree(SGFTree& tree, std::string_view text) {
  struct Frame {
    SGFNode* parent;   // the node a nested tree hangs from; null for the outermost tree
    SGFNode* current;  // the last node read in this tree
  };
  std::vector<Frame> frames{{nullptr, nullptr}};
  SGFNode* root = nullptr;
  const std::size_t n = text.size();
  std::size_t i = 1;
  while (i < n && !frames.empty()) {
    const char c = text[i];
    if (c == ';') {
      Frame& frame = frames.back();
      // A node without any property that the line simply continues from carries nothing, so
      // the next node is read into it instead of below it: a run of empty nodes costs one node,
      // and the lines, moves and comments stay as they were. It is the most recently created
      // node, since it has no children. The root always stays a node of its own.
      if (frame.current != nullptr && frame.current != root &&
          frame.current->property_records().empty() && frame.current->child_count() == 0) {
        i = tree.parse_node(*frame.current, text, i + 1);
        continue;
      }
      SGFNode& node = tree.create_node();
      const std::size_t end = tree.parse_node(node, text, i + 1);
      if (frame.current != nullptr) {
        frame.current->add_child(node);
      } else if (frame.parent != nullptr) {
        frame.parent->add_child(node);
      } else {
        root = &node;
      }
      frame.current = &node;
      i = end;
    } else if (c == '(') {
      SGFNode* const current = frames.back().current;
      if (current != nullptr) frames.push_back(Frame{current, nullptr});
      ++i;
    } else if (c == ')') {
      frames.pop_back();
      ++i;
    } else {
      ++i;
    }
  }
  return root;
}

// Reads text that is not a game tree as one straight line of nodes: one pair of outer
// parentheses is stripped, the text is cut at every ";" outside brackets and outside nested
// parentheses, and every non-blank piece becomes the only child of the piece before it.
SGFNode* read_fallback_line(SGFTree& tree, std::string_view text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
  }
  SGFNode* root = nullptr;
  SGFNode* last = nullptr;
  const auto add_piece = [&](std::string_view piece) {
    if (is_blank(piece)) return;
    SGFNode& node = tree.create_node();
    tree.parse_properties(node, piece);
    if (last == nullptr) {
      root = &node;
    } else {
      last->add_child(node);
    }
    last = &node;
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
  return root;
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
  // storage is reserved once, and a long record never pays for copies while it grows.
  const auto brackets = static_cast<std::size_t>(std::count(sgf_text.begin(), sgf_text.end(), '['));
  AdoptedTree read{std::make_shared<SGFTree>(std::move(sgf_text), brackets)};
  const std::string_view text = read.tree->source();
  read.root = text.front() == '(' ? read_game_tree(*read.tree, text)
                                  : read_fallback_line(*read.tree, text);
  return read;
}

}  // namespace vemu
