/*
 * Turns a failure that reached the shell's handler into the next screen: an explanation read from
 * a res file and then the main menu, or a two-line notice and the halt. The handler first drops
 * the key bindings and clears the screen, so nothing of the failed screen stays active. When the
 * explanation cannot be read, the error screen falls back to the stop notice itself, and the
 * second failure does not come back to the handler.
 */
#include "frontend/shell/failure_screens.h"

#include <string>

#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"
#include "platform/failure.h"

namespace shell {

ScreenId handle_failure(Shell& sh, FailureNumber failure) {
  const int number = failure.value;
  // The interrupted screen is abandoned: its bindings go with it.
  sh.keys.all_off();
  sh.screen().set_colour(platform::kNormal);
  sh.screen().clear();
  if (number == platform::failure::kFileAlreadyOpen ||
      number == platform::failure::kPermissionDenied)
    return error_screen(sh, failure);
  return stop_notice(sh, failure);
}

ScreenId error_screen(Shell& sh, FailureNumber failure) {
  const int number = failure.value;
  platform::Screen& screen = sh.screen();
  screen.clear();
  title_header(sh);
  print_at(sh, 9, 31, "*****  ERROR  *****");
  screen.locate(12, 1);
  try {
    // This sets sh.place anew, so a stop notice that follows names this step and its failure, not
    // the one that led here.
    unguarded(sh, place::kErrorHelpFile, [&] {
      const std::string spec =
          file_spec(sh.state.program_drive, "er" + std::to_string(number) + ".res");
      platform::TextFile& file = sh.drives.open_input(spec);
      std::string line;
      while (file.read_line(line)) screen.print_line(line);
      sh.drives.close(file);
    });
  } catch (const platform::Failure& f) {
    // Without its help file the error cannot be explained: the program stops instead.
    screen.clear();
    return stop_notice(sh, FailureNumber(f.number()));
  }
  screen.print_line();
  screen.print_line();
  print_line_from(sh, 21, "Press any key to activate the Main Menu.");
  wait_key(sh);
  return ScreenId::kMainMenu;
}

ScreenId stop_notice(Shell& sh, FailureNumber failure) {
  print_at(
      sh, 1, 1,
      "An error has occured in line : " + std::to_string(sh.place.number) + "  of the program.");
  print_at(sh, 2, 1,
           "Look up this error code in the C++ programming language manual: " +
               std::to_string(failure.value) + ".");
  sh.screen().locate(3, 1);
  // No key is awaited after the notice, so it is put on the display here.
  sh.console.present();
  return ScreenId::kHalted;
}

}  // namespace shell
