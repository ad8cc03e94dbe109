#pragma once
// The general help mini-hlp.res, paged from the main menu.
#include "frontend/shell/shell.h"

namespace shell {

ScreenId general_help(Shell& sh);

}  // namespace shell
