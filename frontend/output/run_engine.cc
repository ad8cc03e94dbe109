#include "frontend/output/run_engine.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "frontend/output/mortrun.h"
#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/places.h"

namespace shell {
namespace {

constexpr int kMessageRow = 11;

// zelk's exit status after a file it could not read or write; its message says which.
constexpr int kEngineFileError = 1;
constexpr int kEngineMessageRows = 4;    // rows 14 to 17
constexpr int kEngineMessageWidth = 70;  // columns 10 to 79

void copy_data_set(Shell& sh, const std::string& name) {
  unguarded(sh, place::kCopyDataSet, [&] {
    platform::TextFile& in = sh.drives.open_input(file_spec(sh.state.input_drive, name));
    platform::TextFile& out = sh.drives.open_output(file_spec(sh.state.program_drive, "input.res"));
    std::string line;
    while (in.read_line(line)) out.write_line(line);
    sh.drives.close(in);
    sh.drives.close(out);
  });
}

std::string program_file(const Shell& sh, char drive) {
  return file_spec(drive, sh.state.program_name + ".exe");
}

// Program drive A or B: the engine is started from the diskette that holds the program file.
char diskette_check(Shell& sh) {
  const char program = sh.state.program_drive;
  const char other = program == 'B' ? 'A' : 'B';
  const FailureKind kind = probe(sh, place::kProbeProgram, program_file(sh, program));
  if (kind == kind::kNone) return program;
  blank_row(sh, kMessageRow, 1, 60);
  for (;;) {
    print_at(sh, kMessageRow, 1,
             "Please insert diskette containing " + sh.state.program_name + " into drive " + other);
    print_at(sh, 14, 1, "Press any key to execute procedure");
    wait_key(sh);
    blank_row(sh, kMessageRow);
    blank_row(sh, 14);
    sh.screen().locate(kMessageRow, 1);
    const FailureKind found = probe(sh, place::kProbeOtherDrive, program_file(sh, other));
    if (found == kind::kNone) return other;
    sh.console.beep();
  }
}

void write_run_files(Shell& sh, char engine_drive) {
  const char program = sh.state.program_drive;
  unguarded(sh, place::kWriteNotice, [&] {
    platform::TextFile& f = sh.drives.open_output(file_spec(program, "output.res"));
    f.write_line(failure_notice_line1(sh.state));
    f.write_line(failure_notice_line2());
    sh.drives.close(f);
  });
  unguarded(sh, place::kWriteBatch, [&] {
    platform::TextFile& f = sh.drives.open_output(file_spec(program, "mortrun.bat"));
    f.write_line(std::string(1, engine_drive) + ":zelk");
    sh.drives.close(f);
  });
}

// Asks until a name passes the checks; the cursor is then on the message row.
std::string ask_input_data_set(Shell& sh) {
  for (;;) {
    blank_row(sh, 7);
    blank_row(sh, 9);
    const std::string& fallback = sh.state.default_data_set;
    if (!fallback.empty())
      print_name_at(sh, 9, 12, "(The default input data set is ", fallback, ")");
    std::string name = ask(sh, 7, 12, "What is the name of your input data file? ===> ");
    if (name.empty()) name = fallback;
    if (const int message = name_rule_message(name)) {
      report(sh, kMessageRow, 1, message);
      continue;
    }
    const FailureKind kind = probe(sh, place::kProbeDataSet, file_spec(sh.state.input_drive, name));
    if (kind != kind::kNone) {
      report(sh, kMessageRow, 1, message_of(kind));
      continue;
    }
    sh.screen().locate(kMessageRow, 1);
    return name;
  }
}

// What the engine wrote, as rows of the failure screen: line by line, control characters
// blanked, empty lines dropped, long lines folded; the last rows when there are more.
std::vector<std::string> engine_message_rows(std::string_view output) {
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    std::string line(output.substr(start, end - start));
    start = end + 1;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c >= 0 && c < ' '; }, ' ');
    line.erase(line.find_last_not_of(' ') + 1);
    for (std::size_t at = 0; at < line.size(); at += kEngineMessageWidth)
      rows.push_back(line.substr(at, kEngineMessageWidth));
  }
  if (rows.size() > kEngineMessageRows) rows.erase(rows.begin(), rows.end() - kEngineMessageRows);
  return rows;
}

