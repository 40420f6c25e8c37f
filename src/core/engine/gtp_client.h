#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vemu {

// A failure of the engine process: it could not be started, it died, it did not answer in time,
// or it was sent a command that is not one GTP line. The text names the engine and the cause.
class GtpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The engine answered a command with a GTP failure ("? message"); what() is the message.
class GtpCommandError : public GtpError {
 public:
  using GtpError::GtpError;
};

// A Go engine spoken to over the Go Text Protocol (version 2): the engine runs as a child
// process whose standard input and output are one end of a socket pair; its standard error goes
// to /dev/null. Commands are sent one at a time and each reply is awaited with a time-out.
//
// Once the engine has died or a reply has timed out, the client is dead: the process is killed
// and reaped, and every further send throws GtpError. Not thread-safe; one owner at a time.
class GtpClient {
 public:
  // Starts `command` (the program, then its arguments; the program is looked up in PATH when it
  // has no "/"). Throws GtpError "Cannot start the GTP engine '<program>': <reason>" when the
  // program is missing or cannot be run; nothing is left running then.
  explicit GtpClient(std::vector<std::string> command, int timeout_ms = 10000);
  // Sends "quit", waits briefly, then kills the engine if it is still running, and reaps it.
  ~GtpClient();
  GtpClient(const GtpClient&) = delete;
  GtpClient& operator=(const GtpClient&) = delete;

  // Sends one command and returns the reply's text (without the "=" and the blank line that
  // ends it; several lines stay joined by "\n"). Throws GtpCommandError for a "?" reply,
  // GtpError when the command holds a control character (it would smuggle in a second
  // command), when the engine has died ("The GTP engine '<program>' died ..."), or when no reply
  // came within the time-out (the engine is killed then).
  std::string send(const std::string& command);

  // True until the engine is found dead or is killed.
  bool alive() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  int timeout_ms() const { return timeout_ms_; }
  void set_timeout_ms(int ms) { timeout_ms_ = ms; }

  // The GNU Go program: "gnugo" in PATH, else /usr/games/gnugo (where Debian installs it);
  // absent when neither exists.
  static std::optional<std::filesystem::path> find_gnugo();

 private:
  [[noreturn]] void fail_dead(const std::string& doing);
  void kill_and_reap();

  std::string program_;
  int timeout_ms_;
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string buffer_;
};

}  // namespace vemu
