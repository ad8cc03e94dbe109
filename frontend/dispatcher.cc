/*
 * Runs the program as a loop in which the return value of a screen is the id of the next one,
 * until kEnd gives status 0 or kHalted gives 1. A screen may also leave by throwing: a Jump or a
 * Failure becomes a next id or a pending action, which runs on the following turn inside the same
 * try block, so what it throws is handled like a screen's own exception.
 */
#include "frontend/dispatcher.h"

#include <functional>

#include "frontend/shell/line_prompt.h"
#include "platform/failure.h"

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

ScreenId show(Shell& sh, ScreenId id) {
  const ScreenFn* screen = sh.screens.find(id);
  return screen ? (*screen)(sh) : not_built(sh);
}

}  // namespace

int run(Shell& sh, ScreenId first) {
  ScreenId next = first;
  // An action of a jump, or the failure handler, runs before the next screen.
  std::function<ScreenId()> pending;
  for (;;) {
    try {
      if (pending) {
        const auto step = std::move(pending);
        // A moved-from std::function holds an unspecified value, so it is emptied here; otherwise
        // the next turn could run the step again.
        pending = nullptr;
        next = step();
        continue;
      }
      if (next == ScreenId::kEnd) return 0;
      if (next == ScreenId::kHalted) return 1;
      next = show(sh, next);
    } catch (const Jump& jump) {
      if (jump.target.action)
        pending = [&sh, action = jump.target.action] { return action(sh); };
      else
        next = jump.target.screen;
    } catch (const platform::Failure& failure) {
      const FailureHandler* handler = sh.screens.failure_handler();
      if (!handler) throw;
      pending = [&sh, handle = *handler, number = FailureNumber(failure.number())] {
        return handle(sh, number);
      };
    } catch (const ProgramEnd& end) {
      return end.status;
    } catch (const platform::EndRequested&) {
      if (sh.work_keeper) sh.work_keeper(sh);
      throw;
    }
  }
}

}  // namespace shell
