// Every problem of the shipped starter set, checked by GNU Go over GTP: after each right line
// the goal holds (the group lives, dies, is captured or escapes, whatever the opponent plays
// first), and after each wrong try and its refutation the goal can no longer be reached.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine/gtp_client.h"
#include "core/problems/problem.h"

namespace vemu {
namespace {

std::string vertex(int x, int y, int size) {
  static const char* columns = "ABCDEFGHJKLMNOPQRST";
  return std::string(1, columns[x]) + std::to_string(size - y);
}

// The first word of a reply ("0", "1 C3", "2 C3"): the result code.
int code_of(const std::string& reply) { return reply.empty() ? -1 : std::stoi(reply); }

class StarterSetEngineCheck {
 public:
  explicit StarterSetEngineCheck(GtpClient& engine) : engine_(engine) {}

  // True when the goal stone is off the board (captured).
  bool captured(const std::string& target) { return engine_.send("color " + target) == "empty"; }

  // After a right line (the solver moved last): the opponent, moving first, cannot undo it.
  bool goal_reached(const std::string& goal, const std::string& target) {
    if (goal == "live")
      return !captured(target) && code_of(engine_.send("owl_attack " + target)) == 0;
    if (goal == "save") return !captured(target) && code_of(engine_.send("attack " + target)) == 0;
    if (goal == "kill")
      return captured(target) || code_of(engine_.send("owl_defend " + target)) == 0;
    if (goal == "capture")
      return captured(target) || code_of(engine_.send("defend " + target)) == 0;
    ADD_FAILURE() << "unknown goal " << goal;
    return false;
  }

  // After a wrong try and its refutation (the solver to move): the goal is out of reach.
  bool goal_lost(const std::string& goal, const std::string& target) {
    if (goal == "live")
      return captured(target) || code_of(engine_.send("owl_defend " + target)) == 0;
    if (goal == "save") return captured(target) || code_of(engine_.send("defend " + target)) == 0;
    if (goal == "kill")
      return !captured(target) && code_of(engine_.send("owl_attack " + target)) == 0;
    if (goal == "capture")
      return !captured(target) && code_of(engine_.send("attack " + target)) == 0;
    ADD_FAILURE() << "unknown goal " << goal;
    return false;
  }

 private:
  GtpClient& engine_;
};

TEST(StarterProblemSet, EveryProblemPassesTheEngineCheck) {
  std::ifstream in(VEMU_PROBLEMS_DATA_DIR "/starter.sgf", std::ios::binary);
  ASSERT_TRUE(in) << "missing " VEMU_PROBLEMS_DATA_DIR "/starter.sgf";
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const ProblemSetReading reading = ProblemSetReader::read_set(text);
  EXPECT_TRUE(reading.errors.empty()) << reading.errors.front();
  EXPECT_FALSE(reading.unmarked);
  ASSERT_GE(reading.problems.size(), 60u);

  std::map<std::string, int> levels;
  std::set<std::string> types;
  for (const Problem& p : reading.problems) {
    ++levels[p.level];
    types.insert(p.type);
  }
  EXPECT_EQ(levels.size(), 6u);
  EXPECT_GE(types.size(), 4u);

  const auto gnugo = GtpClient::find_gnugo();
  ASSERT_TRUE(gnugo.has_value()) << "GNU Go is not installed (scripts/setup.sh installs gnugo)";
  // One engine for the whole set; a reading that takes longer than this fails the check.
  GtpClient engine({gnugo->string(), "--mode", "gtp"}, 20000);
  StarterSetEngineCheck check(engine);

  for (const Problem& p : reading.problems) {
    SCOPED_TRACE(p.title + " (" + p.level + ")");
    const std::size_t colon = p.goal.find(':');
    ASSERT_NE(colon, std::string::npos) << "the problem names no goal (VG)";
    const std::string goal = p.goal.substr(0, colon);
    const std::string point = p.goal.substr(colon + 1);
    ASSERT_EQ(point.size(), 2u);
    const std::string target = vertex(point[0] - 'a', point[1] - 'a', p.size);

    engine.send("boardsize " + std::to_string(p.size));
    engine.send("clear_board");
    for (const auto& [x, y] : p.black) engine.send("play B " + vertex(x, y, p.size));
    for (const auto& [x, y] : p.white) engine.send("play W " + vertex(x, y, p.size));

    int right_lines = 0;
    int wrong_lines = 0;
    for (std::size_t leaf = 1; leaf < p.nodes.size(); ++leaf) {
      if (!p.nodes[leaf].children.empty()) continue;
      std::vector<int> line;
      for (int n = static_cast<int>(leaf); n > 0; n = p.nodes[static_cast<std::size_t>(n)].parent) {
        line.insert(line.begin(), n);
      }
      std::string moves;
      for (int n : line) {
        const ProblemNode& node = p.nodes[static_cast<std::size_t>(n)];
        const std::string move = std::string(1, node.color) + " " + vertex(node.x, node.y, p.size);
        moves += move + ", ";
        engine.send("play " + move);
      }
      const bool right = p.nodes[leaf].right;
      if (right) {
        ++right_lines;
        EXPECT_EQ(p.nodes[leaf].color, p.to_play) << "a right line ends with the solver's move";
        EXPECT_TRUE(check.goal_reached(goal, target))
            << "right line " << moves << "goal " << p.goal;
      } else {
        ++wrong_lines;
        EXPECT_TRUE(check.goal_lost(goal, target)) << "wrong try " << moves << "goal " << p.goal;
      }
      for (std::size_t i = 0; i < line.size(); ++i) engine.send("undo");
    }
    EXPECT_GE(right_lines, 1);
    EXPECT_GE(wrong_lines, 1) << "the common wrong tries are answered";
  }
}

}  // namespace
}  // namespace vemu
