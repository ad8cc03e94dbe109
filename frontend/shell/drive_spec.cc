/*
 * Asks for the program, input and output drives, has them confirmed on a summary and checks that
 * the program files can be found before leaving for the main menu. The questions print downwards
 * from the cursor, so the screen drawn before them decides where they appear. Accepted answers go
 * straight into the run state, so a repeated round offers them as the current selection.
 */
#include "frontend/shell/drive_spec.h"

#include <string>

#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"
#include "platform/text.h"

namespace shell {

namespace {

constexpr char kSelectPrompt[] = "Select a,b,c,d or blank and press ENTER: ";
constexpr char kTitle[] = "DISK DRIVE INSTALLATION PROCEDURE";

void first_screen(Shell& sh) {
  sh.screen().clear();
  title_header(sh);
  sh.screen().print_line();
  print_line_from(sh, 23, kTitle);
}

void files_not_found_screen(Shell& sh) {
  platform::Screen& screen = sh.screen();
  screen.clear();
  title_header(sh);
  screen.print_line();
  print_line_from(sh, 23, kTitle);
  screen.print_line();
  screen.print_line();
  print_line_from(sh, 20, "The NUVIR data files were not found ");
  print_line_from(sh, 20, "on the specified program disk drive.");
  screen.print_line();
  print_line_from(sh, 20, "Please verify program disk and try again");
}

// One drive question below what is on the screen; true when the answer was accepted.
bool ask_drive(Shell& sh, const char* question, char& drive) {
  print_line_from(sh, 20, question);
  print_line_from(sh, 20, "Drive " + drive_text(drive) + " is the current selection.");
  const std::string answer = ask(sh, sh.screen().row(), 20, kSelectPrompt);
  const std::optional<char> chosen = drive_answer(answer, drive);
  if (!chosen) {
    sh.console.beep();
    return false;
  }
  // drive refers to a field of the run state, so the choice takes effect here, before the summary
  // is confirmed.
  drive = *chosen;
  return true;
}

// The drives asked after the two empty lines; false when the procedure starts again.
bool ask_drives(Shell& sh, DriveForm form) {
  RunState& s = sh.state;
  sh.screen().print_line();
  sh.screen().print_line();
  // A refused program drive gives up the round, and the caller redraws the first screen. Refused
  // input and output drives are asked again further down by the loops below.
  if (form == DriveForm::kFull && !ask_drive(sh, "On what disk drive is NUVIR?", s.program_drive))
    return false;
  for (;;) {
    sh.screen().print_line();
    sh.screen().print_line();
    if (ask_drive(sh, "On what disk drive would you like your input data?", s.input_drive)) break;
  }
  for (;;) {
    sh.screen().print_line();
    sh.screen().print_line();
    if (ask_drive(sh, "On what disk drive would you like your output?", s.output_drive)) break;
  }
  return true;
}

// True for yes, false for no.
bool summary(Shell& sh) {
  const RunState& s = sh.state;
  for (;;) {
    sh.screen().clear();
    title_header(sh);
    print_at(sh, 6, 32, std::string(16, '-'));
    print_at(sh, 7, 36, "SUMMARY");
    print_at(sh, 8, 32, std::string(16, '-'));
    print_at(sh, 10, 35, "NUVIR  : " + drive_text(s.program_drive));
    print_at(sh, 11, 35, "INPUT  : " + drive_text(s.input_drive));
    print_at(sh, 12, 35, "OUTPUT : " + drive_text(s.output_drive));
    const std::string answer =
        platform::upper(ask(sh, 15, 17, "Are these the correct disk drives (yes or no)? "));
    if (answer == "YES" || answer == "Y") return true;
    if (answer == "NO" || answer == "N") return false;
    sh.console.beep();
  }
}

}  // namespace

// A blank answer keeps the current drive. Otherwise only the first character counts: 'b' is 98,
// less 32 gives 66, which is 'B', and 'E' becomes 37 and is refused. A leading blank before a
// letter is refused too.
std::optional<char> drive_answer(std::string_view answer, char current) {
  if (answer.find_first_not_of(' ') == std::string_view::npos) return current;
  int code = static_cast<unsigned char>(answer.front());
  if (code < 'A' || code > 'D') code -= 32;
  if (code < 'A' || code > 'D') return std::nullopt;
  return static_cast<char>(code);
}

// Writes one line with the program, input and output drives in that order. The guard covers
// opening, writing and closing, so a failure in any of them comes back as a kind if it has one.
FailureKind write_parm_res(Shell& sh) {
  const RunState& s = sh.state;
  return guarded(sh, place::kWriteParm, [&] {
    platform::TextFile& f = sh.drives.open_replacement(file_spec(s.program_drive, "parm.res"));
    f.write_line(drive_text(s.program_drive) + drive_text(s.input_drive) +
                 drive_text(s.output_drive));
    sh.drives.close(f);
  });
}

ScreenId drive_procedure(Shell& sh, DriveForm form) {
  sh.state.activity = Activity::kDrives;
  bool restart = true;
  for (;;) {
    if (restart) first_screen(sh);
    // Skipping the redraw lasts for one round only; a refusal or a "no" in the next round brings
    // the first screen back.
    restart = true;
    if (!ask_drives(sh, form)) continue;
    if (!summary(sh)) continue;
    const std::string check = file_spec(sh.state.program_drive, "e1-zelk.res");
    // The drives are saved only once this file is found, so parm.res is not rewritten for a
    // program drive that failed the check.
    if (probe(sh, place::kDrivesProgramFiles, check) == kind::kNone) {
      write_parm_res(sh);
      return ScreenId::kMainMenu;
    }
    files_not_found_screen(sh);
    // Keeps the notice on the screen, with the questions of the next round printed below it.
    restart = false;
  }
}

}  // namespace shell
