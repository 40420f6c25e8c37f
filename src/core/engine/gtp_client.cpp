/*
 * Runs a Go engine as a child process and talks to it in GTP, one command and one reply at a time.
 * The constructor forks the engine with its standard input and output on one socket, send writes a
 * command and collects the reply in buffer_ until an empty line, and the destructor asks the
 * engine to quit before killing it. pid_ is the shared sign of life: it is set to -1 once the
 * child is reaped, and send then refuses further commands.
 */
#include "core/engine/gtp_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/util/logging.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("gtp"); }

using SteadyClock = std::chrono::steady_clock;

int remaining_ms(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  // Never negative, because poll takes a negative timeout as waiting without limit.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Writes all of `data`; false when the peer is gone. MSG_NOSIGNAL keeps a dead engine from
// raising SIGPIPE in this process.
bool write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  // send may take only part of the data, so the loop goes on from where the last call stopped.
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string describe_status(int status) {
  if (WIFSIGNALED(status)) {
    return "killed by signal " + std::to_string(WTERMSIG(status));
  }
  if (WIFEXITED(status)) {
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  return "stopped";
}

}  // namespace

GtpClient::GtpClient(std::vector<std::string> command, int timeout_ms)
    : program_(command.empty() ? std::string() : command.front()), timeout_ms_(timeout_ms) {
  if (command.empty() || program_.empty()) {
    throw GtpError("Cannot start the GTP engine '': no program given");
  }
  // One connected pair serves both directions. Close-on-exec removes the original descriptors from
  // the engine, while the copies made by dup2 do not carry the flag and survive.
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    throw GtpError("Cannot start the GTP engine '" + program_ + "': " + std::strerror(errno));
  }
  // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    // Saved at once, because the close calls may overwrite errno.
    const int error = errno;
    ::close(sockets[0]);
    ::close(sockets[1]);
    throw GtpError("Cannot start the GTP engine '" + program_ + "': " + std::strerror(error));
  }
  // Built before the fork, because allocating memory is not allowed in the child there. The
  // pointers refer to the strings in command, and the list must end with a null pointer.
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    for (int fd : {sockets[0], sockets[1], report[0], report[1]}) ::close(fd);
    throw GtpError("Cannot start the GTP engine '" + program_ + "': " + std::strerror(error));
  }
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec.
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(sockets[1], STDIN_FILENO);
    ::dup2(sockets[1], STDOUT_FILENO);
    if (null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    ::execvp(argv[0], argv.data());
    // Reached only when exec failed, since a successful exec does not return.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(sockets[1]);
  ::close(report[1]);
  // The parent has closed its own writing end, without which this read would never see the end of
  // the pipe. Zero bytes mean that exec succeeded; a whole int is the errno of the failure.
  int exec_error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    ::close(sockets[0]);
    // The child has ended or is about to; waiting for it keeps it from staying behind as a zombie.
    // The destructor does not run when a constructor throws, so the cleanup is done here.
    int status = 0;
    ::waitpid(pid, &status, 0);
    throw GtpError("Cannot start the GTP engine '" + program_ + "': " + std::strerror(exec_error));
  }
  fd_ = sockets[0];
  pid_ = pid;
  logger().info("Started GTP engine '{}' (pid {})", program_, pid_);
}

GtpClient::~GtpClient() {
  if (pid_ > 0) {
    if (write_all(fd_, "quit\n")) {
      // Give the engine a moment to leave by itself.
      const auto deadline = SteadyClock::now() + std::chrono::milliseconds(500);
      // Polls every 5 ms for up to 500 ms. If the engine leaves in time, pid_ becomes -1 and
      // kill_and_reap below does nothing.
      while (SteadyClock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        ::usleep(5000);
      }
    }
    kill_and_reap();
  }
  if (fd_ >= 0) ::close(fd_);
}

