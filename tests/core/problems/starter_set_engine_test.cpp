// Every problem of the shipped starter set, played through the solver as the problems screen plays
// it, and checked by GNU Go over GTP.
//
// Reading goals (VG[goal:point], the point naming the goal stone): after each right line the
// goal holds whatever the opponent plays first, and after each wrong try and its refutation the
// solver, moving first, can no longer reach it. "live"/"kill" use the owl reading of the stone's
// group, "save"/"capture" the tactical reading of its string; "ko-live"/"ko-kill" must end in
// exactly a ko (result codes 2 and 3 of the reading commands), and their wrong tries must leave
// not even a ko.
//
// Endgame goals (VG[endgame:p1,p2,...], the open points of a small board whose territories are
// sealed): after every line the engine plays both sides on the open points only
// (restricted_genmove at a fixed level with a fixed random seed, after clearing its reading
// cache, until two passes in a row), the strings it leaves in atari are taken, and the board is
// counted by area. Every wrong try must end worse for the solver than every right line, and no
// play-out may leave a string in atari. Restricting the play to the open points keeps each
// play-out to a handful of moves and the engine out of the settled areas; the count is a function
// of the final position alone (the engine's final_score is not: it depends on the move history);
// the fixed level, seed and empty cache make each play-out the same on every run.
// scripts/make_starter_problems.py chooses the right moves by the same procedure.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine/gtp_client.h"
#include "core/problems/problem.h"
#include "core/problems/problem_solver.h"

namespace vemu {
namespace {

constexpr int kEndgameLevel = 5;
constexpr int kEndgameSeed = 1;

char other(char c) { return c == 'B' ? 'W' : 'B'; }

std::string vertex(int x, int y, int size) {
  static const char* columns = "ABCDEFGHJKLMNOPQRST";
  return std::string(1, columns[x]) + std::to_string(size - y);
}

std::string vertex_of_sgf_point(const std::string& point, int size) {
  return vertex(point[0] - 'a', point[1] - 'a', size);
}

// The first word of a reply ("0", "1 C3", "2 C3"): the result code.
int code_of(const std::string& reply) { return reply.empty() ? -1 : std::stoi(reply); }

// A goal as written in VG: "kill:cs", "ko-live:ab", "endgame:dh,eh,ei".
struct Goal {
  std::string kind;
  std::string target;             // GTP vertex of the goal stone (reading goals)
  std::vector<std::string> open;  // GTP vertices of the open points (endgame)
};

std::optional<Goal> parse_goal(const std::string& text, int size) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  Goal goal;
  goal.kind = text.substr(0, colon);
  std::stringstream rest(text.substr(colon + 1));
  std::string point;
  while (std::getline(rest, point, ',')) {
    if (point.size() != 2) return std::nullopt;
    goal.open.push_back(vertex_of_sgf_point(point, size));
  }
  if (goal.open.empty()) return std::nullopt;
  if (goal.kind != "endgame") {
    if (goal.open.size() != 1) return std::nullopt;
    goal.target = goal.open.front();
    goal.open.clear();
  }
  return goal;
}

class StarterSetEngineCheck {
 public:
  explicit StarterSetEngineCheck(GtpClient& engine) : engine_(engine) {}

  static bool is_reading_goal(const std::string& kind) {
    return kind == "live" || kind == "kill" || kind == "save" || kind == "capture" ||
           kind == "ko-live" || kind == "ko-kill";
  }

  // The level a reading goal needs: 2 outright, 1 exactly a ko.
  static int needed(const std::string& kind) { return kind.rfind("ko-", 0) == 0 ? 1 : 2; }

  // The solver's standing when `solver_first` says who moves next: 2 the goal holds (or is
  // reached) outright, 1 only through a ko, 0 it is lost (or out of reach); absent for an
  // unclear result (a gain or a loss of some stones, codes 4 and 5). The side to move reads for
  // its own aim: the attacker asks attack/owl_attack, the defender defend/owl_defend.
  std::optional<int> standing(const std::string& kind, const std::string& target,
                              bool solver_first) {
    const bool attacking = kind == "kill" || kind == "ko-kill" || kind == "capture";
    if (captured(target)) return attacking ? 2 : 0;
    const bool tactical = kind == "save" || kind == "capture";
    const bool mover_attacks = attacking == solver_first;
    const std::string command =
        std::string(tactical ? "" : "owl_") + (mover_attacks ? "attack " : "defend ");
    const int code = read(command + target);
    if (code == 2 || code == 3) return 1;
    if (code != 0 && code != 1) return std::nullopt;
    // Code 1: the side to move succeeds.
    return (code == 1) == solver_first ? 2 : 0;
  }

