#pragma once
// The command interpreter: runs one command line and waits for it, showing what it writes
// on the console from the cursor. Built in: "A:" to "D:" (change the current drive) and
// "DIR X:*.*/W/P" (wide listing that pauses after each full screen). Further commands are
// taught by name.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/drives.h"

namespace platform {

class CommandInterpreter {
 public:
  using Command = std::function<void(std::string_view line)>;

  CommandInterpreter(Drives& drives, Console& console);

  // Teaches a command; its name is compared without regard to case.
  void teach(const std::string& name, Command command);
  // Throws Failure when the command cannot be started: a drive change to a drive that is not
  // ready (71) or not a drive (68), or a listing of such a drive. An unknown command is not a
  // failure: it shows "Bad command or file name" on the console. A taught command is given
  // the whole line.
  void run(std::string_view line);

  Drives& drives() { return drives_; }
  Console& console() { return console_; }

 private:
  void dir(std::string_view arguments);

  Drives& drives_;
  Console& console_;
  std::map<std::string, Command> taught_;
};

}  // namespace platform
