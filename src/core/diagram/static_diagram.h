#pragma once

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vemu {

// Colour of a stone or move in the study engine and the static diagrams.
enum class StoneColor : int { EMPTY = 0, BLACK = 1, WHITE = 2 };

// A zero-based study point: x the column from the left, y the row from the top.
struct StudyPoint {
  int x = 0;
  int y = 0;
  auto operator<=>(const StudyPoint&) const = default;
};

// One move read from a game record: (x, y) zero-based and its colour.
struct DiagramMove {
  int x = 0;
  int y = 0;
  StoneColor color = StoneColor::EMPTY;
  bool operator==(const DiagramMove&) const = default;
};

// A move together with its 1-based number over the whole game (passes not counted).
struct NumberedMove {
  int x = 0;
  int y = 0;
  StoneColor color = StoneColor::EMPTY;
  int move_number = 0;
  bool operator==(const NumberedMove&) const = default;
};

// The stone a diagram shows on a point: the first move of the span played there.
struct DiagramStone {
  StoneColor color = StoneColor::EMPTY;
  int move_number = 0;
  bool operator==(const DiagramStone&) const = default;
};

// One book-like diagram: a span of consecutive moves, each stone drawn with its number where it
// was played. Nothing here applies captures; later moves on a used point become overlaps.
struct StaticDiagram {
  // Creates an empty diagram for moves start_move..end_move (1-based, both inclusive).
  StaticDiagram(int start_move, int end_move, int board_size = 19);

  // Records one move of the span. The move is always appended to `moves`; the first move on a
  // point becomes its stone, every later one is appended to that point's overlap list, which
  // starts with the number of the first move on the point.
  void add_move(int x, int y, StoneColor color, int move_number);

  // Returns one text "L at F" for every later move L on a point first played by move F, sorted
  // as text (so "105 at 3" comes before "23 at 4"). Callers split at " at " to get the numbers.
  std::vector<std::string> get_footnotes() const;

  int start_move;
  int end_move;
  int board_size;
  std::map<StudyPoint, DiagramStone> stones;
  std::map<StudyPoint, std::vector<int>> overlaps;
  std::vector<NumberedMove> moves;
  // Every move of the whole game, numbered from 1; set by the renderer that creates the diagram.
  // The diagrams of one renderer share a single list, so cutting a long game into many diagrams
  // costs memory in proportion to the game, not to the game times the number of diagrams.
  std::shared_ptr<const std::vector<NumberedMove>> all_moves;
};

// Reads the moves of a game record with a simple scanner and cuts them into diagrams.
class StaticDiagramRenderer {
 public:
  // Reads the moves and the board size of the record and prints the trace line
  // "[StaticDiagramRenderer] Loaded N moves from SGF" to standard output.
  explicit StaticDiagramRenderer(std::string sgf_content);

  // Cuts the game into diagrams. Modes: "all" (one diagram), "2", "3", "4" (that many parts of
  // total_moves / n moves, the last taking the rest), "moves" (consecutive diagrams of
  // moves_per_diagram moves, none for an empty game); any other mode gives no diagram.
  // Throws std::invalid_argument in mode "moves" when moves_per_diagram is not positive.
  std::vector<StaticDiagram> generate_diagrams(const std::string& diagram_mode = "all",
                                               int moves_per_diagram = 25) const;

  // Builds the diagram of the zero-based, end-exclusive index range [start, end); indices past
  // the end of the game are skipped.
  StaticDiagram _create_diagram(int start, int end) const;

  // Returns the 1-based move, or nothing outside 1..total_moves.
  std::optional<DiagramMove> get_move_at(int move_number) const;

  // Every ";B[xy]" or ";W[xy]" with two letters a..s, in text order. Passes, moves not directly
  // after the ";" of their node and points beyond the 19th line are not seen.
  static std::vector<DiagramMove> simple_sgf_parse(const std::string& text);

  std::string sgf_content;
  int board_size = 19;
  std::vector<DiagramMove> moves;
  int total_moves = 0;

 private:
  // `moves` numbered from 1, shared by every diagram this renderer creates.
  std::shared_ptr<const std::vector<NumberedMove>> numbered_moves_;
};

}  // namespace vemu
