/*
 * These tests drive the joseki tree store on a real SQLite file in a temporary folder. The
 * fixture's tests build small trees with add_child and then check the sibling chains, the hash
 * kept for each position, the transposition rows, and the comments, sources and view counts tied
 * to a move. Some change the file through a second connection to see how the store reads damaged
 * or extended tables. The last group opens trees without the fixture, to check the schema, the
 * journal mode and the default location, and resets the process-wide paths it changes.
 */
#include "storage/joseki/vemu_joseki_tree.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/joseki/zobrist_hasher.h"
#include "core/util/iso_time.h"
#include "core/util/paths.h"
#include "joseki_test_support.h"

namespace vemu {
namespace {

using Id = VemuJosekiTree::MoveId;

class VemuJosekiTreeTest : public ::testing::Test {
 protected:
  std::filesystem::path db_file() const { return folder_ / "joseki.db"; }

  // Reduces rows to their ids in the same order, so that one comparison checks both the members of
  // a chain and their sequence.
  std::vector<Id> ids(const std::vector<Row>& rows) {
    std::vector<Id> out;
    for (const Row& row : rows) out.push_back(*row.get_int("move_id"));
    return out;
  }

  // The hash the store must hold for a move: the canonical hash of its path from the root.
  std::string expected_hash(Id move_id) {
    // The colour comes from the index in the path, not from a stored value: even indexes are
    // Black. A tenuki takes up an index as well, so the stones after it change colour.
    std::vector<ZobristHasher::Move> moves;
    for (const auto& [x, y] : tree_.get_move_sequence(move_id)) {
      moves.push_back({x, y, moves.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE});
    }
    return compute_position_hash(moves);
  }

