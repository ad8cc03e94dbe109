#pragma once
// Registers the screens of running the engine, output routing and the utility menu, and
// teaches the command interpreter "mortrun".
#include "frontend/shell/shell.h"

namespace shell {

void register_output_screens(Shell& sh);

}  // namespace shell
