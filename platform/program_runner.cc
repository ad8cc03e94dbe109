/*
 * Runs a program in a child process, passes what it writes to a callback and reports how it ended.
 * The parent reads the pipe to its end before it waits for the child, so a child with much output
 * cannot block on a full pipe while the parent waits.
 */
#include "platform/program_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

ProgramExit ProcessRunner::run(const std::filesystem::path& program,
                               const std::vector<std::string>& args,
                               const std::filesystem::path& folder, const Output& output) {
  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  const std::string path = program.string();
  std::vector<std::string> arg_text = args;
  if (arg_text.empty()) arg_text.push_back(path);
  std::vector<char*> argv;
  // These pointers lead into arg_text, which must stay unchanged until the exec.
  for (auto& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = folder.string();

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {errno, 0};
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return {err, 0};
  }
  if (pid == 0) {
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (null_in >= 0) ::dup2(null_in, 0);
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close_range(3, ~0U, 0);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(path.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  ::close(fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that no write end is open any more, which is why the parent closed its own copy
    // before this loop.
    if (n <= 0) break;
    output(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by signal 9 gives 137.
  if (WIFSIGNALED(status)) return {0, 128 + WTERMSIG(status)};
  return {0, WEXITSTATUS(status)};
}

ProgramRunner& process_runner() {
  static ProcessRunner runner;
  return runner;
}

}  // namespace platform