void GtpClient::kill_and_reap() {
  // The guard matters: kill with -1 would signal every process this one may signal, and with 0 its
  // own process group.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

// Always throws, and send relies on that in not returning after the call. It collects the exit
// status for the message, as in "died (killed by signal 9) while answering 'genmove b'", and
// clears pid_.
void GtpClient::fail_dead(const std::string& doing) {
  std::string cause = "died";
  if (pid_ > 0) {
    int status = 0;
    pid_t reaped;
    do {
      reaped = ::waitpid(pid_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == pid_) cause = "died (" + describe_status(status) + ")";
    pid_ = -1;
  }
  const std::string message = "The GTP engine '" + program_ + "' " + cause + " " + doing;
  logger().error("{}", message);
  throw GtpError(message);
}

std::string GtpClient::send(const std::string& command) {
  // A line feed inside the text would make two commands, and the replies would fall out of step.
  // The unsigned type lets UTF-8 bytes from 0x80 up pass.
  for (const unsigned char c : command) {
    if (c < 0x20 || c == 0x7f) {
      throw GtpError("Not a single GTP command: control character in '" + command + "'");
    }
  }
  if (pid_ <= 0) {
    throw GtpError("The GTP engine '" + program_ + "' is not running");
  }
  if (!write_all(fd_, command + "\n")) {
    fail_dead("while being sent '" + command + "'");
  }
  // One deadline for the whole reply, so an engine that sends a little at a time cannot extend it.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms_);
  while (true) {
    // A reply ends with an empty line; carriage returns are dropped as GTP asks.
    const std::size_t end = buffer_.find("\n\n");
    if (end != std::string::npos) {
      std::string reply = buffer_.substr(0, end);
      // Bytes after the empty line stay in the buffer for the next search.
      buffer_.erase(0, end + 2);
      const std::size_t start = reply.find_first_not_of('\n');
      reply.erase(0, start == std::string::npos ? reply.size() : start);
      // A block that begins with neither "=" nor "?" is not a GTP reply, so it is dropped and the
      // search goes on.
      if (reply.empty() || (reply[0] != '=' && reply[0] != '?')) {
        continue;
      }
      const bool ok = reply[0] == '=';
      // Skips the optional command number and the spaces: both "=12 Q16" and "= Q16" give "Q16",
      // and a bare "=" gives an empty string.
      std::size_t text = 1;
      while (text < reply.size() && (std::isdigit(static_cast<unsigned char>(reply[text])) != 0)) {
        ++text;
      }
      while (text < reply.size() && reply[text] == ' ') ++text;
      reply.erase(0, text);
      // A refusal by a working engine: it is not killed, and the next command can be sent.
      if (!ok) throw GtpCommandError(reply);
      return reply;
    }
    pollfd poll_fd{fd_, POLLIN, 0};
    const int ready = ::poll(&poll_fd, 1, remaining_ms(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      fail_dead("while answering '" + command + "'");
    }
    if (ready == 0) {
      // The engine is killed because a late answer would otherwise be taken for the reply to the
      // next command.
      kill_and_reap();
      const std::string message = "The GTP engine '" + program_ + "' did not answer '" + command +
                                  "' within " + std::to_string(timeout_ms_) + " ms";
      logger().error("{}", message);
      throw GtpError(message);
    }
    char chunk[4096];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes mean that the engine's end of the socket is closed.
    if (n <= 0) fail_dead("while answering '" + command + "'");
    for (ssize_t i = 0; i < n; ++i) {
      // With carriage returns gone before storing, "\r\n\r\n" ends a reply too, even when it is
      // split between two reads.
      if (chunk[i] != '\r') buffer_.push_back(chunk[i]);
    }
  }
}

std::optional<std::filesystem::path> GtpClient::find_gnugo() {
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      // An empty PATH entry traditionally means the current directory; it is skipped here.
      if (!dir.empty()) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "gnugo";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // Debian puts games in this directory, which is not in every PATH, so it is tried last.
  const std::filesystem::path debian = "/usr/games/gnugo";
  if (::access(debian.c_str(), X_OK) == 0) return debian;
  return std::nullopt;
}

}  // namespace vemu
