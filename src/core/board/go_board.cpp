#include "core/board/go_board.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace vemu {

namespace {

// True when a playing point next to `point` holds no stone (`column` is the length of a grid
// column, border included). Evaluated without a branch per neighbour: which neighbour is free
// is as good as random, and a mispredicted branch costs more than the four tests.
inline bool touches_liberty(const Stone* stones, const unsigned char* playing, std::size_t point,
                            std::size_t column) {
  const auto free = [&](std::size_t at) {
    return static_cast<unsigned>(stones[at].is_none()) & playing[at];
  };
  return (free(point - column) | free(point + column) | free(point - 1) | free(point + 1)) != 0;
}

// The star points of a board size; only square 19, 13 and 9 boards have them.
std::vector<BoardPoint> star_points(int num_x, int num_y) {
  if (num_x != num_y) return {};
  switch (num_x) {
    case 19:
      return {{4, 4}, {4, 10}, {4, 16}, {10, 4}, {10, 10}, {10, 16}, {16, 4}, {16, 10}, {16, 16}};
    case 13:
      return {{4, 4}, {4, 10}, {7, 7}, {10, 4}, {10, 10}};
    case 9:
      return {{3, 3}, {3, 7}, {5, 5}, {7, 3}, {7, 7}};
    default:
      return {};
  }
}

BoardGrid make_grid(int num_x, int num_y) {
  BoardGrid grid(num_x, num_y);
  for (const BoardPoint& point : star_points(num_x, num_y)) {
    grid.type(point.x, point.y) = PointType::HandicapPoint;
  }
  return grid;
}

// An SGF property value with "\" and "]" escaped.
std::string escape_sgf_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    if (c == '\\' || c == ']') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// True when `text` is a decimal number above 0.
bool is_positive_number(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  while (end != nullptr && *end != '\0' && (*end == ' ' || *end == '\t')) ++end;
  return end != nullptr && *end == '\0' && value > 0;
}

}  // namespace

KoReference& KoReference::operator=(const KoReference& other) {
  if (this != &other) {
    layer_ = other.layer_;
    writes_ = std::max(writes_, other.writes_) + 1;
  }
  return *this;
}

KoReference& KoReference::operator=(std::optional<StoneLayer> layer) {
  layer_ = std::move(layer);
  ++writes_;
  return *this;
}

void KoReference::reset() {
  layer_.reset();
  ++writes_;
}

GoBoard::GoBoard(int num_x, int num_y, std::string board_type)
    : board_type(std::move(board_type)), board(make_grid(num_x, num_y)) {}

Stone GoBoard::get_stone(int x, int y) const {
  if (!board.on_board(x, y)) return Stone::none();
  return board.stone(x, y);
}

void GoBoard::place_initial_stone(int x, int y, std::string_view color) {
  Stone stone;
  if (color == "B") {
    stone = Stone::black();
  } else if (color == "W") {
    stone = Stone::white();
  } else {
    throw std::invalid_argument("color must be 'B' or 'W'");
  }
  if (board.on_board(x, y)) board.stone(x, y) = stone;
}

void GoBoard::resize_scratch() {
  const auto cells = board.stone_layer().stones.size();
  playing_.assign(cells, 0);
  for (int x = 1; x <= num_x(); ++x) {
    for (int y = 1; y <= num_y(); ++y) playing_[board.index(x, y)] = 1;
  }
  visited_.assign(cells, 0);
  stack_.assign(cells, 0);
  group_.assign(cells, 0);
  generation_ = 0;
  scratch_x_ = num_x();
  scratch_y_ = num_y();
}

bool GoBoard::walk_group(const Stone* stones, std::size_t start) {
  const std::size_t column = static_cast<std::size_t>(num_y()) + 2;
  const Stone color = stones[start];
  const std::uint32_t stamp = ++generation_;
  const unsigned char* const playing = playing_.data();
  std::uint32_t* const visited = visited_.data();
  std::uint32_t* const stack = stack_.data();
  std::uint32_t* const group = group_.data();
  std::size_t top = 0;
  std::size_t size = 0;
  visited[start] = stamp;
  stack[top++] = static_cast<std::uint32_t>(start);
  // Every point enters the stack at most once, so neither array can overflow.
  while (top != 0) {
    const std::size_t point = stack[--top];
    group[size++] = static_cast<std::uint32_t>(point);
    if (touches_liberty(stones, playing, point, column)) {
      group_size_ = size;
      return true;
    }
    // No neighbour is free, so each is a stone (or off the board); those of the group not seen
    // yet go on the stack in neighbour order, without a branch on which they are.
    const std::size_t neighbours[4] = {point - column, point + column, point - 1, point + 1};
    for (const std::size_t next : neighbours) {
      const std::uint32_t seen = visited[next];
      const auto joins = static_cast<std::uint32_t>((stones[next] == color) & (playing[next] != 0) &
                                                    (seen != stamp));
      // The stamp where the stone joins, the old value elsewhere, by arithmetic: compilers turn
      // a conditional store into a branch that mispredicts.
      visited[next] = seen ^ ((seen ^ stamp) & (0u - joins));
      stack[top] = static_cast<std::uint32_t>(next);
      top += joins;
    }
  }
  group_size_ = size;
  return false;
}

