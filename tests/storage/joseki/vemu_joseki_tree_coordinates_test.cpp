// Moving a move to another point: the transposition rows of its subtree follow the new positions.
#include <gtest/gtest.h>

#include "core/util/clock.h"
#include "joseki_test_support.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {
namespace {

using Id = VemuJosekiTree::MoveId;

TEST(VemuJosekiTreeCoordinatesTest, MovedSubtreeKeepsOnlyTranspositionsThatStillHold) {
  testing::TempFolder folder;
  ManualClock clock;
  VemuJosekiTree tree(folder / "joseki.db", clock);

  // B(16,4) W(17,3) B(14,3) is also reached as B(14,3) W(17,3) B(16,4), twice over.
  const Id a = tree.add_child(std::nullopt, 16, 4);
  const Id b = tree.add_child(a, 17, 3);
  const Id c = tree.add_child(b, 14, 3);
  const Id a2 = tree.add_child(std::nullopt, 14, 3);
  const Id b2 = tree.add_child(a2, 17, 3);
  const Id a3 = tree.add_child(std::nullopt, 14, 3);
  const Id b3 = tree.add_child(a3, 17, 3);
  EXPECT_EQ(tree.find_or_create_transposition(b2, 16, 4), std::make_pair(c, false));
  EXPECT_EQ(tree.find_or_create_transposition(b3, 16, 4), std::make_pair(c, false));
  // A second root at (16,4): any White move after it is the position of b, wherever b stands.
  const Id e = tree.add_child(std::nullopt, 16, 4);
  tree.add_transposition(b, e);
  ASSERT_EQ(tree.get_transpositions(c), (std::vector<Id>{b2, b3}));

  // The alternative parent b2 changes its position with its root: its row goes.
  tree.update_move_coordinates(a2, 13, 3);
  EXPECT_EQ(tree.get_transpositions(c), (std::vector<Id>{b3}));
  EXPECT_EQ(tree.get_transpositions(b), (std::vector<Id>{e}));

  // The move c changes its position with its parent b: the row to c goes, the row to b holds.
  tree.update_move_coordinates(b, 15, 3);
  EXPECT_TRUE(tree.get_transpositions(c).empty());
  EXPECT_EQ(tree.get_transpositions(b), (std::vector<Id>{e}));
  EXPECT_EQ(tree.get_all_parents(c), (std::vector<Id>{b}));
  EXPECT_EQ(tree.get_total_transpositions(), 1);
}

}  // namespace
}  // namespace vemu