// The engine stopped on a file error: what OUTPUT.RES holds is the failure notice or a report
// cut short, so its message is shown instead and no report is offered.
ScreenId engine_failed(Shell& sh, const std::vector<std::string>& message) {
  sh.screen().clear();
  title_header(sh);
  print_at(sh, 9, 31, "*****  ERROR  *****");
  print_at(sh, 12, 10, "The engine stopped before the report was complete. It said:");
  int row = 14;
  for (const std::string& line : message) print_at(sh, row++, 10, line);
  print_at(sh, 19, 10, "There is no report to print, view or save. Put right what the");
  print_at(sh, 20, 10, "message names and run the data set again.");
  print_at(sh, 23, 21, "Press any key to activate the Main Menu.");
  wait_key(sh);
  return ScreenId::kMainMenu;
}

}  // namespace

std::string failure_notice_line1(const RunState& state) {
  return std::string(25, ' ') + "Runtime Error in " + state.program_name;
}

std::string failure_notice_line2() {
  return std::string(22, ' ') + "Please check your input data";
}

ScreenId run_entry(Shell& sh) {
  sh.state.activity = Activity::kRunningEngine;
  sh.state.report_source = ReportSource::kLastRun;
  sh.state.source_name = "output.res";
  sh.state.source_drive = sh.state.program_drive;
  sh.state.data_kind = DataKind::kReport;
  sh.drives.close_all();
  sh.keys.off(3);
  sh.keys.off(4);
  sh.keys.bind(2, to(ScreenId::kMainMenu));
  return ScreenId::kRunPrompt;
}

ScreenId run_prompt(Shell& sh) {
  sh.screen().clear();
  print_at(
      sh, 25, 1,
      "F2 <ENT> - Main Menu    F4 <ENT> - List Files on Drive " + drive_text(sh.state.input_drive));
  bind_file_listing(sh, sh.state.input_drive, return_to::kRunPrompt);
  title_header(sh);

  std::string name;
  if (sh.state.run_requested) {
    blank_row(sh, 7);
    blank_row(sh, 9);
    sh.state.run_requested = false;
    name = sh.state.default_data_set;
    sh.screen().locate(10, 1);
  } else {
    name = ask_input_data_set(sh);
    sh.state.default_data_set = name;
  }

  sh.keys.off(4);
  copy_data_set(sh, name);

  char engine_drive = sh.state.program_drive;
  if (engine_drive == 'A' || engine_drive == 'B') engine_drive = diskette_check(sh);

  // The run notice goes on the cursor's row: 11 after the prompt, 10 after the run key.
  sh.screen().locate(sh.screen().row(), 1);
  sh.screen().print_line(std::string(25, ' ') + ".....  " + sh.state.program_name +
                         " is running  ....." + std::string(24, ' '));
  sh.screen().locate(14, 13);
  write_run_files(sh, engine_drive);
  sh.console.present();
  teach_mortrun(sh.commands);
  unguarded(sh, place::kRunBatch, [&] { sh.commands.run("mortrun"); });
  // After a file error zelk leaves no whole report: its message takes the menu's place. Every
  // other end leaves the report, or the failure notice, to the output menu.
  if (const auto& ran = sh.commands.last_program(); ran && ran->status == kEngineFileError) {
    const std::vector<std::string> message = engine_message_rows(ran->output);
    if (!message.empty()) return engine_failed(sh, message);
  }
  return ScreenId::kOutputMenu;
}

void register_run_screens(Registry& r) {
  r.add(ScreenId::kRunEntry, run_entry);
  r.add(ScreenId::kRunPrompt, run_prompt);
}

}  // namespace shell
