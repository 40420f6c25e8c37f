/*
 * Turns game records into 16-bit moves, derives from them what the position index needs, and
 * converts them to and from a stream of 9-bit codes. pack_game() puts the setup stones first and
 * the main line after them, an order index_positions() relies on, since it treats only the leading
 * run of setup entries as setup. The unstable points it finds go with the moves into
 * encode_game(), and decode_game() gives both back.
 */
#include "core/search/game_moves.h"

#include <algorithm>
#include <bit>
#include <string>

#include "core/search/position_key.h"

namespace vemu::search {
namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Maps 'a' to 0 and 's' to 18; anything else gives -1, which callers test for as off the board.
int letter(char c) { return c >= 'a' && c <= 's' ? c - 'a' : -1; }

// Adds the points of one AB or AW value ("pd" or the rectangle "aa:cc"); false when a point is
// off the board.
bool add_setup_value(std::string_view value, char color, std::vector<PackedMove>& out) {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  if (value.size() == 2) {
    x0 = x1 = letter(value[0]);
    y0 = y1 = letter(value[1]);
  } else if (value.size() == 5 && value[2] == ':') {
    x0 = letter(value[0]);
    y0 = letter(value[1]);
    x1 = letter(value[3]);
    y1 = letter(value[4]);
  } else {
    // An empty value adds no stones and is no error; any other length is.
    return value.empty();
  }
  if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0) return false;
  // The corners may come in either order: "cc:aa" gives the same nine points as "aa:cc".
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
      out.push_back(pack_move(SearchMove{color, x, y}, true));
    }
  }
  return true;
}

// The AB and AW stones of the first node of the first game tree.
bool read_setup(std::string_view sgf, std::vector<PackedMove>& out) {
  std::size_t i = sgf.find('(');
  if (i == std::string_view::npos) return true;
  i = sgf.find(';', i);
  if (i == std::string_view::npos) return true;
  ++i;
  std::string ident;
  // True after a value: the next letter starts a new property name.
  bool after_value = false;
  while (i < sgf.size()) {
    const char c = sgf[i];
    if (c == ';' || c == '(' || c == ')') break;
    if (is_upper(c)) {
      // The name is kept until a new one starts after a value, so in "AB[aa][bb]" both values
      // count as AB.
      if (after_value) ident.clear();
      after_value = false;
      ident += c;
      ++i;
      continue;
    }
    if (c == '[') {
      const std::size_t start = ++i;
      // Values of every property are skipped whole, so brackets or semicolons inside a comment are
      // not taken for structure. A backslash also skips the character after it, which keeps "\]"
      // from ending the value; this can carry i past the end of the text, hence the std::min
      // below.
      while (i < sgf.size() && sgf[i] != ']') {
        if (sgf[i] == '\\') ++i;
        ++i;
      }
      if (ident == "AB" || ident == "AW") {
        const std::string_view value = sgf.substr(start, std::min(i, sgf.size()) - start);
        if (!add_setup_value(value, ident == "AB" ? 'B' : 'W', out)) return false;
      }
      ++i;
      after_value = true;
      continue;
    }
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') ident.clear();
    ++i;
  }
  return true;
}

}  // namespace

PackedMove pack_move(const SearchMove& move, bool setup) {
  // The point at x 15, y 3 packs to 15 * 19 + 3 = 288, and a white move there to 288 + 512 = 800.
  std::uint16_t packed =
      move.is_pass() ? kPassPoint : static_cast<std::uint16_t>(move.x * kBoardSize + move.y);
  if (move.color == 'W') packed |= kWhiteBit;
  if (setup) packed |= kSetupBit;
  return packed;
}

SearchMove unpack_move(PackedMove packed) {
  const char color = (packed & kWhiteBit) != 0 ? 'W' : 'B';
  const int point = packed_point(packed);
  // The pass index 361 and anything above it come back as (-1, -1). The setup bit is not carried
  // over, so callers that need it must test the packed value.
  if (point >= kPoints) return SearchMove{color, -1, -1};
  return SearchMove{color, point / kBoardSize, point % kBoardSize};
}

std::optional<std::vector<PackedMove>> pack_game(std::string_view sgf, std::string_view main_line,
                                                 int board_size) {
  std::vector<PackedMove> moves;
  if (!pack_game(sgf, main_line, board_size, moves)) return std::nullopt;
  return moves;
}

