// `vemu joseki-import` as a user meets it: the report of a pattern file and a quiet log on
// patterns that keep reaching known positions.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

class VemuJosekiImportCliTest : public ::testing::Test {
 protected:
  VemuJosekiImportCliTest() {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("vemu-joseki-cli-" + std::to_string(seed()));
    fs::create_directories(root_ / "home");
  }
  ~VemuJosekiImportCliTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Imports the pattern into a new tree; the exit status, the report and the log lines.
  struct Outcome {
    int status = -1;
    nlohmann::json report;
    std::string log;
  };
  Outcome import(const std::string& pattern) const {
    std::ofstream(root_ / "pattern.sgf", std::ios::binary) << pattern;
    const std::string command =
        "cd '" + root_.string() + "' && HOME='" + (root_ / "home").string() +
        "' '" VEMU_PROGRAM "' joseki-import --db tree.db pattern.sgf" + " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream out(root_ / "out.txt");
    outcome.report = nlohmann::json::parse(out, nullptr, false);
    std::ifstream err(root_ / "err.txt");
    outcome.log = {std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
    return outcome;
  }

 private:
  fs::path root_;
};

TEST_F(VemuJosekiImportCliTest, ReportsMovesTranspositionsAndSetupNodes) {
  const Outcome outcome = import(
      "(;GM[1]AB[aa](;B[pd];W[qf];B[qh])(;B[qh];W[qf];B[pd];W[qc])"
      "(;B[pd];W[qf];AB[cc]B[qh];W[pf]))");
  ASSERT_EQ(outcome.status, 0) << outcome.log;
  EXPECT_EQ(outcome.report["moves_added"], 7);
  EXPECT_EQ(outcome.report["transpositions"], 1);
  EXPECT_EQ(outcome.report["setup_nodes_left_out"], 2);
  EXPECT_EQ(outcome.report["setup_node_paths"], nlohmann::json::array({"", ";B[pd];W[qf];B[qh]"}));
  EXPECT_TRUE(outcome.report["seconds"].is_number());
}

// Black stones only, each one a variation inside the last: after the board fills every node
// reaches a known position. The log once had two lines per node; now it has a summary.
TEST_F(VemuJosekiImportCliTest, RepeatedTranspositionsKeepTheLogShort) {
  const std::string letters = "abcdefghijklmnopqrs";
  std::string pattern = "(;SZ[19]";
  constexpr int kNodes = 3951;
  for (int i = 0; i < kNodes; ++i) {
    pattern += "(;B[";
    pattern += letters[i % 19];
    pattern += letters[(i / 19) % 19];
    pattern += "]";
  }
  pattern += std::string(kNodes, ')') + ")";
  const Outcome outcome = import(pattern);
  ASSERT_EQ(outcome.status, 0) << outcome.log;
  EXPECT_EQ(outcome.report["moves_added"], 722);
  EXPECT_EQ(outcome.report["transpositions"], 1);
  EXPECT_EQ(outcome.log.find("Transposition"), std::string::npos);
  EXPECT_LT(std::count(outcome.log.begin(), outcome.log.end(), '\n'), 10) << outcome.log;
}

}  // namespace
