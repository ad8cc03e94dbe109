#include "frontend/shell/main_menu.h"

#include <string>

#include "frontend/shell/choice.h"
#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/places.h"

namespace shell {

namespace {

ScreenId credits(Shell& sh) {
  platform::Screen& screen = sh.screen();
  screen.print_line();
  screen.print_line(
      " NUVIR 1.0 - Brass estimates of child mortality in the Tessaravendill models.");
  screen.print(" Press any key to continue");
  wait_key(sh);
  return ScreenId::kMainMenu;
}

}  // namespace

ScreenId main_menu(Shell& sh) {
  RunState& s = sh.state;
  sh.screen().set_colour(platform::kNormal);
  sh.screen().clear();
  unguarded(sh, place::kCloseAll, [&] { sh.drives.close_all(); });
  sh.guard.disarm();  // whatever was interrupted starts afresh
  sh.keys.all_off();
  stop_keeping_work(sh);
  if (s.run_requested) return ScreenId::kRunEntry;

  print_at(sh, 25, 9,
           "Drive specifications        NUVIR : " + drive_text(s.program_drive) + "    INPUT : " +
               drive_text(s.input_drive) + "    OUTPUT : " + drive_text(s.output_drive));
  if (s.drive_changed_pending) {
    print_at(sh, 21, 1,
             "The default disk drive has been changed to " + drive_text(s.program_drive));
    s.drive_changed_pending = false;
  }
  title_header(sh);
  print_at(sh, 6, 37, "MAIN MENU");
  print_rows(sh, 9, 24,
             {"(1) Enter or modify input data", "(2) Run NUVIR",
              "(3) Print, view, copy or delete a data set", "(D) Change drive specifications",
              "(H) Help", "(X) Exit NUVIR"});

  const std::string answer = ask(sh, 18, 22, "Please select option and press ENTER: ");
  if (answer == "1") return ScreenId::kWorksheetPrompt;
  if (answer == "2") return ScreenId::kRunEntry;
  if (answer == "3") return ScreenId::kUtilityMenu;
  if (answer == "D" || answer == "d") return ScreenId::kDrives;
  if (answer == "H" || answer == "h") return ScreenId::kHelp;
  if (answer == "X" || answer == "x") return ScreenId::kExit;
  if (answer == "ZQW") return credits(sh);
  sh.console.beep();
  return ScreenId::kMainMenu;
}

ScreenId exit_screen(Shell& sh) {
  sh.keys.all_off();
  sh.screen().clear();
  print_at(sh, 12, 24, "Thank you for using NUVIR");
  pause(sh, 1);
  sh.screen().clear();
  return ScreenId::kEnd;
}

ScreenId file_listing(Shell& sh) {
  const char drive = sh.state.listing_drive;
  sh.screen().clear();
  sh.screen().print_line("These are the files on drive " + drive_text(drive));
  const FailureKind failed = guarded(sh, place::kFileListing, [&] {
    if (drive >= 'A' && drive <= 'D') sh.commands.run("DIR " + std::string(1, drive) + ":*.*/W/P");
  });
  if (failed) report(sh, 11, 1, message_of(failed));
  print_at(sh, 25, 23, "***  Press any key to continue  ***");
  sh.screen().locate(1, 1);
  wait_key(sh);
  return return_screen(sh.state.return_screen);
}

ScreenId return_screen(ReturnScreen screen) {
  switch (screen.number) {
    case return_to::kUtilityName.number:
      return ScreenId::kUtilityName;
    case return_to::kCopy.number:
      return ScreenId::kCopy;
    case return_to::kRunPrompt.number:
      return ScreenId::kRunPrompt;
    case return_to::kWorksheetPrompt.number:
      return ScreenId::kWorksheetPrompt;
    case return_to::kWorksheetCopy.number:
      return ScreenId::kWorksheetCopy;
    default:
      return ScreenId::kMainMenu;
  }
}

}  // namespace shell