  // The result of a play-out: Black's area score, and whether it left the position settled
  // (no string in atari).
  struct Playout {
    double score = 0;
    bool settled = false;
  };

  // Both sides played by the engine on the open points until two passes in a row; then the
  // strings left in atari (dead stones the engine does not bother to take) are taken, and the
  // board is counted by area. The board is left as it was.
  Playout playout(const std::vector<std::string>& open, char to_move, int size) {
    engine_.send("clear_cache");
    engine_.send("level " + std::to_string(kEndgameLevel));
    engine_.send("set_random_seed " + std::to_string(kEndgameSeed));
    int played = 0;
    int passes = 0;
    char color = to_move;
    while (passes < 2) {
      std::string free;
      for (const std::string& v : open) {
        if (engine_.send("color " + v) == "empty") free += " " + v;
      }
      std::string move = "PASS";
      if (!free.empty()) move = engine_.send(std::string("restricted_genmove ") + color + free);
      if (move == "PASS" || move == "pass") {
        ++passes;
      } else {
        passes = 0;
        engine_.send(std::string("play ") + color + " " + move);
        ++played;
      }
      color = other(color);
      if (played > 2 * static_cast<int>(open.size()) + 8) {
        ADD_FAILURE() << "the play-out does not end";
        break;
      }
    }
    played += take_stones_in_atari();
    Playout result;
    result.score = area_score(size, result.settled);
    for (int i = 0; i < played; ++i) engine_.send("undo");
    return result;
  }

 private:
  // Each string in atari is taken by a move of the other colour on its last liberty, in the
  // order of list_stones, for at most four passes over the board; the number of moves played.
  int take_stones_in_atari() {
    int played = 0;
    for (int round = 0; round < 4; ++round) {
      bool took = false;
      for (const char* color : {"black", "white"}) {
        std::stringstream stones(engine_.send(std::string("list_stones ") + color));
        std::string v;
        while (stones >> v) {
          if (engine_.send("color " + v) == "empty" || engine_.send("countlib " + v) != "1") {
            continue;
          }
          std::stringstream liberties(engine_.send("findlib " + v));
          std::string liberty;
          liberties >> liberty;
          try {
            engine_.send(std::string("play ") + (color[0] == 'b' ? "W " : "B ") + liberty);
            ++played;
            took = true;
          } catch (const GtpCommandError&) {
            // An illegal capture (a ko) leaves the string where it is.
          }
        }
      }
      if (!took) break;
    }
    return played;
  }

  // Black's area minus White's: every stone for its colour, every empty region for the colour
  // that alone borders it. `settled` is set when no string is in atari.
  double area_score(int size, bool& settled) {
    std::vector<char> board(static_cast<std::size_t>(size * size), '.');
    auto at = [&](int x, int y) -> char& { return board[static_cast<std::size_t>(y * size + x)]; };
    settled = true;
    for (const char* color : {"black", "white"}) {
      std::stringstream stones(engine_.send(std::string("list_stones ") + color));
      std::string v;
      while (stones >> v) {
        static const std::string columns = "ABCDEFGHJKLMNOPQRST";
        const int x = static_cast<int>(columns.find(v[0]));
        const int y = size - std::stoi(v.substr(1));
        at(x, y) = color[0] == 'b' ? 'B' : 'W';
        if (engine_.send("countlib " + v) == "1") settled = false;
      }
    }
    double score = 0;
    std::vector<bool> seen(board.size(), false);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (at(x, y) != '.') {
          score += at(x, y) == 'B' ? 1 : -1;
          continue;
        }
        if (seen[static_cast<std::size_t>(y * size + x)]) continue;
        int region = 0;
        bool black = false;
        bool white = false;
        std::vector<std::pair<int, int>> stack{{x, y}};
        seen[static_cast<std::size_t>(y * size + x)] = true;
        while (!stack.empty()) {
          const auto [qx, qy] = stack.back();
          stack.pop_back();
          ++region;
          for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = qx + dx;
            const int ny = qy + dy;
            if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
            if (at(nx, ny) == 'B') {
              black = true;
            } else if (at(nx, ny) == 'W') {
              white = true;
            } else if (!seen[static_cast<std::size_t>(ny * size + nx)]) {
              seen[static_cast<std::size_t>(ny * size + nx)] = true;
              stack.emplace_back(nx, ny);
            }
          }
        }
        if (black != white) score += black ? region : -region;
      }
    }
    return score;
  }

  // The result code of a reading command, read with an empty cache so that it does not depend
  // on what was read before.
  int read(const std::string& command) {
    engine_.send("clear_cache");
    return code_of(engine_.send(command));
  }

  // True when the goal stone is off the board (captured).
  bool captured(const std::string& target) { return engine_.send("color " + target) == "empty"; }

  GtpClient& engine_;
};

