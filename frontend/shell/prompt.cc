#include "frontend/shell/prompt.h"

#include <cmath>

#include "platform/console.h"

namespace shell {

namespace {

platform::Key next_key(Shell& sh) {
  if (!sh.typeahead.empty()) {
    const platform::Key k = sh.typeahead.front();
    sh.typeahead.pop_front();
    return k;
  }
  return sh.console.read_key();
}

[[noreturn]] void jump(int function_key, const Target& target) {
  throw Jump{function_key, target};
}

// Keys typed during printing come first: they are taken into the answer as typed.
bool take_typeahead(Shell& sh, platform::LineInput& input) {
  platform::Screen& screen = sh.screen();
  while (!sh.typeahead.empty()) {
    const platform::Key k = next_key(sh);
    if (const int f = platform::key::function_number(k)) {
      input.function_keys.push_back(f);
    } else if (k.extended()) {
      continue;
    } else if (k.code == platform::key::kEnter) {
      screen.print_line();
      return true;
    } else if (k.code == platform::key::kBackspace) {
      if (input.text.empty()) continue;
      input.text.pop_back();
      if (screen.col() > 1) {
        screen.locate(screen.row(), screen.col() - 1);
        screen.print(" ");
        screen.locate(screen.row(), screen.col() - 1);
      }
    } else if (k.code >= 32 && k.code <= 126 && input.text.size() < platform::kMaxLineLength) {
      const char ch = static_cast<char>(k.code);
      input.text.push_back(ch);
      screen.print(std::string_view(&ch, 1));
    }
  }
  return false;
}

}  // namespace

platform::Key wait_key(Shell& sh) {
  const platform::Key k = next_key(sh);
  if (const int f = platform::key::function_number(k)) {
    if (const Target* t = sh.keys.find(f)) jump(f, *t);
  }
  return k;
}

std::string ask(Shell& sh, std::string_view prompt) {
  sh.screen().print(prompt);
  platform::LineInput input;
  if (!take_typeahead(sh, input)) {
    platform::LineInput rest = platform::read_line(sh.console);
    input.text += rest.text;
    input.function_keys.insert(input.function_keys.end(), rest.function_keys.begin(),
                               rest.function_keys.end());
  }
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
    sh.typeahead.push_back(*k);
  }
}

void print_at(Shell& sh, int row, int col, std::string_view text) {
  sh.screen().locate(row, col);
  sh.screen().print(text);
}

void print_name_at(Shell& sh, int row, int col, std::string_view before, std::string_view name,
                   std::string_view after) {
  constexpr std::string_view kCut = "...";
  const std::size_t room = static_cast<std::size_t>(platform::kCols - col + 1);
  std::string line(before);
  if (before.size() + name.size() + after.size() <= room) {
    line += name;
  } else {
    const std::size_t fixed = before.size() + kCut.size() + after.size();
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
  sh.console.present();
  pause(sh.clock, seconds);
}

void report(Shell& sh, int row, int col, int message) {
  sh.console.beep();
  print_at(sh, row, col, sh.state.message(message));
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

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
      for (; digit(j); ++j) exponent = std::min(exponent * 10 + (text[j] - '0'), 9999);
      value *= std::pow(10.0, exp_sign * exponent);
    }
  }
  return sign * value;
}

long nearest_even(double value) {
  constexpr double kLimit = 1e15;
  if (!(value > -kLimit)) return static_cast<long>(-kLimit);
  if (!(value < kLimit)) return static_cast<long>(kLimit);
  return static_cast<long>(std::nearbyint(value));  // the default rounding: halves to even
}

int ask_choice(Shell& sh, int row, int col, std::string_view prompt, int highest) {
  const double value = numeric_value(ask(sh, row, col, prompt));
  if (value >= 1 && value <= highest) return static_cast<int>(nearest_even(value));
  sh.console.beep();
  return 0;
}

void print_rows(Shell& sh, int row, int col, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) print_at(sh, row++, col, line);
}

int name_rule_message(std::string_view name) {
  if (name.empty()) return 10;
  if (name.size() >= 4 && upper(name.substr(name.size() - 4)) == ".RES") return 9;
  return 0;
}

std::string file_spec(char drive, std::string_view name) {
  return drive_text(drive) + ":" + std::string(name);
}

int probe(Shell& sh, int place, const std::string& spec) {
  return guarded(sh, place, [&] {
    platform::TextFile& f = sh.drives.open_input(spec);
    sh.drives.close(f);
  });
}

void bind_file_listing(Shell& sh, char drive, int return_screen) {
  sh.state.listing_drive = drive;
  sh.state.return_screen = return_screen;
  sh.keys.bind(4, to(ScreenId::kFileListing));
}

}  // namespace shell