  // The order of these members matters. The tree needs the folder and the clock when it is built,
  // and as the last one declared it is destroyed first, closing the file before the folder is
  // removed.
  testing::TempFolder folder_;
  ManualClock clock_;
  VemuJosekiTree tree_{db_file(), clock_};
};

TEST_F(VemuJosekiTreeTest, ChainOrderWithStartAndEnd) {
  const Id a = tree_.add_child(std::nullopt, 16, 4);
  // The first continuation becomes the first child even when "start" is asked for.
  const Id b = tree_.add_child(a, 17, 6, "norm", "even", std::nullopt, "start");
  // With b already there, start now has an effect: the chain becomes c, b. Then end puts d last,
  // and auto puts e after d.
  const Id c = tree_.add_child(a, 14, 3, "norm", "even", std::nullopt, "start");
  const Id d = tree_.add_child(a, 17, 3, "norm", "even", std::nullopt, "end");
  const Id e = tree_.add_child(a, 15, 6, "norm", "even", std::nullopt, "auto");
  EXPECT_EQ(ids(tree_.get_children(a)), (std::vector<Id>{c, b, d, e}));
  // The siblings of a move include the move itself.
  EXPECT_EQ(ids(tree_.get_siblings(d)), (std::vector<Id>{c, b, d, e}));
  EXPECT_EQ(tree_.get_move(a)->get_int("first_child_id"), c);
  // The last move of a chain has a null link. The chain begins at the parent's first_child_id,
  // which had to change when c was put in front.
  EXPECT_TRUE(tree_.get_move(e)->is_null("next_sibling_id"));
  // An unknown place in the chain is refused before a row is written, so the count below stays at
  // the five moves a to e.
  EXPECT_THROW(tree_.add_child(a, 3, 3, "norm", "even", std::nullopt, "middle"),
               std::invalid_argument);
  EXPECT_EQ(tree_.get_total_moves(), 5);
}

TEST_F(VemuJosekiTreeTest, RootMovesComeInIdOrderAndAreNotChained) {
  const Id first = tree_.add_move(std::nullopt, "B", 17, 3);
  const Id second = tree_.add_move(std::nullopt, "W", 4, 4);
  const Id third = tree_.add_move(std::nullopt, "B", 16, 4);
  EXPECT_EQ(ids(tree_.get_children(std::nullopt)), (std::vector<Id>{first, second, third}));
  // Moves without a parent have no row that could hold the start of a chain, so they are found by
  // their missing parent and sorted by id.
  EXPECT_TRUE(tree_.get_move(first)->is_null("next_sibling_id"));
  // The default quality depends on the level: joseki for a first move and norm for a move below
  // another.
  EXPECT_EQ(tree_.get_move(first)->get_text("move_quality"), "joseki");
  EXPECT_EQ(tree_.get_move(tree_.add_move(first, "W", 15, 3))->get_text("move_quality"), "norm");
  EXPECT_EQ(tree_.find_child_at_position(std::nullopt, 4, 4), second);
  EXPECT_EQ(tree_.find_child_at_position(std::nullopt, 5, 5), std::nullopt);
}

TEST_F(VemuJosekiTreeTest, ColoursFollowDepthWithTenukiCounted) {
  const Id root = tree_.add_child(std::nullopt, 16, 4);
  const Id tenuki = tree_.add_child(root, 0, 0);
  const Id after = tree_.add_child(tenuki, 17, 6);
  EXPECT_EQ(tree_.get_move_color(root), "B");
  EXPECT_EQ(tree_.get_move_color(tenuki), "W");
  EXPECT_EQ(tree_.get_move_color(after), "B");
  EXPECT_TRUE(tree_.is_tenuki(tenuki));
  EXPECT_FALSE(tree_.is_tenuki(root));
  // An id that is not in the tree is simply no tenuki; nothing is thrown.
  EXPECT_FALSE(tree_.is_tenuki(999));
  // The tenuki changes the side to move, so it has its own hash.
  EXPECT_EQ(tree_.get_move(tenuki)->get_text("position_hash"), "e18357fbc3ebd910");
  for (const Id id : {root, tenuki, after}) {
    EXPECT_EQ(tree_.get_move(id)->get_text("position_hash"), expected_hash(id));
  }
  EXPECT_EQ(tree_.get_move_sequence(after),
            (std::vector<std::pair<int, int>>{{16, 4}, {0, 0}, {17, 6}}));
  // Runs from the move up to the root, the reverse of get_move_sequence.
  EXPECT_EQ(ids(tree_.get_path_to_root(after)), (std::vector<Id>{after, tenuki, root}));
  // The last entry says W although the stored move is Black. It is found all the same, because the
  // lookup goes by the points.
  const std::vector<JosekiMove> line{{"B", 16, 4}, {"W", 0, 0}, {"W", 17, 6}};
  EXPECT_EQ(tree_.get_position_by_moves(line)->get_int("move_id"), after);
  // An empty line names no position, and a line that leaves the tree at any move gives nothing
  // rather than the last move that matched.
  EXPECT_FALSE(tree_.get_position_by_moves({}).has_value());
  EXPECT_FALSE(tree_.get_position_by_moves({{"B", 16, 4}, {"W", 3, 3}}).has_value());
}

TEST_F(VemuJosekiTreeTest, InvalidMovesAreRefusedBeforeWriting) {
  // 20 is outside the board of 1 to 19, and 42 is a parent that does not exist. Both must fail
  // before a row is inserted, or the count would not be 0.
  EXPECT_THROW(tree_.add_child(std::nullopt, 20, 4), std::invalid_argument);
  EXPECT_THROW(tree_.add_child(42, 4, 4), std::invalid_argument);
  EXPECT_EQ(tree_.get_total_moves(), 0);
}

TEST_F(VemuJosekiTreeTest, DeletingFirstMiddleOrLastContinuationKeepsTheOthers) {
  // Taking out the first move changes the parent's link, a middle one the link of its neighbour,
  // and the last one leaves a new end. Each case needs its own repair of the chain, so all three
  // are tried.
  for (int victim = 0; victim < 3; ++victim) {
    const Id root = tree_.add_child(std::nullopt, 16, 4);
    std::vector<Id> chain{tree_.add_child(root, 17, 6), tree_.add_child(root, 14, 3),
                          tree_.add_child(root, 17, 3)};
    const Id grandchild = tree_.add_child(chain[victim], 10, 10);
    tree_.increment_view_count(grandchild);
    tree_.add_source(chain[victim], "EN", "book");
    // One transposition row has a move of the deleted subtree as its child, the next one has the
    // deleted move as the further parent of a sibling that stays. With victim 2 that sibling is
    // chain[0], since (2 + 1) % 3 = 0. Rows of both kinds have to go.
    tree_.add_transposition(grandchild, root);
    tree_.add_transposition(chain[(victim + 1) % 3], chain[victim]);

    tree_.delete_move(chain[victim]);
    // The id is kept because erase() moves the later ids down, and chain[victim] may then be
    // another move or past the end.
    const Id gone = chain[victim];
    chain.erase(chain.begin() + victim);
    EXPECT_EQ(ids(tree_.get_children(root)), chain) << "victim " << victim;
    EXPECT_FALSE(tree_.get_move(gone).has_value());
    EXPECT_FALSE(tree_.get_move(grandchild).has_value());
    EXPECT_FALSE(tree_.get_statistics(grandchild).has_value());
    EXPECT_FALSE(tree_.get_source(gone).has_value());
    EXPECT_TRUE(tree_.get_transpositions(grandchild).empty());
    EXPECT_TRUE(tree_.get_transpositions(chain[0]).empty());
    EXPECT_TRUE(tree_.get_transpositions(chain[1]).empty());
    // Removes the two remaining continuations with their parent, so the next round starts from an
    // empty tree.
    tree_.delete_move(root);
  }
  EXPECT_EQ(tree_.get_total_moves(), 0);
  tree_.delete_move(12345);  // a missing move is ignored
}

TEST_F(VemuJosekiTreeTest, TranspositionFoundOnceAndParentsListedOnce) {
  // Black 4-4 in two corners, reached in both orders with a white tenuki between.
  const Id first = tree_.add_child(std::nullopt, 16, 4);
  const Id tenuki = tree_.add_child(first, 0, 0);
  const Id target = tree_.add_child(tenuki, 4, 16);
  // add_child stores this root although it is the same position as first by symmetry. Only the
  // find_or_create calls look for a known position.
  const Id other_root = tree_.add_child(std::nullopt, 4, 4);
  const Id other_tenuki = tree_.add_child(other_root, 0, 0);

  // Black at 4,4 and 16,16 is a quarter turn of Black at 16,4 and 4,16. The canonical hash is
  // therefore that of target, and the pair returns its id with false for not created.
  const auto found = tree_.find_or_create_transposition(other_tenuki, 16, 16);
  EXPECT_EQ(found, std::make_pair(target, false));
  // Asking again must give the same answer without a second row, which the list of one parent
  // below confirms.
  EXPECT_EQ(tree_.find_or_create_transposition(other_tenuki, 16, 16), found);
  EXPECT_EQ(tree_.get_transpositions(target), (std::vector<Id>{other_tenuki}));
  // The found move is not linked into the other parent's chain.
  EXPECT_TRUE(tree_.get_children(other_tenuki).empty());
  // The move's own parent comes first, then the parents from the transposition rows.
  EXPECT_EQ(tree_.get_all_parents(target), (std::vector<Id>{tenuki, other_tenuki}));

  // A move that already exists under the same parent records its own parent, listed once.
  EXPECT_EQ(tree_.find_or_create_transposition(first, 0, 0), std::make_pair(tenuki, false));
  EXPECT_EQ(tree_.get_transpositions(tenuki), (std::vector<Id>{first}));
  EXPECT_EQ(tree_.get_all_parents(tenuki), (std::vector<Id>{first}));

  // A new position is added at the end of the chain.
  const auto created = tree_.find_or_create_transposition(first, 17, 6);
  EXPECT_TRUE(created.second);
  EXPECT_EQ(ids(tree_.get_children(first)), (std::vector<Id>{tenuki, created.first}));
  // A symmetric root move is the known root position; there is no parent to record.
  EXPECT_EQ(tree_.find_or_create_transposition(std::nullopt, 16, 16), std::make_pair(first, false));
  EXPECT_EQ(tree_.find_moves_by_hash("3dc9829015eabb27").size(), 2U);
  // A root move has no parent, and an unknown id gives an empty list as well.
  EXPECT_TRUE(tree_.get_all_parents(first).empty());
  EXPECT_TRUE(tree_.get_all_parents(999).empty());
}

// The hashed variant takes the position hash, and if wanted the end of the chain, from the caller,
// who must pass values that fit the tree as it is now. The results must be those of the plain
// lookup.
TEST_F(VemuJosekiTreeTest, HashedTranspositionLookupLinksLikeThePlainOne) {
  const Id first = tree_.add_child(std::nullopt, 16, 4);
  const Id approach = tree_.add_child(first, 17, 6);
  const auto hash = [this](std::optional<Id> parent, int x, int y) {
    return tree_.position_hash_after(parent, x, y);
  };
  const auto chain_end = [this](Id parent) {
    // An empty last_child states that the parent has no continuation yet. That differs from
    // passing no ChainEnd at all, where the store has to find the end itself.
    VemuJosekiTree::ChainEnd end;
    const auto links = tree_.get_child_links(parent);
    if (!links.empty()) end.last_child = links.back().id;
    return end;
  };
  // Appended after the known end of the chain, or as the first child of a move without one.
  const auto second =
      tree_.find_or_create_transposition_hashed(first, 17, 3, hash(first, 17, 3), chain_end(first));
  ASSERT_TRUE(second.second);
  EXPECT_EQ(ids(tree_.get_children(first)), (std::vector<Id>{approach, second.first}));
  const auto reply = tree_.find_or_create_transposition_hashed(
      approach, 17, 8, hash(approach, 17, 8), chain_end(approach));
  ASSERT_TRUE(reply.second);
  EXPECT_EQ(ids(tree_.get_children(approach)), (std::vector<Id>{reply.first}));
  EXPECT_EQ(tree_.get_move(reply.first)->get_text("position_hash"), expected_hash(reply.first));
  // Without a chain end the chain is walked; a root move is not chained.
  const auto third = tree_.find_or_create_transposition_hashed(first, 15, 3, hash(first, 15, 3));
  EXPECT_EQ(ids(tree_.get_children(first)), (std::vector<Id>{approach, second.first, third.first}));
  // The empty ChainEnd matters little here: a root move is stored without a parent, so there is
  // nothing to link it to.
  const auto root = tree_.find_or_create_transposition_hashed(
      std::nullopt, 3, 3, hash(std::nullopt, 3, 3), VemuJosekiTree::ChainEnd{});
  EXPECT_TRUE(root.second);
  EXPECT_EQ(tree_.get_move(root.first)->get_int("parent_id"), std::nullopt);
  // A known position is found by the hash alone and its further parent recorded once.
  EXPECT_EQ(
      tree_.find_or_create_transposition_hashed(std::nullopt, 16, 16, hash(std::nullopt, 16, 16)),
      std::make_pair(first, false));
  // Swapping x and y turns 16,4 and 17,6 into 4,16 and 6,17, so the move after this root is the
  // position of approach.
  const Id mirrored = tree_.add_child(std::nullopt, 4, 16);
  EXPECT_EQ(tree_.find_or_create_transposition_hashed(mirrored, 6, 17, hash(mirrored, 6, 17)),
            std::make_pair(approach, false));
  EXPECT_EQ(tree_.get_transpositions(approach), (std::vector<Id>{mirrored}));
  // Points off the board are refused before anything is written.
  const auto before = tree_.get_total_moves();
  EXPECT_THROW(tree_.find_or_create_transposition_hashed(first, 20, 1, "0"), std::invalid_argument);
  // Zero is valid only as the pair 0,0 for a tenuki. A single zero is a point off the board.
  EXPECT_THROW(tree_.find_or_create_transposition_hashed(first, 0, 3, "0"), std::invalid_argument);
  EXPECT_EQ(tree_.get_total_moves(), before);
}

TEST_F(VemuJosekiTreeTest, UpdateMoveCoordinatesRehashesTheSubtree) {
  const Id root = tree_.add_child(std::nullopt, 16, 4);
  const Id moved = tree_.add_child(root, 17, 6);
  const Id child = tree_.add_child(moved, 14, 3);
  const Id grandchild = tree_.add_child(child, 0, 0);
  const Id sibling = tree_.add_child(root, 14, 3);
  // Taken before the change, to show afterwards that a branch outside the moved subtree keeps its
  // hash.
  const std::string sibling_hash = *tree_.get_move(sibling)->get_text("position_hash");

  // The hash of a position depends on the whole path, so moving one stone makes the hashes of all
  // its descendants stale. They have to be computed again down to the grandchild, even though only
  // one point has changed.
  tree_.update_move_coordinates(moved, 17, 3);
  EXPECT_EQ(tree_.get_move_sequence(grandchild),
            (std::vector<std::pair<int, int>>{{16, 4}, {17, 3}, {14, 3}, {0, 0}}));
  for (const Id id : {moved, child, grandchild}) {
    EXPECT_EQ(tree_.get_move(id)->get_text("position_hash"), expected_hash(id)) << id;
  }
  EXPECT_EQ(tree_.get_move(sibling)->get_text("position_hash"), sibling_hash);
  EXPECT_THROW(tree_.update_move_coordinates(999, 3, 3), std::invalid_argument);
  // Refused like an unknown id, and the move keeps the point it had.
  EXPECT_THROW(tree_.update_move_coordinates(moved, 0, 7), std::invalid_argument);
  EXPECT_EQ(tree_.get_move(moved)->get_int("x"), 17);
}

TEST_F(VemuJosekiTreeTest, UpdateMoveSetsOnlyTheGivenColumns) {
  const Id id = tree_.add_child(std::nullopt, 16, 4, "bad", "better_white", "k1");
  // An update with no field set is allowed and changes nothing.
  tree_.update_move(id, {});
  EXPECT_EQ(tree_.get_move(id)->get_text("move_quality"), "bad");
  VemuJosekiTree::MoveUpdate update;
  // Fields that stay unset are left out of the update. The quality bad and the key k1 must
  // therefore survive a change of the evaluation.
  update.position_eval = "even";
  update.possible_tenuki = true;
  tree_.update_move(id, update);
  const Row row = *tree_.get_move(id);
  EXPECT_EQ(row.get_text("move_quality"), "bad");
  EXPECT_EQ(row.get_text("position_eval"), "even");
  EXPECT_EQ(row.get_text("comment_key"), "k1");
  EXPECT_EQ(row.get_int("possible_tenuki"), 1);
  EXPECT_EQ(row.get_int("shicho_breaker"), 0);
}

TEST_F(VemuJosekiTreeTest, CommentsByLanguageWithoutFallback) {
  const Id id = tree_.add_child(std::nullopt, 16, 4, "norm", "even", "k");
  tree_.add_comment("k", "RU", "short", "full");
  // Only a Russian text exists at this point. The English lookup finds nothing rather than falling
  // back to it, and the combined row lacks the comment columns altogether instead of holding
  // nulls.
  EXPECT_FALSE(tree_.get_comment("k", "EN").has_value());
  EXPECT_FALSE(tree_.get_move_with_comment(id)->contains("full_comment"));
  tree_.add_comment("k", "EN", "s1", "f1");
  tree_.update_comment("k", "EN", "s2", "f2");
  // Without a language the English comment is meant, and the update has replaced both of its
  // texts.
  EXPECT_EQ(tree_.get_comment("k")->get_text("full_comment"), "f2");
  const Row with_comment = *tree_.get_move_with_comment(id, "RU");
  EXPECT_EQ(with_comment.get_text("short_comment"), "short");
  EXPECT_EQ(with_comment.get_int("x"), 16);
  EXPECT_FALSE(tree_.get_move_with_comment(999).has_value());
}

TEST_F(VemuJosekiTreeTest, SourcesAreDistinctAndInCodePointOrder) {
  const Id a = tree_.add_child(std::nullopt, 16, 4);
  const Id b = tree_.add_child(a, 17, 6);
  const Id c = tree_.add_child(b, 14, 3);
  tree_.add_source(a, "EN", "kogo");
  tree_.add_source(b, "EN", "Kogo");
  tree_.add_source(c, "EN", "kogo");
  tree_.add_source(c, "RU", "Кого");
  // Names are compared exactly, so the two spellings are different sources, while kogo on two
  // moves is listed once. Capital letters come before small ones in code point order.
  EXPECT_EQ(tree_.get_all_sources(), (std::vector<std::string>{"Kogo", "kogo"}));
  EXPECT_EQ(tree_.get_all_sources("RU"), (std::vector<std::string>{"Кого"}));
  tree_.add_source(c, "EN", "Dictionary");
  // A source belongs to a move and a language: the new English name is read instead of the earlier
  // one, and deleting it below leaves the Russian one.
  EXPECT_EQ(tree_.get_source(c), "Dictionary");
  tree_.delete_source(c);
  EXPECT_FALSE(tree_.get_source(c).has_value());
  EXPECT_EQ(tree_.get_source(c, "RU"), "Кого");
}

TEST_F(VemuJosekiTreeTest, ViewCountsAndTimes) {
  const Id id = tree_.add_child(std::nullopt, 16, 4);
  // The statistics row appears with the first view, so a move that was never viewed has none, not
  // a count of 0.
  EXPECT_FALSE(tree_.get_statistics(id).has_value());
  const auto start = *parse_iso_local("2025-10-31 14:05:09.123456");
  clock_.set(start);
  tree_.increment_view_count(id);
  clock_.set(*parse_iso_local("2025-11-01 08:00:00"));
  tree_.increment_view_count(id);
  const Row stats = *tree_.get_statistics(id);
  EXPECT_EQ(stats.get_int("view_count"), 2);
  // The time of the latest view comes from the clock that was passed in. Whole seconds are written
  // without a fraction, while the check below shows six digits kept when there is one.
  EXPECT_EQ(stats.get_text("last_viewed"), "2025-11-01 08:00:00");
  EXPECT_EQ(iso_local_space(start), "2025-10-31 14:05:09.123456");
}

TEST_F(VemuJosekiTreeTest, BrokenChainsEndQuietly) {
  const Id root = tree_.add_child(std::nullopt, 16, 4);
  const Id b = tree_.add_child(root, 17, 6);
  const Id c = tree_.add_child(root, 14, 3);
  {
    // The store itself would not write such links, so they are set through a second connection
    // while tree_ stays open.
    SQLite::Database raw(db_file().string(), SQLite::OPEN_READWRITE);
    raw.exec("UPDATE joseki_moves SET next_sibling_id = " + std::to_string(b) +
             " WHERE move_id = " + std::to_string(c));  // a loop c -> b -> c
  }
  // The walk goes b, c and then meets b again. It has to stop at a move it has already seen, or it
  // would never end.
  EXPECT_EQ(ids(tree_.get_children(root)), (std::vector<Id>{b, c}));
  {
    SQLite::Database raw(db_file().string(), SQLite::OPEN_READWRITE);
    raw.exec("UPDATE joseki_moves SET next_sibling_id = 777 WHERE move_id = " + std::to_string(b));
  }
  // No move has the id 777, so the chain ends at b. The row of c is still in the table but can no
  // longer be reached from its parent.
  EXPECT_EQ(ids(tree_.get_children(root)), (std::vector<Id>{b}));
  const Id d = tree_.add_child(root, 3, 3);  // linked after the last reachable row
  // The new move takes the place of the dangling link: b now points to d, and c stays out of the
  // chain.
  EXPECT_EQ(ids(tree_.get_children(root)), (std::vector<Id>{b, d}));
}

TEST_F(VemuJosekiTreeTest, ReopeningKeepsDataAndExtraColumns) {
  const Id id = tree_.add_child(std::nullopt, 16, 4);
  tree_.close();
  // A closed tree refuses further use with an exception of its own, before any SQL is run.
  EXPECT_THROW(tree_.get_total_moves(), std::logic_error);
  {
    SQLite::Database raw(db_file().string(), SQLite::OPEN_READWRITE);
    // Existing rows read the default of an added column. Reopening must neither fail on the
    // unknown column nor drop it, and get_move returns it by name.
    raw.exec("ALTER TABLE joseki_moves ADD COLUMN author TEXT DEFAULT 'sensei'");
  }
  auto reopened = create_vemu_joseki_db(db_file());
  EXPECT_EQ(reopened->get_total_moves(), 1);
  EXPECT_EQ(reopened->get_move(id)->get_text("author"), "sensei");
}

TEST(VemuJosekiTreeOpening, MissingSchemaLeavesTheDatabaseUnchanged) {
  testing::TempFolder folder;
  // The installation folder now points to a place without a schema script. The constructor still
  // succeeds, and the first query is what fails, because no table was created.
  paths::set_install_dir(folder.path());
  {
    VemuJosekiTree tree(folder / "bare.db");
    EXPECT_THROW(tree.get_total_moves(), SQLite::Exception);
  }
  paths::set_install_dir(std::nullopt);
  // The installation folder is reset first, so this failure comes from the missing parent folders:
  // SQLite creates a file but not the folders above it.
  EXPECT_THROW(VemuJosekiTree(folder / "no" / "such" / "folder.db"), SQLite::Exception);
}

// A new file asked for a rollback journal keeps it, with full syncing, until its next opening,
// which gives it the write-ahead log; an existing file gets the log whatever is asked.
TEST(VemuJosekiTreeOpening, NewFileStartsWithTheJournalAskedFor) {
  testing::TempFolder folder;
  const auto journal = [](const std::filesystem::path& path) {
    // Opens a separate connection for each question. The write-ahead mode is recorded in the file
    // and so is seen by a new connection; any rollback mode shows up as the default, delete.
    return SQLite::Database(path.string()).execAndGet("PRAGMA journal_mode").getString();
  };
  const auto rollback = VemuJosekiTree::NewFileJournal::Rollback;
  {
    // Each tree lives in a block of its own, so its connection is closed before the journal mode
    // is read.
    VemuJosekiTree tree(folder / "new.db", default_clock(), rollback);
    tree.add_child(std::nullopt, 16, 4);
  }
  EXPECT_EQ(journal(folder / "new.db"), "delete");
  // In this mode SQLite deletes the journal when a transaction ends, so none may be left after
  // closing.
  EXPECT_FALSE(std::filesystem::exists(folder / "new.db-journal"));
  {
    VemuJosekiTree tree(folder / "new.db", default_clock(), rollback);
    EXPECT_EQ(tree.get_total_moves(), 1);
  }
  EXPECT_EQ(journal(folder / "new.db"), "wal");
  { VemuJosekiTree tree(folder / "logged.db"); }
  EXPECT_EQ(journal(folder / "logged.db"), "wal");

  // The tables are created in the transaction the first batch joins: a batch that is committed
  // brings them and its moves; one that is abandoned leaves the tables alone.
  for (const bool commit : {true, false}) {
    const auto path = folder / (commit ? "batch.db" : "abandoned.db");
    {
      VemuJosekiTree tree(path, default_clock(), rollback);
      // Declared after the tree, so it is destroyed first. Without a commit its destructor
      // abandons the two moves while the connection is still open.
      VemuJosekiTree::Batch batch(tree);
      tree.add_child(std::nullopt, 16, 4);
      tree.add_child(std::nullopt, 4, 4);
      if (commit) batch.commit();
    }
    VemuJosekiTree tree(path);
    EXPECT_EQ(tree.get_total_moves(), commit ? 2 : 0) << path;
  }
}

TEST(VemuJosekiTreeOpening, DefaultLocationStartsFromTheShippedDatabase) {
  testing::TempFolder folder;
  const char* old_home = std::getenv("HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old_home
  // serves only to tell whether HOME was set at all.
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", (folder / "home").c_str(), 1);
  paths::set_install_dir(folder / "install");
  const auto home_db = folder / "home" / ".vemu" / "vemu_joseki_v2.db";
  // The call creates the folder but not the database file. Otherwise the shipped copy put in place
  // below would come too late.
  EXPECT_EQ(VemuJosekiTree::default_db_path(), home_db);
  EXPECT_TRUE(std::filesystem::is_directory(home_db.parent_path()));
  // A shipped tree is the user's starting copy; the user's own copy is kept once it exists.
  const auto shipped = folder / "install" / ".vemu" / "vemu_joseki_v2.db";
  std::filesystem::create_directories(shipped.parent_path());
  std::ofstream(shipped) << "shipped";
  EXPECT_EQ(VemuJosekiTree::default_db_path(), home_db);
  // The word shipped is 7 bytes long, so the size shows that the file was copied. The second text
  // has 13 bytes, and a size that is still 7 proves that the user's copy was not overwritten.
  EXPECT_EQ(std::filesystem::file_size(home_db), 7u);
  std::ofstream(shipped) << "shipped again";
  EXPECT_EQ(VemuJosekiTree::default_db_path(), home_db);
  EXPECT_EQ(std::filesystem::file_size(home_db), 7u);
  EXPECT_EQ(VemuJosekiTree::schema_path(),
            folder / "install" / "vemu_study" / "db" / "vemu_joseki_schema.sql");
  paths::set_install_dir(std::nullopt);
  if (old_home) {
    ::setenv("HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

}  // namespace
}  // namespace vemu
