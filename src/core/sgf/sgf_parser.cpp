#include "core/sgf/sgf_parser.h"

#include <utility>

#include "core/sgf/sgf_header_scan.h"

namespace vemu {

namespace {

// One line being walked: the node to visit next, the next side child still to walk from the
// current node, and the number of moves read so far.
struct WalkFrame {
  const SGFNode* start;
  const SGFNode* node;
  const SGFNode* next_side = nullptr;
  bool visited = false;
  int moves = 0;
};

}  // namespace

SGFNodeText SGFNodeText::of(const SGFNode& node) {
  // One pass over the node's properties finds its move and its comment.
  std::optional<std::string_view> black, white;
  SGFNodeText text;
  for (const SGFPropertyRecord& record : node.property_records()) {
    const std::string_view identifier = record.id();
    if (record.value_count == 0 || identifier.size() != 1) continue;
    const char id = identifier[0];
    if (id == 'B') {
      black = node.value(record.first_value);
    } else if (id == 'W') {
      white = node.value(record.first_value);
    } else if (id == 'C') {
      text.comment = node.value(record.first_value);
    }
  }
  if (black || white) {
    text.color = black ? 'B' : 'W';
    text.point = black ? *black : *white;
  }
  return text;
}

SGFParser::SGFParser(std::string language, CommentLocalizer localizer)
    : language(std::move(language)), get_comment_with_fallback(std::move(localizer)) {}

SGFSummary SGFParser::parse(std::string_view sgf_text) const {
  SGFSummary summary;
  summary.size = sgf_scan::board_size(sgf_text);
  summary.stones.black = sgf_scan::setup_points(sgf_text, "AB");
  summary.stones.white = sgf_scan::setup_points(sgf_text, "AW");
  summary.marks = sgf_scan::marks(sgf_text);
  summary.root = read_tree(sgf_text);
  if (summary.root) extract_lines(*summary.root, summary);
  return summary;
}

std::vector<SGFMove> SGFParser::get_variation_moves(std::string_view sgf_text,
                                                    int variation_num) const {
  SGFSummary summary = parse(sgf_text);
  if (variation_num == 0 || summary.variations.empty()) return std::move(summary.moves);
  if (variation_num < 0 || static_cast<std::size_t>(variation_num) > summary.variations.size()) {
    return {};
  }
  return std::move(summary.variations[static_cast<std::size_t>(variation_num) - 1].moves);
}

void SGFParser::walk_lines(const SGFNode& root, const SGFLineEvents& events) {
  std::vector<WalkFrame> stack;
  const auto walk = [&](const SGFNode& start, bool main_line) {
    stack.push_back(WalkFrame{&start, &start});
    if (events.begin_line) events.begin_line();
    for (;;) {
      WalkFrame& frame = stack.back();
      if (frame.node == nullptr) {
        const SGFNode& line_start = *frame.start;
        stack.pop_back();
        if (events.end_line) events.end_line(line_start, main_line && stack.empty());
        if (stack.empty()) return;
        continue;
      }
      const SGFNode& node = *frame.node;
      if (!frame.visited) {
        frame.visited = true;
        const SGFNodeText text = SGFNodeText::of(node);
        if (text.color != 0) ++frame.moves;
        if (events.visit) events.visit(node, text, frame.moves);
        if (node.child_count() > 1) frame.next_side = node.first_child()->next_sibling();
      }
      if (frame.next_side != nullptr) {
        const SGFNode* side = frame.next_side;
        frame.next_side = side->next_sibling();
        stack.push_back(WalkFrame{side, side});
        if (events.begin_line) events.begin_line();
        continue;
      }
      frame.node = node.first_child();
      frame.visited = false;
    }
  };
  if (root.child_count() > 1) {
    bool first = true;
    for (const SGFNode* child = root.first_child(); child != nullptr;
         child = child->next_sibling()) {
      walk(*child, first);
      first = false;
    }
  } else {
    walk(root, true);
  }
}

void SGFParser::extract_lines(const SGFNode& root, SGFSummary& summary) const {
  std::vector<std::vector<SGFMove>> open_lines;
  std::vector<std::vector<SGFMove>> side_lines;
  SGFLineEvents events;
  bool first_line = true;
  events.begin_line = [&] {
    open_lines.emplace_back();
    // The main line is usually most of the record.
    if (first_line) open_lines.back().reserve(root.tree().node_count());
    first_line = false;
  };
  events.visit = [&](const SGFNode&, const SGFNodeText& text, int moves_in_line) {
    if (text.color != 0) {
      open_lines.back().emplace_back(std::string(1, text.color), std::string(text.point),
                                     moves_in_line);
    }
    if (text.comment) {
      std::string comment(*text.comment);
      if (get_comment_with_fallback) comment = get_comment_with_fallback(comment, language);
      summary.comments.push_back(SGFComment{moves_in_line, std::move(comment)});
    }
  };
  events.end_line = [&](const SGFNode&, bool main_line) {
    std::vector<SGFMove> line = std::move(open_lines.back());
    open_lines.pop_back();
    if (main_line) {
      summary.moves = std::move(line);
    } else {
      side_lines.push_back(std::move(line));
    }
  };
  walk_lines(root, events);

  summary.variations.reserve(side_lines.size());
  for (std::size_t i = 0; i < side_lines.size(); ++i) {
    summary.variations.push_back(
        SGFVariation{static_cast<int>(i) + 1, 0, std::move(side_lines[i])});
  }
}

}  // namespace vemu
