#pragma once
// The shell's own screens: start-up, main menu, exit, drive specifications, help, F4 listing,
// and the failure handler with its error screen and stop notice.
#include "frontend/shell/shell.h"

namespace shell {

void register_shell_screens(Registry& registry);

}  // namespace shell
