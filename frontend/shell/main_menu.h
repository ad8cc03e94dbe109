#pragma once
// The hub of NUVIR: the main menu and its answers, the credits, the exit screen, and the F4
// file listing with its return to the screen that offered it.
#include "frontend/shell/shell.h"

namespace shell {

ScreenId main_menu(Shell& sh);
ScreenId exit_screen(Shell& sh);
ScreenId file_listing(Shell& sh);

// The screen of an F4 return number: 1 utility name prompt, 2 copy target prompt, 3 run
// input prompt, 4 worksheet data set prompt, 5 worksheet copy; anything else the main menu.
ScreenId return_screen(int number);

}  // namespace shell
