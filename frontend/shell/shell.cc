/*
 * Runs the program as a loop in which each screen returns the id of the next. A jump, a failure or
 * a program end leaves a screen by exception and is turned here into the next step or the exit
 * status. Jump actions and failure handling wait in `pending` and run inside the same try block,
 * so whatever they throw is caught too.
 */
#include "frontend/shell/shell.h"

#include "frontend/shell/failure_screens.h"
#include "frontend/shell/prompt.h"

namespace shell {

namespace {

// The screen of a function whose screens are not part of this build.
ScreenId not_built(Shell& sh) {
  sh.screen().clear();
  title_header(sh);
  print_at(sh, 10, 20, "This function of NUVIR is not built yet.");
  print_at(sh, 14, 20, "Press any key to return to the Main Menu");
  wait_key(sh);
  return ScreenId::kMainMenu;
}

}  // namespace

ScreenId Registry::show(ScreenId id, Shell& sh) const {
  const auto it = screens_.find(id);
  if (it == screens_.end()) return not_built(sh);
  return it->second(sh);
}

void keep_work(Shell& sh, std::function<void(Shell&)> keeper) {
  sh.work_keeper = std::move(keeper);
  sh.console.keep_work(true);
}

void stop_keeping_work(Shell& sh) {
  sh.console.keep_work(false);
  sh.work_keeper = nullptr;
}

int run(Shell& sh, ScreenId first) {
  ScreenId next = first;
  // An action of a jump, or the failure handler, runs before the next screen.
  std::function<ScreenId()> pending;
  for (;;) {
    try {
      if (pending) {
        const auto step = std::move(pending);
        // A moved-from std::function is left in an unspecified state, so it is emptied before the
        // step runs.
        pending = nullptr;
        next = step();
        continue;
      }
      if (next == ScreenId::kEnd) return 0;
      if (next == ScreenId::kHalted) return 1;
      next = sh.screens.show(next, sh);
    } catch (const Jump& jump) {
      if (jump.target.action)
        pending = [&sh, action = jump.target.action] { return action(sh); };
      else
        next = jump.target.screen;
    } catch (const platform::Failure& failure) {
      // Copies the number, since the failure object is gone once the catch block ends.
      pending = [&sh, number = failure.number()] { return handle_failure(sh, number); };
    } catch (const ProgramEnd& end) {
      return end.status;
    } catch (const platform::EndRequested&) {
      if (sh.work_keeper) sh.work_keeper(sh);
      throw;
    }
  }
}

}  // namespace shell
