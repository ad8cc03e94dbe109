#pragma once
// The batch command "mortrun": runs the lines of mortrun.bat from the current directory of
// the current drive, each as the command interpreter runs a batch line. A line such as
// "C:zelk" starts the program zelk found in drive C's folder, in the current directory of
// the current drive, and shows what it prints on the console from the cursor; the
// interpreter's last_program() then says how it ended.
#include "platform/command.h"

namespace shell {

// Teaches the interpreter the command "mortrun".
void teach_mortrun(platform::CommandInterpreter& interpreter);

}  // namespace shell
