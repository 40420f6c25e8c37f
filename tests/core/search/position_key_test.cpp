/*
 * Checks how a game record becomes something the position search can look up, and how its raw hits
 * become a result. Move lists go through the symmetries and the board to show which positions
 * share a key, and SGF text goes through pack_game, index_positions and encode_game to show what
 * survives each step. The last tests turn hits into lettered continuations. The tests share no
 * state, and points are numbered x * 19 + y throughout.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <tuple>

#include "core/search/game_moves.h"
#include "core/search/position_key.h"
#include "core/search/search_types.h"

namespace vemu::search {
namespace {

// Reads colour and point in pairs and stops at the first incomplete pair. The parsed point is
// dereferenced unchecked, so a line must hold only valid SGF points or "-".
std::vector<SearchMove> moves(const std::string& line) {
  // "B pd W dd B pq ..." with "-" for a pass.
  std::vector<SearchMove> out;
  std::istringstream in(line);
  std::string color;
  std::string point;
  while (in >> color >> point) {
    out.push_back(*parse_sgf_point(point == "-" ? "" : point, color[0]));
  }
  return out;
}

// Colours and move order stay as they are, so the image has the same side to move and differs from
// the line only in orientation.
std::vector<SearchMove> image(const std::vector<SearchMove>& line, int symmetry) {
  std::vector<SearchMove> out;
  for (const SearchMove& m : line) out.push_back(map_move(symmetry, m));
  return out;
}

TEST(SearchSymmetry, EverySymmetryIsUndoneByItsInverseAndMovesAllPoints) {
  for (int s = 0; s < kSymmetryCount; ++s) {
    std::set<std::pair<int, int>> images;
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) {
        const SearchMove m{'B', x, y};
        const SearchMove mapped = map_move(s, m);
        // A set drops duplicates, so 19 * 19 = 361 entries at the end mean that no two points
        // share an image.
        images.emplace(mapped.x, mapped.y);
        EXPECT_EQ(map_move(inverse_symmetry(s), mapped), m) << s;
      }
    }
    EXPECT_EQ(images.size(), 361u);
  }
  // A pass has the coordinates -1, -1, which must not be turned into a point.
  EXPECT_TRUE(map_move(3, SearchMove{'W', -1, -1}).is_pass());
}

TEST(PositionKey, AllEightImagesAndOtherMoveOrdersGiveOneKey) {
  const auto line = moves("B pd W dp B pp W dd B fc W cf");
  const std::uint64_t key = position_key(line);
  std::set<std::uint64_t> images;
  for (int s = 0; s < kSymmetryCount; ++s) images.insert(position_key(image(line, s)));
  // Equality with a one-element set says both that the eight images agree and that they agree with
  // the key of the line itself.
  EXPECT_EQ(images, std::set<std::uint64_t>{key});
  EXPECT_EQ(position_key(moves("B pp W dd B pd W dp B fc W cf")), key);
  // The same stones with the other side to move, and other stones, differ.
  EXPECT_NE(position_key(moves("B pd W dp B pp W dd B fc W cf B - ")), key);
  // Only fc has become fd; the stone counts and the side to move are the same, so the key has to
  // depend on where each stone stands.
  EXPECT_NE(position_key(moves("B pd W dp B pp W dd B fd W cf")), key);
}

// Swapping the colours also swaps the side to move: after B, W, B it is White's turn, after W, B,
// W it is Black's. The swapped key has to account for both.
TEST(PositionKey, ColourSwapIsADifferentPositionFoundBySwappedKey) {
  const auto black_first = moves("B pd W dd B pq");
  const auto white_first = moves("W pd B dd W pq");
  EXPECT_NE(position_key(black_first), position_key(white_first));
  EXPECT_EQ(swapped_position_key(black_first), position_key(white_first));
  EXPECT_EQ(swapped_position_key(white_first), position_key(black_first));
}

TEST(PositionKey, CapturedStonesLeaveTheBoard) {
  // White's corner stone at aa is taken by B ab; the position equals one where it never stood,
  // Black to play after White passes in its place.
  PositionBoard board;
  for (const auto& m : moves("B ba W aa B ab")) board.play(m);
  // The stone at aa has just two neighbours, ba and ab, so Black's second stone takes its last
  // liberty. Its index is 0 * 19 + 0 = 0, and the two black stones are what remains.
  EXPECT_EQ(board.captured(), std::vector<int>{0});
  EXPECT_EQ(board.at(0, 0), PositionBoard::kEmpty);
  EXPECT_EQ(board.stone_count(), 2);
  EXPECT_EQ(board.key(), position_key(moves("B ba W - B ab")));
  // With ac in place of ab the white stone keeps its liberty at ab and stays on the board.
  EXPECT_NE(board.key(), position_key(moves("B ba W aa B ac")));
}

TEST(PositionKey, CanonicalSymmetryMapsImagesOntoOneBoard) {
  const auto line = moves("B qd W dc B pq W oc");
  for (int s = 0; s < kSymmetryCount; ++s) {
    PositionBoard a;
    PositionBoard b;
    for (const auto& m : line) a.play(m);
    for (const auto& m : image(line, s)) b.play(m);
    for (int p = 0; p < kPoints; ++p) {
      // The stone at p of game a lies, on the canonical image, where b's stone does.
      const int canonical = map_point_index(a.canonical_symmetry(), p);
      // The two boards may reach the canonical image by different symmetries, so the same index
      // need not mean the same stone. Point p goes forward through a's symmetry and back through
      // b's before the stones are compared.
      EXPECT_EQ(a.at(p), b.at(unmap_point_index(b.canonical_symmetry(), canonical)));
    }
  }
}

TEST(GameMoves, PackGameReadsSetupMovesAndPasses) {
  // Setup comes from the first text and moves from the second, so W[qp], present in both, counts
  // once. The range pd:pe gives two stones: dp, pd and pe are entries 0 to 2, and the three moves
  // follow. On this board tt is a pass, like an empty value.
  const auto packed = pack_game("(;SZ[19]HA[2]AB[dp][pd:pe]C[x;y];W[qp])", ";W[qp];B[];W[tt]", 19);
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->size(), 6u);
  EXPECT_TRUE(is_setup((*packed)[0]));
  EXPECT_EQ(unpack_move((*packed)[2]), (SearchMove{'B', 15, 4}));
  EXPECT_EQ(unpack_move((*packed)[3]), (SearchMove{'W', 16, 15}));
  EXPECT_TRUE(unpack_move((*packed)[4]).is_pass());
  EXPECT_TRUE(unpack_move((*packed)[5]).is_pass());
  // A board of another size and a point off the board each make the whole game refused, with no
  // partial list returned.
  EXPECT_FALSE(pack_game("(;SZ[13];B[dd])", ";B[dd]", 13));
  EXPECT_FALSE(pack_game("(;B[zz])", ";B[zz]", 19));
}

TEST(GameMoves, IndexPositionsKeepsEightyMovesAndEveryOccupiedPoint) {
  std::vector<PackedMove> game;
  for (int i = 0; i < 100; ++i) {
    game.push_back(pack_move(SearchMove{i % 2 == 0 ? 'B' : 'W', i % 19, i / 19}));
  }
  const GamePositions positions = index_positions(game);
  // The empty starting position comes first, so 80 moves give 81 entries. Entry n is the board
  // after n moves, and its next move is therefore game[n] counted from zero.
  ASSERT_EQ(positions.positions.size(), 81u);
  EXPECT_EQ(positions.positions[0].move_number, 0);
  EXPECT_EQ(positions.positions[80].move_number, 80);
  EXPECT_EQ(*positions.positions[80].next, game[80]);
  EXPECT_EQ(positions.positions[2].key, position_key({unpack_move(game[0]), unpack_move(game[1])}));
  PointSet black{};
  // Game index 98 is the 99th move, well past the indexed 80, and being even it is Black's. It
  // lies at x = 3, y = 5, which is point 3 * 19 + 5 = 62. The point sets must cover the whole
  // game, or may_match could rule out a game that does hold the pattern.
  add_point(black, 98 % 19 * 19 + 98 / 19);
  EXPECT_TRUE(contains(positions.black_points, black));
  EXPECT_FALSE(contains(positions.white_points, black));
}

TEST(GameMoves, UnstablePointsAreThoseACaptureOrAnOverwriteChanges) {
  // Black's "ba" and "ab" take White's corner stone at "aa" (move 3); White plays on Black's
  // "pd" (an overwrite, as a broken record can); "dd" stays as played. A setup stone put twice
  // on "qq" is an overwrite too.
  auto game = *pack_game("(;AB[qq]AW[qq])", ";B[ba];W[aa];B[ab];W[pd];B[pd];W[dd]", 19);
  const GamePositions positions = index_positions(game);
  PointSet expected{};
  add_point(expected, 0);             // aa
  // White plays pd first and Black then plays on the same point, 15 * 19 + 3 = 288.
  add_point(expected, 15 * 19 + 3);   // pd
  add_point(expected, 16 * 19 + 16);  // qq
  // Full equality also shows that ba, ab and dd, each played once and never taken, are left out.
  EXPECT_EQ(positions.unstable_points, expected);
  // Past the indexed moves the board still plays: a capture at move 85 is seen.
  std::vector<PackedMove> long_game;
  // The 82 passes use up the indexed moves without placing a stone, so ba, aa and ab become moves
  // 83 to 85.
  for (int i = 0; i < 82; ++i)
    long_game.push_back(pack_move(SearchMove{i % 2 == 0 ? 'B' : 'W', -1, -1}));
  for (const auto& m : moves("B ba W aa B ab")) long_game.push_back(pack_move(m));
  EXPECT_TRUE(has_point(index_positions(long_game).unstable_points, 0));
  EXPECT_EQ(index_positions(long_game).positions.size(), 81u);
}

TEST(GameMoves, TheCompactFormGivesBackMovesSetupColoursAndUnstablePoints) {
  // The cases cover an empty game, setup alone, passes, and colours out of turn, such as B[ss]
  // followed by B[aa]; colours therefore cannot be recovered from alternation alone.
  const std::vector<std::pair<std::string, std::string>> games = {
      {"(;)", ""},
      {"(;AB[aa:ab]AW[ss])", ""},
      {"(;AB[dd][pp]AW[pd])", ";W[dp];B[];W[tt];W[qq];B[ss];B[aa];W[jj]"},
      {"(;)", ";W[pd];B[dd];B[pp];W[]"},
  };
  for (const auto& [sgf, line] : games) {
    const auto packed = *pack_game(sgf, line, 19);
    PointSet unstable{};
    // An empty game has no front element to read. The remainder brings the packed point into 0 to
    // 360, the range a point set holds.
    if (!packed.empty()) add_point(unstable, packed_point(packed.front()) % kPoints);
    add_point(unstable, 360);
    const std::vector<unsigned char> bytes = encode_game(packed, unstable);
    // The output starts with a stray move, so the comparison fails if decoding appends to the
    // vector instead of replacing its contents.
    std::vector<PackedMove> back{pack_move(SearchMove{'B', 1, 1})};
    PointSet unstable_back{};
    ASSERT_TRUE(decode_game(bytes.data(), bytes.size(), back, unstable_back)) << sgf << line;
    EXPECT_EQ(back, packed) << sgf << line;
    EXPECT_EQ(unstable_back, unstable) << sgf << line;
  }
  // A long game takes about 9 bits a move.
  std::vector<PackedMove> long_game;
  for (int i = 0; i < 240; ++i)
    long_game.push_back(pack_move(SearchMove{i % 2 == 0 ? 'B' : 'W', i % 19, i / 19}));
  // The bound is exact arithmetic: 240 moves * 9 bits = 2160 bits = 270 bytes.
  EXPECT_LE(encode_game(long_game, {}).size(), 270u);
  // Streams encode_game cannot have written are refused.
  std::vector<PackedMove> out;
  PointSet points{};
  // The low byte comes first: 0xff + 256 = 511, and in the next array 0x6b + 256 = 363.
  const unsigned char unknown_code[] = {0xff, 0x01};         // 511
  const unsigned char setup_without_point[] = {0x6b, 0x01};  // 363 at the end
  EXPECT_FALSE(decode_game(unknown_code, sizeof unknown_code, out, points));
  EXPECT_FALSE(decode_game(setup_without_point, sizeof setup_without_point, out, points));
}

TEST(SearchSummary, ContinuationsAreLetteredByCountWithWins) {
  const auto hit = [](std::int64_t game, std::optional<SearchMove> next, Winner winner) {
    RawHit raw;
    raw.hit.game_id = game;
    raw.hit.move_number = 3;
    raw.hit.next_move = next;
    raw.winner = winner;
    return raw;
  };
  const SearchMove a{'W', 2, 3};
  const SearchMove b{'W', 16, 3};
  std::vector<RawHit> hits = {hit(5, b, kBlackWon),
                              hit(1, a, kWhiteWon),
                              hit(2, b, kWhiteWon),
                              hit(3, b, kNoWinner),
                              hit(4, std::nullopt, kBlackWon),
                              hit(6, a, kBlackWon),
                              hit(7, SearchMove{'W', -1, -1}, kBlackWon)};
  // The limit of 2 shortens only the list of hits; the totals and the continuations still count
  // all seven. The list is also reordered, since game 1 leads it although game 5 was given first.
  const SearchResult result = summarise(hits, SearchOptions{false, 2});
  EXPECT_EQ(result.games, 7u);
  EXPECT_EQ(result.total_hits, 7u);
  ASSERT_EQ(result.hits.size(), 2u);
  EXPECT_EQ(result.hits[0].game_id, 1);
  ASSERT_EQ(result.continuations.size(), 3u);
  // Point b follows in games 5, 2 and 3: one black win, one white win and one without a winner,
  // which adds to the count but to neither side's wins.
  EXPECT_EQ(std::make_tuple(result.continuations[0].letter, result.continuations[0].move,
                            result.continuations[0].count, result.continuations[0].black_wins,
                            result.continuations[0].white_wins),
            std::make_tuple('A', b, 3, 1, 1));
  EXPECT_EQ(std::make_tuple(result.continuations[1].letter, result.continuations[1].move,
                            result.continuations[1].count),
            std::make_tuple('B', a, 2));
  // The pass gets a letter like any other move, while game 4, which has no next move, adds no
  // continuation.
  EXPECT_EQ(result.continuations[2].letter, 'C');
  EXPECT_TRUE(result.continuations[2].move.is_pass());
}

TEST(SearchSummary, WinnerAndPointTexts) {
  EXPECT_EQ(winner_from_result("B+R"), kBlackWon);
  // Leading space before the winner's letter is accepted.
  EXPECT_EQ(winner_from_result(" W+3.5"), kWhiteWon);
  EXPECT_EQ(winner_from_result("0"), kNoWinner);
  EXPECT_EQ(winner_from_result("Void"), kNoWinner);
  EXPECT_EQ(to_sgf_point(SearchMove{'B', 15, 3}), "pd");
  EXPECT_FALSE(parse_sgf_point("pz", 'B'));
  EXPECT_FALSE(parse_sgf_point("p", 'B'));
}

}  // namespace
}  // namespace vemu::search
