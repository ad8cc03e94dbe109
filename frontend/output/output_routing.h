#pragma once
// Where a report goes: the output-destination menu after a run, and the three routines it
// and the utility menu lead to: printing, the viewer and the copy to disk.
#include <string>

#include "frontend/shell/shell.h"

namespace shell {

// The file the routines read: output.res on the program drive for the last run, else the
// data set on the source drive.
std::string source_spec(const RunState& state);
// Where the copy goes: the output drive after a run, the source drive in the utility.
char target_drive(const RunState& state);
// The menu a routine ends in, and where F3 leads: by the activity.
ScreenId activity_menu(const RunState& state);

// The top of a data set name screen of the utility and of the copy: the footer with F4,
// the listing of the drive (back to return_screen) and the title header.
void begin_name_screen(Shell& sh, char drive, ReturnScreen return_screen);

ScreenId output_menu(Shell& sh);
ScreenId print_screen(Shell& sh);
ScreenId view_screen(Shell& sh);
// The target name prompt (F4 return screen 2), the existing-name dialogue and the copying.
ScreenId copy_screen(Shell& sh);

void register_routing_screens(Registry& registry);

}  // namespace shell