bool GoBoard::set_stone(int x, int y, Stone stone) {
  if (!board.on_board(x, y)) return false;
  if (scratch_x_ != num_x() || scratch_y_ != num_y() ||
      generation_ > std::numeric_limits<std::uint32_t>::max() - 16) {
    resize_scratch();
  }
  // The ko reference holds the position before the previous move; when nothing was written
  // from outside since that move, the position before this one is the reference plus the
  // previous move's changes, and no copy of the grid is needed.
  const bool follow = follow_valid_ && previous_board.has_value() &&
                      board.stone_generation() == synced_generation_ &&
                      previous_board.writes_ == synced_ko_writes_;
  if (!follow) board.copy_stones_to(snapshot_);
  const std::size_t black_before = captured_black.size();
  const std::size_t white_before = captured_white.size();

  Stone* stones = board.stone_data();
  const std::size_t column = static_cast<std::size_t>(num_y()) + 2;
  const std::size_t played = board.index(x, y);
  const Stone replaced = stones[played];
  stones[played] = stone;

  // Captures: each opponent group next to the stone, examined once, removed when it has no
  // liberty left.
  const Stone opponent = stone == Stone::black() ? Stone::white() : Stone::black();
  std::vector<BoardPoint>& captured = opponent.is_black() ? captured_black : captured_white;
  removed_.clear();
  const std::uint32_t move_start = generation_ + 1;
  const std::size_t neighbours[4] = {played - column, played + column, played - 1, played + 1};
  // The neighbours holding an opponent stone without a free neighbour of its own, one bit
  // each, found without a branch: a stone with a free neighbour lives without a walk, and most
  // moves leave every opponent stone such a neighbour.
  const unsigned char* const playing = playing_.data();
  unsigned candidates = 0;
  for (unsigned k = 0; k < 4; ++k) {
    const std::size_t next = neighbours[k];
    const unsigned opposing = static_cast<unsigned>(stones[next] == opponent) & playing[next];
    // The neighbours of a border cell may lie outside the grid: such a cell never counts, and
    // the played point is probed in its place.
    const std::size_t probe = playing[next] != 0 ? next : played;
    candidates |=
        (opposing & static_cast<unsigned>(!touches_liberty(stones, playing, probe, column))) << k;
  }
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t next = neighbours[std::countr_zero(candidates)];
    // A walk marks its group as seen so that a second stone of it is not examined again (the
    // result would be the same).
    if (visited_[next] >= move_start) continue;
    if (walk_group(stones, next)) continue;
    for (std::size_t i = 0; i < group_size_; ++i) {
      const std::uint32_t point = group_[i];
      stones[point] = Stone::none();
      removed_.push_back(point);
      captured.push_back(
          BoardPoint{static_cast<int>(point / column), static_cast<int>(point % column)});
    }
  }

  // Suicide.
  if (!touches_liberty(stones, playing_.data(), played, column) && !walk_group(stones, played)) {
    return reject(stones, played, replaced, opponent, black_before, white_before, follow);
  }

  // Simple ko: the position may not return to the one before the previous accepted move. The
  // played point is compared first, which settles almost every move at once.
  if (previous_board && previous_board->num_x == num_x() && previous_board->num_y == num_y() &&
      previous_board->stones[played] == stones[played] && board.same_stones_as(*previous_board)) {
    return reject(stones, played, replaced, opponent, black_before, white_before, follow);
  }

  if (follow) {
    Stone* reference = previous_board.layer_->stones.data();
    reference[last_point_] = last_stone_;
    for (const std::uint32_t point : last_removed_) reference[point] = Stone::none();
  } else if (previous_board.layer_) {
    std::swap(*previous_board.layer_, snapshot_);
  } else {
    previous_board.layer_ = snapshot_;
  }
  last_point_ = static_cast<std::uint32_t>(played);
  last_stone_ = stone;
  std::swap(last_removed_, removed_);
  follow_valid_ = true;
  synced_generation_ = board.stone_generation();
  synced_ko_writes_ = previous_board.writes_;
  return true;
}

