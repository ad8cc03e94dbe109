#pragma once
// What NUVIR knows for the whole of one run: the three drives, the fixed tables filled at
// start-up, the flags start-up and the worksheet leave for the main menu, and where the
// shared screens (F3, F4, printing, viewing) lead.
#include <array>
#include <string>

#include "frontend/shell/bindings.h"
#include "frontend/shell/messages.h"

namespace shell {

inline constexpr char kProgramName[] = "NUVIR";

// The main-menu function the user is in; F3 and the end of printing, viewing and saving go
// by it.
enum class Activity { kNone, kRunningEngine, kUtility, kWorksheet, kDrives, kHelp };

// What printing, viewing and copying work on.
enum class ReportSource { kLastRun, kDataSet };
enum class DataKind { kInputData, kReport };

struct RunState {
  // One character each; 0 stands for a drive that parm.res left empty.
  char program_drive = 0;
  char input_drive = 0;
  char output_drive = 0;

  std::string program_name = kProgramName;
  std::array<char, 4> drive_search{'C', 'D', 'A', 'B'};
  std::array<char, 5> page2_letters{'a', 'b', 'c', 'd', 'e'};
  std::string default_data_set;
  bool run_requested = false;
  bool parm_found_elsewhere = false;
  bool drive_changed_pending = false;
  bool program_files_retried = false;
  // The found drive of the parm.res search, when found_elsewhere.
  char found_drive = 0;
  // Said once at the foot of the second welcome screen (where a new machine folder is).
  std::string welcome_notice;

  // The ten shell messages (1 to 10), blank-padded so a shorter one overwrites a longer.
  std::array<std::string, kMessageCount> messages = shell_message_table();
  const std::string& message(int n) const { return messages.at(n - 1); }

  Activity activity = Activity::kNone;
  ReportSource report_source = ReportSource::kLastRun;
  std::string source_name;  // "output.res" for the last run, else the data set as typed
  char source_drive = 0;
  DataKind data_kind = DataKind::kReport;

  // F4: the drive listed, and where to go back afterwards.
  char listing_drive = 0;
  ReturnScreen return_screen;
};

// Appends a drive letter, or nothing for an empty drive.
inline std::string drive_text(char drive) {
  return drive ? std::string(1, drive) : std::string();
}

}  // namespace shell
