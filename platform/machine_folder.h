#pragma once
// Making a machine folder from an installation of NUVIR, and bringing one up to date. The
// program files (page templates, help and error texts, the model life tables, zelk and the
// copy of NUVIR that a run's diskette check looks for) go to drive C and are refreshed every
// time; parm.res and the sample data sets are written only when absent, so a user's own
// parm.res and data sets are never touched.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a machine folder is made from.
struct InstalledFiles {
  std::filesystem::path data;     // the run-time files: *.res, the *.DAT samples
  std::filesystem::path tables;   // TAB11..TAB39
  std::filesystem::path engine;   // zelk
  std::filesystem::path program;  // NUVIR, copied to drive C as NUVIR.exe
};

// The installation a program belongs to: <bin>/../share/nuvir, its tables in the folder
// tables there (or, where there is none, beside the other files, as in data/), and
// <bin>/zelk beside <bin>/NUVIR. None when that data folder does not exist.
std::optional<InstalledFiles> installation_of(const std::filesystem::path& program);

// A folder that holds a drive folder A to D or a drives.cfg.
bool is_machine_folder(const std::filesystem::path& folder);

// $XDG_DATA_HOME/nuvir, or <home>/.local/share/nuvir when XDG_DATA_HOME is unset, empty or
// relative (as the XDG base directory rules say). Empty when there is no home either.
std::filesystem::path user_machine_folder(const char* xdg_data_home, const char* home);

struct SetUpOutcome {
  bool made = false;                  // the folder was new (missing or empty)
  std::vector<std::string> warnings;  // files the installation lacks
};

// Makes the folder a machine folder, or refreshes the program files of one. A folder that
// exists, holds something and is no machine folder is refused (std::runtime_error), so that
// a mistyped folder is not filled with drives. Other failures throw filesystem_error.
SetUpOutcome set_up_machine_folder(const std::filesystem::path& machine,
                                   const InstalledFiles& from);

}  // namespace platform
