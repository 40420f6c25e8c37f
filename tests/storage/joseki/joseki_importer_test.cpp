/*
 * These tests feed SGF text through the parser and the importer into a joseki tree in a temporary
 * database, then read the tree back by walking points from the root. They cover how lines are
 * merged: a position reached in another order or mirrored must end on the node already stored, and
 * a repeated import must add nothing. They also cover how missing turns are filled with tenuki
 * moves at 0,0, which comment key wins, and whether the stored hashes agree with the path of each
 * move.
 */
#include "storage/joseki/joseki_importer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/joseki/joseki_sgf_parser.h"
#include "core/joseki/zobrist_hasher.h"
#include "joseki_test_support.h"

namespace vemu {
namespace {

using Id = VemuJosekiTree::MoveId;
using Points = std::vector<std::pair<int, int>>;

class JosekiImporterTest : public ::testing::Test {
 protected:
  // Each call uses a new parser and importer on the same tree_, so a second import can only know
  // the first one through the stored rows.
  JosekiImportResult import(const std::string& sgf) {
    JosekiSGFParser parser;
    return JosekiImporter(tree_).import(parser.parse(sgf));
  }

  Points children(std::optional<Id> parent) {
    Points points;
    for (const Row& row : tree_.get_children(parent)) {
      points.emplace_back(*row.get_int("x"), *row.get_int("y"));
    }
    return points;
  }

  // Follows the points from the root, where an empty current stands for the level above the first
  // moves. It throws when a point is missing, so a wrong line fails the test instead of giving a
  // wrong id. The line must not be empty.
  Id at(const Points& line) {
    std::optional<Id> current;
    for (const auto& [x, y] : line) {
      current = tree_.find_child_at_position(current, x, y);
      if (!current) throw std::runtime_error("line not in the tree");
    }
    return *current;
  }

  // folder_ must come before tree_: the path of the database is built from it, and the reverse
  // order of destruction closes the database before its folder is removed.
  testing::TempFolder folder_;
  VemuJosekiTree tree_{folder_ / "joseki.db"};
};

TEST_F(JosekiImporterTest, TransposedOrdersBecomeOneNodeAndReimportAddsNothing) {
  const std::string sgf = "(;GM[1](;B[pd];W[qf];B[qh])(;B[qh];W[qf];B[pd];W[qc]))";
  const JosekiImportResult first = import(sgf);
  // The first line adds three moves. The second adds qh and qf, meets the first line's end at pd,
  // and adds only qc below it: 3 + 2 + 1 = 6.
  EXPECT_EQ(first.moves_added, 6);
  EXPECT_EQ(first.transpositions, 1);
  const Id meeting = at({{16, 4}, {17, 6}, {17, 8}});
  EXPECT_EQ(children(meeting), (Points{{17, 3}}));
  EXPECT_EQ(tree_.get_all_parents(meeting),
            (std::vector<Id>{at({{16, 4}, {17, 6}}), at({{17, 8}, {17, 6}})}));
  const JosekiImportResult again = import(sgf);
  EXPECT_EQ(again.moves_added, 0);
  EXPECT_EQ(again.transpositions, 0);
  EXPECT_EQ(tree_.get_total_moves(), 6);
}

TEST_F(JosekiImporterTest, MirroredLineIsTurnedIntoTheKnownOrientation) {
  // W nc is the mirror image of W qf across the diagonal through the 4-4 point; the mirror of
  // B lc is B qh and the mirror of B qd is B pc.
  const JosekiImportResult result = import("(;GM[1];B[pd](;W[qf];B[qh])(;W[nc](;B[lc])(;B[qd])))");
  EXPECT_EQ(result.moves_added, 4);
  const Id approach = at({{16, 4}, {17, 6}});
  // Only qd is new in the mirrored branch, and it is stored turned, as 16,3. The answer lc falls
  // on 17,8, which is known.
  EXPECT_EQ(children(approach), (Points{{17, 8}, {16, 3}}));
  EXPECT_EQ(children(at({{16, 4}})), (Points{{17, 6}}));
}

// Colours follow from depth, Black on odd moves and White on even ones, so two White moves in a
// row need a Black tenuki between them. A line that White begins gets one in front.
TEST_F(JosekiImporterTest, SameColourTwiceMeansTheOtherSidePlayedElsewhere) {
  struct Case {
    std::string sgf;
    Points line;  // the tree line of the last move
    std::string color;
  };
  const std::vector<Case> cases{
      {"(;GM[1];B[pd];W[qf];W[qh])", {{16, 4}, {17, 6}, {0, 0}, {17, 8}}, "W"},
      // After White's own tenuki both passes cancel: qf continues from the 4-4 stone.
      {"(;GM[1];B[pd];W[];W[qf])", {{16, 4}, {17, 6}}, "W"},
      {"(;GM[1];W[pd])", {{0, 0}, {16, 4}}, "W"},
  };
  for (const Case& c : cases) {
    // A tree for each case, so that no line can be found through the moves of another.
    testing::TempFolder folder;
    VemuJosekiTree tree(folder / "case.db");
    JosekiSGFParser parser;
    JosekiImporter(tree).import(parser.parse(c.sgf));
    std::optional<Id> current;
    for (const auto& [x, y] : c.line) {
      current = tree.find_child_at_position(current, x, y);
      ASSERT_TRUE(current.has_value()) << c.sgf;
    }
    EXPECT_EQ(tree.get_move_color(*current), c.color) << c.sgf;
  }
}

TEST_F(JosekiImporterTest, CommentsPassesAndMovelessNodes) {
  import("(;GM[1]C[about];B[pd]C[Hello];W[]C[<tenuki>];LB[qc:A];B[qf])");
  const Id star = at({{16, 4}});
  EXPECT_EQ(tree_.get_move(star)->get_text("comment_key"), "import_" + std::to_string(star));
  EXPECT_EQ(tree_.get_comment("import_" + std::to_string(star))->get_text("full_comment"), "Hello");
  const Id tenuki = at({{16, 4}, {0, 0}});
  EXPECT_TRUE(tree_.is_tenuki(tenuki));
  EXPECT_EQ(children(tenuki), (Points{{17, 6}}));
  // Importing again keeps the first comment key.
  import("(;GM[1];B[pd]C[Other])");
  EXPECT_EQ(tree_.get_comment("import_" + std::to_string(star))->get_text("full_comment"), "Hello");
}

TEST_F(JosekiImporterTest, RealDictionaryKeepsTheHashInvariant) {
  const auto file = std::filesystem::path(VEMU_SHARED_DATA_DIR) / "pachi-joseki" / "joseki_44.sgf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared data";
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const JosekiImportResult result = import(text.str());
  EXPECT_GT(result.moves_added, 1000);
  EXPECT_EQ(tree_.get_total_moves(), result.moves_added);
  std::vector<std::optional<Id>> pending{std::nullopt};
  // Walks the tree with a stack instead of recursion. get_children follows the parent links and
  // not the transposition rows, so a move with several parents is checked once, on its own path.
  while (!pending.empty()) {
    const auto parent = pending.back();
    pending.pop_back();
    for (const Row& row : tree_.get_children(parent)) {
      const Id id = *row.get_int("move_id");
      std::vector<ZobristHasher::Move> moves;
      for (const auto& [x, y] : tree_.get_move_sequence(id)) {
        moves.push_back(
            {x, y, moves.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE});
      }
      ASSERT_EQ(row.get_text("position_hash"), compute_position_hash(moves)) << id;
      pending.push_back(id);
    }
  }
  EXPECT_EQ(import(text.str()).moves_added, 0);
}

}  // namespace
}  // namespace vemu
