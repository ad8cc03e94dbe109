#pragma once
// The console: the screen model, keys in, the beep. Two backends: the real terminal
// (ncurses, console_curses.h) and a scripted one for tests (console_scripted.h).
#include <csignal>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/screen.h"

namespace platform {

// Thrown by the waits when the program has been told to end (SIGTERM) or its terminal has
// gone (SIGHUP, or input that can no longer be read), so that the work in hand can still be
// written before the program ends with that signal.
struct EndRequested : std::runtime_error {
  explicit EndRequested(int signal)
      : std::runtime_error(signal == SIGHUP ? "the terminal is gone" : "told to end"),
        signal(signal) {}
  int signal;
};

class Console {
 public:
  virtual ~Console() = default;

  // While work is kept (typed data that is not saved), Ctrl+C arrives as the key kCtrlC
  // instead of ending the program, and SIGTERM and SIGHUP no longer end it at once: the next
  // wait throws EndRequested. Otherwise those signals end the program where it stands. Input
  // that can no longer be read is a hang-up either way.
  virtual void keep_work(bool on) { keeping_work_ = on; }
  bool keeping_work() const { return keeping_work_; }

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
  bool keeping_work_ = false;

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