bool pack_game(std::string_view sgf, std::string_view main_line, int board_size,
               std::vector<PackedMove>& moves) {
  // The output is cleared before any check, so a false return never leaves the previous game's
  // moves, though it can leave part of this one.
  moves.clear();
  if (board_size != kBoardSize) return false;
  // A move such as ";B[pd]" takes six characters; the extra four leave room for a few setup
  // stones.
  moves.reserve(main_line.size() / 6 + 4);
  if (!read_setup(sgf, moves)) return false;
  // Each move is ";C[value]" as the games store writes its main line.
  std::size_t i = 0;
  while (i < main_line.size()) {
    if (main_line[i] != ';' || i + 2 >= main_line.size()) return false;
    const char color = main_line[i + 1];
    // The common case first: a two-letter point.
    if (i + 5 < main_line.size() && main_line[i + 5] == ']' && main_line[i + 2] == '[' &&
        (color == 'B' || color == 'W')) {
      const int x = letter(main_line[i + 3]);
      const int y = letter(main_line[i + 4]);
      // Letters out of range fall through to the general path instead of failing, because "tt" has
      // the same shape as a point but is read there as a pass.
      if (x >= 0 && y >= 0) {
        moves.push_back(pack_move(SearchMove{color, x, y}));
        i += 6;
        continue;
      }
    }
    const std::size_t close = main_line.find(']', i + 3);
    if ((color != 'B' && color != 'W') || main_line[i + 2] != '[' ||
        close == std::string_view::npos) {
      return false;
    }
    const std::string_view value = main_line.substr(i + 3, close - i - 3);
    if (value.empty() || value == "tt") {
      moves.push_back(pack_move(SearchMove{color, -1, -1}));
    } else {
      if (value.size() != 2 || letter(value[0]) < 0 || letter(value[1]) < 0) return false;
      moves.push_back(pack_move(SearchMove{color, letter(value[0]), letter(value[1])}));
    }
    i = close + 1;
  }
  return true;
}

GamePositions index_positions(const std::vector<PackedMove>& moves) {
  GamePositions out;
  index_positions(moves, out);
  return out;
}

void index_positions(const std::vector<PackedMove>& moves, GamePositions& out) {
  out.positions.clear();
  out.black_points = {};
  out.white_points = {};
  out.unstable_points = {};
  // One board per thread, so that indexing a collection allocates nothing per game.
  thread_local PositionBoard board;
  // The board outlives the game, and a previous game longer than kIndexedMoves left key keeping
  // switched off.
  board.set_keep_keys(true);
  board.clear();
  std::size_t i = 0;
  for (; i < moves.size() && is_setup(moves[i]); ++i) {
    const int point = packed_point(moves[i]);
    if (point >= kPoints) continue;
    const bool white = (moves[i] & kWhiteBit) != 0;
    if (board.at(point) != PositionBoard::kEmpty) add_point(out.unstable_points, point);
    board.place(point, white ? PositionBoard::kWhite : PositionBoard::kBlack);
    add_point(white ? out.white_points : out.black_points, point);
  }
  // After the setup run, i is at the first real move, whose colour sets the side to move before
  // position 0 is recorded.
  if (i < moves.size()) {
    board.set_to_move((moves[i] & kWhiteBit) != 0 ? PositionBoard::kWhite : PositionBoard::kBlack);
  }
  out.positions.reserve(kIndexedMoves + 1);
  const auto record = [&](int move_number, std::size_t next_index) {
    GamePosition position;
    const auto [key, symmetry] = board.key_and_symmetry();
    position.key = key;
    position.move_number = move_number;
    position.symmetry = symmetry;
    // The index is that of the move after the recorded position; past the end, next stays absent.
    if (next_index < moves.size()) position.next = moves[next_index];
    out.positions.push_back(position);
  };
  record(0, i);
  int move_number = 0;
  for (; i < moves.size(); ++i) {
    const int point = packed_point(moves[i]);
    const bool white = (moves[i] & kWhiteBit) != 0;
    ++move_number;
    if (point < kPoints) {
      add_point(white ? out.white_points : out.black_points, point);
      // Occupancy has to be read before play_at() puts the new stone down, or every move would
      // look like a replacement.
      if (board.at(point) != PositionBoard::kEmpty) add_point(out.unstable_points, point);
    }
    // Past the indexed moves the board plays on without keys, for the captures.
    if (move_number == kIndexedMoves + 1) board.set_keep_keys(false);
    if (board.play_at(point, white ? PositionBoard::kWhite : PositionBoard::kBlack) > 0) {
      for (const int p : board.captured()) add_point(out.unstable_points, p);
    }
    if (move_number <= kIndexedMoves) record(move_number, i + 1);
  }
}

