#pragma once
// The command interpreter: runs one command line and waits for it, showing what it writes
// on the console from the cursor. Built in: "A:" to "D:" (change the current drive) and
// "DIR X:*.*/W/P" (wide listing that pauses after each full screen). Further commands are
// taught by name. The lines of a batch file may also start programs, through a ProgramRunner.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/program_runner.h"

namespace platform {

// A program that a batch line ran: its exit status (the batch file's ERRORLEVEL) and the end
// of what it wrote, output and errors together as the console showed them.
struct ProgramRun {
  static constexpr std::size_t kKeptOutput = 4096;
  int status = 0;
  std::string output;  // at most the last kKeptOutput bytes
};

class CommandInterpreter {
 public:
  using Command = std::function<void(std::string_view line)>;

  CommandInterpreter(Drives& drives, Console& console, ProgramRunner& runner = process_runner());

  // Teaches a command; its name is compared without regard to case.
  void teach(const std::string& name, Command command);
  // Throws Failure when the command cannot be started: a drive change to a drive that is not
  // ready (71) or not a drive (68), or a listing of such a drive. An unknown command is not a
  // failure: it shows "Bad command or file name" on the console. A taught command is given
  // the whole line.
  void run(std::string_view line);

  // Runs one line of a batch file: a built-in command, or a program given as "X:name" or
  // "name", looked up without regard to case in that drive's folder (never through a shell)
  // and run in the current directory of the current drive, its output shown on the console
  // from the cursor. A program that is not there is a bad command.
  void run_batch_line(std::string_view line);

  // The last program a batch line ran since the last command line began, so a caller of run
  // learns how the programs of its line ended; none when no program ran (a bad command, or
  // one that could not be started).
  const std::optional<ProgramRun>& last_program() const { return last_program_; }

  Drives& drives() { return drives_; }
  Console& console() { return console_; }

 private:
  void run_line(std::string_view line);
  void dir(std::string_view arguments);

  Drives& drives_;
  Console& console_;
  ProgramRunner& runner_;
  std::map<std::string, Command> taught_;
  std::optional<ProgramRun> last_program_;
};

inline constexpr std::string_view kBadCommand = "Bad command or file name";

// Shows bytes a program wrote on the console, from the cursor: CR returns to column 1, LF
// ends the line, BEL beeps, TAB moves to the next multiple of 8.
void show_program_output(Console& console, std::string_view bytes);

}  // namespace platform
