/*
 * Puts the first 23 lines of a help text on screen rows 1 to 23, adds a prompt on row 25 and
 * returns once a key has been pressed.
 */
#include "frontend/worksheet/help.h"

#include <string>

#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"

namespace worksheet {

void worksheet_help(shell::Shell& sh) {
  const std::string name = "hs" + sh.state.program_name + ".res";
  platform::TextFile& file =
      shell::unguarded(sh, shell::place::kOpenWorksheetHelp, [&]() -> platform::TextFile& {
        return sh.drives.open_input(shell::file_spec(sh.state.input_drive, name));
      });
  sh.screen().clear();
  shell::unguarded(sh, shell::place::kReadWorksheetHelp, [&] {
    // File line n lands on row n; a file that runs out before row 23 fails here.
    for (int row = 1; row <= 23; ++row)
      shell::print_at(sh, row, 1, shell::read_required_line(file, "help file ends early"));
    sh.drives.close(file);
  });
  shell::print_at(sh, 25, 23, "Press any key to continue editing");
  shell::wait_key(sh);
}

}  // namespace worksheet
