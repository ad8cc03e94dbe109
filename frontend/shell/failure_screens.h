#pragma once
// Where failures that no guarded operation absorbed end up: the error screen, which shows an
// error help file and leads to the main menu, or the stop notice, which ends the program.
// Also the disk-error prompt with which copying and saving recover from a failure kind.
#include "frontend/shell/shell.h"

namespace shell {

// The global failure handler, for a failure that was not absorbed: the error screen for 55
// and 70, the stop notice for every other number. Returns the next screen.
ScreenId handle_failure(Shell& sh, int number);

// Shows er<number>.res from the program drive; returns the main menu.
ScreenId error_screen(Shell& sh, int number);

// Names the program place (sh.place) and the failure number; returns kHalted.
ScreenId stop_notice(Shell& sh, int number);

enum class DiskErrorVariant { kCopy, kSave };
enum class DiskErrorChoice { kTryAgain, kQuit };

// The disk-error prompt for the failure kind held by the guarded state. Closes the files it
// is given (source may be null; the target's close is guarded), reports the kind and waits
// for c (try again) or q (quit). The caller leaves for the utility menu (copy) or the main
// menu (save) after kQuit. The files given are closed afterwards and must not be used.
DiskErrorChoice disk_error_prompt(Shell& sh, DiskErrorVariant variant, int kind,
                                  platform::TextFile* source, platform::TextFile* target);

}  // namespace shell
