#pragma once
// The worksheet's help screen (F1): hs<program name>.res from the input drive.
#include "frontend/shell/shell.h"

namespace worksheet {

// Shows the first 23 lines of the worksheet help and waits for a key; the worksheet then
// draws its page again.
void worksheet_help(shell::Shell& sh);

}  // namespace worksheet
