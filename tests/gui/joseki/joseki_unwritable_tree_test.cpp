// The joseki screen over a tree it cannot write: read-only, or locked by another program. The
// student goes through the tree as usual, is told once that the views are not counted, and the
// board never waits for the lock.
#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QLabel>
#include <chrono>
#include <functional>
#include <memory>

#include "joseki_fixture.h"

namespace vemu::testing {
namespace {

using Move = JosekiMove;

// Keeps a file from being written while it lives: immutable where the file system allows it
// (root ignores permission bits), else without write permission. writable() tells whether that
// worked.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& file) : file_(file) {
    fd_ = ::open(file.c_str(), O_RDONLY);
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0) {
      int with = flags_ | FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &with) == 0;
    }
    if (!immutable_) {
      std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    }
  }
  ~ReadOnlyFile() {
    if (immutable_) ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
    if (fd_ >= 0) ::close(fd_);
    std::filesystem::permissions(
        file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool writable() const { return ::access(file_.c_str(), W_OK) == 0; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  int flags_ = 0;
  bool immutable_ = false;
};

class JosekiUnwritableTreeTest : public JosekiTest {
 protected:
  // Goes A, then its first continuation, as "Next ▶" does, and checks that the screen shows the
  // line of the tree and the warning once.
  void expect_navigation_unchanged(const std::string& warning) {
    const auto start = std::chrono::steady_clock::now();
    mode_->_next_move();
    mode_->_next_move();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(nav().current_moves(), (std::vector<Move>{{"B", 4, 3}, {"W", 6, 3}}));
    EXPECT_TRUE(nav().in_tree());
    EXPECT_TRUE(stone_at(4, 3));
    EXPECT_TRUE(stone_at(6, 3));
    EXPECT_EQ(nav().available_next_moves(), (std::vector<Move>{{"B", 7, 4}}));
    EXPECT_EQ(letters()["A"].point, (BoardPoint{7, 4}));
    EXPECT_EQ(mode_->stats_label()->text().toStdString(), "Variations: 1\nMoves: 2");
    // The other program's lock is not waited for (it was, 5 seconds a move).
    EXPECT_LT(elapsed, std::chrono::seconds(2));

    mode_->_next_move();
    EXPECT_NE(mode_->stats_label()->text().toStdString().find("End of variant"), std::string::npos);
    EXPECT_EQ(mode_->stats_label()->text().toStdString().find("not in the joseki tree"),
              std::string::npos);
    const auto warnings = prompts_.calls_of(PromptKind::Warning);
    ASSERT_EQ(warnings.size(), 1u) << "said once";
    EXPECT_EQ(warnings[0].title, "Joseki Tree");
    EXPECT_NE(warnings[0].text.find(warning), std::string::npos) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find("not counted"), std::string::npos) << warnings[0].text;
  }
};

TEST_F(JosekiUnwritableTreeTest, ALockedTreeIsBrowsedAsUsualAndTheViewsAreCountedOnceItIsFree) {
  SmallTree::build(tree_file());
  auto other = std::make_unique<SQLite::Database>(tree_file().string(), SQLite::OPEN_READWRITE);
  other->exec("BEGIN IMMEDIATE");
  other->exec("INSERT INTO joseki_statistics (move_id, view_count) VALUES (8, 1)");
  open_mode(tree_file());
  expect_navigation_unchanged("busy");
  other->exec("COMMIT");
  other.reset();

  mode_->_reset_board();
  mode_->_next_move();
  const auto stats = mode_->db()->get_statistics(1);
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(stats->int_or("view_count", 0), 1);
  EXPECT_EQ(prompts_.calls_of(PromptKind::Warning).size(), 1u);
}

TEST_F(JosekiUnwritableTreeTest, AReadOnlyTreeIsBrowsedAsUsual) {
  SmallTree::build(tree_file());
  const ReadOnlyFile read_only(tree_file());
  if (read_only.writable()) GTEST_SKIP() << "cannot make a read-only file here";
  open_mode(tree_file());
  ASSERT_NE(mode_->db(), nullptr);
  expect_navigation_unchanged("read-only");
  mode_->_reset_board();
}

}  // namespace
}  // namespace vemu::testing
