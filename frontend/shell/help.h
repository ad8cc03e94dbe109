#pragma once
// The help texts: the general help mini-hlp.res, paged from the main menu, and the worksheet
// help hs<program name>.res, shown as one screen from the worksheet's F1.
#include "frontend/shell/shell.h"

namespace shell {

ScreenId general_help(Shell& sh);

// Shows the first 23 lines of the worksheet help on the input drive and waits for a key;
// the worksheet then draws its page again.
void worksheet_help(Shell& sh);

}  // namespace shell
