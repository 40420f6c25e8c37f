// "vemu book" as a user meets it: usage errors (status 2) and unreadable records, missing games
// and unwritable folders (status 1) leave every file alone; a record or a stored game becomes a
// PDF (or one SVG per page) that poppler reads back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 unless the command exited normally, a value that no test expects.
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as empty text, so a missing output shows up as a failed
// search in the test that looks for it.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a randomly named folder with its own home directory and two input files, and
// runs the program inside it, so the relative names in the command lines resolve there.
class VemuBookCliTest : public ::testing::Test {
 protected:
  VemuBookCliTest() {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("vemu-book-cli-" + std::to_string(seed()));
    fs::create_directories(root_ / "home");
    // Five moves: the third carries the comment, and the fifth is played on the point of the
    // first. The PDF test looks for both in the printed text. The temporary stream closes at the
    // end of the statement, so the file is complete before the program reads it.
    std::ofstream(root_ / "game.sgf")
        << "(;GM[1]SZ[19]PB[Ann]PW[Bob];B[pd];W[dd];B[pq]C[Calm.];W[dp];B[pd])";
    std::ofstream(root_ / "prose.sgf") << "No game record here.";
  }
  ~VemuBookCliTest() override {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, which would end the
    // whole test run if it left a destructor.
    fs::remove_all(root_, ec);
  }

  fs::path operator/(const std::string& name) const { return root_ / name; }

  Outcome vemu(const std::string& args) const {
    // The arguments go to the shell unquoted, so it splits them into words. VEMU_PROGRAM must be a
    // string literal, since it is joined to its neighbours at compile time. Each run overwrites
    // out.txt and err.txt, which is why they are read back right away.
    const std::string command = "cd '" + root_.string() + "' && HOME='" +
                                (root_ / "home").string() + "' '" VEMU_PROGRAM "' " + args +
                                " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // std::system() returns a wait status, from which the exit code has to be extracted before it
    // can be compared with 1 or 2.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = slurp(root_ / "out.txt");
    outcome.err = slurp(root_ / "err.txt");
    return outcome;
  }

  // The names in the temporary folder other than the fixture's own files.
  std::vector<std::string> new_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) {
      // The collection and the -wal and -shm files that SQLite keeps beside it in WAL mode count
      // as the fixture's own, since the tests import into games.db.
      const std::string name = entry.path().filename().string();
      if (name != "home" && name != "out.txt" && name != "err.txt" && name != "game.sgf" &&
          name != "prose.sgf" && name != "games.db" && name != "games.db-wal" &&
          name != "games.db-shm") {
        names.push_back(name);
      }
    }
    return names;
  }

  fs::path root_;
};

TEST_F(VemuBookCliTest, RefusesBadCommandLinesAndUnprintableInputWithoutWritingAnything) {
  // A collection holding game 1.
  ASSERT_EQ(vemu("import --db games.db game.sgf").status, 0);
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  // Status 2 goes with options that are missing, conflicting or out of range, status 1 with inputs
  // or output places that cannot be used. The message is only a part of the expected error text.
  const std::vector<Case> cases = {
      {"book --out b.pdf", 2, "give an SGF file"},
      {"book game.sgf", 2, "--out is required"},
      {"book game.sgf --db games.db --game 1 --out b.pdf", 2, "not both"},
      {"book --db games.db --out b.pdf", 2, "--db needs --game"},
      {"book --game 1 --out b.pdf", 2, "--game"},
      {"book game.sgf --out b.pdf --diagrams-per-page 3", 2, "--diagrams-per-page"},
      {"book game.sgf --out b.pdf --moves-per-diagram 0", 2, "--moves-per-diagram"},
      {"book game.sgf --out b.pdf --paper A5", 2, "--paper"},
      {"book game.sgf --out b.pdf --format png", 2, "--format"},
      {"book missing.sgf --out b.pdf", 1, "missing.sgf"},
      {"book prose.sgf --out b.pdf", 1, "no SGF game record"},
      {"book --db nothing.db --game 1 --out b.pdf", 1, "no games database"},
      {"book --db games.db --game 7 --out b.pdf", 1, "no game with ID 7"},
      {"book game.sgf --out nowhere/b.pdf", 1, "no folder"},
      {"book game.sgf --out game.sgf/b.pdf", 1, "no folder"},
      {"book game.sgf --out home", 1, "it is a folder"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = vemu(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.args << "\n" << outcome.err;
    // Checked after every command, so a stray file is first reported with the arguments that left
    // it.
    EXPECT_TRUE(new_files().empty()) << c.args;
  }
}

TEST_F(VemuBookCliTest, PrintsARecordOrAStoredGameAsPdfOrSvgPages) {
  // pdfinfo stands in for the whole of poppler-utils, which also brings the pdftotext used below.
  if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "no poppler-utils";
  // Five moves at two a diagram make three diagrams: 1-2, 3-4 and 5.
  const Outcome printed = vemu("book game.sgf --out game.pdf --moves-per-diagram 2");
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find("\"pages\": 3"), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("\"diagrams\": 3"), std::string::npos) << printed.out;
  const std::string command = "pdftotext -enc UTF-8 '" + (*this / "game.pdf").string() + "' -";
  std::string text;
  // If the pipe cannot be opened, the text stays empty and the expectations below fail.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      text.append(buffer, n);
    ::pclose(pipe);
  }
  EXPECT_NE(text.find("5 at A"), std::string::npos) << text;
  EXPECT_NE(text.find("3: Calm."), std::string::npos) << text;

  ASSERT_EQ(vemu("import --db games.db game.sgf").status, 0);
  // Game 1 is the only game in the new collection. The page number goes before the extension, and
  // without --moves-per-diagram the short game fits on one page, so stored-2.svg must not exist.
  const Outcome stored = vemu("book --db games.db --game 1 --out stored.svg --format svg");
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_NE(slurp(*this / "stored-1.svg").find("Ann"), std::string::npos);
  EXPECT_FALSE(fs::exists(*this / "stored-2.svg"));
}

}  // namespace