bool GoBoard::reject(Stone* stones, std::size_t played, Stone replaced, Stone opponent,
                     std::size_t black_before, std::size_t white_before, bool follow) {
  for (const std::uint32_t point : removed_) stones[point] = opponent;
  stones[played] = replaced;
  captured_black.resize(black_before);
  captured_white.resize(white_before);
  if (follow) synced_generation_ = board.stone_generation();
  return false;
}

std::optional<std::string> GoBoard::get_markup(int x, int y) const {
  if (!board.on_board(x, y)) return std::nullopt;
  return board.markup(x, y);
}

void GoBoard::set_markup(int x, int y, const std::string& markup) {
  if (!board.on_board(x, y)) return;
  board.markup(x, y) = markup;
  std::cout << "Set markup at (" << x << ", " << y << "): " << markup << std::endl;
}

void GoBoard::remove_markup(int x, int y) {
  if (board.on_board(x, y)) board.markup(x, y).reset();
}

void GoBoard::clear_tools() { board.clear_playing_points(); }

void GoBoard::clear_board() {
  clear_tools();
  captured_black.clear();
  captured_white.clear();
  previous_board.reset();
}

void GoBoard::resize(int new_num_x, int new_num_y) {
  BoardGrid grid = make_grid(new_num_x, new_num_y);
  const int width = std::min(num_x(), new_num_x);
  const int height = std::min(num_y(), new_num_y);
  for (int x = 1; x <= width; ++x) {
    for (int y = 1; y <= height; ++y) {
      grid.stone(x, y) = board.stone(x, y);
      grid.markup(x, y) = board.markup(x, y);
    }
  }
  board = std::move(grid);
}

std::pair<int, int> GoBoard::get_captures() const {
  return {static_cast<int>(captured_black.size()), static_cast<int>(captured_white.size())};
}

std::vector<BoardPoint> GoBoard::get_captured_coords(std::string_view color) const {
  if (color == "Black") return captured_black;
  if (color == "White") return captured_white;
  return {};
}

void GoBoard::save_current_state() {
  undo_stack_.push_back(board);
  redo_stack_.clear();
}

void GoBoard::undo() {
  if (undo_stack_.empty()) return;
  redo_stack_.push_back(board);
  board = std::move(undo_stack_.back());
  undo_stack_.pop_back();
}

void GoBoard::redo() {
  if (redo_stack_.empty()) return;
  undo_stack_.push_back(board);
  board = std::move(redo_stack_.back());
  redo_stack_.pop_back();
}

void GoBoard::save_to_sgf(const std::filesystem::path& path, const SgfMetadata& metadata) const {
  std::string text = "(;";
  const std::string* komi = nullptr;
  const std::string* handicap = nullptr;
  for (const auto& [key, value] : metadata) {
    text += key;
    text += '[';
    text += escape_sgf_value(value);
    text += ']';
    if (key == "komi" && komi == nullptr) komi = &value;
    if (key == "handicap" && handicap == nullptr) handicap = &value;
  }
  text += "SZ[" + std::to_string(num_x()) + "]";
  if (komi != nullptr) text += "KM[" + escape_sgf_value(*komi) + "]";
  if (handicap != nullptr && is_positive_number(*handicap)) {
    text += "HA[" + escape_sgf_value(*handicap) + "]";
  }
  for (const MoveRecord& move : move_history) {
    text += ";" + move.color + "[" + escape_sgf_value(move.pt) + "]";
  }
  text += ")";

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot open " + path.string() + " for writing");
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string GoBoard::to_sgf_coord(int row, int col) {
  const auto letter = [](int value) {
    const int code = 'a' + value;
    if (code < 0 || code > 127) {
      throw std::invalid_argument("coordinate out of range: " + std::to_string(value));
    }
    return static_cast<char>(code);
  };
  return std::string{letter(col), letter(row)};
}

std::pair<std::optional<int>, std::optional<int>> GoBoard::from_sgf_coord(std::string_view text) {
  if (text.size() != 2) return {std::nullopt, std::nullopt};
  const int col = static_cast<unsigned char>(text[0]) - 'a';
  const int row = static_cast<unsigned char>(text[1]) - 'a';
  return {row, col};
}

}  // namespace vemu
