#include "core/joseki/joseki_sgf_parser.h"

#include <map>
#include <optional>

namespace vemu {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Replaces every run of white space by one blank and trims both ends.
std::string normalize_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_blank = false;
  for (const char c : text) {
    if (is_blank(c)) {
      pending_blank = !out.empty();
      continue;
    }
    if (pending_blank) out.push_back(' ');
    pending_blank = false;
    out.push_back(c);
  }
  return out;
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The move of a "B" or "W" value: a pass when shorter than two characters, a point when it is
// two letters within a..s, absent otherwise (for example "tt").
std::optional<JosekiMove> read_move(const std::string& color, const std::string& value) {
  if (value.size() < 2) return JosekiMove{color, -1, -1};
  if (value.size() != 2) return std::nullopt;
  const int x = value[0] - 'a' + 1;
  const int y = value[1] - 'a' + 1;
  if (x < 1 || x > 19 || y < 1 || y > 19) return std::nullopt;
  return JosekiMove{color, x, y};
}

// Reads the properties of one node starting at pos (just after ";") and stops at the next ";",
// "(" or ")" outside a value. Returns the node, or nullptr when the node has no property at all.
std::unique_ptr<JosekiNode> read_node(const std::string& text, std::size_t& pos,
                                      std::size_t last_close) {
  std::map<std::string, std::string, std::less<>> properties;
  const std::size_t n = text.size();
  while (pos < n && text[pos] != ';' && text[pos] != '(' && text[pos] != ')') {
    std::size_t k = pos;
    while (k < n && is_upper(text[k])) ++k;
    if (k > pos && k < n && text[k] == '[' && last_close != std::string::npos && k < last_close) {
      const std::size_t close = text.find(']', k + 1);
      properties[text.substr(pos, k - pos)] = text.substr(k + 1, close - k - 1);
      pos = close + 1;
      continue;
    }
    // No suffix of a run of capitals that is not a property can be one either: skip the run at
    // once, which keeps the reading linear in a long run.
    pos = k > pos ? k : pos + 1;
  }
  if (properties.empty()) return nullptr;

  auto node = std::make_unique<JosekiNode>();
  if (const auto it = properties.find("C"); it != properties.end()) node->comment = it->second;
  if (const auto it = properties.find("B"); it != properties.end()) {
    node->move = read_move("B", it->second);
  } else if (const auto it_w = properties.find("W"); it_w != properties.end()) {
    node->move = read_move("W", it_w->second);
  }
  node->is_mistake = properties.contains("BM") || properties.contains("TE");
  node->has_setup =
      properties.contains("AB") || properties.contains("AW") || properties.contains("AE");
  return node;
}

}  // namespace

const JosekiNode& JosekiSGFParser::parse(std::string_view sgf_content) {
  const std::string text = normalize_blanks(sgf_content);
  const std::size_t last_close = text.rfind(']');
  root_ = std::make_unique<JosekiNode>();

  // Each open sequence keeps its current node; a variation starts at the current node of the
  // sequence that encloses it. The bottom entry is the text as a whole.
  std::vector<JosekiNode*> open_sequences{root_.get()};
  bool first_node = true;
  std::size_t pos = 0;
  while (pos < text.size() && !open_sequences.empty()) {
    const char c = text[pos];
    if (c == '(') {
      open_sequences.push_back(open_sequences.back());
      ++pos;
    } else if (c == ')') {
      open_sequences.pop_back();
      ++pos;
    } else if (c == ';') {
      ++pos;
      std::unique_ptr<JosekiNode> node = read_node(text, pos, last_close);
      if (!node) continue;
      if (first_node && !node->move && open_sequences.back() == root_.get()) {
        // The record's own root node holds game information, not a step of play.
        root_->comment = node->comment;
        root_->has_setup = node->has_setup;
      } else {
        open_sequences.back() = open_sequences.back()->add_child(std::move(node));
      }
      first_node = false;
    } else {
      ++pos;
    }
  }
  return *root_;
}

std::vector<JosekiMove> JosekiSGFParser::get_continuations(
    const std::vector<JosekiMove>& move_sequence) const {
  if (!root_) return {};
  const JosekiNode* node = root_.get();
  for (const JosekiMove& move : move_sequence) {
    const JosekiNode* next = nullptr;
    for (const auto& child : node->children) {
      if (child->move && *child->move == move) {
        next = child.get();
        break;
      }
    }
    if (!next) return {};
    node = next;
  }
  return node->get_next_moves();
}

std::set<JosekiMove> JosekiSGFParser::get_all_moves_at_depth(int depth) const {
  std::set<JosekiMove> moves;
  if (!root_ || depth < 0) return moves;
  std::vector<const JosekiNode*> level{root_.get()};
  for (int d = 0; d < depth && !level.empty(); ++d) {
    std::vector<const JosekiNode*> next;
    for (const JosekiNode* node : level) {
      for (const auto& child : node->children) next.push_back(child.get());
    }
    level = std::move(next);
  }
  for (const JosekiNode* node : level) {
    for (const JosekiMove& move : node->get_next_moves()) moves.insert(move);
  }
  return moves;
}

}  // namespace vemu
