#pragma once
// The disk-error prompt with which copying and saving recover from the failure kind of a
// guarded operation: try again, or quit.
#include "frontend/shell/shell.h"
#include "platform/drives.h"

namespace shell {

enum class DiskErrorVariant { kCopy, kSave };
enum class DiskErrorChoice { kTryAgain, kQuit };

// The disk-error prompt for a failure kind. Closes the files it
// is given (source may be null; the target's close is guarded), reports the kind and waits
// for c (try again) or q (quit). The caller leaves for the utility menu (copy) or the main
// menu (save) after kQuit. The files given are closed afterwards and must not be used.
DiskErrorChoice disk_error_prompt(Shell& sh, DiskErrorVariant variant, FailureKind kind,
                                  platform::TextFile* source, platform::TextFile* target);

}  // namespace shell
