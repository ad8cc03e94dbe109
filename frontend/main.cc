// NUVIR, the full-screen front end. Its machine folder, whose folders A to D are the drives,
// is chosen before the terminal is taken over (launch.h).
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/dispatcher.h"
#include "frontend/launch.h"
#include "frontend/output/output_screens.h"
#include "frontend/shell/screens.h"
#include "frontend/shell/shell.h"
#include "frontend/worksheet/worksheet.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/console_curses.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "platform/program_runner.h"

namespace {

void register_screens(shell::Shell& sh) {
  shell::register_shell_screens(sh.screens);
  shell::register_output_screens(sh.screens);
  worksheet::register_worksheet_screens(sh.screens);
}

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  launch::Machine chosen;
  if (const auto end = launch::prepare({argv + 1, argv + argc}, chosen)) return *end;
  try {
    const std::filesystem::path& machine = chosen.folder;
    platform::Drives drives(platform::read_drive_map(machine));
    platform::FilePrinter printer(machine / "PRN");
    platform::SystemClock clock;
    int status = 0;
    std::vector<std::string> notice;
    {
      const auto console = platform::make_curses_console();
      platform::ProcessRunner programs;
      platform::CommandInterpreter commands(drives, *console, programs);
      shell::Shell sh(*console, drives, commands, printer, clock);
      register_screens(sh);
      sh.state.welcome_notice = chosen.notice;
      status = shell::run(sh);
      // What ended the program (the stop notice) must outlive the terminal screen, which is
      // restored below.
      if (status != 0) {
        for (int r = 1; r <= platform::kRows; ++r)
          notice.push_back(trimmed(console->screen().row_text(r)));
        while (!notice.empty() && notice.back().empty()) notice.pop_back();
      }
    }
    for (const std::string& line : notice) std::printf("%s\n", line.c_str());
    return status;
  } catch (const platform::EndRequested& end) {
    // Told to end, or the terminal gone: the work is kept and the terminal restored, so end
    // as the signal would have.
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
    return 128 + end.signal;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "NUVIR: %s\n", e.what());
    return 2;
  }
}
