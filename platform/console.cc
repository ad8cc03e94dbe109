#include "platform/console.h"

#include <cstdint>

namespace platform {

namespace {

// Where an echoed character stands: its row counted with the scrolls of the window so far,
// so that it can still be found after the window has moved up.
struct Echo {
  std::uint64_t line = 0;
  int col = 0;
  bool shown = false;  // false when it fell off the end of row 25
};

bool takes_character(int code) {
  return code >= 32 && code <= 126;
}

Echo echo(Screen& screen, char ch) {
  const bool dropped = screen.wrap_pending() && screen.row() == kRows;
  screen.print(std::string_view(&ch, 1));
  if (dropped) return {};
  const int col = screen.wrap_pending() ? kCols : screen.col() - 1;
  return {screen.row() + screen.scrolls(), col, true};
}

void erase(Screen& screen, const Echo& e) {
  if (!e.shown) return;
  const auto row = static_cast<std::int64_t>(e.line) - static_cast<std::int64_t>(screen.scrolls());
  if (row < 1) {  // scrolled out of the window: nothing left to erase
    screen.locate(1, 1);
    return;
  }
  screen.locate(static_cast<int>(row), e.col);
  screen.print(" ");
  screen.locate(static_cast<int>(row), e.col);
}

}  // namespace

Key Console::take_key() {
  if (typed_ahead_.empty()) return read_key();
  const Key k = typed_ahead_.front();
  typed_ahead_.pop_front();
  return k;
}

LineInput read_line(Console& console) {
  Screen& screen = console.screen();
  LineInput input;
  std::vector<Echo> echoes;
  for (;;) {
    const Key k = console.take_key();
    if (int f = key::function_number(k)) {
      input.function_keys.push_back(f);
      continue;
    }
    if (k.extended()) continue;
    if (k.code == key::kEnter) break;
    if (k.code == key::kBackspace) {
      if (input.text.empty()) continue;
      input.text.pop_back();
      erase(screen, echoes.back());
      echoes.pop_back();
      continue;
    }
    if (!takes_character(k.code)) continue;
    if (input.text.size() >= kMaxLineLength) {
      console.beep();
      continue;
    }
    const char ch = static_cast<char>(k.code);
    input.text.push_back(ch);
    echoes.push_back(echo(screen, ch));
  }
  screen.print_line();
  return input;
}

}  // namespace platform
