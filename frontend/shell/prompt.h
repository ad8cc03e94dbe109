#pragma once
// The small steps every screen is made of: waiting for a key, asking a question, the title
// header, the timed pause, and the checks shared by the data set prompts.
#include <initializer_list>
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

// Looks at the keyboard without waiting, while printing or copying: a bound function key jumps;
// other keys are kept for the next wait.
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

// Letters a to z in upper case; every other character unchanged.
std::string upper(std::string_view text);

// The leading numeric value of an answer (0 when there is none): leading blanks, a sign,
// digits with one decimal point, an exponent.
double numeric_value(std::string_view text);
// A value taken to the nearest whole number, halves to the even one.
long nearest_even(double value);

inline constexpr char kOptionPrompt[] = "Please select option number and press ENTER: ";

// Asks for a numbered choice: the answer's numeric value must lie between 1 and highest and
// is then taken to the nearest whole number. Any other answer beeps and gives 0.
int ask_choice(Shell& sh, int row, int col, std::string_view prompt, int highest);
// The text of a menu's options, one a row from a row and column down.
void print_rows(Shell& sh, int row, int col, std::initializer_list<std::string_view> lines);

// The name rules of every data set prompt: 10 for an empty name, 9 for a name ending in
// ".RES" in any case, else 0.
int name_rule_message(std::string_view name);

// "X:name"; an empty drive gives ":name".
std::string file_spec(char drive, std::string_view name);

// A guarded probe: arm, open for reading, close; returns the failure kind, 0 when the file
// exists. The state is left for the caller to disarm.
int probe(Shell& sh, int place, const std::string& spec);

// Switches on F4 for a screen: the listing of the drive, then back to screen number
// return_screen (1 to 5).
void bind_file_listing(Shell& sh, char drive, int return_screen);

}  // namespace shell
