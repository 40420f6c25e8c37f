#include "core/sgf/sgf_parser.h"

#include <utility>

#include "core/sgf/sgf_header_scan.h"

namespace vemu {

namespace {

// One line being walked: the node to visit next, the next side child still to walk from the
// current node, and the moves collected so far.
struct WalkFrame {
  const SGFNode* node;
  const SGFNode* next_side = nullptr;
  bool visited = false;
  std::vector<SGFMove> moves = {};
};

}  // namespace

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

// Walks lines with an explicit stack, so side lines nested to any depth cost no recursion.
// Each side child after the first is walked as its own line (its own side lines first) before
// the walk continues with the first child; a finished side line joins `side_lines`.
void SGFParser::extract_lines(const SGFNode& root, SGFSummary& summary) const {
  std::vector<std::vector<SGFMove>> side_lines;
  std::vector<WalkFrame> stack;

  bool first_walk = true;
  const auto walk = [&](const SGFNode& start) {
    stack.push_back(WalkFrame{&start});
    if (first_walk) {
      // The main line is usually most of the record.
      stack.back().moves.reserve(root.tree().node_count());
      first_walk = false;
    }
    for (;;) {
      WalkFrame& frame = stack.back();
      if (frame.node == nullptr) {
        std::vector<SGFMove> line = std::move(frame.moves);
        stack.pop_back();
        if (stack.empty()) return line;
        side_lines.push_back(std::move(line));
        continue;
      }
      const SGFNode& node = *frame.node;
      if (!frame.visited) {
        frame.visited = true;
        // One pass over the node's properties finds its move and its comment.
        std::optional<std::string_view> black, white, comment;
        for (const SGFPropertyRecord& record : node.property_records()) {
          if (record.id.size() != 1 || record.value_count == 0) continue;
          const char id = record.id[0];
          if (id == 'B') {
            black = node.value(record.first_value);
          } else if (id == 'W') {
            white = node.value(record.first_value);
          } else if (id == 'C') {
            comment = node.value(record.first_value);
          }
        }
        if (black || white) {
          const int number = static_cast<int>(frame.moves.size()) + 1;
          frame.moves.emplace_back(std::string(1, black ? 'B' : 'W'),
                                   std::string(black ? *black : *white), number);
        }
        if (comment) {
          std::string text(*comment);
          if (get_comment_with_fallback) text = get_comment_with_fallback(text, language);
          summary.comments.push_back(
              SGFComment{static_cast<int>(frame.moves.size()), std::move(text)});
        }
        if (node.child_count() > 1) frame.next_side = node.first_child()->next_sibling();
      }
      if (frame.next_side != nullptr) {
        const SGFNode* side = frame.next_side;
        frame.next_side = side->next_sibling();
        stack.push_back(WalkFrame{side});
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
      std::vector<SGFMove> line = walk(*child);
      if (first) {
        summary.moves = std::move(line);
        first = false;
      } else {
        side_lines.push_back(std::move(line));
      }
    }
  } else {
    summary.moves = walk(root);
  }

  summary.variations.reserve(side_lines.size());
  for (std::size_t i = 0; i < side_lines.size(); ++i) {
    summary.variations.push_back(
        SGFVariation{static_cast<int>(i) + 1, 0, std::move(side_lines[i])});
  }
}

}  // namespace vemu
