/*
 * Ties each screen id to the function that draws it, so that a screen can name its successor by id
 * alone.
 */
#include "frontend/shell/screens.h"

#include "frontend/shell/drive_spec.h"
#include "frontend/shell/failure_screens.h"
#include "frontend/shell/help.h"
#include "frontend/shell/main_menu.h"
#include "frontend/shell/startup.h"

namespace shell {

void register_shell_screens(Registry& r) {
  r.add(ScreenId::kStartUp, start_up);
  r.add(ScreenId::kMainMenu, main_menu);
  r.add(ScreenId::kExit, exit_screen);
  r.add(ScreenId::kDrives, [](Shell& sh) { return drive_procedure(sh, DriveForm::kFull); });
  r.add(ScreenId::kDrivesAtStartUp,
        [](Shell& sh) { return drive_procedure(sh, DriveForm::kStartUp); });
  r.add(ScreenId::kHelp, general_help);
  r.add(ScreenId::kFileListing, file_listing);
  // Without an id this picks the overload that sets the single failure handler; a further call
  // would replace it.
  r.add(handle_failure);
}

}  // namespace shell
