/*
 * Runs the worksheet screens: choosing a data set, editing its pages, copying from another file,
 * and saving. Each screen function does its work on one shared Worksheet and returns the id of the
 * screen to show next. choose_data_set comes first, as it fixes the drive and fills or clears the
 * grid. page_screen then loads the template, binds the function keys and passes the other keys to
 * a new editor; paging and help return its own id, so the page is built afresh. Saving goes
 * through save, which needs that editor and an EOF marker in the grid.
 */
#include "frontend/worksheet/worksheet.h"

#include <string>

#include "frontend/shell/disk_error_prompt.h"
#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"
#include "frontend/worksheet/data_set_file.h"
#include "frontend/worksheet/help.h"
#include "platform/text.h"

namespace worksheet {
namespace {

namespace place = shell::place;

using shell::ScreenId;
using shell::Shell;

constexpr std::string_view kPageOne = "e1-zelk.res";
constexpr std::string_view kPromptFooter =
    "F2 <ENT> - Main Menu    F4 <ENT> - List Files on Drive ";
constexpr std::string_view kPageFooter =
    "F1 - Help    F2 - Main Menu    F5 - Copy    F9 - Run    F10 - Save";

void keys_off(Shell& sh, std::initializer_list<int> keys) {
  for (int k : keys) sh.keys.off(k);
}

// The reader refers to the file, so the file must stay open while the reader is in use.
LineReader reader_of(platform::TextFile& file) {
  return [&file](std::string& line) { return file.read_line(line); };
}

ScreenId refusal(Shell& sh, std::string_view message) {
  sh.screen().clear();
  shell::print_at(sh, 14, 10, message);
  shell::print_at(sh, 16, 10, "Press any key to return to Main Menu");
  shell::wait_key(sh);
  return ScreenId::kMainMenu;
}

// A template the editor cannot use is reported, never drawn wrongly.
ScreenId template_fault(Shell& sh, const TemplateFault& fault) {
  sh.screen().clear();
  shell::title_header(sh);
  shell::print_at(sh, 9, 10, "The page template " + fault.name + " cannot be used:");
  shell::print_at(sh, 11, 3, fault.fault);
  shell::print_at(sh, 14, 10, "Please install the NUVIR program files again.");
  shell::print_at(sh, 16, 10, "Press any key to return to Main Menu");
  shell::wait_key(sh);
  return ScreenId::kMainMenu;
}

// Reads the template of the page on show into the worksheet; a refusal screen names the next
// screen.
std::optional<ScreenId> read_page_template(Shell& sh, Worksheet& ws, const std::string& name) {
  const std::string spec = shell::file_spec(sh.state.program_drive, name);
  platform::TextFile& file =
      shell::unguarded(sh, place::kTemplateOpen,
                       [&]() -> platform::TextFile& { return sh.drives.open_input(spec); });
  // Set by hand because the read is not wrapped in shell::unguarded: the handlers below have to
  // tell its exceptions apart.
  sh.place = place::kTemplateRead;
  try {
    ws.layout = read_template(name, reader_of(file));
  } catch (const TemplateTooShort& e) {
    // A template that is too short is passed on as a platform failure of the kind for reading past
    // the end.
    throw platform::Failure(shell::kInputPastEnd, e.what());
  } catch (const TooManyFields& e) {
    // On row 1 the message stays readable on the terminal after the program has ended.
    sh.screen().clear();
    shell::print_at(sh, 1, 1, e.what());
    throw shell::ProgramEnd{1};
  } catch (const TemplateFault& fault) {
    // This path returns before the close at the end of the function, so the file is closed here.
    sh.drives.close(file);
    return template_fault(sh, fault);
  }
  sh.drives.close(file);
  return std::nullopt;
}

ScreenId page_two_guard(Shell& sh, Worksheet& ws) {
  sh.screen().clear();
  shell::print_at(sh, 5, 12, "Before entering page 2, you must choose a data type having a");
  shell::print_at(sh, 7, 14, "value of 1 through 5.  See chart at the bottom of page 1.");
  shell::print_at(sh, 10, 24, "Press any key to resume editing");
  shell::wait_key(sh);
  // Steps back a page, as PgUp does, so that the next page drawn is one that needs no data type:
  // from page 2 to page 1.
  ws.page = ws.page - 1 < 1 ? ws.page_count : ws.page - 1;
  return ScreenId::kWorksheetPage;
}

ScreenId missing_marker(Shell& sh) {
  // Any key goes on editing, function keys included.
  keys_off(sh, {1, 2, 5, 9, 10});
  sh.screen().clear();
  shell::title_header(sh);
  shell::print_at(sh, 5, 20, "     *** ERROR ***");
  shell::print_at(sh, 7, 20, "  EOF marker not found");
  shell::print_at(sh, 9, 20, "Press any key to continue");
  shell::wait_key(sh);
  return ScreenId::kWorksheetPage;
}

// When the program is told to end or its terminal goes while typed work is not saved: every
// grid line, as a save writes them, under the data set's hidden recovery name.
void write_recovery(Shell& sh, const Worksheet& ws) {
  if (!ws.modified) return;
  try {
    // The marker line given is 21, one past the grid, so that all 20 lines are written whether or
    // not an EOF marker has been typed.
    write_data_set(sh.drives, recovery_spec(ws.drive, sh.state.default_data_set), ws.grid,
                   kGridLines + 1);
  } catch (const platform::Failure&) {
    // The program is ending and nothing can be shown any more.
  }
}

// The outcome of the removal is not examined, so a failure does not hold up the save or cancel
// that led here.
void drop_recovery(Shell& sh, Worksheet& ws) {
  ws.recovered = false;
  shell::guarded(sh, place::kRecoveryDrop,
                 [&] { sh.drives.remove(recovery_spec(ws.drive, sh.state.default_data_set)); });
}

// Asked, in the manner of the exit question, before a data set with recovered work is loaded:
// true to load the recovered work, false to drop it.
bool load_recovered_answer(Shell& sh, const std::string& name) {
  sh.screen().clear();
  shell::title_header(sh);
  shell::print_at(sh, 6, 10, "Unsaved work from an earlier session was recovered for the data set");
  shell::print_name_at(sh, 7, 10, "", name, ".");
  shell::print_at(sh, 9, 10, "To load the recovered work, type LOAD.");
  shell::print_at(sh, 10, 10, "To drop it, type DROP.");
  for (;;) {
    shell::blank_row(sh, 12, 2, 72);
    // The answer is put in upper case, so "load" works as well as "LOAD"; anything else, an empty
    // answer included, asks again.
    const std::string answer =
        platform::upper(shell::ask(sh, 12, 10, "Enter your choice and press ENTER: "));
    if (answer == "LOAD") return true;
    if (answer == "DROP") return false;
    sh.console.beep();
    shell::print_at(sh, 14, 9, "Invalid choice. Please check spelling.");
  }
}

// Tries to write until it succeeds or the user gives up. Both ways out lead to the main menu, and
// run_requested tells them apart: it stays as it was after a good save and is cleared otherwise.
ScreenId write_data_set_screen(Shell& sh, Worksheet& ws, int marker_line) {
  const std::string& name = sh.state.default_data_set;
  const std::string spec = shell::file_spec(ws.drive, name);
  // During the disk-error prompt F2 leads to the main menu, like q.
  keys_off(sh, {1, 5, 9, 10});
  sh.keys.bind(2, shell::to([](Shell& s) {
                 s.state.run_requested = false;
                 return ScreenId::kMainMenu;
               }));
  for (;;) {
    sh.screen().clear();
    shell::print_at(sh, 10, 20, name + " now being saved on drive " + shell::drive_text(ws.drive));
    // Inside the loop, so that each new attempt also starts with all files closed.
    sh.drives.close_all();
    const shell::FailureKind kind = shell::guarded(
        sh, place::kWorksheetSave, [&] { write_data_set(sh.drives, spec, ws.grid, marker_line); });
    if (kind == shell::kind::kNone) {
      // The recovery file goes only after the write has succeeded; until then it may be the one
      // copy on disk of the recovered work.
      if (ws.recovered) drop_recovery(sh, ws);
      return ScreenId::kMainMenu;
    }
    if (shell::disk_error_prompt(sh, shell::DiskErrorVariant::kSave, kind, nullptr, nullptr) ==
        shell::DiskErrorChoice::kQuit) {
      // The data set on disk is not what the user sees: the engine must not run on it.
      // (The same holds for F2 at the prompt.)
      sh.state.run_requested = false;
      return ScreenId::kMainMenu;
    }
  }
}

// The name rules and the guarded probe of a data set name on the data set drive. A refused
// name gets the beep and its shell message on message_row, and nullopt. Otherwise the probe's
// failure kind: 0 the file exists, 1 it does not (refused unless missing_ok).
std::optional<int> checked_name(Shell& sh, const Worksheet& ws, const std::string& name,
                                int message_row, shell::Place place, bool missing_ok) {
  sh.screen().locate(message_row, 1);
  // A result of 0 means the name passes; otherwise it is the number of the message to show. A name
  // that breaks the rules is not looked up on the drive.
  if (const int rule = shell::name_rule_message(name)) {
    shell::report(sh, message_row, 1, rule);
    return std::nullopt;
  }
  const shell::FailureKind kind = shell::probe(sh, place, shell::file_spec(ws.drive, name));
  // With missing_ok, kinds 0 and 1 pass and 2 upward is refused; without it, 1 is refused too.
  if (kind > (missing_ok ? 1 : 0)) {
    shell::report(sh, message_row, 1, kind);
    return std::nullopt;
  }
  return kind;
}

}  // namespace

// Asks until a name passes the checks, then leads to the page screen with either loaded or blank
// lines. The default data set changes only once a name has been accepted.
ScreenId choose_data_set(Shell& sh, Worksheet& ws) {
  sh.drives.close_all();
  sh.state.activity = shell::Activity::kWorksheet;
  sh.keys.bind(2, shell::to(ScreenId::kMainMenu));
  // The drive is copied once here; loading, saving, copying and recovery all use ws.drive from
  // then on.
  ws.drive = sh.state.input_drive;

  sh.screen().clear();
  shell::print_at(sh, 25, 1, std::string(kPromptFooter) + shell::drive_text(ws.drive));
  shell::bind_file_listing(sh, ws.drive, shell::return_to::kWorksheetPrompt);
  for (;;) {
    shell::title_header(sh);
    shell::print_at(sh, 9, 14, "Which data set do you wish to edit?");
    const std::string& current = sh.state.default_data_set;
    if (!current.empty())
      shell::print_name_at(sh, 12, 14, "(The default data set is ", current, ")");
    shell::blank_row(sh, 10);
    std::string name = shell::ask(sh, 10, 14, "For example: CHILD.DAT   ===> ");
    // ENTER alone takes the default data set. Without a default the name stays empty and goes to
    // the name check like that.
    if (name.empty()) name = current;
    const std::optional<int> kind = checked_name(sh, ws, name, 14, place::kWorksheetProbe, true);
    if (!kind) continue;
    sh.state.default_data_set = name;
    // F2 and F4 belong to the prompt and must not act during the recovery question or the load.
    keys_off(sh, {2, 4});
    ws.recovered = false;
    const bool has_recovery = shell::probe(sh, place::kRecoveryProbe,
                                           recovery_spec(ws.drive, name)) == shell::kind::kNone;
    if (has_recovery) {
      if (load_recovered_answer(sh, name)) {
        // The prefixed name serves for this load alone. The default data set keeps the plain name,
        // so a later save goes to the real file. The load clears ws.modified, which is why the
        // flags are set after it.
        const ScreenId next =
            load_into_worksheet(sh, ws, std::string(platform::kRecoveryPrefix) + name);
        // Recovered, not saved: leaving asks whether to save it.
        ws.modified = ws.recovered = next == ScreenId::kWorksheetPage;
        return next;
      }
      // Once the recovered work is dropped, the data set is opened as if there had been none.
      drop_recovery(sh, ws);
    }
    // Kind 0 is an existing file; kind 1 is a new name, which starts with a blank worksheet.
    return *kind == 0 ? load_into_worksheet(sh, ws, name) : clear_worksheet(sh, ws);
  }
}

// Shared by the prompt, the recovery and the copy screen. It replaces the grid and leaves
// default_data_set alone, so the caller decides under which name the lines are saved.
ScreenId load_into_worksheet(Shell& sh, Worksheet& ws, const std::string& name) {
  sh.screen().clear();
  shell::print_at(sh, 10, 18, "Loading data into worksheet. Please wait...");
  sh.screen().locate(12, 10);
  platform::TextFile& file = shell::unguarded(sh, place::kLoadOpen, [&]() -> platform::TextFile& {
    return sh.drives.open_input(shell::file_spec(ws.drive, name));
  });
  // A refused data set stays open until the main menu closes every file.
  switch (shell::unguarded(sh, place::kLoadRead,
                           [&] { return load_lines(reader_of(file), ws.grid); })) {
    case LoadResult::kTooManyLines:
      return refusal(sh, kTooManyLinesMessage);
    case LoadResult::kRecordTooLong:
      return refusal(sh, kRecordTooLongMessage);
    case LoadResult::kLoaded:
      break;
  }
  sh.drives.close(file);
  // Page 1 can be drawn for any grid, while the other page depends on the data type.
  ws.page = 1;
  ws.modified = false;
  return ScreenId::kWorksheetPage;
}

ScreenId clear_worksheet(Shell& sh, Worksheet& ws) {
  sh.screen().clear();
  shell::print_at(sh, 10, 19, "Worksheet is being cleared. Please wait...");
  ws.grid.blank_from(1);
  ws.page = 1;
  ws.modified = false;
  return ScreenId::kWorksheetPage;
}

// Shows one page and handles its keys until one of them leads elsewhere. Paging returns this
// screen's own id after changing ws.page, so the next call loads the other template.
ScreenId page_screen(Shell& sh, Worksheet& ws) {
  sh.screen().clear();
  // The editing keys come back once the page is drawn.
  keys_off(sh, {1, 2, 5, 9, 10});
  // The old editor was built on ws.layout, which is about to be replaced, so it is dropped first.
  ws.editor.reset();
  std::string name(kPageOne);
  if (ws.page != 1) {
    const int type = ws.grid.data_type();
    // data_type gives 0 for a cell without a digit, so a blank is caught here as well. The check
    // also keeps type - 1 within 0 to 4 for the letter lookup.
    if (type < 1 || type > 5) return page_two_guard(sh, ws);
    name = std::string("e2") + sh.state.page2_letters[type - 1] + "-zelk.res";
  }
  if (auto refused = read_page_template(sh, ws, name)) return *refused;
  ws.page_count = ws.layout.page_count;
  show_page(sh.screen(), ws.layout, ws.grid);

  // The key handlers keep this pointer after the function has returned. The Worksheet outlives
  // them through the shared pointer held by the registered screens.
  Worksheet* w = &ws;
  // The editor finishes the current field before help appears, because the return to this screen
  // replaces the editor.
  sh.keys.bind(1, shell::to([w](Shell& s) {
                 w->editor->justify();
                 worksheet_help(s);
                 return ScreenId::kWorksheetPage;
               }));
  sh.keys.bind(5, shell::to(ScreenId::kWorksheetCopy));
  shell::print_at(sh, 25, 1, kPageFooter);
  if (ws.page_count != 1) shell::print_at(sh, 25, 69, "(PgUp/PgDn)");
  sh.keys.bind(2, shell::to([w](Shell& s) { return exit_question(s, *w); }));
  sh.keys.bind(9, shell::to([w](Shell& s) { return save_and_run(s, *w); }));
  sh.keys.bind(10, shell::to([w](Shell& s) { return save(s, *w); }));
  // Hands the shell the routine that writes unsaved work to the recovery file when the program is
  // being ended.
  shell::keep_work(sh, [w](Shell& s) { write_recovery(s, *w); });

  // ws.modified is handed to the editor here; exit_question and write_recovery later read it to
  // see whether there is work to lose.
  FieldEditor& editor = ws.editor.emplace(ws.grid, sh.console, ws.layout.fields, ws.modified);
  editor.start();
  for (;;) {
    editor.show_cursor();
    const platform::Key key = shell::wait_key(sh);
    editor.hide_cursor();
    // Taken before the editor sees it, so Ctrl+C asks the same question as F2.
    if (key == platform::key::character(platform::key::kCtrlC)) return exit_question(sh, ws);
    switch (editor.press(key)) {
      case EditResult::kStay:
        break;
      case EditResult::kPageUp:
        // Pages wrap around: with 2 pages, PgUp on page 1 leads to page 2, and PgDn on page 2 to
        // page 1.
        ws.page = ws.page - 1 < 1 ? ws.page_count : ws.page - 1;
        return ScreenId::kWorksheetPage;
      case EditResult::kPageDown:
        ws.page = ws.page + 1 > ws.page_count ? 1 : ws.page + 1;
        return ScreenId::kWorksheetPage;
    }
  }
}

// Unchanged work leaves at once. Otherwise an editor must exist, which holds because page_screen
// binds this and creates the editor before it waits for a key.
ScreenId exit_question(Shell& sh, Worksheet& ws) {
  if (!ws.modified) return ScreenId::kMainMenu;
  ws.editor->justify();
  keys_off(sh, {1, 2, 5, 9, 10});
  sh.screen().clear();
  shell::title_header(sh);
  shell::print_at(sh, 9, 10, "To save your data, type SAVE.");
  shell::print_at(sh, 10, 10, "To cancel this session's work, type CANCEL.");
  for (;;) {
    shell::blank_row(sh, 12, 2, 72);
    const std::string answer =
        platform::upper(shell::ask(sh, 12, 10, "Enter your choice and press ENTER: "));
    if (answer == "CANCEL") {
      // Cancelling recovered work also removes its file, or it would be offered again the next
      // time the data set is chosen.
      if (ws.recovered) drop_recovery(sh, ws);
      return ScreenId::kMainMenu;
    }
    if (answer == "SAVE") return save(sh, ws);
    sh.console.beep();
    shell::print_at(sh, 14, 9, "Invalid choice. Please check spelling.");
  }
}

// The current field is justified before the marker search, so that the search and the write see
// the grid in its final state.
ScreenId save(Shell& sh, Worksheet& ws) {
  ws.editor->justify();
  const int marker_line = ws.grid.marker_line();
  if (marker_line == 0) {
    // Nothing was saved, so a run asked for by F9 would read an older file.
    sh.state.run_requested = false;
    return missing_marker(sh);
  }
  return write_data_set_screen(sh, ws, marker_line);
}

ScreenId save_and_run(Shell& sh, Worksheet& ws) {
  // Set before the save, because the save's failure paths clear it again: no marker, quitting the
  // disk-error prompt, or F2 there.
  sh.state.run_requested = true;
  return save(sh, ws);
}

// Replaces the lines in the worksheet with those of another file on the same drive. The default
// data set is not changed, so a later save writes the copied lines under the current name.
ScreenId copy_screen(Shell& sh, Worksheet& ws) {
  sh.screen().clear();
  shell::print_at(sh, 25, 1, std::string(kPromptFooter) + shell::drive_text(ws.drive));
  keys_off(sh, {1, 5, 9, 10});
  sh.keys.bind(2, shell::to(ScreenId::kMainMenu));
  shell::bind_file_listing(sh, ws.drive, shell::return_to::kWorksheetCopy);
  shell::title_header(sh);
  shell::print_at(sh, 7, 20, "EDIT - Copy data from another file");
  shell::print_name_at(sh, 9, 15, "Current data set =========================> ",
                       sh.state.default_data_set);
  shell::print_at(sh, 13, 15, "Note: Blank entry will cancel copy request.");
  for (;;) {
    shell::blank_row(sh, 11, 7, 74);
    const std::string name = shell::ask(sh, 11, 15, "What data set would you like to copy =====> ");
    if (name.empty()) {
      keys_off(sh, {2, 4});
      // The grid and ws.page have not been touched, so editing resumes on the page it was left
      // from.
      return ScreenId::kWorksheetPage;
    }
    // The file must exist: unlike the first prompt, a missing name is reported and asked for
    // again.
    if (!checked_name(sh, ws, name, 17, place::kWorksheetCopyProbe, false)) continue;
    keys_off(sh, {2, 4});
    return load_into_worksheet(sh, ws, name);
  }
}

std::string recovery_spec(char drive, std::string_view data_set) {
  return shell::file_spec(drive, std::string(platform::kRecoveryPrefix) + std::string(data_set));
}

// Each handler holds its own shared pointer to the one Worksheet, so the grid and its flags carry
// over from screen to screen for as long as the registry keeps them.
void register_worksheet_screens(shell::Registry& registry, std::shared_ptr<Worksheet> ws) {
  registry.add(ScreenId::kWorksheetPrompt, [ws](Shell& sh) { return choose_data_set(sh, *ws); });
  registry.add(ScreenId::kWorksheetPage, [ws](Shell& sh) { return page_screen(sh, *ws); });
  registry.add(ScreenId::kWorksheetCopy, [ws](Shell& sh) { return copy_screen(sh, *ws); });
}

}  // namespace worksheet
