#pragma once
// Numbered choices: the value of an answer, rounded as the menus round it, and the menu
// lines.
#include <initializer_list>
#include <string_view>

#include "frontend/shell/shell.h"

namespace shell {

inline constexpr char kOptionPrompt[] = "Please select option number and press ENTER: ";

// The leading numeric value of an answer (0 when there is none): leading blanks, a sign,
// digits with one decimal point, an exponent.
double numeric_value(std::string_view text);
// A value taken to the nearest whole number, halves to the even one.
long nearest_even(double value);

// Asks for a numbered choice: the answer's numeric value must lie between 1 and highest and
// is then taken to the nearest whole number. Any other answer beeps and gives 0.
int ask_choice(Shell& sh, int row, int col, std::string_view prompt, int highest);
// The text of a menu's options, one a row from a row and column down.
void print_rows(Shell& sh, int row, int col, std::initializer_list<std::string_view> lines);

}  // namespace shell
