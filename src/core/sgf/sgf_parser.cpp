#include "core/sgf/sgf_parser.h"

#include <utility>

#include "core/sgf/sgf_header_scan.h"

namespace vemu {

SGFNodeText SGFNodeText::of(const SGFNode& node) {
  // One pass over the node's properties finds its move and its comment. Only identifiers of
  // one letter matter: a stored identifier ends at its "[" (in the text) or at a NUL (a copy),
  // so the character after the letter tells them apart without measuring the identifier.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t black = kNone;
  std::uint32_t white = kNone;
  SGFNodeText text;
  for (const SGFPropertyRecord& record : node.property_records()) {
    const char id = record.id_start[0];
    if (id != 'B' && id != 'W' && id != 'C') continue;
    if (record.id_start[1] != '[' && record.id_start[1] != '\0') continue;
    if (record.value_count == 0) continue;
    if (id == 'B') {
      black = record.first_value;
    } else if (id == 'W') {
      white = record.first_value;
    } else {
      text.comment = node.value(record.first_value);
    }
  }
  if (black != kNone || white != kNone) {
    text.color = black != kNone ? 'B' : 'W';
    text.point = node.value(black != kNone ? black : white);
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

namespace {

// The walk of SGFParser::walk_lines with its events as plain callables, so parse() pays no
// indirect call per node.
template <typename Begin, typename Visit, typename End>
void walk_lines_with(const SGFNode& root, const Begin& begin_line, const Visit& visit,
                     const End& end_line) {
  SGFTree& tree = root.tree();
  // The lines that wait for a side line to end: their first node and their moves so far. Where
  // such a line goes on, and which side line comes next, follows from the side line that ends,
  // so a waiting line takes 8 bytes.
  struct Waiting {
    std::uint32_t start;
    int moves;
  };
  std::vector<Waiting> waiting;
  const auto walk = [&](const SGFNode& first, bool main_line) {
    const SGFNode* start = &first;  // the first node of the current line
    const SGFNode* node = &first;   // the node to visit next
    int moves = 0;
    begin_line();
    for (;;) {
      const SGFNodeText text = SGFNodeText::of(*node);
      if (text.color != 0) ++moves;
      visit(*node, text, moves);
      const SGFNode* next = nullptr;
      if (node->has_side_lines()) {
        waiting.push_back(Waiting{tree.index_of(*start), moves});
        next = start = node->first_child()->next_sibling();
        moves = 0;
        begin_line();
      } else {
        next = node->first_child();
      }
      // A line that ends hands over to the next side line of its branch point, or else to the
      // line it branched from, which goes on with the first child there.
      while (next == nullptr) {
        end_line(*start, main_line && waiting.empty());
        if (waiting.empty()) return;
        const SGFNode* const ended = start;
        const SGFNode* const branch = ended->parent();
        if (ended->next_sibling() != nullptr) {
          next = start = ended->next_sibling();
          moves = 0;
          begin_line();
        } else {
          start = &tree.node(waiting.back().start);
          moves = waiting.back().moves;
          waiting.pop_back();
          next = branch->first_child();
        }
      }
      node = next;
    }
  };
  if (root.has_side_lines()) {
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

}  // namespace

void SGFParser::walk_lines(const SGFNode& root, const SGFLineEvents& events) {
  walk_lines_with(
      root,
      [&] {
        if (events.begin_line) events.begin_line();
      },
      [&](const SGFNode& node, const SGFNodeText& text, int moves) {
        if (events.visit) events.visit(node, text, moves);
      },
      [&](const SGFNode& start, bool main_line) {
        if (events.end_line) events.end_line(start, main_line);
      });
}

void SGFParser::extract_lines(const SGFNode& root, SGFSummary& summary) const {
  std::vector<std::vector<SGFMove>> open_lines;
  std::vector<std::vector<SGFMove>> side_lines;
  bool first_line = true;
  const auto begin_line = [&] {
    open_lines.emplace_back();
    // The main line is usually most of the record.
    if (first_line) open_lines.back().reserve(root.tree().node_count());
    first_line = false;
  };
  const auto visit = [&](const SGFNode&, const SGFNodeText& text, int moves_in_line) {
    if (text.color != 0) {
      SGFMove& move = open_lines.back().emplace_back();
      move.color.assign(1, text.color);
      // Most points are two letters: appended one by one, they need no call to copy them.
      if (text.point.size() <= 2) {
        for (const char c : text.point) move.point.push_back(c);
      } else {
        move.point.assign(text.point);
      }
      move.number = moves_in_line;
    }
    if (text.comment) {
      std::string comment(*text.comment);
      if (get_comment_with_fallback) comment = get_comment_with_fallback(comment, language);
      summary.comments.push_back(SGFComment{moves_in_line, std::move(comment)});
    }
  };
  const auto end_line = [&](const SGFNode&, bool main_line) {
    std::vector<SGFMove> line = std::move(open_lines.back());
    open_lines.pop_back();
    if (main_line) {
      summary.moves = std::move(line);
    } else {
      side_lines.push_back(std::move(line));
    }
  };
  walk_lines_with(root, begin_line, visit, end_line);

  summary.variations.reserve(side_lines.size());
  for (std::size_t i = 0; i < side_lines.size(); ++i) {
    summary.variations.push_back(
        SGFVariation{static_cast<int>(i) + 1, 0, std::move(side_lines[i])});
  }
}

}  // namespace vemu
