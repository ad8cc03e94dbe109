#include "frontend/shell/help.h"

#include <string>

#include "frontend/shell/prompt.h"

namespace shell {

namespace {

namespace place {
inline constexpr int kOpenGeneral = 5010;
inline constexpr int kReadGeneral = 5020;
inline constexpr int kOpenWorksheet = 5030;
inline constexpr int kReadWorksheet = 5040;
}  // namespace place

constexpr int kPageLines = 22;  // rows 3 to 24

std::string read_required_line(platform::TextFile& file) {
  std::string line;
  if (!file.read_line(line)) throw platform::Failure(kInputPastEnd, "help file ends early");
  return line;
}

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
  platform::TextFile& file = unguarded(sh, place::kOpenGeneral, [&]() -> platform::TextFile& {
    return sh.drives.open_input(file_spec(sh.state.program_drive, "mini-hlp.res"));
  });
  while (!unguarded(sh, place::kReadGeneral, [&] { return file.at_end(); })) {
    sh.screen().clear();
    print_at(sh, 25, 1, "F2 - Main Menu");
    print_at(sh, 25, 27, "Press any key to continue");
    print_at(sh, 1, 32, "HOW TO USE NUVIR");
    for (int n = 0;; ++n) {
      const std::string line =
          unguarded(sh, place::kReadGeneral, [&] { return read_required_line(file); });
      if (!line.empty() && line[0] == 'P') break;
      show_page_line(sh, n, line);
    }
    wait_key(sh);
  }
  unguarded(sh, place::kReadGeneral, [&] { sh.drives.close(file); });
  return ScreenId::kMainMenu;
}

void worksheet_help(Shell& sh) {
  const std::string name = "hs" + sh.state.program_name + ".res";
  platform::TextFile& file = unguarded(sh, place::kOpenWorksheet, [&]() -> platform::TextFile& {
    return sh.drives.open_input(file_spec(sh.state.input_drive, name));
  });
  sh.screen().clear();
  unguarded(sh, place::kReadWorksheet, [&] {
    for (int row = 1; row <= 23; ++row) print_at(sh, row, 1, read_required_line(file));
    sh.drives.close(file);
  });
  print_at(sh, 25, 23, "Press any key to continue editing");
  wait_key(sh);
}

}  // namespace shell
