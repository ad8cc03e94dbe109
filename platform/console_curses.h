#pragma once
// The real terminal through ncurses. The 80 x 25 screen is drawn at the top left, each byte
// of a cell as the PC character set shows it; until the function-key line is hidden, row 25
// shows its labels. A smaller terminal is told to grow, and keys pressed while it is too small
// are dropped (nothing can be seen). Only ASCII characters are typed; keys the PC keyboard
// lacks are ignored. Ctrl+C interrupts, except while work is kept (Console::keep_work). The
// terminal is restored on every way out: return, exception, exit, a crash or a signal to end
// (which then takes its normal course).
#include <memory>

#include "platform/console.h"

namespace platform {

std::unique_ptr<Console> make_curses_console();

}  // namespace platform
