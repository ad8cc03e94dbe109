#pragma once
// The hub of NUVIR: the main menu and its answers, the credits, the exit screen, and the F4
// file listing with its return to the screen that offered it.
#include "frontend/shell/shell.h"

namespace shell {

ScreenId main_menu(Shell& sh);
ScreenId exit_screen(Shell& sh);
ScreenId file_listing(Shell& sh);

// The screen an F4 listing goes back to; the main menu for a number that names none.
ScreenId return_screen(ReturnScreen screen);

}  // namespace shell