// The lines of a problem's tree: for each leaf, the nodes from the first move down to it.
std::vector<std::vector<int>> lines_of(const Problem& p) {
  std::vector<std::vector<int>> lines;
  for (std::size_t leaf = 1; leaf < p.nodes.size(); ++leaf) {
    if (!p.nodes[leaf].children.empty()) continue;
    std::vector<int> line;
    for (int n = static_cast<int>(leaf); n > 0; n = p.nodes[static_cast<std::size_t>(n)].parent) {
      line.insert(line.begin(), n);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

ProblemSetReading read_starter_set() {
  std::ifstream in(VEMU_PROBLEMS_DATA_DIR "/starter.sgf", std::ios::binary);
  EXPECT_TRUE(in) << "missing " VEMU_PROBLEMS_DATA_DIR "/starter.sgf";
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ProblemSetReader::read_set(text);
}

// On the screen: the student plays the solver's moves of the solution line, the program answers
// each with the next move of that line, and the line ends right; every first move of a wrong try
// is wrong at once and draws its refutation. Every move of the tree is legal on the board model.
TEST(StarterProblemSet, EveryProblemPlaysThroughTheSolver) {
  const ProblemSetReading reading = read_starter_set();
  ASSERT_FALSE(reading.problems.empty());
  for (const Problem& p : reading.problems) {
    SCOPED_TRACE(p.title);
    ProblemSolver solver(p);
    const std::vector<int> line = solver.solution_line();
    ASSERT_FALSE(line.empty());
    for (int n : line) {
      const ProblemNode& node = p.nodes[static_cast<std::size_t>(n)];
      if (node.color == p.to_play) {
        ASSERT_TRUE(solver.play(node.x, node.y).on_tree);
      } else {
        ASSERT_EQ(solver.pending_reply(), n) << "the program answers with the solution's move";
        ASSERT_TRUE(solver.play_reply());
      }
    }
    EXPECT_EQ(solver.verdict(), ProblemVerdict::Right);
    EXPECT_GT(solver.current_comment().size(), 0u);

    for (int first : p.nodes[0].children) {
      const ProblemNode& node = p.nodes[static_cast<std::size_t>(first)];
      if (node.right) continue;
      solver.reset();
      ASSERT_TRUE(solver.play(node.x, node.y).on_tree);
      EXPECT_EQ(solver.verdict(), ProblemVerdict::Wrong);
      if (!node.children.empty()) {
        EXPECT_TRUE(solver.play_reply()) << "the refutation is legal";
      }
    }
  }
}

TEST(StarterProblemSet, EveryProblemPassesTheEngineCheck) {
  const ProblemSetReading reading = read_starter_set();
  EXPECT_TRUE(reading.errors.empty()) << reading.errors.front();
  EXPECT_FALSE(reading.unmarked);
  ASSERT_GE(reading.problems.size(), 60u);

  std::map<std::string, int> levels;
  std::set<std::string> types;
  int multi_move = 0;
  for (const Problem& p : reading.problems) {
    ++levels[p.level];
    types.insert(p.type);
    const auto lines = lines_of(p);
    if (std::any_of(lines.begin(), lines.end(), [&](const std::vector<int>& l) {
          return l.size() >= 3 && p.nodes[static_cast<std::size_t>(l.back())].right;
        })) {
      ++multi_move;
    }
  }
  EXPECT_EQ(levels.size(), 6u);
  for (const auto& [level, count] : levels) EXPECT_GE(count, 8) << level;
  for (const char* type : {"Life & Death", "Capturing Race", "Tesuji", "Ko", "Endgame"}) {
    EXPECT_TRUE(types.count(type)) << type;
  }
  EXPECT_GE(multi_move, static_cast<int>(reading.problems.size()) / 3)
      << "many problems answer the solver's move and go on";

  const auto gnugo = GtpClient::find_gnugo();
  ASSERT_TRUE(gnugo.has_value()) << "GNU Go is not installed (scripts/setup.sh installs gnugo)";
  // One engine for the whole set; a reading that takes longer than this fails the check.
  GtpClient engine({gnugo->string(), "--mode", "gtp"}, 20000);
  StarterSetEngineCheck check(engine);

  for (const Problem& p : reading.problems) {
    SCOPED_TRACE(p.title + " (" + p.level + ")");
    const auto goal = parse_goal(p.goal, p.size);
    ASSERT_TRUE(goal.has_value()) << "the problem names no goal (VG): " << p.goal;
    const bool reading_goal = StarterSetEngineCheck::is_reading_goal(goal->kind);
    ASSERT_TRUE(reading_goal || goal->kind == "endgame") << "unknown goal " << p.goal;

    engine.send("boardsize " + std::to_string(p.size));
    engine.send("clear_board");
    engine.send("komi 0");
    for (const auto& [x, y] : p.black) engine.send("play B " + vertex(x, y, p.size));
    for (const auto& [x, y] : p.white) engine.send("play W " + vertex(x, y, p.size));

    // Scores are taken from the solver's side.
    const int sign = p.to_play == 'B' ? 1 : -1;
    int right_lines = 0;
    double worst_right = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, std::string>> wrong_scores;
    int wrong_lines = 0;
    for (const std::vector<int>& line : lines_of(p)) {
      std::string moves;
      for (int n : line) {
        const ProblemNode& node = p.nodes[static_cast<std::size_t>(n)];
        const std::string move = std::string(1, node.color) + " " + vertex(node.x, node.y, p.size);
        moves += move + ", ";
        engine.send("play " + move);
      }
      const ProblemNode& leaf = p.nodes[static_cast<std::size_t>(line.back())];
      if (leaf.right) {
        ++right_lines;
        EXPECT_EQ(leaf.color, p.to_play) << "a right line ends with the solver's move";
        if (reading_goal) {
          EXPECT_EQ(check.standing(goal->kind, goal->target, /*solver_first=*/false),
                    StarterSetEngineCheck::needed(goal->kind))
              << "right line " << moves << "goal " << p.goal;
        } else {
          const auto result = check.playout(goal->open, other(leaf.color), p.size);
          EXPECT_TRUE(result.settled) << "right line " << moves << "leaves a string in atari";
          worst_right = std::min(worst_right, sign * result.score);
        }
      } else {
        ++wrong_lines;
        if (reading_goal) {
          const auto best = check.standing(goal->kind, goal->target, /*solver_first=*/true);
          EXPECT_TRUE(best.has_value() && *best < StarterSetEngineCheck::needed(goal->kind))
              << "wrong try " << moves << "goal " << p.goal;
        } else {
          const auto result = check.playout(goal->open, other(leaf.color), p.size);
          EXPECT_TRUE(result.settled) << "wrong try " << moves << "leaves a string in atari";
          wrong_scores.emplace_back(sign * result.score, moves);
        }
      }
      for (std::size_t i = 0; i < line.size(); ++i) engine.send("undo");
    }
    EXPECT_GE(right_lines, 1);
    EXPECT_GE(wrong_lines, 1) << "the common wrong tries are answered";
    for (const auto& [score, moves] : wrong_scores) {
      EXPECT_LT(score, worst_right) << "wrong try " << moves << "ends no worse than a right line";
    }
  }
}

}  // namespace
}  // namespace vemu
