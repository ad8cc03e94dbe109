#pragma once
// Starting a program installed with zelk and exchanging bytes with it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::analysis {

namespace fs = std::filesystem;

// Beside an installed zelk as below a build folder's bin/: one folder up, then `relative`.
fs::path installed_program(std::string_view relative);

struct Exchange {
  std::string out, err;
  int status = 0;  // as waitpid gives it
};

// Runs the program with `args` and `input` on its standard input; its standard output and
// error. Throws std::runtime_error when it cannot be started.
Exchange run_program(const fs::path& program, const std::vector<std::string>& args,
                     const std::string& input);

// Why the program failed: its standard error, else how it ended.
std::string program_message(const fs::path& program, const Exchange& done);

}  // namespace zelk::analysis
