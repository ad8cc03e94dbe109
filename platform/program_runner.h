#pragma once
// Starting a program and waiting for it: an interface, so the command interpreter can be
// tested without starting processes, and the real one, which forks and execs.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a run ended: the errno that kept the program from starting (0 when it started), and
// once it ran, its exit status (128 + the signal's number when a signal ended it).
struct ProgramExit {
  int start_error = 0;
  int status = 0;
};

class ProgramRunner {
 public:
  // What the program writes (its output and its errors, as they come).
  using Output = std::function<void(std::string_view bytes)>;

  virtual ~ProgramRunner() = default;

  // Runs the program file with the whole argument vector (args[0] included) in the folder,
  // with no input, and waits for it to end.
  virtual ProgramExit run(const std::filesystem::path& program,
                          const std::vector<std::string>& args, const std::filesystem::path& folder,
                          const Output& output) = 0;
};

// The real one: fork and exec, never through a shell; output and errors on one pipe.
class ProcessRunner final : public ProgramRunner {
 public:
  ProgramExit run(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& folder, const Output& output) override;
};

// The process runner the program uses.
ProgramRunner& process_runner();

}  // namespace platform
