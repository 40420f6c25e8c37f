/*
 * Plans a printed book from an SGF game record: the game's details and a list of captioned
 * diagrams with stones, comments and footnotes. The entry point checks its input and the board
 * size, then a planner walks the main line, playing each move on a board and handing it to a
 * diagram builder that is replaced after a set number of moves. Side lines met on the way wait in
 * a queue with a copy of the position. They are drawn once the main diagram containing the move
 * they replace is finished, so the order of finishing and flushing fixes the order of the book.
 */
#include "core/book/book_content.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "core/board/go_board.h"
#include "core/sgf/sgf_parser.h"

namespace vemu {

namespace {

constexpr const char* kDash = "\u2013";

// Lower case covers 0 to 25 and upper case 26 to 51; -1 marks any other character.
int sgf_coordinate(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 26;
  return -1;
}

// The board point of a two-letter SGF point, or absent for a pass ("" and, up to 19×19, "tt")
// and for anything off the board.
std::optional<BoardPoint> sgf_point(std::string_view value, int size) {
  // On boards above 19 lines "tt" is an ordinary point, (20, 20), so the size decides whether it
  // is a pass.
  if (value.size() != 2 || (value == "tt" && size <= 19)) return std::nullopt;
  const int x = sgf_coordinate(value[0]);
  const int y = sgf_coordinate(value[1]);
  if (x < 0 || y < 0 || x >= size || y >= size) return std::nullopt;
  // Letters count from 0 and the board from 1: "dp" becomes (4, 16).
  return BoardPoint{x + 1, y + 1};
}

// The points of a point-list property, compressed rectangles ("aa:cc") included.
std::vector<BoardPoint> sgf_points(std::span<const std::string_view> values, int size) {
  std::vector<BoardPoint> points;
  for (const std::string_view value : values) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
      if (const auto p = sgf_point(value, size)) points.push_back(*p);
      continue;
    }
    const auto a = sgf_point(value.substr(0, colon), size);
    const auto b = sgf_point(value.substr(colon + 1), size);
    // A rectangle with one unusable corner is dropped whole. Its corners may come in either order,
    // because the loops below run from the smaller to the larger coordinate.
    if (!a || !b) continue;
    for (int x = std::min(a->x, b->x); x <= std::max(a->x, b->x); ++x) {
      for (int y = std::min(a->y, b->y); y <= std::max(a->y, b->y); ++y) points.push_back({x, y});
    }
  }
  return points;
}

// Writes setup stones without captures or rule checks. The lists are applied in a fixed order, so
// a point named in several ends as the last one says, with AE winning over both colours.
void apply_setup(GoBoard& board, const SGFNode& node, int size) {
  for (const BoardPoint p : sgf_points(node.values("AB"), size)) {
    board.place_initial_stone(p.x, p.y, "B");
  }
  for (const BoardPoint p : sgf_points(node.values("AW"), size)) {
    board.place_initial_stone(p.x, p.y, "W");
  }
  for (const BoardPoint p : sgf_points(node.values("AE"), size)) {
    board.board.stone(p.x, p.y) = Stone::none();
  }
}

// Plays a move of the record with captures. A move the rules refuse (a ko taken back at once, a
// suicide) is what the record says was played, so it is put on the board all the same.
void play(GoBoard& board, BoardPoint p, StoneColor color) {
  const Stone stone = color == StoneColor::BLACK ? Stone::black() : Stone::white();
  // A refused set_stone has already restored the board, so the forced stone is added to the
  // position as it was before the move and captures nothing.
  if (!board.set_stone(p.x, p.y, stone)) {
    board.place_initial_stone(p.x, p.y, color == StoneColor::BLACK ? "B" : "W");
  }
}

// A missing property and an empty one both give an empty string.
std::string first_value(const SGFNode& node, std::string_view key) {
  const auto value = node.first_value(key);
  return value ? std::string(*value) : std::string();
}

std::string trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The paragraphs of a comment: its lines without surrounding blanks, empty lines dropped.
std::vector<std::string> paragraphs(std::string_view text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= text.size()) {
    // The last line has no newline, so find returns npos and is clamped to the text's end; the
    // step past it then ends the loop.
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string line = trimmed(text.substr(from, end - from));
    if (!line.empty()) out.push_back(std::move(line));
    from = end + 1;
  }
  return out;
}

// Label letters for a zero-based index: 0 is A, 25 is Z and 26 is AA. There is no zero digit,
// hence the "- 1" in each round: 27 gives A and leaves 1, which gives the second A.
std::string letters(int index) {
  std::string out;
  for (++index; index > 0; index = (index - 1) / 26) {
    out.insert(out.begin(), static_cast<char>('A' + (index - 1) % 26));
  }
  return out;
}

