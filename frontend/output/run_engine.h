#pragma once
// Running the engine: the input data set prompt, the copy to input.res, the failure notice
// pre-written into output.res, mortrun.bat, the diskette check and the run itself.
#include <string>

#include "frontend/shell/shell.h"

namespace shell {

// The two lines output.res holds until the engine writes its report.
std::string failure_notice_line1(const RunState& state);
std::string failure_notice_line2();

// Main menu answer 2 and the worksheet's run key.
ScreenId run_entry(Shell& sh);
// The input data set prompt (F4 return screen 3); runs the engine and leads on to the
// output-destination menu, or, when zelk stopped on a file error, shows its message and
// leads back to the main menu.
ScreenId run_prompt(Shell& sh);

// Registers both screens. The run teaches the command interpreter "mortrun" before it uses it.
void register_run_screens(Registry& registry);

}  // namespace shell
