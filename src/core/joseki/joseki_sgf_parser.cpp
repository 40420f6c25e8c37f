#include "core/joseki/joseki_sgf_parser.h"

#include <cstring>
#include <optional>
#include <utility>

namespace vemu {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The value with every run of white space replaced by one blank.
std::string collapse_blanks(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  bool in_blank = false;
  for (const char c : value) {
    if (is_blank(c)) {
      if (!in_blank) out.push_back(' ');
      in_blank = true;
      continue;
    }
    in_blank = false;
    out.push_back(c);
  }
  return out;
}

// The move of a "B" or "W" value: a pass when shorter than two characters, a point when it is
// two letters within a..s, absent otherwise (for example "tt").
std::optional<JosekiMove> read_move(const char* color, const std::string& value) {
  if (value.size() < 2) return JosekiMove{color, -1, -1};
  if (value.size() != 2) return std::nullopt;
  const int x = value[0] - 'a' + 1;
  const int y = value[1] - 'a' + 1;
  if (x < 1 || x > 19 || y < 1 || y > 19) return std::nullopt;
  return JosekiMove{color, x, y};
}

// Reads one text from start to end; keeps the position and whether a "]" can still follow.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  void run(JosekiSGFParser::Listener& listener) {
    // Open sequences counting the text as a whole; a ")" that closes the text ends the reading.
    std::size_t open = 1;
    bool first_node = true;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '(') {
        ++open;
        listener.open_variation();
      } else if (c == ')') {
        if (--open == 0) return;
        listener.close_variation();
      } else if (c == ';') {
        JosekiNode node;
        if (!read_node(node)) continue;
        if (first_node && !node.move) {
          listener.record_root(node);
        } else {
          listener.node(node);
        }
        first_node = false;
      }
    }
  }

 private:
  // The position of the "]" that closes a value opened at `open`, or npos when none follows.
  // Once a search fails no later one can succeed, so the text is searched to its end only once.
  std::size_t close_after(std::size_t open) {
    if (no_close_left_) return std::string_view::npos;
    const std::size_t close = text_.find(']', open + 1);
    if (close == std::string_view::npos) no_close_left_ = true;
    return close;
  }

  // Reads the properties of one node from just after ";" to the next ";", "(" or ")" outside a
  // value. False when the node has no property at all. A property given twice keeps its last
  // value.
  bool read_node(JosekiNode& node) {
    const std::size_t n = text_.size();
    bool any = false;
    std::optional<std::string> black;
    std::optional<std::string> white;
    while (pos_ < n && text_[pos_] != ';' && text_[pos_] != '(' && text_[pos_] != ')') {
      std::size_t k = pos_;
      while (k < n && is_upper(text_[k])) ++k;
      if (k > pos_ && k < n && text_[k] == '[') {
        const std::size_t close = close_after(k);
        if (close != std::string_view::npos) {
          const std::string_view id = text_.substr(pos_, k - pos_);
          const std::string_view value = text_.substr(k + 1, close - k - 1);
          any = true;
          if (id == "B") {
            black = collapse_blanks(value);
          } else if (id == "W") {
            white = collapse_blanks(value);
          } else if (id == "C") {
            node.comment = collapse_blanks(value);
          } else if (id == "BM" || id == "TE") {
            node.is_mistake = true;
          } else if (id == "AB" || id == "AW" || id == "AE") {
            node.has_setup = true;
          }
          pos_ = close + 1;
          continue;
        }
      }
      // No suffix of a run of capitals that is not a property can be one either: skip the run at
      // once, which keeps the reading linear in a long run.
      pos_ = k > pos_ ? k : pos_ + 1;
    }
    if (black) {
      node.move = read_move("B", *black);
    } else if (white) {
      node.move = read_move("W", *white);
    }
    return any;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool no_close_left_ = false;
};

// Builds the tree: each open sequence keeps its current node, and a variation starts at the
// current node of the sequence that encloses it.
class TreeBuilder : public JosekiSGFParser::Listener {
 public:
  explicit TreeBuilder(JosekiNode& root) : root_(root), open_sequences_{&root} {}

  void record_root(const JosekiNode& node) override {
    root_.comment = node.comment;
    root_.has_setup = node.has_setup;
  }
  void open_variation() override { open_sequences_.push_back(open_sequences_.back()); }
  void close_variation() override { open_sequences_.pop_back(); }
  void node(const JosekiNode& node) override {
    auto child = std::make_unique<JosekiNode>();
    child->move = node.move;
    child->comment = node.comment;
    child->is_mistake = node.is_mistake;
    child->is_tenuki = node.is_tenuki;
    child->has_setup = node.has_setup;
    open_sequences_.back() = open_sequences_.back()->add_child(std::move(child));
  }

 private:
  JosekiNode& root_;
  std::vector<JosekiNode*> open_sequences_;
};

}  // namespace

void JosekiSGFParser::read(std::string_view sgf_content, Listener& listener) {
  TextReader(sgf_content).run(listener);
}

const JosekiNode& JosekiSGFParser::parse(std::string_view sgf_content) {
  root_ = std::make_unique<JosekiNode>();
  TreeBuilder builder(*root_);
  read(sgf_content, builder);
  return *root_;
}

void JosekiSGFParser::walk(const JosekiNode& root, Listener& listener) {
  listener.record_root(root);
  // Each entry is a node whose children are being reported and the index of the next one.
  std::vector<std::pair<const JosekiNode*, std::size_t>> open{{&root, 0}};
  while (!open.empty()) {
    auto& [node, next] = open.back();
    if (next == node->children.size()) {
      open.pop_back();
      if (!open.empty()) listener.close_variation();
      continue;
    }
    const JosekiNode& child = *node->children[next++];
    listener.open_variation();
    listener.node(child);
    open.emplace_back(&child, 0);
  }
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
