#pragma once
// A program runner for tests: starts nothing, records each run and answers with the output,
// the start error and the exit status the test gives it.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_runner.h"

namespace platform::testing {

class FakeProgramRunner final : public ProgramRunner {
 public:
  struct Run {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::filesystem::path folder;
  };

  ProgramExit run(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& folder, const Output& output) override {
    runs.push_back({program, args, folder});
    if (start_error != 0) return {start_error, 0};
    if (!writes.empty()) output(writes);
    return {0, exit_status};
  }

  std::string writes;   // what every run writes
  int start_error = 0;  // an errno: the program does not start
  int exit_status = 0;  // how a started run ends
  std::vector<Run> runs;
};

}  // namespace platform::testing
