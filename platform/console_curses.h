#pragma once
// The real terminal through ncurses. The 80 x 25 screen is drawn at the top left; a smaller
// terminal is told to grow. The terminal is restored on every way out.
#include <memory>

#include "platform/console.h"

namespace platform {

std::unique_ptr<Console> make_curses_console();

}  // namespace platform
