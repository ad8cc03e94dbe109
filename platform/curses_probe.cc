// A small program for the terminal tests: draws a known screen, then shows the code of
// every key until q, then reads one answer. With an argument it leaves in one of the ways
// the terminal must survive: segv, abort, throw, exit, wait (for a signal from outside); or,
// with keep, keeps work and shows keys until a signal ends it (exit status 100 + signal).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/console_curses.h"

using namespace platform;

namespace {

void draw_known_screen(Console& console) {
  Screen& s = console.screen();
  s.set_key_line_hidden(true);
  s.print("NUVIR terminal probe");
  s.locate(2, 5);
  s.set_colour(kBright);
  s.print("bright");
  s.set_colour(kInverse);
  s.locate(3, 5);
  s.print("inverse");
  s.set_colour(kNormal);
  s.locate(25, 1);
  s.print("row 25 footer");
  s.locate(4, 1);
  s.print("ready");
  console.present();
}

void show_pid(Screen& s) {
  s.locate(6, 1);
  s.print("pid " + std::to_string(::getpid()));
}

// The ways of leaving that never come back; any other `how` returns.
void leave_as_asked(const std::string& how, Console& console) {
  if (how == "segv") std::raise(SIGSEGV);
  if (how == "abort") std::abort();
  if (how == "throw") throw std::runtime_error("probe");
  if (how == "exit") std::exit(3);
  if (how == "wait") {
    show_pid(console.screen());
    for (;;) console.read_key();
  }
}

// Shows keys with work kept until a signal ends it; the exit status tells which signal.
int keep_work_until_signal(Console& console) {
  Screen& s = console.screen();
  console.keep_work(true);
  show_pid(s);
  try {
    for (int n = 1;; ++n) {
      const Key k = console.read_key();
      s.locate(5, 1);
      s.print("key " + std::to_string(k.code) + " " + std::to_string(k.scan) + " #" +
              std::to_string(n) + "    ");
    }
  } catch (const EndRequested& end) {
    return 100 + end.signal;
  }
}

void show_keys_until_q(Console& console) {
  Screen& s = console.screen();
  for (int n = 0;; ++n) {
    const Key k = console.read_key();
    if (k == key::character('q')) break;
    s.locate(5, 1);
    s.print(std::string(40, ' '));
    s.locate(5, 1);
    s.print("key " + std::to_string(k.code) + " " + std::to_string(k.scan) + " #" +
            std::to_string(n + 1));
  }
}

void read_one_answer(Console& console) {
  Screen& s = console.screen();
  s.locate(10, 1);
  s.print("answer> ");
  const LineInput in = read_line(console);
  std::string keys;
  for (int f : in.function_keys) keys += " F" + std::to_string(f);
  s.print("got [" + in.text + "]" + keys);
  s.locate(12, 1);
  s.print("press a key to end");
  console.read_key();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "";
  auto console = make_curses_console();
  draw_known_screen(*console);
  leave_as_asked(how, *console);
  if (how == "keep") return keep_work_until_signal(*console);
  show_keys_until_q(*console);
  read_one_answer(*console);
  return 0;
}
