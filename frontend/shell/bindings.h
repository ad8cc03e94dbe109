#pragma once
// Function-key bindings. A bound key takes effect where the program next waits for input:
// the wait throws a Jump to the bound target, which the dispatcher catches and follows.
#include <array>
#include <functional>
#include <optional>

namespace shell {

class Shell;

// Every screen of the front end, so that any screen can lead to any other. A screen not
// registered yet shows that its function is not built and goes back to the main menu.
enum class ScreenId {
  // the shell
  kStartUp,
  kMainMenu,
  kExit,
  kDrives,           // drive specifications, full form (main menu D)
  kDrivesAtStartUp,  // drive specifications, start-up form
  kHelp,
  kFileListing,  // F4
  // running the engine
  kRunEntry,   // main menu 2 and the worksheet's run key
  kRunPrompt,  // its input data set prompt (F4 return screen 3)
  // output routing
  kOutputMenu,
  kPrint,
  kView,
  kCopy,  // target name prompt (F4 return screen 2)
  // utility
  kUtilityMenu,
  kKindQuestion,
  kUtilityName,  // data set name prompt (F4 return screen 1)
  kDelete,
  // worksheet
  kWorksheetPrompt,  // "Which data set do you wish to edit?" (F4 return screen 4)
  kWorksheetPage,    // draws the page on show
  kWorksheetCopy,    // copy data from another data set (F5; F4 return screen 5)
  // the ends of the program
  kEnd,     // normal end
  kHalted,  // after the stop notice
};

// Where the F4 file listing goes back to: the number of the screen that offered it, 1 to 5
// (return_to). Any other number leads to the main menu.
struct ReturnScreen {
  constexpr ReturnScreen(int n = 0) : number(n) {}
  int number;
  friend constexpr bool operator==(ReturnScreen, ReturnScreen) = default;
};

namespace return_to {
inline constexpr ReturnScreen kUtilityName = 1;
inline constexpr ReturnScreen kCopy = 2;
inline constexpr ReturnScreen kRunPrompt = 3;
inline constexpr ReturnScreen kWorksheetPrompt = 4;
inline constexpr ReturnScreen kWorksheetCopy = 5;
}  // namespace return_to

// What a binding leads to: a screen, or an action that does something first (reset the
// printer, save the worksheet) and then names the next screen.
using Action = std::function<ScreenId(Shell&)>;

struct Target {
  ScreenId screen = ScreenId::kMainMenu;
  Action action;  // when set, it runs and its answer is the next screen
  ScreenId follow(Shell& sh) const { return action ? action(sh) : screen; }
};

inline Target to(ScreenId screen) {
  return Target{screen, {}};
}
inline Target to(Action action) {
  return Target{ScreenId::kMainMenu, std::move(action)};
}

// Thrown by the waits when a bound function key is pressed.
struct Jump {
  int function_key = 0;
  Target target;
};

// Bindings of F1 to F10.
class Bindings {
 public:
  void bind(int function_key, Target target) { slot(function_key) = std::move(target); }
  void off(int function_key) { slot(function_key).reset(); }
  void all_off() {
    for (auto& s : slots_) s.reset();
  }
  // The binding of a key, or null.
  const Target* find(int function_key) const {
    if (function_key < 1 || function_key > 10) return nullptr;
    const auto& s = slots_[function_key - 1];
    return s ? &*s : nullptr;
  }
  bool bound(int function_key) const { return find(function_key) != nullptr; }

 private:
  std::optional<Target>& slot(int function_key) { return slots_.at(function_key - 1); }
  std::array<std::optional<Target>, 10> slots_;
};

}  // namespace shell