// Everything but 'B' counts as white, so callers first test that the node has a move at all.
StoneColor color_of(char sgf_color) {
  return sgf_color == 'B' ? StoneColor::BLACK : StoneColor::WHITE;
}

// Collects one diagram: the plain stones of the position it starts from, the numbered stones of
// its moves (the first move on a point, as a StaticDiagram keeps them) and its footnotes.
class DiagramBuilder {
 public:
  // Copies the black and white stones at once, so moves played on `start` afterwards don't alter
  // the diagram.
  DiagramBuilder(const GoBoard& start, int size, BookDiagram::Kind kind) : numbered_(1, 0, size) {
    diagram_.kind = kind;
    diagram_.board_size = size;
    for (int x = 1; x <= size; ++x) {
      for (int y = 1; y <= size; ++y) {
        const Stone stone = start.get_stone(x, y);
        if (stone.is_black() || stone.is_white()) {
          plain_[{x, y}] = stone.is_black() ? StoneColor::BLACK : StoneColor::WHITE;
        }
      }
    }
  }

  // Records the move printed as `number`; `point` is absent for a pass.
  void add_move(int number, StoneColor color, std::optional<BoardPoint> point) {
    // Zero means no move yet, which works because printed numbers start at 1. A pass also extends
    // the range, though it draws no stone.
    if (diagram_.first_number == 0) diagram_.first_number = number;
    diagram_.last_number = number;
    if (!point) {
      footnotes_.emplace_back(number, std::to_string(number) + " pass");
      return;
    }
    const std::pair<int, int> key{point->x, point->y};
    const StudyPoint study{point->x - 1, point->y - 1};
    if (numbered_.stones.count(study) == 0) {
      // A stone from the starting position already occupies the drawing here, so the move can't be
      // shown as a number. The old stone gets a letter and the move a footnote such as "37 at A".
      if (const auto plain = plain_.find(key); plain != plain_.end()) {
        // The letter follows from how many labels exist, A for the first point and B for the
        // second; a point played again keeps its letter.
        auto [label, added] = labels_.try_emplace(key, letters(static_cast<int>(labels_.size())));
        footnotes_.emplace_back(number, std::to_string(number) + " at " + label->second);
        return;
      }
    }
    numbered_.add_move(study.x, study.y, color, number);
  }

  void add_comment(std::string move, std::string_view text) {
    std::vector<std::string> parts = paragraphs(text);
    // Comments made only of blanks are not stored, so has_comments() ignores them too.
    if (!parts.empty()) diagram_.comments.push_back({std::move(move), std::move(parts)});
  }

  bool has_comments() const { return !diagram_.comments.empty(); }

  // Assembles the diagram and moves it out, so a builder can be finished only once.
  BookDiagram finish(std::string caption) {
    diagram_.caption = std::move(caption);
    for (const auto& [key, color] : plain_) {
      const auto label = labels_.find(key);
      diagram_.stones.push_back(
          {key.first, key.second, color, 0, label == labels_.end() ? "" : label->second});
    }
    for (const auto& [point, stone] : numbered_.stones) {
      diagram_.stones.push_back({point.x + 1, point.y + 1, stone.color, stone.move_number, ""});
    }
    for (const auto& [point, numbers] : numbered_.overlaps) {
      // The first number in the list is the one drawn on the point; each later one becomes a
      // footnote such as "45 at 38".
      for (std::size_t i = 1; i < numbers.size(); ++i) {
        footnotes_.emplace_back(
            numbers[i], std::to_string(numbers[i]) + " at " + std::to_string(numbers.front()));
      }
    }
    // Notes on passes and labelled points were added during the moves, those on repeated points
    // only now, so sorting by move number brings them into reading order.
    std::stable_sort(footnotes_.begin(), footnotes_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [number, text] : footnotes_) diagram_.footnotes.push_back(std::move(text));
    return std::move(diagram_);
  }

 private:
  BookDiagram diagram_;
  StaticDiagram numbered_;
  // Keyed by 1-based (x, y), as is labels_, whereas numbered_ uses 0-based study points.
  std::map<std::pair<int, int>, StoneColor> plain_;
  std::map<std::pair<int, int>, std::string> labels_;
  // The move number is kept beside the text only as a sort key.
  std::vector<std::pair<int, std::string>> footnotes_;
};

// A side line waiting for its diagram: its first node, the position it branches off from, the
// game move its first move stands for and the variation it branches from (0: the main line).
struct SideLine {
  const SGFNode* start;
  // A copy of its own, since the board it was taken from goes on playing the other line.
  GoBoard position;
  int game_move;
  int parent;
  int parent_move = 0;  // the number in the parent variation its first move stands for
};

