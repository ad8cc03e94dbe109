#pragma once
// Every program place of the front end, each given once: the number the stop notice names
// for the step that was running. A screen takes its places from here and declares none of
// its own, so no two steps can share a number. Users quote these numbers: keep them.
#include "frontend/shell/guard.h"

namespace shell::place {

// 1xxx start-up.
inline constexpr Place kParmHere = 1010;
inline constexpr Place kParmOnDrive = 1020;
inline constexpr Place kChangeDrive = 1030;
inline constexpr Place kReadParm = 1040;
inline constexpr Place kStartupProgramFiles = 1050;

// 20xx the drives dialogue.
inline constexpr Place kDrivesProgramFiles = 2010;
inline constexpr Place kWriteParm = 2020;

// 24xx running the engine.
inline constexpr Place kProbeDataSet = 2410;
inline constexpr Place kCopyDataSet = 2420;
inline constexpr Place kProbeProgram = 2430;
inline constexpr Place kProbeOtherDrive = 2440;
inline constexpr Place kWriteNotice = 2450;
inline constexpr Place kWriteBatch = 2460;
inline constexpr Place kRunBatch = 2470;

// 25xx output routing.
inline constexpr Place kPrint = 2510;
inline constexpr Place kView = 2520;
inline constexpr Place kProbeTarget = 2530;
inline constexpr Place kCopySource = 2540;
inline constexpr Place kCopyTarget = 2550;
inline constexpr Place kCopyLine = 2560;
inline constexpr Place kCopyClose = 2570;

// 26xx the utility menu.
inline constexpr Place kProbeName = 2610;
inline constexpr Place kDeleteDataSet = 2620;

// 30xx the main menu and the F4 file listing.
inline constexpr Place kCloseAll = 3010;
inline constexpr Place kFileListing = 3020;

// 31xx-35xx the worksheet: 31xx its data set prompt, 32xx loading, 33xx page templates,
// 34xx saving, 35xx copying from another data set (F5).
inline constexpr Place kWorksheetProbe = 3120;
inline constexpr Place kRecoveryProbe = 3130;
inline constexpr Place kRecoveryDrop = 3140;
inline constexpr Place kLoadOpen = 3210;
inline constexpr Place kLoadRead = 3220;
inline constexpr Place kTemplateOpen = 3310;
inline constexpr Place kTemplateRead = 3320;
inline constexpr Place kWorksheetSave = 3410;
inline constexpr Place kWorksheetCopyProbe = 3510;

// 5xxx help: the general help, then the worksheet's.
inline constexpr Place kOpenGeneralHelp = 5010;
inline constexpr Place kReadGeneralHelp = 5020;
inline constexpr Place kOpenWorksheetHelp = 5030;
inline constexpr Place kReadWorksheetHelp = 5040;

// 7xxx the error screen and the disk-error prompt.
inline constexpr Place kErrorHelpFile = 7010;
inline constexpr Place kDiskErrorSource = 7020;
inline constexpr Place kDiskErrorTarget = 7030;

// Every place above, for the checks that each stands once.
inline constexpr Place kAll[] = {kParmHere,
                                 kParmOnDrive,
                                 kChangeDrive,
                                 kReadParm,
                                 kStartupProgramFiles,
                                 kDrivesProgramFiles,
                                 kWriteParm,
                                 kProbeDataSet,
                                 kCopyDataSet,
                                 kProbeProgram,
                                 kProbeOtherDrive,
                                 kWriteNotice,
                                 kWriteBatch,
                                 kRunBatch,
                                 kPrint,
                                 kView,
                                 kProbeTarget,
                                 kCopySource,
                                 kCopyTarget,
                                 kCopyLine,
                                 kCopyClose,
                                 kProbeName,
                                 kDeleteDataSet,
                                 kCloseAll,
                                 kFileListing,
                                 kWorksheetProbe,
                                 kRecoveryProbe,
                                 kRecoveryDrop,
                                 kLoadOpen,
                                 kLoadRead,
                                 kTemplateOpen,
                                 kTemplateRead,
                                 kWorksheetSave,
                                 kWorksheetCopyProbe,
                                 kOpenGeneralHelp,
                                 kReadGeneralHelp,
                                 kOpenWorksheetHelp,
                                 kReadWorksheetHelp,
                                 kErrorHelpFile,
                                 kDiskErrorSource,
                                 kDiskErrorTarget};

}  // namespace shell::place
