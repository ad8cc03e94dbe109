#pragma once
// NUVIR's command line and the choice of its machine folder, made before the terminal is
// taken over: the current folder when it is a machine folder, else the user's own machine
// folder, made from the installation at the first start and refreshed at every later one.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace launch {

enum class Action { kStart, kHelp, kVersion, kSetUp, kRefuse };

struct Options {
  Action action = Action::kStart;
  std::filesystem::path machine;  // --machine DIR, or the folder of --setup DIR
  std::string error;              // for kRefuse
};

Options parse(const std::vector<std::string>& arguments);  // without the program name

std::string help_text();
std::string version_text();

// Where the program runs and what it may read of its environment.
struct Surroundings {
  std::filesystem::path current;  // the current directory
  std::filesystem::path program;  // this program's file
  const char* xdg_data_home = nullptr;
  const char* home = nullptr;
};

struct Machine {
  std::filesystem::path folder;
  std::string notice;                 // once, on the second welcome screen; empty for none
  std::vector<std::string> warnings;  // for standard error
};

// The machine folder to start in, made or refreshed as needed. Throws std::runtime_error
// (or filesystem_error) with a message for the user when there is none to be had.
Machine choose_machine_folder(const Options& options, const Surroundings& where);

// Makes or refreshes the folder of --setup from the installation; the warnings to show.
std::vector<std::string> set_up_only(const Options& options, const Surroundings& where);

// Where the drives are, in one row of the screen (at most 79 characters), the home folder
// written as ~.
std::string drives_notice(const std::filesystem::path& folder, const char* home);

// This program's surroundings: the current directory, /proc/self/exe, XDG_DATA_HOME, HOME.
Surroundings here();

// All of the above before the terminal is touched: help, version and --setup are printed
// or done and end the program (the exit status is returned); a start gets its machine
// folder. A refused command line or a machine folder that cannot be had ends with 2.
std::optional<int> prepare(const std::vector<std::string>& arguments, Machine& machine);

}  // namespace launch
