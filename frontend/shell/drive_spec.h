#pragma once
// The three drives: the dialogue in which the user chooses them, and parm.res, which keeps
// them between runs.
#include <optional>
#include <string_view>

#include "frontend/shell/shell.h"

namespace shell {

// The full form asks for all three drives (main menu D); the start-up form, used when
// parm.res was found on another drive than the program drive it names, skips the program
// drive.
enum class DriveForm { kFull, kStartUp };

// Runs the dialogue to its end in the main menu.
ScreenId drive_procedure(Shell& sh, DriveForm form);

// The answer rule of every drive question: a blank answer keeps the current letter; a first
// character A to D, or a to d, selects that drive in upper case; nothing otherwise.
std::optional<char> drive_answer(std::string_view answer, char current);

// Writes parm.res on the program drive as one line of the three letters. Guarded: returns
// the failure kind, kNone when written; a failure is not reported.
FailureKind write_parm_res(Shell& sh);

}  // namespace shell
