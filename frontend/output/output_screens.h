#pragma once
// Registers the screens of running the engine, output routing and the utility menu.
#include "frontend/shell/shell.h"

namespace shell {

void register_output_screens(Registry& registry);

}  // namespace shell
