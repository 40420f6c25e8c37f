// The mined joseki tree in the store: merging a new mining into a tree a teacher has edited, the
// import report of setup stones, the default tree built on first opening, and the collection
// reader the miner uses.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/joseki/joseki_miner.h"
#include "core/joseki/joseki_sgf_parser.h"
#include "joseki_test_support.h"
#include "storage/games/games_database.h"
#include "storage/joseki/default_joseki_tree.h"
#include "storage/joseki/game_text_source.h"
#include "storage/joseki/joseki_database.h"
#include "storage/joseki/joseki_importer.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {
namespace {

using Id = VemuJosekiTree::MoveId;

// The importer is made anew for each call, so whatever a later import keeps or updates is decided
// from the tree alone.
JosekiImportResult import_into(VemuJosekiTree& tree, const std::string& sgf) {
  JosekiSGFParser parser;
  return JosekiImporter(tree).import(parser.parse(sgf));
}

// The move must exist, since the result is dereferenced unchecked. A move without a comment gives
// an empty string.
std::string full_comment(VemuJosekiTree& tree, Id id) {
  return tree.get_move_with_comment(id)->get_text("full_comment").value_or("");
}

// The stream is a temporary and closes at the end of the statement, so the text is on disk when
// the caller goes on.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Counts from a mining are refreshed by the next one, but only while the comment is still the
// mined one. The test edits three moves in three ways and leaves the answer untouched for
// comparison.
TEST(JosekiMining, ReminingUpdatesCountsAndKeepsWhatATeacherWrote) {
  testing::TempFolder folder;
  VemuJosekiTree tree(folder / "joseki.db");
  import_into(tree,
              "(;GM[1];B[pd]C[Played in 10 games; Black won 50%]"
              "(;W[qf]C[Played in 6 games; White won 50%];B[nc]C[Played in 4 games])"
              "(;W[qc]C[Played in 3 games; White won 33%]))");
  const Id star = *tree.find_child_at_position(std::nullopt, 16, 4);
  const Id approach = *tree.find_child_at_position(star, 17, 6);
  const Id answer = *tree.find_child_at_position(approach, 14, 3);
  const Id invasion = *tree.find_child_at_position(star, 17, 3);
  // The key tells where a comment came from: texts with game counts get the prefix mined_, while
  // the ordinary comments in the importer's tests get import_.
  EXPECT_EQ(tree.get_move(star)->get_text("comment_key"), "mined_" + std::to_string(star));

  // The teacher marks the star point, rewrites the approach's comment and comments the answer.
  {
    // The facade works on the same file as tree. The block ends its life before tree writes again.
    JosekiDatabaseV2 facade(folder / "joseki.db");
    facade.update_variation(star, "joseki", std::nullopt, std::nullopt);
    facade.update_variation(approach, std::nullopt, std::nullopt, "The usual approach.");
  }
  // The third kind of edit gives the move a key of its own, so the mined comment is no longer the
  // one it points to.
  tree.add_comment("teacher_note", "EN", "", "Solid.");
  VemuJosekiTree::MoveUpdate note;
  note.comment_key = "teacher_note";
  tree.update_move(invasion, note);

  const JosekiImportResult again =
      import_into(tree,
                  "(;GM[1];B[pd]C[Played in 12 games; Black won 58%]"
                  "(;W[qf]C[Played in 7 games; White won 43%];B[nc]C[Played in 5 games])"
                  "(;W[qc]C[Played in 5 games; White won 40%])(;W[qd]C[Played in 2 games]))");
  // Only qd is new. The other four moves are found again and at most have their counts replaced.
  EXPECT_EQ(again.moves_added, 1);
  // A changed quality does not make the comment the teacher's: the star point takes the new counts
  // and keeps its mark.
  EXPECT_EQ(full_comment(tree, star), "Played in 12 games; Black won 58%");
  EXPECT_EQ(tree.get_move(star)->get_text("move_quality"), "joseki");
  // Here the text itself was rewritten, so the count of 7 games from the second mining must not
  // replace it.
  EXPECT_EQ(full_comment(tree, approach), "The usual approach.");
  EXPECT_EQ(full_comment(tree, answer), "Played in 5 games");
  EXPECT_EQ(full_comment(tree, invasion), "Solid.");
  EXPECT_EQ(tree.get_move(invasion)->get_text("comment_key"), "teacher_note");
}

TEST(JosekiMining, CountsOfTheFirstLineStayWhenALaterLineReachesTheSameMove) {
  testing::TempFolder folder;
  VemuJosekiTree tree(folder / "joseki.db");
  // The second line reaches the first line's last position in another order.
  import_into(tree,
              "(;GM[1](;B[pd]C[Played in 9 games];W[qf]C[Played in 8 games];B[qh]C[Played in 7 "
              "games])(;B[qh]C[Played in 3 games];W[qf]C[Played in 2 games];B[pd]C[Played in 1 "
              "game]))");
  // The position is looked up by the first line's order, pd, qf, qh. The second line arrives there
  // with its third move, pd, whose comment says 1 game, and the 7 games already stored must win.
  const Id end =
      *tree.get_position_by_moves({{"B", 16, 4}, {"W", 17, 6}, {"B", 17, 8}})->get_int("move_id");
  EXPECT_EQ(full_comment(tree, end), "Played in 7 games");
}

TEST(JosekiMining, TheImportReportsTheNodesWhoseSetupStonesWereLeftOut) {
  testing::TempFolder folder;
  VemuJosekiTree tree(folder / "joseki.db");
  const JosekiImportResult result =
      import_into(tree,
                  "(;GM[1]AB[dd];B[pd](;W[qf]AW[qq];B[nc])(;W[]AE[dd];B[qf])"
                  "(;W[qc];B[qd]AB[aa];W[rd]AB[bb];B[pc]AW[cc];W[rc]AB[ee]))");
  // The moves are pd; qf and nc; the pass and the qf after it; then qc, qd, rd, pc and rc, which
  // makes 1 + 2 + 2 + 5 = 10. Setup stones add no moves of their own.
  EXPECT_EQ(result.moves_added, 10);
  // Every node with AB, AW or AE counts, the root included, which gives seven. The paths come in
  // the order of the text and end after the fifth, so the nodes at pc and rc are counted but not
  // listed. The empty path is the root node, which has no move before it.
  EXPECT_EQ(result.setup_nodes, 7);
  EXPECT_EQ(result.setup_paths,
            (std::vector<std::string>{"", ";B[pd];W[qf]", ";B[pd];W[]", ";B[pd];W[qc];B[qd]",
                                      ";B[pd];W[qc];B[qd];W[rd]"}));
}

// Gives each test a home folder and an installation folder of its own, so that the default tree is
// looked for and built inside folder_. Both settings hold for the whole process and have to be put
// back afterwards.
class DefaultJosekiTreeTest : public ::testing::Test {
 protected:
  DefaultJosekiTreeTest() {
    if (const char* home = std::getenv("HOME")) saved_home_ = home;
    ::setenv("HOME", (folder_ / "home").c_str(), 1);
    // The schema script of the build, beside the test program, goes to the test's own
    // installation folder.
    const auto built_schema = VemuJosekiTree::schema_path();
    // From here on schema_path() points into the test's folder, which is why the path of the built
    // schema is taken before this call and the target path after it.
    paths::set_install_dir(folder_ / "install");
    const auto schema = VemuJosekiTree::schema_path();
    std::filesystem::create_directories(schema.parent_path());
    std::filesystem::copy_file(built_schema, schema);
  }
  // The body runs before the members are destroyed, so HOME and the installation folder are
  // restored while folder_ still exists.
  ~DefaultJosekiTreeTest() override {
    paths::set_install_dir(std::nullopt);
    if (saved_home_) {
      ::setenv("HOME", saved_home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

  testing::TempFolder folder_;
  // Empty when HOME was not set at the start. The destructor then unsets it, which is not the same
  // as setting it to an empty string.
  std::optional<std::string> saved_home_;
};

TEST_F(DefaultJosekiTreeTest, AMissingDefaultTreeIsBuiltFromTheShippedOne) {
  // The tree has three moves, pd, qf and qc. The comment on the root node belongs to no move.
  write_file(DefaultJosekiTree::sgf_path(),
             "(;GM[1]C[mined];B[pd]C[Played in 9 games](;W[qf]C[Played in 5 games])(;W[qc]))");
  const auto db_file = VemuJosekiTree::default_db_path();
  Id approach = 0;
  {
    VemuJosekiTree tree;
    EXPECT_EQ(tree.db_path(), db_file);
    EXPECT_EQ(tree.get_total_moves(), 3);
    approach = *tree.get_position_by_moves({{"B", 16, 4}, {"W", 17, 6}})->get_int("move_id");
    EXPECT_EQ(full_comment(tree, approach), "Played in 5 games");
    // Leaves two moves, a count that the shipped tree cannot give. If the next opening built the
    // tree again, it would show as three.
    tree.delete_move(approach);
  }
  // An existing tree is the student's: it is opened as it is.
  EXPECT_EQ(JosekiDatabaseV2().get_database_info().get_int("total_moves"), 2);
  // Deleted, it starts again as the shipped tree.
  std::filesystem::remove(db_file);
  // Three moves again, the deleted one among them, shows that the tree was built anew. The check
  // after it makes sure that no file with the suffix .building is left behind.
  EXPECT_EQ(VemuJosekiTree().get_total_moves(), 3);
  EXPECT_FALSE(std::filesystem::exists(db_file.string() + ".building"));
}

TEST_F(DefaultJosekiTreeTest, WithoutTheShippedTreeTheDefaultTreeStartsEmpty) {
  // Without a shipped tree build() reports false and leaves no file at the target, while opening
  // the default tree still works and gives one without moves.
  EXPECT_FALSE(DefaultJosekiTree::build(folder_ / "elsewhere.db"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "elsewhere.db"));
  EXPECT_EQ(VemuJosekiTree().get_total_moves(), 0);
}

TEST(GameTextSource, ReadsFoldersDeeplyGamesDatabasesAndSingleFilesAndListsWhatItSkips) {
  testing::TempFolder folder;
  write_file(folder / "games" / "b.sgf", "(;B[aa])");
  write_file(folder / "games" / "deeper" / "a.SGF", "(;B[bb])");
  // Within a folder only SGF files count, whatever the case of the extension, and others are
  // passed over without an error. A file that is named directly is read even with the extension
  // txt.
  write_file(folder / "games" / "notes.txt", "not a game");
  write_file(folder / "single.txt", "(;B[cc])");
  {
    GamesDatabase db(folder / "games.db");
    db.add_game("(;GM[1]SZ[19];B[dd];W[pp])");
    db.add_game("(;GM[1]SZ[19];B[pd];W[dp])");
  }
  GameTextSource source(
      {folder / "games", folder / "games.db", folder / "missing", folder / "single.txt"});
  // Two files in the folder, two games in the database, nothing for the missing path and one
  // single file make 5.
  EXPECT_EQ(source.total(), 5);
  std::vector<std::string> texts;
  for (std::string text; source.next(text);) texts.push_back(text);
  // Texts come in the order in which the sources were given, and the missing one does not stop
  // those after it.
  EXPECT_EQ(texts, (std::vector<std::string>{"(;B[aa])", "(;B[bb])", "(;GM[1]SZ[19];B[dd];W[pp])",
                                             "(;GM[1]SZ[19];B[pd];W[dp])", "(;B[cc])"}));
  ASSERT_EQ(source.errors().size(), 1U);
  EXPECT_EQ(source.errors().front().first, (folder / "missing").string());
}

// A file or a stored game over the size limit of an SGF file is skipped before it is read, with
// the message of the other readers, and the records after it are still read.
TEST(GameTextSource, SkipsRecordsOverTheSizeLimitBeforeReadingThem) {
  // One byte more than 32 MiB, that is 33554433, the smallest size over the limit.
  constexpr std::uintmax_t kOver = 32ull * 1024 * 1024 + 1;
  testing::TempFolder folder;
  write_file(folder / "games" / "a-big.sgf", "(;B[aa]");
  // Lengthens the short file with zero bytes, so the test need not write 32 MiB of text itself.
  std::filesystem::resize_file(folder / "games" / "a-big.sgf", kOver);
  write_file(folder / "games" / "b.sgf", "(;B[bb])");
  write_file(folder / "single.sgf", "(;B[cc]");
  std::filesystem::resize_file(folder / "single.sgf", kOver);
  {
    GamesDatabase db(folder / "games.db");
    db.add_game("(;GM[1]SZ[19];B[dd];W[pp])");
    // Written straight into the table, with SQLite building the text: the precision in %.*c
    // repeats the character kOver times. The brackets around it add six more, so the record is
    // over the limit. It stands between two normal games to show that reading goes on after it.
    SQLite::Statement insert(db.connection(),
                             "INSERT INTO Games (SGF) VALUES (printf('(;C[%.*c])', ?, 'x'))");
    insert.bind(1, static_cast<std::int64_t>(kOver));
    insert.exec();
    db.add_game("(;GM[1]SZ[19];B[pd];W[dp])");
  }
  GameTextSource source({folder / "games", folder / "single.sgf", folder / "games.db"});
  std::vector<std::string> texts;
  for (std::string text; source.next(text);) texts.push_back(text);
  EXPECT_EQ(texts, (std::vector<std::string>{"(;B[bb])", "(;GM[1]SZ[19];B[dd];W[pp])",
                                             "(;GM[1]SZ[19];B[pd];W[dp])"}));
  ASSERT_EQ(source.errors().size(), 3U);
  EXPECT_EQ(source.errors()[0].first, (folder / "games" / "a-big.sgf").string());
  EXPECT_EQ(source.errors()[1].first, (folder / "single.sgf").string());
  // A stored game has no file of its own, so its error carries the path of the database.
  EXPECT_EQ(source.errors()[2].first, (folder / "games.db").string());
  for (const auto& [name, message] : source.errors()) {
    EXPECT_NE(message.find("larger than 32 MiB and was not read"), std::string::npos) << message;
  }
}

TEST(GameTextSource, ReadsTheSgfMembersOfAZipArchive) {
  const auto located =
      std::filesystem::path(VEMU_SHARED_DATA_DIR) / "zip-assembled" / "cwi-dosaku-castle.zip";
  if (!std::filesystem::exists(located)) GTEST_SKIP() << "the real collections are not present";
  GameTextSource source({located});
  EXPECT_EQ(source.total(), 684);
  JosekiMiner miner;
  // The miner pulls its texts through the callback until next() returns false. The number of games
  // it has read must equal the total announced before reading began.
  miner.mine([&source](std::string& text) { return source.next(text); }, 2);
  EXPECT_EQ(miner.stats().games_read, 684);
  EXPECT_TRUE(source.errors().empty());
}

}  // namespace
}  // namespace vemu
