#pragma once
// The console: the screen model, keys in, the beep. Two backends: the real terminal
// (ncurses, console_curses.h) and a scripted one for tests (console_scripted.h).
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/screen.h"

namespace platform {

class Console {
 public:
  virtual ~Console() = default;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Waits for one key from the keyboard, without echo. The screen is shown before waiting.
  virtual Key read_key() = 0;
  // A key if one is waiting at the keyboard, without waiting.
  virtual std::optional<Key> poll_key() = 0;

  // Keeps a key that was polled while the program was busy for whoever reads next.
  void type_ahead(Key k) { typed_ahead_.push_back(k); }
  // The keys kept, oldest first.
  const std::deque<Key>& typed_ahead() const { return typed_ahead_; }
  // The oldest key kept, else one from the keyboard (read_key). The prompts read here, so
  // keys typed ahead are read as if typed now.
  Key take_key();

  virtual void beep() = 0;
  // Shows the screen model now (the terminal backend draws; the scripted one does nothing).
  virtual void present() = 0;

 protected:
  Screen screen_;

 private:
  std::deque<Key> typed_ahead_;
};

// One typed answer: the text, and every function key (1..10) pressed while it was typed,
// in the order pressed. The keys act only once ENTER has ended the answer.
struct LineInput {
  std::string text;
  std::vector<int> function_keys;
};

// The longest answer a prompt takes; further characters are refused with a beep.
inline constexpr std::size_t kMaxLineLength = 255;

// Line input after a prompt, from take_key: characters are echoed at the cursor, Backspace takes
// the last one back (on the screen too), ENTER ends the answer and, as on the PC, moves the cursor
// to column 1 of the next row (scrolling the window on row 24). Only printable characters (codes 32
// to 126) are taken; control characters and other extended keys are ignored. The text is returned
// exactly as typed: blanks are not trimmed.
LineInput read_line(Console& console);

}  // namespace platform
