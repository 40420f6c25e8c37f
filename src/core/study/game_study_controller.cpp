/*
 * Steps a student through a recorded game, one move at a time. load_game must come first: it
 * builds the renderer that next_move reads and resets the position. A guess is then judged by
 * check_guess, which leaves the position alone, and placed by advance_move, which also drives
 * chunks, opponent replies and the current diagram. Stones, move list and index go forward
 * together in record_move, and sequential_go_back_chunk takes all three back together.
 */
#include "core/study/game_study_controller.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/util/logging.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("game_study_controller"); }

bool covers_move(const StaticDiagram& diagram, int move_number) {
  for (const auto& move : diagram.moves) {
    if (move.move_number == move_number) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The start time is read from the parameter, not from clock_: members are initialised in
// declaration order, and clock_ is declared last, so it is not yet bound at that point.
GameStudyController::GameStudyController(MoveCompletedCallback move_completed,
                                         DiagramChangedCallback diagram_changed, const Clock& clock)
    : on_move_completed(std::move(move_completed)),
      on_diagram_changed(std::move(diagram_changed)),
      move_start_time(clock.now()),
      clock_(clock) {}

void GameStudyController::load_game(const std::string& sgf_content,
                                    const StudyLoadOptions& options) {
  try {
    // Built before the settings are stored: a record that throws here leaves them as they were and
    // diagram_renderer empty.
    diagram_renderer.emplace(sgf_content);
    total_moves = diagram_renderer->total_moves;

    diagram_mode = options.diagram_mode;
    moves_per_diagram = options.moves_per_diagram;
    max_attempts = options.max_attempts;
    hint_size = options.hint_size;
    hide_move_numbers = options.hide_move_numbers;
    hint_board1_enabled = options.hint_board1_enabled;
    hint_board1_size = options.hint_board1_size;
    hint_board2_enabled = options.hint_board2_enabled;
    hint_board2_size = options.hint_board2_size;
    hint_board2_after = options.hint_board2_after;
    game_mode = options.game_mode;
    play_as_color = options.play_as_color;
    sequential_chunk_size = options.sequential_chunk_size;
    current_chunk_start = 0;
    chunk_placed_count = 0;
    sequential_show_numbers = true;

    if (game_mode == "full_study") {
      diagrams = diagram_renderer->generate_diagrams(diagram_mode, moves_per_diagram);
    } else if (game_mode == "sequential_memorization") {
      // The chunk size also sets the diagram size, because sequential_chunk_completed moves chunk
      // and diagram on by one step together.
      diagrams = diagram_renderer->generate_diagrams("moves", sequential_chunk_size);
    } else {
      // Without diagrams current_diagram stays empty, so advance_move skips its diagram step in
      // this mode.
      diagrams.clear();
    }
    diagram_index = 0;
    if (diagrams.empty()) {
      current_diagram.reset();
    } else {
      current_diagram = diagrams.front();
    }

    current_move_index = 0;
    furthest_move_index = 0;
    board_stones.clear();
    played_moves.clear();
    move_guesser = MoveGuesser(max_attempts);
    hint_system = HintSystem(19);

    // Has to follow the resets above, since it already places moves: for a student playing white,
    // Black's first move is on the board and current_move_index is 1 when loading ends.
    if (game_mode == "guess_next_move" && plays_one_colour()) {
      play_opponent_moves();
    }
    // Read after the diagrams are planned, so that work does not count towards the time for the
    // first move.
    move_start_time = clock_.now();
    logger().info("Loaded game: {} moves, {} diagrams, mode {}, colour {}", total_moves,
                  diagrams.size(), game_mode, play_as_color);
  } catch (const std::exception& e) {
    logger().error("Failed to load game: {}", e.what());
    throw;
  }
}

std::optional<DiagramMove> GameStudyController::next_move() const {
  if (!diagram_renderer) {
    return std::nullopt;
  }
  // current_move_index counts the placed moves while move numbers start at 1, so with none placed
  // this asks for move 1.
  return diagram_renderer->get_move_at(current_move_index + 1);
}

GuessResult GameStudyController::check_guess(int x, int y) {
  if (!diagram_renderer) {
    throw std::runtime_error("No game loaded");
  }
  // Comes after the renderer test because is_game_completed is also true before loading, when
  // index and total are both 0.
  if (is_game_completed()) {
    throw std::runtime_error("Game already completed");
  }
  const auto move = next_move();
  if (!move) {
    throw std::runtime_error("No move at index " + std::to_string(current_move_index + 1));
  }
  // If 7 moves were placed and the chunk was taken back to 0, indexes 0 to 6 are repeats and the
  // guess at move 8 (index 7) counts again.
  const bool repeat = current_move_index < furthest_move_index;
  const auto [correct, distance] = move_guesser.check_guess(x, y, move->x, move->y, !repeat);
  GuessResult result;
  result.is_repeat = repeat;
  result.is_correct = correct;
  result.distance = distance;
  result.color = move->color;
  result.move_num = current_move_index + 1;
  result.x = move->x;
  result.y = move->y;
  return result;
}

void GameStudyController::record_move(int x, int y, StoneColor color) {
  board_stones[StudyPoint{x, y}] = color;
  played_moves.push_back({x, y, color});
  ++current_move_index;
  // Taking a chunk back lowers only current_move_index; the maximum preserves how far the study
  // has been.
  furthest_move_index = std::max(furthest_move_index, current_move_index);
}

bool GameStudyController::plays_one_colour() const { return play_as_color != "both"; }

void GameStudyController::play_opponent_moves() {
  const StoneColor student = play_as_color == "black" ? StoneColor::BLACK : StoneColor::WHITE;
  // Runs until the student's colour is next, so several opponent moves in a row are all placed.
  // These moves are not reported through on_move_completed.
  while (current_move_index < total_moves) {
    const auto move = next_move();
    if (!move || move->color == student) {
      break;
    }
    record_move(move->x, move->y, move->color);
  }
  move_guesser.reset_attempts();
  move_start_time = clock_.now();
}

void GameStudyController::advance_move(int x, int y, StoneColor color, int attempts,
                                       double time_taken) {
  // The point and colour are placed as given, without comparing them to the record; the caller
  // passes the move that check_guess returned.
  record_move(x, y, color);

  if (game_mode == "sequential_memorization") {
    ++chunk_placed_count;
    if (chunk_placed_count >= sequential_chunk_size) {
      sequential_chunk_completed();
    }
  } else if (game_mode == "guess_next_move" && plays_one_colour()) {
    play_opponent_moves();
  }

  const auto next_index = static_cast<std::size_t>(diagram_index) + 1;
  // With diagrams of 25 moves, placing move 25 makes move 26 the next one, which the first diagram
  // lacks, so the second becomes current. After the last move nothing covers the next number
  // either, and the size test keeps the last diagram. A chunk completed above has already switched
  // diagrams; if the new one holds the next move, it is not stepped twice.
  if (current_diagram && !covers_move(*current_diagram, current_move_index + 1) &&
      next_index < diagrams.size()) {
    ++diagram_index;
    current_diagram = diagrams[next_index];
    if (on_diagram_changed) {
      on_diagram_changed(diagram_index, static_cast<int>(diagrams.size()));
    }
  }

  move_guesser.reset_attempts();
  move_start_time = clock_.now();

  // Called last, so a listener finds the controller ready for the next guess. The attempt count
  // and start time are already reset by then, which is why both figures arrive as arguments.
  if (on_move_completed) {
    on_move_completed(current_move_index, x, y, color, attempts, time_taken);
  }
}

const StaticDiagram* GameStudyController::get_current_diagram() const {
  // Points into the controller's own copy, whose content is replaced when the diagram moves on; a
  // caller that needs it longer must copy it.
  return current_diagram ? &*current_diagram : nullptr;
}

std::vector<StaticDiagram> GameStudyController::get_all_diagrams_up_to_current() const {
  std::vector<StaticDiagram> result;
  // Bounded by the size as well, since completing the last chunk takes diagram_index past the last
  // diagram.
  for (std::size_t i = 0; i < diagrams.size() && static_cast<int>(i) <= diagram_index; ++i) {
    result.push_back(diagrams[i]);
  }
  return result;
}

std::map<StudyPoint, StoneColor> GameStudyController::get_board2_stones() const {
  return board_stones;
}

std::vector<DiagramMove> GameStudyController::get_played_moves() const { return played_moves; }

std::optional<BoardHint> GameStudyController::make_hint(int size) {
  const auto move = next_move();
  if (!move) {
    return std::nullopt;
  }
  return BoardHint{hint_system.create_hint(move->x, move->y, size), move->x, move->y, size};
}

std::optional<BoardHint> GameStudyController::get_hint_board1() {
  if (!hint_board1_enabled || hint_board1_size <= 0) {
    return std::nullopt;
  }
  return make_hint(hint_board1_size);
}

std::optional<BoardHint> GameStudyController::get_hint_board2() {
  // With hint_board2_after at 2, attempt counts of 0 and 1 give no hint and 2 gives one; a value
  // of 0 shows it from the start.
  if (!hint_board2_enabled || hint_board2_size <= 0 ||
      move_guesser.current_attempts < hint_board2_after) {
    return std::nullopt;
  }
  return make_hint(hint_board2_size);
}

StudyProgressInfo GameStudyController::get_progress_info() const {
  StudyProgressInfo info;
  info.current_move = current_move_index;
  info.total_moves = total_moves;
  info.current_diagram = diagram_index + 1;
  info.total_diagrams = static_cast<int>(diagrams.size());
  info.attempts = move_guesser.current_attempts;
  info.max_attempts = max_attempts;
  // The cast comes before the division, which would otherwise be done in integers: 30 of 120 moves
  // gives 25.0, not 0.
  info.completion_percent =
      total_moves > 0 ? static_cast<double>(current_move_index) / total_moves * 100.0 : 0.0;
  return info;
}

bool GameStudyController::is_game_completed() const { return current_move_index >= total_moves; }

std::optional<SequentialChunkInfo> GameStudyController::get_current_sequential_chunk() const {
  if (game_mode != "sequential_memorization") {
    return std::nullopt;
  }
  return SequentialChunkInfo{current_chunk_start, sequential_chunk_size, chunk_placed_count,
                             sequential_show_numbers};
}

void GameStudyController::sequential_chunk_completed() {
  if (game_mode != "sequential_memorization") {
    return;
  }
  // Within this class, only going back a chunk or loading turns the numbers on again, so they stay
  // hidden through the following chunks.
  sequential_show_numbers = false;
  current_chunk_start += sequential_chunk_size;
  chunk_placed_count = 0;
  ++diagram_index;
  // After the final chunk there is no further diagram, and the last one stays current.
  if (static_cast<std::size_t>(diagram_index) < diagrams.size()) {
    current_diagram = diagrams[static_cast<std::size_t>(diagram_index)];
  }
  logger().info("Sequential: chunk completed, next chunk starts at move {}",
                current_chunk_start + 1);
}

void GameStudyController::sequential_go_back_chunk() {
  if (game_mode != "sequential_memorization") {
    return;
  }
  if (chunk_placed_count <= 0) {
    logger().info("Sequential: Cannot go back - no stones placed in current chunk");
    return;
  }
  // The minimum keeps the unsigned subtraction below from wrapping if played_moves, which windows
  // may write, is shorter than the chunk count.
  const auto remove = std::min(static_cast<std::size_t>(chunk_placed_count), played_moves.size());
  played_moves.resize(played_moves.size() - remove);
  // With chunks of 10 and 4 stones placed in the second, the index goes from 14 to 10, which is
  // current_chunk_start. furthest_move_index stays at 14, so moves 11 to 14 are judged as repeats.
  current_move_index -= static_cast<int>(remove);
  // Rebuilt from the remaining moves, so a point played before the chunk and again inside it
  // keeps its earlier stone.
  board_stones.clear();
  for (const auto& move : played_moves) {
    board_stones[StudyPoint{move.x, move.y}] = move.color;
  }
  chunk_placed_count = 0;
  sequential_show_numbers = true;
}

bool GameStudyController::auto_play_next_move() {
  if (!diagram_renderer || is_game_completed()) {
    return false;
  }
  const auto move = next_move();
  if (!move) {
    return false;
  }
  // Only the position changes: unlike advance_move, this leaves chunk_placed_count and the current
  // diagram as they are.
  record_move(move->x, move->y, move->color);
  return true;
}

}  // namespace vemu
