#include "frontend/output/mortrun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace shell {
namespace {

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool is_drive_change(const std::string& word) {
  return word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
}

// The executable a program spec names, or an empty path when there is none.
std::filesystem::path find_program(platform::Drives& drives, const std::string& spec) {
  std::filesystem::path path;
  try {
    path = drives.resolve(spec);
  } catch (const platform::Failure&) {
    return {};
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  if (::access(path.c_str(), X_OK) != 0) return {};
  return path;
}

void print_line(platform::Console& console, std::string_view text) {
  console.screen().print_line(text);
  console.present();
}

// Starts the program with its output on a pipe, shows that output as it comes and waits.
void run_program(platform::CommandInterpreter& interpreter, const std::filesystem::path& program,
                 const std::vector<std::string>& argv_words) {
  platform::Console& console = interpreter.console();
  const std::filesystem::path folder = interpreter.drives().folder(interpreter.drives().current());

  std::vector<std::string> args = argv_words;
  args[0] = program.string();
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = folder.string();

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    print_line(console, std::string("Cannot start ") + program.filename().string() + ": " +
                            std::strerror(errno));
    return;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    print_line(console, std::string("Cannot start ") + program.filename().string() + ": " +
                            std::strerror(err));
    return;
  }
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on.
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (null_in >= 0) ::dup2(null_in, 0);
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close_range(3, ~0U, 0);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ::close(fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    show_program_output(console, std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void show_program_output(platform::Console& console, std::string_view bytes) {
  platform::Screen& screen = console.screen();
  std::string run;
  auto flush = [&] {
    if (!run.empty()) screen.print(run);
    run.clear();
  };
  for (char c : bytes) {
    switch (c) {
      case '\r':
        flush();
        screen.locate(screen.row(), 1);
        break;
      case '\n':
        flush();
        screen.print_line();
        break;
      case '\a':
        flush();
        console.beep();
        break;
      case '\t':
        flush();
        screen.print(std::string(8 - (screen.col() - 1) % 8, ' '));
        break;
      default:
        run.push_back(c);
    }
  }
  flush();
  console.present();
}

void run_batch_line(platform::CommandInterpreter& interpreter, std::string_view line) {
  const std::vector<std::string> w = words(line);
  if (w.empty()) return;
  if (is_drive_change(w[0]) || upper(w[0]) == "DIR") {
    interpreter.run(line);
    return;
  }
  const std::filesystem::path program = find_program(interpreter.drives(), w[0]);
  if (program.empty()) {
    print_line(interpreter.console(), kBadCommand);
    return;
  }
  run_program(interpreter, program, w);
}

void teach_mortrun(platform::CommandInterpreter& interpreter) {
  interpreter.teach("mortrun", [&interpreter](std::string_view) {
    platform::Drives& drives = interpreter.drives();
    std::vector<std::string> lines;
    try {
      platform::TextFile& batch = drives.open_input("mortrun.bat");
      std::string text;
      while (batch.read_line(text)) lines.push_back(text);
      drives.close(batch);
    } catch (const platform::Failure& f) {
      if (f.number() != platform::failure::kFileNotFound) throw;
      print_line(interpreter.console(), kBadCommand);
      return;
    }
    for (const std::string& l : lines) run_batch_line(interpreter, l);
  });
}

}  // namespace shell