// Holds references to the record's root and the options, so both must outlive it; plan() moves the
// content out and is meant for a single call.
class BookPlanner {
 public:
  BookPlanner(const SGFNode& root, const BookContentOptions& options, int size)
      : root_(root), options_(options), size_(size) {}

  BookContent plan() {
    read_info();
    GoBoard board(size_, size_);
    std::vector<const SGFNode*> line;
    for (const SGFNode* node = &root_; node != nullptr; node = node->first_child()) {
      line.push_back(node);
      if (SGFNodeText::of(*node).color != 0) ++content_.info.move_count;
    }
    const int total = content_.info.move_count;
    const int per = options_.moves_per_diagram;
    std::optional<DiagramBuilder> builder;
    int diagram_end = 0;
    int number = 0;
    std::vector<std::pair<std::string, std::string>> early_comments;
    for (const SGFNode* node : line) {
      // Setup comes before a diagram is opened, so its stones belong to the starting position; the
      // move is played after, or it would be drawn as a plain stone.
      apply_setup(board, *node, size_);
      const SGFNodeText text = SGFNodeText::of(*node);
      if (text.color != 0) {
        ++number;
        if (!builder || number > diagram_end) {
          if (builder) finish_main(*builder, number - 1);
          // With 50 moves per diagram and 120 moves, the diagrams end at 50, 100 and min(120, 150)
          // = 120.
          diagram_end = std::min(total, number + per - 1);
          builder.emplace(board, size_, BookDiagram::Kind::Main);
          for (const auto& [move, comment] : early_comments) builder->add_comment(move, comment);
          early_comments.clear();
        }
        const auto point = sgf_point(text.point, size_);
        builder->add_move(number, color_of(text.color), point);
        if (point) play(board, *point, color_of(text.color));
      }
      if (text.comment) {
        const std::string move = number > 0 ? std::to_string(number) : "";
        if (node == &root_) {
          for (std::string& p : paragraphs(*text.comment)) {
            content_.info.introduction.push_back(std::move(p));
          }
        } else if (builder) {
          builder->add_comment(move, *text.comment);
        } else {
          // No diagram exists before the first move, so these comments wait and go into the first
          // one opened.
          early_comments.emplace_back(move, std::string(*text.comment));
        }
      }
      if (options_.variations && node->has_side_lines()) {
        // The first child continues the main line; its siblings are the alternatives to the next
        // move, hence number + 1.
        for (const SGFNode* child = node->first_child()->next_sibling(); child != nullptr;
             child = child->next_sibling()) {
          pending_.push_back({child, board, number + 1, 0});
        }
      }
    }
    if (!builder) {
      builder.emplace(board, size_, BookDiagram::Kind::Main);
      for (const auto& [move, comment] : early_comments) builder->add_comment(move, comment);
      content_.diagrams.push_back(builder->finish("Diagram 1 (no moves)"));
      ++main_count_;
      // Without main-line moves the waiting side lines all stand for move 1, which a limit of 0
      // would hold back.
      flush_side_lines(INT32_MAX);
    } else {
      finish_main(*builder, number);
    }
    return std::move(content_);
  }

 private:
  void read_info() {
    BookGameInfo& info = content_.info;
    info.board_size = size_;
    info.game_name = first_value(root_, "GN");
    info.black = first_value(root_, "PB");
    info.black_rank = first_value(root_, "BR");
    info.white = first_value(root_, "PW");
    info.white_rank = first_value(root_, "WR");
    info.event = first_value(root_, "EV");
    const std::string round = first_value(root_, "RO");
    // The round follows the event in brackets, or stands alone when no event is named.
    if (!round.empty()) info.event += info.event.empty() ? round : " (" + round + ")";
    info.date = first_value(root_, "DT");
    info.place = first_value(root_, "PC");
    info.result = first_value(root_, "RE");
    info.komi = first_value(root_, "KM");
    info.handicap = first_value(root_, "HA");
    if (const auto gc = root_.first_value("GC")) {
      for (std::string& p : paragraphs(*gc)) info.introduction.push_back(std::move(p));
    }
  }

  void finish_main(DiagramBuilder& builder, int last) {
    ++main_count_;
    std::string caption = "Diagram " + std::to_string(main_count_) + " (";
    // The caption needs the first and last move numbers, which are known only from the finished
    // diagram, so it is filled in afterwards.
    BookDiagram diagram = builder.finish("");
    caption +=
        diagram.first_number == diagram.last_number
            ? std::to_string(diagram.first_number)
            : std::to_string(diagram.first_number) + kDash + std::to_string(diagram.last_number);
    diagram.caption = caption + ")";
    content_.diagrams.push_back(std::move(diagram));
    flush_side_lines(last);
  }

