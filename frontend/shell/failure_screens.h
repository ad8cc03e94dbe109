#pragma once
// Where failures that no guarded operation absorbed end up: the error screen, which shows an
// error help file and leads to the main menu, or the stop notice, which ends the program.
#include "frontend/shell/shell.h"

namespace shell {

// The failure handler, for a failure that was not absorbed: the error screen for 55 and 70,
// the stop notice for every other number. Returns the next screen. Registered with the
// shell's screens.
ScreenId handle_failure(Shell& sh, FailureNumber number);

// Shows er<number>.res from the program drive; returns the main menu.
ScreenId error_screen(Shell& sh, FailureNumber number);

// Names the program place (sh.place) and the failure number; returns kHalted.
ScreenId stop_notice(Shell& sh, FailureNumber number);

}  // namespace shell
