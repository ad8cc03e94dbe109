/*
 * Carries a report or data set from its file to the printer, the screen or another file. The
 * shell's RunState ties the screens together: output_menu fills in the source, and the print, view
 * and copy screens read the file that source_spec derives from it. Printing and copying end by
 * returning the next ScreenId, while F2 and F3 leave through the targets bound in sh.keys. Copying
 * is a loop around copy_once, which hands back a failure on the target as a value so that the
 * prompt can offer another attempt.
 */
#include "frontend/output/output_routing.h"

#include <cstdio>

#include "frontend/output/print_stream.h"
#include "frontend/output/viewer.h"
#include "frontend/shell/choice.h"
#include "frontend/shell/disk_error_prompt.h"
#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"
#include "platform/text.h"

namespace shell {
namespace {

// A number as the printing line shows it: a blank on each side.
std::string spaced_number(double value) {
  // 32 bytes hold the longest %.7g text, such as -1.234567e-308, with both blanks and the
  // terminator.
  char text[32];
  std::snprintf(text, sizeof text, " %.7g ", value);
  return text;
}

void bind_activity_keys(Shell& sh) {
  sh.keys.bind(2, to(ScreenId::kMainMenu));
  sh.keys.bind(3, to(activity_menu(sh.state)));
}

// While printing, F2 and F3 first take the printer out of its printing settings.
Target reset_then(ScreenId next) {
  // The action runs when the key is taken. It also puts the plain menu targets back, so a later F2
  // or F3 does not reset the printer again.
  return to([next](Shell& sh) {
    printer_reset(sh.printer);
    bind_activity_keys(sh);
    return next;
  });
}

// The number of copies; asks again until it is above 0.
double ask_copies(Shell& sh) {
  for (;;) {
    title_header(sh);
    print_at(sh, 9, 23, "How many copies would you like? 1                      ");
    const std::string answer = ask(sh, 9, 23, "How many copies would you like? ");
    // ENTER alone takes the 1 that the prompt shows.
    if (answer.empty()) return 1;
    const double copies = numeric_value(answer);
    // Fractions pass, so 0.5 is accepted; 0, -1 and words beep and bring the question back.
    if (copies > 0) return copies;
    sh.console.beep();
  }
}

// Outcome of one attempt at copying: done, or the failure kind that stopped it.
struct CopyAttempt {
  FailureKind kind = kind::kNone;
  // Still open after a failure, when it is handed to disk_error_prompt; null once the copy has
  // succeeded and closed it.
  platform::TextFile* source = nullptr;
};

// Copies the source over the target. The target is written beside the old file and moved in
// only when complete, so a failure part way leaves the old data set as it was.
CopyAttempt copy_once(Shell& sh, const std::string& target) {
  CopyAttempt attempt;
  platform::TextFile* out = nullptr;
  // Trouble with the source goes through unguarded and is not recorded in attempt.kind, so the
  // retry prompt deals with the target alone.
  platform::TextFile& in = unguarded(sh, place::kCopySource, [&]() -> platform::TextFile& {
    return sh.drives.open_input(source_spec(sh.state));
  });
  attempt.source = &in;
  attempt.kind =
      guarded(sh, place::kCopyTarget, [&] { out = &sh.drives.open_replacement(target); });
  std::string line;
  try {
    // The kind is tested first, so no line is read after the target failed to open or to take a
    // line.
    while (attempt.kind == kind::kNone &&
           unguarded(sh, place::kCopySource, [&] { return in.read_line(line); })) {
      poll_keys(sh);  // F2, F3 or F4 while copying acts at once
      attempt.kind = guarded(sh, place::kCopyLine, [&] { out->write_line(line); });
    }
  } catch (const Jump&) {
    // A copy left part way keeps no file open and never replaces the old data set.
    if (out) sh.drives.abandon(*out);
    sh.drives.abandon(in);
    throw;
  }
  if (attempt.kind == kind::kNone) {
    attempt.kind = guarded(sh, place::kCopyClose, [&] {
      platform::TextFile* done = out;
      out = nullptr;  // closed by now even if the close fails
      sh.drives.close(*done);
    });
  }
  // Here out is set only after a failed write: a failed open left it null, and the close step
  // clears it.
  if (out) sh.drives.abandon(*out);
  if (attempt.kind == kind::kNone) {
    sh.drives.close(in);
    attempt.source = nullptr;
  }
  return attempt;
}

// kRefused means that the message already stands on row 13 and the caller has only to ask again.
enum class NameCheck { kNew, kExisting, kRefused };

// The first message found stops the later checks, so the disk is probed only for a well-formed
// name that differs from the source. In the probe, kNotFound is the good outcome and kNone means
// the name is taken.
NameCheck check_target_name(Shell& sh, const std::string& name, char drive) {
  int message = name_rule_message(name);
  // Case is ignored, so child.dat matches CHILD.DAT. Drives are not compared: the source's name is
  // refused on another drive too.
  if (!message && platform::upper(name) == platform::upper(sh.state.source_name)) message = 8;
  if (!message) {
    const FailureKind kind = probe(sh, place::kProbeTarget, file_spec(drive, name));
    if (kind == kind::kNone) return NameCheck::kExisting;
    if (kind != kind::kNotFound) message = message_of(kind);
  }
  if (!message) return NameCheck::kNew;
  report(sh, 13, 1, message);
  return NameCheck::kRefused;
}

// Asks whether to replace an existing data set: true for (2) Replace.
bool replace_existing(Shell& sh, const std::string& name, char drive) {
  blank_row(sh, 13, 1, 79);
  print_at(sh, 13, 10, name + " already exists on drive " + drive_text(drive));
  blank_row(sh, 14);
  print_at(sh, 15, 10, "(1) Choose a new name");
  print_at(sh, 16, 10, "(2) Replace existing data set");
  for (;;) {
    // A refused answer comes back as 0, so the row is blanked and the question put again.
    blank_row(sh, 18);
    if (const int choice =
            ask_choice(sh, 18, 10, "Please select choice number and press ENTER: ", 2))
      return choice == 2;
  }
}

}  // namespace

// For the last run the name and drive in the state are passed over: with source_drive B the report
// is still read from the program drive.
std::string source_spec(const RunState& state) {
  if (state.report_source == ReportSource::kLastRun)
    return file_spec(state.program_drive, "output.res");
  return file_spec(state.source_drive, state.source_name);
}

char target_drive(const RunState& state) {
  return state.activity == Activity::kRunningEngine ? state.output_drive : state.source_drive;
}

ScreenId activity_menu(const RunState& state) {
  switch (state.activity) {
    case Activity::kRunningEngine:
      return ScreenId::kOutputMenu;
    case Activity::kUtility:
      return ScreenId::kUtilityMenu;
    default:
      return ScreenId::kMainMenu;
  }
}

void begin_name_screen(Shell& sh, char drive, ReturnScreen return_screen) {
  sh.screen().clear();
  print_at(sh, 25, 1,
           "F2 <ENT> - Main Menu  F3 <ENT> - Utility Menu   F4 <ENT> - List Files on Drive " +
               drive_text(drive));
  bind_file_listing(sh, drive, return_screen);
  title_header(sh);
}

ScreenId output_menu(Shell& sh) {
  for (;;) {
    // F3 and F4 may still hold the targets of the screen before; F3 is bound again once a choice
    // is made.
    sh.keys.off(3);
    sh.keys.off(4);
    sh.screen().clear();
    sh.drives.close_all();
    print_at(sh, 25, 1, "F2 <ENT> - Main Menu");
    title_header(sh);
    print_at(sh, 9, 25, "Where would you like your output?");
    print_rows(sh, 12, 29,
               {"(1) Routed to the printer", "(2) Viewed on the screen", "(3) Saved on disk"});
    const int choice = ask_choice(sh, 17, 19, kOptionPrompt, 3);
    if (!choice) continue;
    sh.keys.bind(3, to(ScreenId::kOutputMenu));
    // The state changes only after a valid choice, so refused answers leave the earlier source as
    // it was.
    sh.state.activity = Activity::kRunningEngine;
    sh.state.report_source = ReportSource::kLastRun;
    sh.state.source_name = "output.res";
    sh.state.source_drive = sh.state.program_drive;
    sh.state.data_kind = DataKind::kReport;
    switch (choice) {
      case 1:
        return ScreenId::kPrint;
      case 2:
        return ScreenId::kView;
      default:
        return ScreenId::kCopy;
    }
  }
}

ScreenId print_screen(Shell& sh) {
  sh.screen().clear();
  print_at(sh, 25, 1, "F2 <ENT> - Main Menu    F3 <ENT> - Utility Menu    ");
  sh.keys.off(4);
  const double copies = ask_copies(sh);

  sh.screen().clear();
  print_at(sh, 25, 1, "F2 - Main Menu    F3 - Utility Menu              ");
  const ScreenId menu = activity_menu(sh.state);
  // Bound after the count is known, since the printer needs no reset while the question is still
  // open.
  sh.keys.bind(2, reset_then(ScreenId::kMainMenu));
  sh.keys.bind(3, reset_then(menu));
  title_header(sh);
  const std::string display =
      sh.state.activity == Activity::kRunningEngine ? "your output" : sh.state.source_name;
  // A count between 0 and 1 matches neither branch, so no line is shown for it.
  if (copies == 1)
    print_at(sh, 9, 20, "Now printing 1 copy of " + display);
  else if (copies > 1)
    print_at(sh, 9, 20, "Now printing " + spaced_number(copies) + " copies of " + display);
  sh.console.present();

  // print_copies calls poll_keys back while it works, which is what lets F2 and F3 stop the
  // printing.
  unguarded(sh, place::kPrint, [&] {
    print_copies(sh.drives, source_spec(sh.state), sh.state.data_kind, copies, sh.printer,
                 [&] { poll_keys(sh); });
  });
  // Replaces the reset_then targets, which would otherwise still reset the printer from the next
  // menu.
  bind_activity_keys(sh);
  return menu;
}

ScreenId view_screen(Shell& sh) {
  const ViewerStore store = unguarded(
      sh, place::kView, [&] { return load_viewer_store(sh.drives, source_spec(sh.state)); });
  sh.keys.bind(3, to(activity_menu(sh.state)));
  // The position is made anew on each visit, so the viewer does not resume where it was left.
  ViewerPosition pos = initial_position(sh.state.data_kind);
  run_viewer(sh.console, store, sh.state.data_kind, pos, [&] { return wait_key(sh); });
}

ScreenId copy_screen(Shell& sh) {
  const char drive = target_drive(sh.state);
  const bool after_run = sh.state.activity == Activity::kRunningEngine;
  begin_name_screen(sh, drive, return_to::kCopy);

  std::string name;
  for (;;) {
    const std::string& source = sh.state.source_name;
    print_at(sh, 8, 10,
             after_run
                 ? "Where would you like to save your output?"
                 : "In what data set would you like to save the copy of " +
                       (source == "output.res" ? std::string("your last output") : source) + "?");
    blank_row(sh, 9);
    name = ask(sh, 9, 10,
               after_run ? "For example: CHILD.OUT   ===> " : "For example: CHILD.DAT   ===> ");
    const NameCheck check = check_target_name(sh, name, drive);
    if (check == NameCheck::kRefused) continue;
    // Going back to kCopy starts the screen afresh, which wipes the dialogue from rows 13 to 18.
    if (check == NameCheck::kExisting && !replace_existing(sh, name, drive)) return ScreenId::kCopy;
    break;
  }

  const std::string target = file_spec(drive, name);
  for (;;) {
    print_at(sh, 21, 25, "----   Copy in progress   ----");
    sh.screen().locate(21, 9);
    sh.console.present();
    const CopyAttempt attempt = copy_once(sh, target);
    if (attempt.kind == kind::kNone) break;
    // Another attempt copies again from the first line. Quitting leads to the utility menu even
    // after a run, unlike a finished copy, which ends in the activity's own menu.
    if (disk_error_prompt(sh, DiskErrorVariant::kCopy, attempt.kind, attempt.source, nullptr) ==
        DiskErrorChoice::kQuit)
      return ScreenId::kUtilityMenu;
  }
  // F4 was bound to this screen's file listing and must not follow into the menu.
  sh.keys.off(4);
  return activity_menu(sh.state);
}

void register_routing_screens(Registry& r) {
  r.add(ScreenId::kOutputMenu, output_menu);
  r.add(ScreenId::kPrint, print_screen);
  r.add(ScreenId::kView, view_screen);
  r.add(ScreenId::kCopy, copy_screen);
}

}  // namespace shell
