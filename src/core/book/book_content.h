#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/diagram/static_diagram.h"

namespace vemu {

// What a printed book of one game holds, before anything is placed on a page: the title block
// and the diagrams in reading order. Pure data; book_layout places it on pages and the drawing
// layer paints it.

// The facts of the title block, each as written in the record (empty when absent).
struct BookGameInfo {
  std::string game_name;   // GN
  std::string black;       // PB
  std::string black_rank;  // BR
  std::string white;       // PW
  std::string white_rank;  // WR
  std::string event;       // EV, with RO in parentheses when present
  std::string date;        // DT
  std::string place;       // PC
  std::string result;      // RE
  std::string komi;        // KM
  std::string handicap;    // HA
  int board_size = 19;
  int move_count = 0;  // moves of the main line, passes included
  // The comments of the root node (C, then GC), printed under the title block.
  std::vector<std::string> introduction;
};

// A stone of a book diagram, on a 1-based board point (x the column from the left, y the row from
// the top). `number` 0 is a plain stone of the position the diagram starts from; a plain stone
// that a later move of the diagram is played on carries a letter in `label` ("A", "B", ...),
// which the footnotes name.
struct BookStone {
  int x = 0;
  int y = 0;
  StoneColor color = StoneColor::BLACK;
  int number = 0;
  std::string label;
  bool operator==(const BookStone&) const = default;
};

// A comment of a move of the diagram: the move's number as printed in the diagram (empty for a
// comment before the first move) and the text, one entry per paragraph of the comment.
struct BookComment {
  std::string move;
  std::vector<std::string> paragraphs;
  bool operator==(const BookComment&) const = default;
};

struct BookDiagram {
  enum class Kind { Main, Variation };
  Kind kind = Kind::Main;
  // "Diagram 2 (51–100)" or "Variation 3 (instead of move 23)".
  std::string caption;
  int board_size = 19;
  // The printed numbers of the first and last move of the diagram; 0 and 0 without moves.
  int first_number = 0;
  int last_number = 0;
  std::vector<BookStone> stones;
  // In move order: "25 at 19" for a move on a point a numbered stone of the diagram holds,
  // "31 at A" for a move on a lettered plain stone captured meanwhile, "120 pass" for a pass.
  std::vector<std::string> footnotes;
  std::vector<BookComment> comments;
};

struct BookContent {
  BookGameInfo info;
  // Main-line diagrams in order, each followed by the side-line diagrams that branch from its
  // moves (and from their side lines), in the order the record holds them.
  std::vector<BookDiagram> diagrams;
};

struct BookContentOptions {
  // Moves per main-line diagram; at least 1.
  int moves_per_diagram = 50;
  // Side lines holding a comment become diagrams of their own.
  bool variations = true;
};

// The largest board a book prints (SGF letters a..z and A..Z).
inline constexpr int kMaxBookBoardSize = 52;

// Plans the book of the game in `sgf_text`: the title block from the root node, the main line
// (the chain of first children) cut into diagrams of options.moves_per_diagram moves numbered
// from 1 (passes count as moves and get a footnote), each drawn over the position its first move
// is played in (setup stones and earlier moves with captures applied), and, with
// options.variations, one diagram per side line that holds a comment, numbered from 1 over the
// position where it branches off. A game without moves gives one diagram of its starting
// position. Throws std::invalid_argument when the text holds no game record, when its board
// size is outside 2..kMaxBookBoardSize, or when moves_per_diagram is below 1.
BookContent plan_book_content(std::string_view sgf_text, const BookContentOptions& options = {});

}  // namespace vemu
