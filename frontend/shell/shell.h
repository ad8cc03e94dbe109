#pragma once
// The shell context every screen works on, and the registry of screens and of the failure
// handler. The loop that runs the screens is above them all (frontend/dispatcher.h).
#include <functional>
#include <map>

#include "frontend/shell/bindings.h"
#include "frontend/shell/guard.h"
#include "frontend/shell/run_state.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"

namespace shell {

// A screen draws, asks and returns the next screen.
using ScreenFn = std::function<ScreenId(Shell&)>;
// Where a failure that no guarded operation absorbed goes; returns the next screen.
using FailureHandler = std::function<ScreenId(Shell&, FailureNumber)>;

class Registry {
 public:
  void add(ScreenId id, ScreenFn fn) { screens_[id] = std::move(fn); }
  void add(FailureHandler handler) { failure_handler_ = std::move(handler); }

  // The screen registered for an id, or null.
  const ScreenFn* find(ScreenId id) const {
    const auto it = screens_.find(id);
    return it == screens_.end() ? nullptr : &it->second;
  }
  // The failure handler, or null when none is registered.
  const FailureHandler* failure_handler() const {
    return failure_handler_ ? &failure_handler_ : nullptr;
  }

 private:
  std::map<ScreenId, ScreenFn> screens_;
  FailureHandler failure_handler_;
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
  Place place;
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
inline void keep_work(Shell& sh, std::function<void(Shell&)> keeper) {
  sh.work_keeper = std::move(keeper);
  sh.console.keep_work(true);
}
inline void stop_keeping_work(Shell& sh) {
  sh.console.keep_work(false);
  sh.work_keeper = nullptr;
}

}  // namespace shell
