/*
 * Shows a help file from the program drive page by page, waiting for a key after each. The end of
 * the file is tested only between pages, so a file that ends inside a page raises a failure in the
 * inner loop. F2 leaves from the key wait by a Jump, which skips the rest of the function.
 */
#include "frontend/shell/help.h"

#include <string>

#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"

namespace shell {

namespace {

constexpr int kPageLines = 22;  // rows 3 to 24

// Line n (0-based) of a page goes on row 3 + n; a page longer than the window scrolls it.
void show_page_line(Shell& sh, int n, const std::string& line) {
  platform::Screen& screen = sh.screen();
  if (n < kPageLines) {
    screen.locate(3 + n, 1);
  } else {
    screen.locate(platform::kWindowRows, 1);
    screen.print_line();
  }
  screen.print(line);
}

}  // namespace

ScreenId general_help(Shell& sh) {
  sh.state.activity = Activity::kHelp;
  sh.keys.bind(2, to(ScreenId::kMainMenu));
  platform::TextFile& file = unguarded(sh, place::kOpenGeneralHelp, [&]() -> platform::TextFile& {
    return sh.drives.open_input(file_spec(sh.state.program_drive, "mini-hlp.res"));
  });
  while (!unguarded(sh, place::kReadGeneralHelp, [&] { return file.at_end(); })) {
    sh.screen().clear();
    print_at(sh, 25, 1, "F2 - Main Menu");
    print_at(sh, 25, 27, "Press any key to continue");
    print_at(sh, 1, 32, "HOW TO USE NUVIR");
    for (int n = 0;; ++n) {
      const std::string line = unguarded(sh, place::kReadGeneralHelp, [&] {
        return read_required_line(file, "help file ends early");
      });
      // Any line with a capital P in its first column ends the page, so help text must not start
      // with one.
      if (!line.empty() && line[0] == 'P') break;
      show_page_line(sh, n, line);
    }
    wait_key(sh);
  }
  unguarded(sh, place::kReadGeneralHelp, [&] { sh.drives.close(file); });
  return ScreenId::kMainMenu;
}

}  // namespace shell
