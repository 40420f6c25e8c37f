#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/diagram/static_diagram.h"
#include "core/study/hint_system.h"
#include "core/study/move_guesser.h"
#include "core/util/clock.h"

namespace vemu {

// The answer to one guess.
struct GuessResult {
  bool is_correct = false;
  // Manhattan distance between the guessed and the correct point; 0 when correct.
  int distance = 0;
  // Colour of the move being guessed.
  StoneColor color = StoneColor::EMPTY;
  // Number of the move being guessed (current_move_index + 1).
  int move_num = 0;
  // The correct point (not the guessed one).
  int x = 0;
  int y = 0;
  // True when the move was placed before in this study (a taken-back chunk placed again): the
  // guess is practice, and a right one is not counted again as a guessed or first-try move.
  bool is_repeat = false;
};

// A hint for one board: the region and the move it hides.
struct BoardHint {
  HintRegion region;
  int correct_x = 0;
  int correct_y = 0;
  int size = 0;
};

// Figures for the progress line of a study window.
struct StudyProgressInfo {
  int current_move = 0;
  int total_moves = 0;
  int current_diagram = 0;  // diagram_index + 1
  int total_diagrams = 0;
  int attempts = 0;
  int max_attempts = 0;
  // current_move / total_moves x 100, 0 for a game without moves.
  double completion_percent = 0.0;
};

// The state of the current chunk of sequential memorisation.
struct SequentialChunkInfo {
  int chunk_start = 0;
  int chunk_size = 0;
  int placed_count = 0;
  bool show_numbers = true;
};

// The settings a study is loaded with. Defaults are those of a new study database.
struct StudyLoadOptions {
  std::string diagram_mode = "all";
  int moves_per_diagram = 25;
  int max_attempts = 3;
  // Kept only so that callers can record it with the session.
  int hint_size = 5;
  bool hide_move_numbers = false;
  bool hint_board1_enabled = true;
  int hint_board1_size = 5;
  bool hint_board2_enabled = true;
  int hint_board2_size = 5;
  int hint_board2_after = 2;
  // "full_study", "guess_next_move" or "sequential_memorization".
  std::string game_mode = "full_study";
  // "black", "white" or "both"; used by "guess_next_move".
  std::string play_as_color = "both";
  int sequential_chunk_size = 10;
};

// The logic of one study of one game: the moves, the diagram plan, the move to guess, judging
// guesses, placing moves, automatic opponent moves, sequential-memorisation chunks and hint
// regions for both boards. It owns no window; the windows read its public state to draw, and the
// games window's view mode and settings dialog write some of it directly (played_moves,
// board_stones and the five hint fields). Single-threaded.
class GameStudyController {
 public:
  // (move number after the move, x, y, colour, attempts, seconds taken)
  using MoveCompletedCallback = std::function<void(int move_number, int x, int y, StoneColor color,
                                                   int attempts, double time_taken)>;
  // (new diagram index, number of diagrams)
  using DiagramChangedCallback = std::function<void(int diagram_index, int total_diagrams)>;

  // Either callback may be empty. The clock, which must outlive the controller, gives
  // move_start_time.
  explicit GameStudyController(MoveCompletedCallback on_move_completed = {},
                               DiagramChangedCallback on_diagram_changed = {},
                               const Clock& clock = default_clock());

  // Reads the moves of the record, stores the settings and plans the diagrams of the mode; in
  // "guess_next_move" with one colour the opponent's opening moves are placed at once. Called
  // once per controller. Failures are logged and rethrown.
  void load_game(const std::string& sgf_content, const StudyLoadOptions& options = {});

  // Counts an attempt at the next move and judges it; changes nothing else. A move placed before
  // in this study (furthest_move_index) is judged as practice: see GuessResult::is_repeat. Throws
  // std::runtime_error "No game loaded", "Game already completed" or "No move at index N".
  GuessResult check_guess(int x, int y);

  // Places the next move (after a correct guess or automatically): records it, runs the chunk
  // bookkeeping or the opponent's replies, moves the diagram on when the next move lies past the
  // current one, resets the attempts and reports the move through on_move_completed.
  void advance_move(int x, int y, StoneColor color, int attempts, double time_taken);

  // The diagram Board 1 shows, or nullptr.
  const StaticDiagram* get_current_diagram() const;
  // The diagrams from the first to the current, inclusive.
  std::vector<StaticDiagram> get_all_diagrams_up_to_current() const;
  std::map<StudyPoint, StoneColor> get_board2_stones() const;
  std::vector<DiagramMove> get_played_moves() const;

  // A fresh region around the next move for Board 1, or nothing when Board 1 hints are off, of
  // size 0, or there is no next move.
  std::optional<BoardHint> get_hint_board1();
  // As for Board 1, and also nothing while the attempts at the current move are fewer than
  // hint_board2_after.
  std::optional<BoardHint> get_hint_board2();

  StudyProgressInfo get_progress_info() const;
  bool is_game_completed() const;

  // The current chunk in sequential memorisation; nothing in the other modes.
  std::optional<SequentialChunkInfo> get_current_sequential_chunk() const;
  // Takes back the placed moves of the current chunk (never those of earlier chunks).
  void sequential_go_back_chunk();
  // Completes the current chunk: numbers are hidden and the next chunk's diagram becomes current.
  void sequential_chunk_completed();

  // Places the next move without a guess; resets nothing and calls no callback. False without a
  // game, when it is completed or when the next move is missing.
  bool auto_play_next_move();

  MoveCompletedCallback on_move_completed;
  DiagramChangedCallback on_diagram_changed;

  std::optional<StaticDiagramRenderer> diagram_renderer;
  std::vector<StaticDiagram> diagrams;
  std::optional<StaticDiagram> current_diagram;
  int diagram_index = 0;

  int current_move_index = 0;
  // The most moves placed at any time in this study; above current_move_index after a chunk was
  // taken back, so that each move of the game counts once in the study's figures.
  int furthest_move_index = 0;
  int total_moves = 0;
  // Colour of the last placed move on each point; captures are not applied.
  std::map<StudyPoint, StoneColor> board_stones;
  std::vector<DiagramMove> played_moves;

  MoveGuesser move_guesser{3};
  HintSystem hint_system{19};

  std::string diagram_mode = "all";
  int moves_per_diagram = 25;
  int max_attempts = 3;
  int hint_size = 5;
  bool hide_move_numbers = false;
  bool hint_board1_enabled = true;
  int hint_board1_size = 5;
  bool hint_board2_enabled = true;
  int hint_board2_size = 5;
  int hint_board2_after = 2;
  std::string game_mode = "full_study";
  std::string play_as_color = "both";
  int sequential_chunk_size = 10;

  int current_chunk_start = 0;
  int chunk_placed_count = 0;
  bool sequential_show_numbers = true;

  // When the current move became the one to guess.
  Clock::time_point move_start_time;

 private:
  std::optional<DiagramMove> next_move() const;
  void record_move(int x, int y, StoneColor color);
  bool plays_one_colour() const;
  void play_opponent_moves();
  std::optional<BoardHint> make_hint(int size);

  const Clock& clock_;
};

}  // namespace vemu
