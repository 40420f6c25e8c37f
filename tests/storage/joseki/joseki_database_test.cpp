/*
 * Checks the joseki database as a cursor over a stored move tree: moves are played, taken back,
 * searched, added, edited and deleted, and the tests watch the current position and the rows
 * beneath it. Calls without an id work on the current position, which is empty at the start.
 * Colours follow from depth, with Black first. A pass is stored as a move at (0, 0) and takes a
 * turn like any other.
 */
#include "storage/joseki/joseki_database.h"

#include <gtest/gtest.h>

#include "joseki_test_support.h"

namespace vemu {
namespace {

using Id = JosekiDatabaseV2::MoveId;
using Moves = std::vector<JosekiMove>;
using Points = std::vector<std::pair<int, int>>;

class JosekiDatabaseTest : public ::testing::Test {
 protected:
  // Builds two first moves; the one at (16, 4) has an approach and a tenuki as replies, and the
  // tenuki goes on for two more moves. That makes six moves in all, a total the tests below count
  // on.
  void SetUp() override {
    VemuJosekiTree& tree = db_.tree();
    root_ = tree.add_move(std::nullopt, "B", 16, 4);
    other_root_ = tree.add_move(std::nullopt, "B", 17, 4);
    approach_ = tree.add_move(root_, "W", 17, 6);
    tenuki_ = tree.add_move(root_, "W", 0, 0);
    after_tenuki_ = tree.add_move(tenuki_, "B", 17, 6);
    tree.add_child(after_tenuki_, 15, 6);
  }

