#pragma once
// The dispatcher: runs the registered screens one after another, above every screen. It
// follows the function-key jumps and hands failures to the registered failure handler.
#include "frontend/shell/shell.h"

namespace shell {

// Runs screens from the first one until the program ends; returns the exit status: 0 after
// the exit screen, non-zero after a stop notice. A screen not registered says that its
// function is not built and leads back to the main menu. A failure goes to the registered
// failure handler; with none registered it goes on to the caller. An end asked for by a
// signal (platform::EndRequested) lets the work keeper write, and goes on to the caller.
int run(Shell& sh, ScreenId first = ScreenId::kStartUp);

}  // namespace shell
