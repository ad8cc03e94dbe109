#pragma once
// The shell context every screen works on, the screen registry and the dispatcher that runs
// screens one after another, and the helpers that guard a disk operation.
#include <deque>
#include <functional>
#include <map>

#include "frontend/shell/bindings.h"
#include "frontend/shell/guard.h"
#include "frontend/shell/run_state.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/printer.h"

namespace shell {

// A screen draws, asks and returns the next screen.
using ScreenFn = std::function<ScreenId(Shell&)>;

class Registry {
 public:
  void add(ScreenId id, ScreenFn fn) { screens_[id] = std::move(fn); }
  bool has(ScreenId id) const { return screens_.count(id) != 0; }
  // Runs the screen; one not registered says so and leads back to the main menu.
  ScreenId show(ScreenId id, Shell& sh) const;

 private:
  std::map<ScreenId, ScreenFn> screens_;
};

class Shell {
 public:
  Shell(platform::Console& console, platform::Drives& drives,
        platform::CommandInterpreter& commands, platform::Printer& printer, platform::Clock& clock)
      : console(console), drives(drives), commands(commands), printer(printer), clock(clock) {}

  platform::Console& console;
  platform::Drives& drives;
  platform::CommandInterpreter& commands;
  platform::Printer& printer;
  platform::Clock& clock;

  RunState state;
  Bindings keys;
  Guard guard;
  Registry screens;
  // The program place of the step running now; the stop notice names it.
  int place = 0;
  // Keys that arrived while printing was polled for function keys; read before the console.
  std::deque<platform::Key> typeahead;
  // Writes the work a screen keeps when the program is told to end or its terminal goes; set
  // by keep_work.
  std::function<void(Shell&)> work_keeper;

  platform::Screen& screen() { return console.screen(); }
};

// Ends the program at once with an exit status (for example after a fatal template error).
struct ProgramEnd {
  int status = 0;
};

// From now until the next main menu, Ctrl+C reaches the screens as a key (kCtrlC) instead of
// ending the program, and when the program is told to end (SIGTERM) or its terminal goes
// (SIGHUP), `keeper` writes what must not be lost before the program ends.
void keep_work(Shell& sh, std::function<void(Shell&)> keeper);
void stop_keeping_work(Shell& sh);

// Runs screens from the first one until the program ends; returns the exit status: 0 after
// the exit screen, non-zero after a stop notice. Jumps of the function keys and failures
// are caught here: a failure goes to the global failure handler. An end asked for by a signal
// (platform::EndRequested) lets the work keeper write, and goes on to the caller.
int run(Shell& sh, ScreenId first = ScreenId::kStartUp);

// Arms the guarded state and runs the operation. A disk failure of the seven kinds is
// absorbed (the rest of the operation is skipped) and its kind returned; 0 means success.
// Every other failure goes on to the global failure handler. The state is left as it is
// (still armed, or holding the kind) for the caller to read and disarm.
template <class Operation>
int guarded(Shell& sh, int place, Operation&& operation) {
  sh.place = place;
  sh.guard.arm();
  try {
    operation();
  } catch (const platform::Failure& f) {
    if (!sh.guard.absorb(f.number())) throw;
  }
  return sh.guard.kind();
}

// An operation whose failures go to the global failure handler, marked with its place.
template <class Operation>
decltype(auto) unguarded(Shell& sh, int place, Operation&& operation) {
  sh.place = place;
  return operation();
}

// Failure numbers the shell raises itself: reading past the end of a file.
inline constexpr int kInputPastEnd = 62;

}  // namespace shell
