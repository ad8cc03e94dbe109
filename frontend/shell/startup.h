#pragma once
// From the moment NUVIR starts until its first main menu: the welcome screens, the search
// for parm.res, the not-installed screen and the check of the program files.
#include "frontend/shell/shell.h"

namespace shell {

// The start-up screen: ends in the main menu, the start-up form of the drive procedure, or
// the exit screen.
ScreenId start_up(Shell& sh);

// Fills the run state's tables as start-up does.
void fill_tables(RunState& state);

}  // namespace shell