namespace {

constexpr unsigned kFlipCode = 362;
constexpr unsigned kBlackSetupCode = 363;
constexpr unsigned kWhiteSetupCode = 364;
constexpr unsigned kUnstableCode = 365;

// Writes 9-bit codes into `out`, which the caller sized for all of them (put() does not grow it);
// finish() cuts it to the bytes written.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<unsigned char>& out) : out_(out), next_(out.data()) {}
  void put(unsigned code) {
    // Fewer than 8 bits wait between calls, so a new code makes at most 16. As the first code, 362
    // (0x16a) writes the byte 0x6a and leaves a single 1 bit waiting.
    bits_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += 9;
    while (count_ >= 8) {
      *next_++ = static_cast<unsigned char>(bits_);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void finish() {
    if (count_ > 0) *next_++ = static_cast<unsigned char>(bits_);
    // Resizing comes last because next_ points into the vector's storage, which must not move
    // while codes are being written.
    out_.resize(static_cast<std::size_t>(next_ - out_.data()));
  }

 private:
  std::vector<unsigned char>& out_;
  unsigned char* next_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

std::vector<unsigned char> encode_game(const std::vector<PackedMove>& moves,
                                       const PointSet& unstable_points) {
  // At most two codes a move or setup stone, then the unstable mark and one code a point.
  std::size_t most_codes = 2 * moves.size() + 1;
  for (const std::uint64_t word : unstable_points) most_codes += std::popcount(word);
  // The division rounds down, and the two extra bytes cover the remainder: three codes need 27
  // bits, thus 4 bytes, and get 5.
  std::vector<unsigned char> out(most_codes * 9 / 8 + 2);
  CodeWriter writer(out);
  bool white_next = false;
  for (const PackedMove m : moves) {
    const bool white = (m & kWhiteBit) != 0;
    // Setup stones carry their own colour and leave white_next alone; decode_game() does the same,
    // which keeps both sides in step.
    if (is_setup(m)) {
      writer.put(white ? kWhiteSetupCode : kBlackSetupCode);
      writer.put(static_cast<unsigned>(packed_point(m)));
      continue;
    }
    // Two black moves in a row become point, 362, point; a game that White starts begins with 362.
    if (white != white_next) writer.put(kFlipCode);
    writer.put(static_cast<unsigned>(packed_point(m)));
    white_next = !white;
  }
  bool first = true;
  for (std::size_t word = 0; word < unstable_points.size(); ++word) {
    // Each round clears the lowest set bit, so points come out in ascending order: bit 3 of word 1
    // is point 67. The mark is written only ahead of the first point, so a game without unstable
    // points has none.
    for (std::uint64_t bits = unstable_points[word]; bits != 0; bits &= bits - 1) {
      if (first) writer.put(kUnstableCode);
      first = false;
      writer.put(static_cast<unsigned>(word * 64) + static_cast<unsigned>(std::countr_zero(bits)));
    }
  }
  writer.finish();
  return out;
}

bool decode_game(const unsigned char* data, std::size_t bytes, std::vector<PackedMove>& moves,
                 PointSet& unstable_points) {
  moves.clear();
  moves.reserve(bytes * 8 / 9);
  unstable_points = {};
  // Padding is at most 7 bits, so rounding down never counts it as a code: three codes fill 4
  // bytes, and 32 / 9 is 3 again. It also keeps the reads below within the data.
  const std::size_t codes = bytes * 8 / 9;
  bool white_next = false;
  bool unstable = false;
  unsigned setup = 0;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t byte = 0;
  for (std::size_t c = 0; c < codes; ++c) {
    while (count < 9) {
      bits |= static_cast<std::uint32_t>(data[byte++]) << count;
      count += 8;
    }
    const unsigned code = bits & 0x1ff;
    bits >>= 9;
    count -= 9;
    // The state is tested before the code's own meaning, because after the unstable mark or a
    // setup code the number must be a board point; 361 and above are refused there.
    if (unstable) {
      if (code >= kPoints) return false;
      add_point(unstable_points, static_cast<int>(code));
    } else if (setup != 0) {
      if (code >= kPoints) return false;
      moves.push_back(
          static_cast<PackedMove>(code | kSetupBit | (setup == kWhiteSetupCode ? kWhiteBit : 0)));
      setup = 0;
    } else if (code <= kPassPoint) {
      moves.push_back(static_cast<PackedMove>(code | (white_next ? kWhiteBit : 0)));
      white_next = !white_next;
    } else if (code == kFlipCode) {
      white_next = !white_next;
    } else if (code == kBlackSetupCode || code == kWhiteSetupCode) {
      setup = code;
    } else if (code == kUnstableCode) {
      unstable = true;
    } else {
      return false;
    }
  }
  // A stream that ends on a setup code without its point is incomplete.
  return setup == 0;
}

}  // namespace vemu::search
