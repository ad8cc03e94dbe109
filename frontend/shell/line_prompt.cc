/*
 * Waits for keys and lines, prints at given places and times pauses. A function key bound in
 * sh.keys is never returned to the caller: the wait throws a Jump with the key's target, so the
 * code after it does not run. Unbound function keys are returned by wait_key, ignored by ask and
 * kept for later by poll_keys.
 */
#include "frontend/shell/line_prompt.h"

#include "platform/console.h"

namespace shell {

namespace {

[[noreturn]] void jump(int function_key, const Target& target) {
  throw Jump{function_key, target};
}

}  // namespace

platform::Key wait_key(Shell& sh) {
  const platform::Key k = sh.console.take_key();
  if (const int f = platform::key::function_number(k)) {
    if (const Target* t = sh.keys.find(f)) jump(f, *t);
  }
  return k;
}

std::string ask(Shell& sh, std::string_view prompt) {
  sh.screen().print(prompt);
  const platform::LineInput input = platform::read_line(sh.console);
  // Tried in the order listed: the first bound key wins, and the text typed with it is dropped.
  for (int f : input.function_keys) {
    if (const Target* t = sh.keys.find(f)) jump(f, *t);
  }
  return input.text;
}

std::string ask(Shell& sh, int row, int col, std::string_view prompt) {
  sh.screen().locate(row, col);
  return ask(sh, prompt);
}

void poll_keys(Shell& sh) {
  while (const std::optional<platform::Key> k = sh.console.poll_key()) {
    if (const int f = platform::key::function_number(*k)) {
      if (const Target* t = sh.keys.find(f)) jump(f, *t);
    }
    // Handed back as type-ahead, so that polling does not lose keys meant for a later question.
    sh.console.type_ahead(*k);
  }
}

void print_at(Shell& sh, int row, int col, std::string_view text) {
  sh.screen().locate(row, col);
  sh.screen().print(text);
}

void print_name_at(Shell& sh, int row, int col, std::string_view before, std::string_view name,
                   std::string_view after) {
  constexpr std::string_view kCut = "...";
  // The columns from col to the right edge, both included: column 61 leaves 20. With 6 characters
  // before, 1 after and a name of 20, the fixed part is 6 + 3 + 1 = 10, so 10 characters of the
  // name remain.
  const std::size_t room = static_cast<std::size_t>(platform::kCols - col + 1);
  std::string line(before);
  if (before.size() + name.size() + after.size() <= room) {
    line += name;
  } else {
    const std::size_t fixed = before.size() + kCut.size() + after.size();
    // The sizes are unsigned, so the comparison keeps the subtraction from wrapping round; without
    // room the name is cut to nothing.
    line += name.substr(0, room > fixed ? room - fixed : 0);
    line += kCut;
  }
  line += after;
  print_at(sh, row, col, line);
}

void print_line_from(Shell& sh, int col, std::string_view text) {
  platform::Screen& screen = sh.screen();
  screen.locate(screen.row(), col);
  screen.print_line(text);
}

void blank_row(Shell& sh, int row, int col, int count) {
  print_at(sh, row, col, std::string(static_cast<std::size_t>(count), ' '));
}

void title_header(Shell& sh) {
  const std::string rule(26, '-');
  print_at(sh, 1, 8, rule + "     " + kProgramName + "     " + rule);
  sh.screen().locate(3, 8);
  sh.screen().print_line("-----  Tessaravendill Program for Child Mortality Estimation  -----");
  sh.screen().print_line();
}

void pause(platform::Clock& clock, double seconds) {
  constexpr double kDay = 86400.0;
  double previous = clock.seconds_since_midnight();
  double target = previous + seconds;
  // Past midnight the target is counted on the next day, once midnight is seen to pass: the
  // reading then drops below the one before. Seen by the drop, not by the target, midnight
  // cannot be missed when the clock is read too seldom to show every moment.
  bool before_midnight = target > kDay;
  // A pause of 10 seconds from 86395 has its target at 5 on the next day. The reading 86399 is
  // already above 5, so the flag must hold the pause until midnight has passed.
  if (before_midnight) target -= kDay;
  for (;;) {
    const double now = clock.seconds_since_midnight();
    if (now < previous) {
      if (!before_midnight) return;  // the target, at most midnight, has passed
      before_midnight = false;
    }
    previous = now;
    if (!before_midnight && now >= target) return;
    clock.idle();
  }
}

void pause(Shell& sh, double seconds) {
  // Shows what was printed before the wait starts, as the pause itself draws nothing.
  sh.console.present();
  pause(sh.clock, seconds);
}

void report(Shell& sh, int row, int col, int message) {
  sh.console.beep();
  print_at(sh, row, col, sh.state.message(message));
}

}  // namespace shell
