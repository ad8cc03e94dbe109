/*
 * Turns typed answers into menu choices. ask_choice reads a line, numeric_value takes the number
 * at its front, and nearest_even rounds it only after the unrounded value has passed the range
 * check.
 */
#include "frontend/shell/choice.h"

#include <algorithm>
#include <cmath>

#include "frontend/shell/line_prompt.h"

namespace shell {

double numeric_value(std::string_view text) {
  std::size_t i = 0;
  auto digit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  bool any = false;
  for (; digit(i); ++i, any = true) value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; digit(i); ++i, any = true, scale /= 10) value += (text[i] - '0') * scale;
  }
  if (!any) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    int exp_sign = 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      if (text[j] == '-') exp_sign = -1;
      ++j;
    }
    if (digit(j)) {
      int exponent = 0;
      // The cap keeps a long run of exponent digits from overflowing int. "1e400" still becomes
      // infinity here, which nearest_even then brings down to its limit.
      for (; digit(j); ++j) exponent = std::min(exponent * 10 + (text[j] - '0'), 9999);
      value *= std::pow(10.0, exp_sign * exponent);
    }
  }
  return sign * value;
}

long nearest_even(double value) {
  constexpr double kLimit = 1e15;
  // The negated test also catches NaN, which "0e400" gives as zero times infinity; casting a NaN
  // or a huge value to long would be undefined.
  if (!(value > -kLimit)) return static_cast<long>(-kLimit);
  if (!(value < kLimit)) return static_cast<long>(kLimit);
  return static_cast<long>(std::nearbyint(value));  // the default rounding: halves to even
}

int ask_choice(Shell& sh, int row, int col, std::string_view prompt, int highest) {
  const double value = numeric_value(ask(sh, row, col, prompt));
  // The range holds for the value before rounding: with highest 3, both 0.9 and 3.1 are refused,
  // while 2.5 passes and becomes 2.
  if (value >= 1 && value <= highest) return static_cast<int>(nearest_even(value));
  sh.console.beep();
  return 0;
}

void print_rows(Shell& sh, int row, int col, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) print_at(sh, row++, col, line);
}

}  // namespace shell
