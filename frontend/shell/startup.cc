/*
 * Shows the two welcome screens, finds and reads parm.res for the three drive letters, and chooses
 * the next screen. That is the drive procedure when the file lies on another drive than the
 * program drive it names, else the main menu once a program file is found. Results pass through
 * RunState, whose tables must be filled before the search walks drive_search. When the search
 * finds nothing, the not-installed screen lets the user search again or quit.
 */
#include "frontend/shell/startup.h"

#include <array>
#include <string>

#include "frontend/shell/drive_spec.h"
#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/messages.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"

namespace shell {

namespace {

// The notice block of the second welcome screen.
constexpr const char* kNoticeFirst = "Brass Method of Indirect Estimation";
constexpr const char* kNoticeSecond = "of Child Mortality";
constexpr std::array<const char*, 5> kWhatItDoes = {
    "NUVIR estimates the probability of dying by exact ages of childhood, q(x),",
    "from the children ever born and surviving (or dead) reported by women aged",
    "15 to 49 in a census or survey. Each estimate is dated and placed in the",
    "Coale-Demeny and Tessaravendill model life tables to give q(1), 4q1 and",
    "q(5). Data sets are typed on a two-page worksheet and kept on disk.",
};
constexpr std::array<const char*, 6> kWhereHelpIs = {
    "Choose a function from the MAIN MENU by typing its number or letter and",
    "pressing ENTER. Option H of the main menu shows the general help pages,",
    "and F1 inside the worksheet shows the help screen of the editing keys.",
    "F2 leads back to the main menu from every screen that names it in its",
    "footer; F4 lists the files of a drive where the footer offers it.",
    "The program, input and output drives are chosen with option D.",
};

void first_welcome(Shell& sh) {
  const std::string stars(70, '*');
  print_at(sh, 3, 6, stars);
  sh.screen().set_colour(platform::kBright);
  print_at(sh, 5, 25, "W E L C O M E   T O   N U V I R");
  sh.screen().set_colour(platform::kNormal);
  print_at(sh, 7, 6, stars);
  // The title stands alone for 0.9 seconds before the rest joins it; with the 1.7 below, the
  // screen lasts 2.6 seconds.
  pause(sh, 0.9);
  print_at(sh, 10, 28, "Tessaravendill Program for");
  print_at(sh, 12, 28, "Child Mortality Estimation");
  print_at(sh, 15, 6, stars);
  pause(sh, 1.7);
}

// The header leaves the cursor at row 5 and the text is placed by counting lines: version on row
// 6, notice on 8 and 9, the two tables on 11 to 15 and 17 to 22. A longer table would push the
// text into the prompt on row 24.
void second_welcome(Shell& sh) {
  platform::Screen& screen = sh.screen();
  screen.clear();
  title_header(sh);
  screen.print_line();
  print_line_from(sh, 35, "Version 1.0");
  screen.print_line();
  print_line_from(sh, 25, kNoticeFirst);
  print_line_from(sh, 31, kNoticeSecond);
  screen.print_line();
  for (const char* line : kWhatItDoes) print_line_from(sh, 6, line);
  screen.print_line();
  for (const char* line : kWhereHelpIs) print_line_from(sh, 6, line);
  screen.print_line();
  // Cleared once printed, so a later start shows it no more. Printing it before row 24 leaves the
  // cursor behind the key prompt.
  if (!sh.state.welcome_notice.empty()) {
    print_at(sh, 25, 1, sh.state.welcome_notice);
    sh.state.welcome_notice.clear();
  }
  print_at(sh, 24, 28, "Press any key to continue");
  wait_key(sh);
}

// Opens parm.res: in the current directory, else on the drives of the search table (which
// then becomes the current drive). Null when it is nowhere.
platform::TextFile* find_parm(Shell& sh) {
  RunState& s = sh.state;
  s.program_name = kProgramName;
  s.parm_found_elsewhere = false;
  s.drive_changed_pending = false;
  platform::TextFile* file = nullptr;
  if (guarded(sh, place::kParmHere, [&] { file = &sh.drives.open_input("parm.res"); }) ==
      kind::kNone)
    return file;
  // Set before a drive is tried, so both stay true after a failed search until the next call
  // resets them.
  s.parm_found_elsewhere = true;
  s.drive_changed_pending = true;
  for (char drive : s.drive_search) {
    const std::string spec = file_spec(drive, "parm.res");
    if (guarded(sh, place::kParmOnDrive, [&] { file = &sh.drives.open_input(spec); }) !=
        kind::kNone)
      continue;
    // The file is already open when the current drive changes. The command is the letter and a
    // colon, such as "A:".
    unguarded(sh, place::kChangeDrive, [&] { sh.commands.run(std::string(1, drive) + ":"); });
    s.found_drive = drive;
    return file;
  }
  return nullptr;
}

// True for c (search again), false for x (give up).
bool not_installed(Shell& sh) {
  platform::Screen& screen = sh.screen();
  screen.clear();
  title_header(sh);
  screen.print_line();
  screen.print_line();
  screen.print_line("Your NUVIR disk is not installed.");
  screen.print_line("Press c to continue or x to quit.");
  for (;;) {
    const platform::Key k = wait_key(sh);
    if (k.extended()) continue;
    if (k.code == 'c' || k.code == 'C') return true;
    if (k.code == 'x' || k.code == 'X') return false;
  }
}

// The first line holds the program, input and output drives in that order, in the case they were
// written. A missing letter becomes 0: "CA" gives program C, input A and no output drive.
void read_parm(Shell& sh, platform::TextFile& file) {
  RunState& s = sh.state;
  unguarded(sh, place::kReadParm, [&] {
    std::string line;
    if (!file.read_line(line)) throw platform::Failure(kInputPastEnd, "parm.res is empty");
    s.program_drive = line.size() > 0 ? line[0] : 0;
    s.input_drive = line.size() > 1 ? line[1] : 0;
    s.output_drive = line.size() > 2 ? line[2] : 0;
    sh.drives.close(file);
  });
}

// Asks for the program drive until an answer is accepted.
void installation_screen(Shell& sh) {
  platform::Screen& screen = sh.screen();
  char& drive = sh.state.program_drive;
  for (;;) {
    screen.clear();
    title_header(sh);
    print_at(sh, 6, 23, "DISK DRIVE INSTALLATION PROCEDURE");
    print_at(sh, 9, 20, "The NUVIR data files were not found ");
    print_at(sh, 10, 20, "on the specified program disk drive.");
    print_at(sh, 13, 20, "On what disk drive is NUVIR?");
    print_at(sh, 14, 20, "Drive " + drive_text(drive) + " is the current selection.");
    const std::string answer = ask(sh, 15, 20, "Select a,b,c,d or blank and press ENTER: ");
    if (const std::optional<char> chosen = drive_answer(answer, drive)) {
      drive = *chosen;
      return;
    }
    sh.console.beep();
  }
}

ScreenId check_program_files(Shell& sh) {
  RunState& s = sh.state;
  s.program_files_retried = false;
  for (;;) {
    const std::string spec = file_spec(s.program_drive, "e1-zelk.res");
    if (probe(sh, place::kStartupProgramFiles, spec) == kind::kNone) {
      // Written back only after the user had to answer, so a first probe that succeeds leaves
      // parm.res untouched.
      if (s.program_files_retried) write_parm_res(sh);
      return ScreenId::kMainMenu;
    }
    s.program_files_retried = true;
    sh.console.beep();
    installation_screen(sh);
  }
}

}  // namespace

// Leaves welcome_notice alone, because start_up calls this before the second welcome screen prints
// it.
void fill_tables(RunState& state) {
  state.messages = shell_message_table();
  state.drive_search = {'C', 'D', 'A', 'B'};
  state.default_data_set.clear();
  state.run_requested = false;
  state.page2_letters = {'a', 'b', 'c', 'd', 'e'};
}

ScreenId start_up(Shell& sh) {
  // Bindings left by an earlier screen go first, so that no old jump can fire at the welcome
  // prompt.
  sh.guard.disarm();
  sh.keys.all_off();
  sh.screen().set_key_line_hidden(true);
  sh.screen().clear();
  first_welcome(sh);
  fill_tables(sh.state);
  second_welcome(sh);
  for (;;) {
    if (platform::TextFile* parm = find_parm(sh)) {
      read_parm(sh, *parm);
      const RunState& s = sh.state;
      // found_drive counts only with the flag, as a file in the current directory does not set it.
      // A file on D that names C makes D the program drive.
      if (s.parm_found_elsewhere && s.found_drive != s.program_drive) {
        sh.state.program_drive = s.found_drive;
        return ScreenId::kDrivesAtStartUp;
      }
      return check_program_files(sh);
    }
    if (!not_installed(sh)) return ScreenId::kExit;
  }
}

}  // namespace shell
