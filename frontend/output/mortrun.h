#pragma once
// The batch command "mortrun": runs the lines of mortrun.bat from the current directory of
// the current drive. A line such as "C:zelk" starts the program zelk found in drive C's
// folder, in the current directory of the current drive, and shows what it prints on the
// console from the cursor.
#include <string>
#include <string_view>

#include "platform/command.h"
#include "platform/console.h"
#include "platform/drives.h"

namespace shell {

inline constexpr std::string_view kBadCommand = "Bad command or file name";

// Teaches the interpreter the command "mortrun".
void teach_mortrun(platform::CommandInterpreter& interpreter);

// Runs one batch line: a program given as "X:name" or "name" (looked up without regard to
// case in that drive's folder, never through a shell), or a built-in command of the
// interpreter. A program that is not there gets kBadCommand on the console.
void run_batch_line(platform::CommandInterpreter& interpreter, std::string_view line);

// Shows bytes a program wrote on the console, from the cursor: CR returns to column 1, LF
// ends the line, BEL beeps, TAB moves to the next multiple of 8.
void show_program_output(platform::Console& console, std::string_view bytes);

}  // namespace shell