  // Emits the diagrams of the side lines standing for moves up to `last`, each followed by its
  // own side lines.
  void flush_side_lines(int last) {
    std::deque<SideLine> work;
    // Move numbers only grow along the main line, so the queue is in order and testing its front
    // is enough. A branch after move 50 stands for 51 and waits for the diagram holding that move.
    while (!pending_.empty() && pending_.front().game_move <= last) {
      work.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    while (!work.empty()) {
      SideLine side = std::move(work.front());
      work.pop_front();
      std::vector<SideLine> nested;
      const int id = side_line_diagram(side, nested);
      // Pushed to the front in reverse, nested lines come out in their own order before the
      // parent's siblings: P with P1 and P2, then Q, gives P, P1, P2, Q.
      for (auto it = nested.rbegin(); it != nested.rend(); ++it) {
        it->parent = id;
        work.push_front(std::move(*it));
      }
    }
  }

  // Adds the diagram of one side line when it holds a comment and returns its variation number
  // (0 when left out); its own side lines go to `nested` in order.
  int side_line_diagram(SideLine& side, std::vector<SideLine>& nested) {
    GoBoard& board = side.position;
    DiagramBuilder builder(board, size_, BookDiagram::Kind::Variation);
    // Numbering restarts at 1 in each variation; game_move keeps the link to the game.
    int number = 0;
    for (const SGFNode* node = side.start; node != nullptr; node = node->first_child()) {
      apply_setup(board, *node, size_);
      const SGFNodeText text = SGFNodeText::of(*node);
      if (text.color != 0) {
        ++number;
        const auto point = sgf_point(text.point, size_);
        builder.add_move(number, color_of(text.color), point);
        if (point) play(board, *point, color_of(text.color));
      }
      if (text.comment)
        builder.add_comment(number > 0 ? std::to_string(number) : "", *text.comment);
      if (node->has_side_lines()) {
        for (const SGFNode* child = node->first_child()->next_sibling(); child != nullptr;
             child = child->next_sibling()) {
          // If this line stands for move 10 and 3 of its moves are played, the branch replaces its
          // move 4, which is game move 13. The caller fills in the parent once the id is known.
          nested.push_back({child, board, side.game_move + number, 0, number + 1});
        }
      }
    }
    // Leaving before the counter moves keeps variation numbers free of gaps. Nested lines are
    // still drawn, and with parent 0 their captions name the game move instead.
    if (!builder.has_comments()) return 0;
    const int id = ++variation_count_;
    std::string caption = "Variation " + std::to_string(id) + " (instead of ";
    caption += side.parent > 0 ? std::to_string(side.parent_move) + " in Variation " +
                                     std::to_string(side.parent)
                               : "move " + std::to_string(side.game_move);
    content_.diagrams.push_back(builder.finish(caption + ")"));
    return id;
  }

  const SGFNode& root_;
  const BookContentOptions& options_;
  int size_;
  BookContent content_;
  std::deque<SideLine> pending_;
  int main_count_ = 0;
  int variation_count_ = 0;
};

int board_size_of(const SGFNode& root) {
  const auto value = root.first_value("SZ");
  if (!value) return 19;
  std::size_t i = 0;
  while (i < value->size() && (*value)[i] == ' ') ++i;
  int size = 0;
  bool digits = false;
  // Reading stops at the first other character, so "19:19" gives 19, and the limit on size keeps a
  // long run of digits from overflowing.
  for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9' && size < 1000; ++i) {
    size = size * 10 + ((*value)[i] - '0');
    digits = true;
  }
  if (!digits || size < 2 || size > kMaxBookBoardSize) {
    throw std::invalid_argument("board size \"" + std::string(*value) +
                                "\" cannot be printed (2 to " + std::to_string(kMaxBookBoardSize) +
                                " lines)");
  }
  return size;
}

}  // namespace

BookContent plan_book_content(std::string_view sgf_text, const BookContentOptions& options) {
  if (options.moves_per_diagram < 1) {
    throw std::invalid_argument("moves per diagram must be at least 1");
  }
  const std::shared_ptr<SGFNode> root = SGFParser::read_tree(sgf_text);
  // An SGF node starts with ";", so text without one holds no record, whatever tree the parser
  // returns.
  if (!root || sgf_text.find(';') == std::string_view::npos ||
      (root->property_records().empty() && !root->has_children())) {
    throw std::invalid_argument("the text holds no SGF game record");
  }
  const int size = board_size_of(*root);
  // `root` owns the tree the planner points into and stays alive until plan() has returned.
  return BookPlanner(*root, options, size).plan();
}

}  // namespace vemu
