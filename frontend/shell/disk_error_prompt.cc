/*
 * Shows what went wrong in a copy or save and waits for the decision to try again or quit. The
 * files are closed before the wait, since a bound function key can leave it through a Jump and the
 * caller would not get control back. The failure kind selects both the message and the advice row.
 */
#include "frontend/shell/disk_error_prompt.h"

#include <array>

#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/places.h"

namespace shell {

namespace {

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

DiskErrorChoice disk_error_prompt(Shell& sh, DiskErrorVariant variant, FailureKind kind,
                                  platform::TextFile* source, platform::TextFile* target) {
  platform::Screen& screen = sh.screen();
  screen.clear();
  title_header(sh);
  if (source) unguarded(sh, place::kDiskErrorSource, [&] { sh.drives.close(*source); });
  if (target) {
    // Closing may fail again on the disk that caused the trouble. Such a failure is absorbed, and
    // the file is then abandoned so that the prompt still appears.
    if (guarded(sh, place::kDiskErrorTarget, [&] { sh.drives.close(*target); }) != kind::kNone)
      sh.drives.abandon(*target);
  }
  sh.console.beep();

  const bool copy = variant == DiskErrorVariant::kCopy;
  const int col = copy ? 10 : 12;
  const bool known = kind != kind::kNone;
  if (known) print_at(sh, 12, col, sh.state.message(message_of(kind)));
  // Kinds count from 1 and the tables from 0. Without advice, as for kind 7, row is not advanced
  // and the quit line moves up from row 15 to row 14.
  const char* advice = known ? (copy ? kCopyAdvice : kSaveAdvice)[kind - 1] : nullptr;
  int row = 14;
  if (advice) print_at(sh, row++, col, advice);
  print_at(sh, row, col,
           copy ? "press q to quit copying and return to Utility Menu"
                : "press q to quit saving and return to Main Menu");

  for (;;) {
    const platform::Key k = wait_key(sh);
    // Extended keys are skipped before their code is compared with the letters.
    if (k.extended()) continue;
    const bool again = k.code == 'c' || k.code == 'C';
    const bool quit = k.code == 'q' || k.code == 'Q';
    if (!again && !quit) continue;
    for (int r = 18; r <= 21; ++r) blank_row(sh, r);
    return again ? DiskErrorChoice::kTryAgain : DiskErrorChoice::kQuit;
  }
}

}  // namespace shell