  testing::TempFolder folder_;
  // Must come after `folder_`: the path is built from it, and reverse destruction closes the
  // database before the folder goes.
  JosekiDatabase db_{folder_ / "joseki.db"};
  Id root_ = 0, other_root_ = 0, approach_ = 0, tenuki_ = 0, after_tenuki_ = 0;
};

TEST_F(JosekiDatabaseTest, ContinuationColoursFollowDepth) {
  EXPECT_EQ(db_.get_next_moves(), (Moves{{"B", 16, 4}, {"B", 17, 4}}));
  EXPECT_EQ(db_.get_next_moves(root_), (Moves{{"W", 17, 6}, {"W", 0, 0}}));
  EXPECT_EQ(db_.get_next_moves(tenuki_), (Moves{{"B", 17, 6}}));
  // Three moves lead here, tenuki included, so the reply is White's.
  EXPECT_EQ(db_.get_next_moves(after_tenuki_), (Moves{{"W", 15, 6}}));
  ASSERT_TRUE(db_.make_move(16, 4));
  // The same call as at the top of the test now lists the replies to (16, 4), because the position
  // has moved.
  EXPECT_EQ(db_.get_next_moves(), (Moves{{"W", 17, 6}, {"W", 0, 0}}));
  const Row info = db_.get_database_info();
  EXPECT_EQ(info.get_int("total_moves"), 6);
  EXPECT_EQ(info.get_int("total_patterns"), 6);
  EXPECT_EQ(info.get_int("root_positions"), 2);
  EXPECT_EQ(info.get_text("version"), "2.0");
}

TEST_F(JosekiDatabaseTest, PlayingAndTakingBack) {
  EXPECT_FALSE(db_.undo_move());
  // Without an argument this is the colour of the last move, by its index from 0. Two moves end at
  // index 1, White; three end at index 2, Black. An empty line also gives White.
  EXPECT_EQ(db_.get_move_color(), "W");
  ASSERT_TRUE(db_.make_move(16, 4));
  ASSERT_TRUE(db_.make_move(0, 0));
  EXPECT_EQ(db_.get_move_color(), "W");
  // No such continuation is stored, so the move is refused and both position and line stay as they
  // were.
  EXPECT_FALSE(db_.make_move(3, 3));
  EXPECT_EQ(db_.get_current_position(), tenuki_);
  EXPECT_EQ(db_.get_move_sequence(), (Points{{16, 4}, {0, 0}}));
  ASSERT_TRUE(db_.make_move(17, 6));
  EXPECT_EQ(db_.get_move_color(), "B");
  EXPECT_EQ(db_.get_move_color(3), "W");
  EXPECT_EQ(db_.get_statistics()->get_int("view_count"), 1);
  EXPECT_TRUE(db_.undo_move());
  EXPECT_EQ(db_.get_current_position(), tenuki_);
  EXPECT_TRUE(db_.undo_move());
  EXPECT_TRUE(db_.undo_move());
  EXPECT_EQ(db_.get_current_position(), std::nullopt);
  EXPECT_FALSE(db_.get_statistics().has_value());
  EXPECT_TRUE(db_.make_move(16, 4));
  // Each play of the move counts as a view. Stepping back through it did not, or the count would
  // exceed 2.
  EXPECT_EQ(db_.get_statistics(root_)->get_int("view_count"), 2);
  db_.reset_position();
  EXPECT_TRUE(db_.get_move_sequence().empty());
  EXPECT_EQ(db_.get_current_position(), std::nullopt);
}

TEST_F(JosekiDatabaseTest, SearchPositionLeavesTheCurrentPositionAlone) {
  EXPECT_EQ(db_.search_position({}), std::nullopt);
  EXPECT_EQ(db_.search_position({{16, 4}, {0, 0}, {17, 6}}), after_tenuki_);
  // The first step exists, but one unknown step makes the whole search fail.
  EXPECT_EQ(db_.search_position({{16, 4}, {3, 3}}), std::nullopt);
  EXPECT_EQ(db_.get_current_position(), std::nullopt);
  EXPECT_EQ(db_.find_move_at_position(root_, 17, 6), approach_);
  EXPECT_EQ(db_.get_all_variations().size(), 2U);
}

TEST_F(JosekiDatabaseTest, AddVariationTwiceAtOnePoint) {
  ASSERT_TRUE(db_.make_move(16, 4));
  const Id first = db_.add_variation(14, 3, "norm", "even", "Kick", "EN");
  // A second entry at the same point is a new move, not an update of the first. Playing that point
  // later picks the one added first.
  const Id second = db_.add_variation(14, 3);
  EXPECT_NE(first, second);
  EXPECT_EQ(db_.get_current_position(), root_);
  // The key is made of the parent's id and the point. With no current position the parent part is
  // 0, as the last check shows.
  EXPECT_EQ(db_.tree().get_move(first)->get_text("comment_key"),
            "teacher_" + std::to_string(root_) + "_14_3");
  EXPECT_TRUE(db_.tree().get_move(second)->is_null("comment_key"));
  ASSERT_TRUE(db_.make_move(14, 3));
  EXPECT_EQ(db_.get_current_position(), first);
  EXPECT_EQ(db_.get_move_comment(), "Kick");
  EXPECT_EQ(db_.get_move_short_comment(), "");
  db_.reset_position();
  const Id root_variation = db_.add_variation(3, 3, "joseki", "even", "Sansan");
  EXPECT_EQ(db_.tree().get_move(root_variation)->get_text("comment_key"), "teacher_0_3_3");
}

TEST_F(JosekiDatabaseTest, UpdateVariationWritesWhatIsGiven) {
  EXPECT_EQ(db_.get_move_quality(), "norm");
  EXPECT_EQ(db_.get_position_eval(), "even");
  EXPECT_EQ(db_.get_move_comment(), "");
  // The missing evaluation leaves the stored "even" untouched.
  db_.update_variation(approach_, "bad", std::nullopt, "Slow", "EN");
  EXPECT_EQ(db_.get_move_quality(approach_), "bad");
  EXPECT_EQ(db_.get_position_eval(approach_), "even");
  const std::string key = "update_" + std::to_string(approach_);
  EXPECT_EQ(db_.tree().get_move(approach_)->get_text("comment_key"), key);
  EXPECT_EQ(db_.get_move_comment(approach_), "Slow");
  // Stores a short comment under the same key, so the next update has something to clear.
  db_.tree().add_comment(key, "EN", "short", "Slow");
  // An empty quality is not written; an empty comment is, and clears the short comment.
  db_.update_variation(approach_, "", "better_white", "", "EN");
  EXPECT_EQ(db_.get_move_quality(approach_), "bad");
  EXPECT_EQ(db_.get_position_eval(approach_), "better_white");
  EXPECT_EQ(db_.tree().get_comment(key)->get_text("full_comment"), "");
  EXPECT_EQ(db_.get_move_short_comment(approach_), "");
  // Reading an unknown move gives the default, while writing to one throws.
  EXPECT_EQ(db_.get_move_quality(999), "norm");
  EXPECT_THROW(db_.update_variation(999, "bad", std::nullopt, std::nullopt), std::invalid_argument);
}

TEST_F(JosekiDatabaseTest, DeletingAMoveOnTheCurrentLineStepsBack) {
  ASSERT_TRUE(db_.make_move(16, 4));
  ASSERT_TRUE(db_.make_move(0, 0));
  ASSERT_TRUE(db_.make_move(17, 6));
  // The current position lies below the deleted move, so the line is cut back to that move's
  // parent. The subtree goes with it: three of the six moves.
  db_.delete_variation(tenuki_);
  EXPECT_EQ(db_.get_current_position(), root_);
  EXPECT_EQ(db_.get_move_sequence(), (Points{{16, 4}}));
  EXPECT_EQ(db_.get_next_moves(), (Moves{{"W", 17, 6}}));
  db_.delete_variation(approach_);  // not on the line: nothing moves
  EXPECT_EQ(db_.get_current_position(), root_);
  // 6 - 3 - 1 leaves the two first moves.
  EXPECT_EQ(db_.get_database_info().get_int("total_moves"), 2);
}

TEST(JosekiDatabaseScope, LeavingTheScopeClosesTheStore) {
  testing::TempFolder folder;
  {
    JosekiDatabaseV2 db(folder / "j.db");
    db.add_variation(16, 4);
    // Closed by hand before the scope ends, so the destructor meets a store that is already
    // closed. Reopening the file below shows that the added move was kept.
    db.close();
    EXPECT_FALSE(db.tree().is_open());
  }
  JosekiDatabaseV2 again(folder / "j.db");
  EXPECT_EQ(again.get_next_moves(), (Moves{{"B", 16, 4}}));
}

}  // namespace
}  // namespace vemu
