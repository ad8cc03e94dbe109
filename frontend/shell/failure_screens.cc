#include "frontend/shell/failure_screens.h"

#include <array>
#include <string>

#include "frontend/shell/prompt.h"

namespace shell {

namespace {

namespace place {
inline constexpr int kErrorHelpFile = 7010;
inline constexpr int kDiskErrorSource = 7020;
inline constexpr int kDiskErrorTarget = 7030;
}  // namespace place

// Row 14 of the disk-error prompt, by failure kind 1 to 7 (kind 7 has none).
const std::array<const char*, 7> kCopyAdvice = {
    "ERROR - Please                                 ",
    "ERROR - Please                                 ",
    "Change disks and press c to copy or            ",
    "Remove write protect tab and press c to copy or",
    "Press c to make copy or                        ",
    "Please correct drive specifications, but first ",
    nullptr,
};
const std::array<const char*, 7> kSaveAdvice = {
    "ERROR - Please                                 ",
    "ERROR - Please                                 ",
    "Change disks and press c to save or            ",
    "Remove write protect tab and press c to save or",
    "Press c to save or                             ",
    "Please correct drive specifications, but first ",
    nullptr,
};

}  // namespace

ScreenId handle_failure(Shell& sh, int number) {
  // The interrupted screen is abandoned: its bindings go with it.
  sh.keys.all_off();
  sh.screen().set_colour(platform::kNormal);
  sh.screen().clear();
  if (number == platform::failure::kFileAlreadyOpen ||
      number == platform::failure::kPermissionDenied)
    return error_screen(sh, number);
  return stop_notice(sh, number);
}

ScreenId error_screen(Shell& sh, int number) {
  platform::Screen& screen = sh.screen();
  screen.clear();
  title_header(sh);
  print_at(sh, 9, 31, "*****  ERROR  *****");
  screen.locate(12, 1);
  try {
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
    return stop_notice(sh, f.number());
  }
  screen.print_line();
  screen.print_line();
  print_line_from(sh, 21, "Press any key to activate the Main Menu.");
  wait_key(sh);
  return ScreenId::kMainMenu;
}

ScreenId stop_notice(Shell& sh, int number) {
  print_at(sh, 1, 1,
           "An error has occured in line : " + std::to_string(sh.place) + "  of the program.");
  print_at(sh, 2, 1,
           "Look up this error code in the C++ programming language manual: " +
               std::to_string(number) + ".");
  sh.screen().locate(3, 1);
  sh.console.present();
  return ScreenId::kHalted;
}

DiskErrorChoice disk_error_prompt(Shell& sh, DiskErrorVariant variant, int kind,
                                  platform::TextFile* source, platform::TextFile* target) {
  platform::Screen& screen = sh.screen();
  screen.clear();
  title_header(sh);
  if (source) unguarded(sh, place::kDiskErrorSource, [&] { sh.drives.close(*source); });
  if (target) {
    if (guarded(sh, place::kDiskErrorTarget, [&] { sh.drives.close(*target); }) != 0)
      sh.drives.abandon(*target);
    sh.guard.disarm();
  }
  sh.console.beep();

  const bool copy = variant == DiskErrorVariant::kCopy;
  const int col = copy ? 10 : 12;
  const bool known = kind >= 1 && kind <= 7;
  if (known) print_at(sh, 12, col, sh.state.message(kind));
  const char* advice = known ? (copy ? kCopyAdvice : kSaveAdvice)[kind - 1] : nullptr;
  int row = 14;
  if (advice) print_at(sh, row++, col, advice);
  print_at(sh, row, col,
           copy ? "press q to quit copying and return to Utility Menu"
                : "press q to quit saving and return to Main Menu");

  for (;;) {
    const platform::Key k = wait_key(sh);
    if (k.extended()) continue;
    const bool again = k.code == 'c' || k.code == 'C';
    const bool quit = k.code == 'q' || k.code == 'Q';
    if (!again && !quit) continue;
    for (int r = 18; r <= 21; ++r) blank_row(sh, r);
    return again ? DiskErrorChoice::kTryAgain : DiskErrorChoice::kQuit;
  }
}

}  // namespace shell
