#include "core/engine/gtp_client.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace vemu {
namespace {

// The tests speak to the real GNU Go (Debian's gnugo package, which scripts/setup.sh installs).
std::string gnugo() {
  const auto path = GtpClient::find_gnugo();
  return path ? path->string() : std::string();
}

TEST(GtpClient, PlaysAndReadsWithGnuGo) {
  const std::string program = gnugo();
  ASSERT_FALSE(program.empty()) << "GNU Go is not installed (scripts/setup.sh installs gnugo)";
  GtpClient engine({program, "--mode", "gtp"});
  EXPECT_TRUE(engine.alive());
  EXPECT_EQ(engine.send("protocol_version"), "2");
  EXPECT_EQ(engine.send("boardsize 9"), "");
  engine.send("clear_board");
  // A black stone in the corner with two liberties: White captures it in two moves.
  engine.send("play B A9");
  engine.send("play W B9");
  EXPECT_EQ(engine.send("countlib A9"), "1");
  engine.send("play W A8");
  EXPECT_EQ(engine.send("color A9"), "empty");
  EXPECT_EQ(engine.send("captures white"), "1");
  // A reply of several lines stays whole.
  const std::string board = engine.send("showboard");
  EXPECT_NE(board.find('\n'), std::string::npos);
  EXPECT_EQ(engine.send("name"), "GNU Go");
}

TEST(GtpClient, FailureRepliesAndUnsafeCommandsAreErrors) {
  const std::string program = gnugo();
  ASSERT_FALSE(program.empty());
  GtpClient engine({program, "--mode", "gtp"});
  engine.send("boardsize 9");
  EXPECT_THROW(engine.send("play B Z99"), GtpCommandError);
  EXPECT_THROW(engine.send("no_such_command"), GtpCommandError);
  // A line break would slip a second command in; it is refused before anything is sent.
  EXPECT_THROW(engine.send("play B A1\nclear_board"), GtpError);
  EXPECT_TRUE(engine.alive());
  engine.send("play B A1");
  EXPECT_EQ(engine.send("color A1"), "black");
}

TEST(GtpClient, MissingProgramIsAClearError) {
  try {
    GtpClient engine({"/nonexistent/vemu-no-such-engine", "--mode", "gtp"});
    FAIL() << "a missing engine started";
  } catch (const GtpError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot start the GTP engine '/nonexistent/vemu-no-such-engine': No such file or "
              "directory");
  }
  EXPECT_THROW(GtpClient({"vemu-no-such-engine-in-path"}), GtpError);
}

TEST(GtpClient, KilledEngineIsReportedAndStaysDead) {
  const std::string program = gnugo();
  ASSERT_FALSE(program.empty());
  GtpClient engine({program, "--mode", "gtp"});
  engine.send("boardsize 9");
  ASSERT_EQ(::kill(engine.pid(), SIGKILL), 0);
  try {
    engine.send("clear_board");
    FAIL() << "a killed engine answered";
  } catch (const GtpError& e) {
    EXPECT_NE(std::string(e.what()).find("died (killed by signal 9)"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(engine.alive());
  EXPECT_THROW(engine.send("clear_board"), GtpError);
}

TEST(GtpClient, SilentEngineTimesOutAndIsKilled) {
  // `sleep` reads no commands and never answers.
  GtpClient engine({"sleep", "30"}, 200);
  try {
    engine.send("name");
    FAIL() << "no time-out";
  } catch (const GtpError& e) {
    EXPECT_EQ(std::string(e.what()), "The GTP engine 'sleep' did not answer 'name' within 200 ms");
  }
  EXPECT_FALSE(engine.alive());
}

}  // namespace
}  // namespace vemu
