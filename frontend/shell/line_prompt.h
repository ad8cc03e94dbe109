#pragma once
// Waiting for the user: one key, one typed line, a look at the keyboard while printing; and
// the small drawing steps every screen is made of (title header, rows, the timed pause, the
// reported message).
#include <string>
#include <string_view>

#include "frontend/shell/shell.h"
#include "platform/clock.h"
#include "platform/keys.h"

namespace shell {

// Waits for one key without echo. A bound function key jumps at once.
platform::Key wait_key(Shell& sh);

// Prints the prompt at the cursor and reads the typed answer (echoed, ended by ENTER, which
// moves the cursor to the next row). A bound function key pressed while typing jumps once
// ENTER has ended the answer; the answer is then not used.
std::string ask(Shell& sh, std::string_view prompt);
// The same, with the prompt placed at a row and column first.
std::string ask(Shell& sh, int row, int col, std::string_view prompt);

// Looks at the keyboard without waiting, while printing or copying: a bound function key
// jumps; other keys stay typed ahead in the console for the next wait or prompt.
void poll_keys(Shell& sh);

// Locates and prints, without line end.
void print_at(Shell& sh, int row, int col, std::string_view text);
// From a column of the current row, then a line end.
void print_line_from(Shell& sh, int col, std::string_view text);
// Prints before + name + after on one row from a column. A name too long for the row is cut
// and ends in "...", so that it never runs on over the rows below, where prompts print their
// messages.
void print_name_at(Shell& sh, int row, int col, std::string_view before, std::string_view name,
                   std::string_view after = "");
// Blanks count columns of a row from a column (the cursor is left after them).
void blank_row(Shell& sh, int row, int col = 1, int count = 80);

// Row 1 and row 3 of nearly every screen; leaves the cursor at row 5, column 1.
void title_header(Shell& sh);

// Waits on the time-of-day clock, passing midnight correctly; the keyboard is not read.
void pause(platform::Clock& clock, double seconds);
// Shows the screen first, so what was drawn stays visible while the time passes.
void pause(Shell& sh, double seconds);

// Beep, then shell message n at a row and column.
void report(Shell& sh, int row, int col, int message);

}  // namespace shell
