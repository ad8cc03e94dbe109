// The programs installed with zelk that zelk alone starts: cairo's drawing and ReadStat's
// reading stay out of zelk, whose every start would otherwise pay for their libraries.
#include "analysis/program_exchange.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace zelk::analysis {

namespace {

// Each failure to get a pipe or start the program ends here, so callers need to catch only
// std::runtime_error.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what);
}

// Owns both ends of a pipe: index 0 is read from, index 1 written to. A closed end becomes -1, so
// closing it twice does nothing and run_program can use the sign as its "still open" test.
class Pipe {
 public:
  Pipe() {
    // Close-on-exec keeps these descriptors out of the program; only the dup2 copies survive
    // there. Otherwise it would hold the write end of its own input and never reach its end.
    if (::pipe2(fd, O_CLOEXEC) != 0) fail(std::string("no pipe: ") + std::strerror(errno));
  }
  ~Pipe() {
    close(0);
    close(1);
  }
  void close(int end) {
    if (fd[end] >= 0) ::close(fd[end]);
    fd[end] = -1;
  }
  int fd[2] = {-1, -1};
};

// SIGPIPE held back while the program's input is written: when the program ends early its
// status tells why, and this process must not be ended by the broken pipe.
class HeldBrokenPipe {
 public:
  HeldBrokenPipe() {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    // Remembered so that the destructor leaves alone a SIGPIPE that was already waiting before
    // this object existed.
    sigpending(&before_);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old_);
  }
  ~HeldBrokenPipe() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&before_, SIGPIPE)) {
      sigset_t pipe_only;
      sigemptyset(&pipe_only);
      sigaddset(&pipe_only, SIGPIPE);
      const timespec now{0, 0};
      // The zero timeout takes the pending signal without waiting. It must go before the old mask
      // returns, which would deliver it.
      sigtimedwait(&pipe_only, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t old_, before_;
};

}  // namespace

// With zelk at /opt/zelk/bin/zelk, "libexec/x" gives /opt/zelk/libexec/x. When the link cannot be
// read, the path stays relative to the working directory.
fs::path installed_program(std::string_view relative) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::path(relative);
  return self.parent_path().parent_path() / relative;
}

// Serves the three pipes in one poll loop: writing all the input first could block for good once
// the program fills an output pipe that nobody reads.
Exchange run_program(const fs::path& program, const std::vector<std::string>& args,
                     const std::string& input) {
  Pipe in, out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], STDERR_FILENO);
  std::string name = program.string();
  // posix_spawn wants mutable char pointers, hence the copy. argv points into these strings, so
  // they must stay unchanged until the call returns.
  std::vector<std::string> words = args;
  std::vector<char*> argv = {name.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  HeldBrokenPipe held;
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (spawned != 0) fail(name + " cannot be started: " + std::strerror(spawned));
  // The program's ends are closed here, or the reads below would never see end of file.
  in.close(0);
  out.close(1);
  err.close(1);
  ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);

  Exchange result;
  std::size_t written = 0;
  // With nothing to write, closing at once gives the program end of file on its input.
  if (input.empty()) in.close(1);
  while (in.fd[1] >= 0 || out.fd[0] >= 0 || err.fd[0] >= 0) {
    // poll skips negative descriptors and leaves their revents 0, so finished pipes can keep their
    // places.
    pollfd fds[3] = {{in.fd[1], POLLOUT, 0}, {out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) {
      const ssize_t n = ::write(in.fd[1], input.data() + written, input.size() - written);
      if (n > 0) written += std::size_t(n);
      // A broken pipe ends only the writing; the program's output and error are still read to
      // their end.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) in.close(1);
    }
    std::string* into[] = {nullptr, &result.out, &result.err};
    Pipe* from[] = {nullptr, &out, &err};
    for (int i = 1; i < 3; ++i) {
      if (!fds[i].revents) continue;
      char buffer[1 << 16];
      const ssize_t n = ::read(from[i]->fd[0], buffer, sizeof buffer);
      if (n > 0)
        into[i]->append(buffer, std::size_t(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        from[i]->close(0);
    }
  }
  while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

std::string program_message(const fs::path& program, const Exchange& done) {
  std::string err = done.err;
  while (!err.empty() && err.back() == '\n') err.pop_back();
  // An error text of newlines alone counts as empty, and the status speaks instead.
  if (!err.empty()) return err;
  if (WIFSIGNALED(done.status))
    return program.string() + " was ended by signal " + std::to_string(WTERMSIG(done.status));
  return program.string() + " ended with status " + std::to_string(WEXITSTATUS(done.status));
}

}  // namespace zelk::analysis
