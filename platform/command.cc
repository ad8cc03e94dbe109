/*
 * Interprets command lines in the manner of DOS: a drive change, DIR, or a command registered
 * through teach. A line given to run first clears the last program's result and then goes to
 * run_line. A line given to run_batch_line reaches run_line only for a drive change or DIR;
 * otherwise its first word is looked up as a program. Program output is shown as it arrives, and
 * its tail and exit status are kept in last_program_.
 */
#include "platform/command.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/text.h"

namespace platform {

namespace {

constexpr int kNameColumns = 5;
constexpr int kColumnWidth = kCols / kNameColumns;
constexpr char kPausePrompt[] = "Press any key to continue";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// DOS wildcards: * any run of characters, ? any one, letter case ignored; *.* is everything.
bool matches(std::string_view pattern, std::string_view name) {
  // Also applies to what remains of a longer pattern, so A*.* matches ABC, which has no dot.
  if (pattern == "*.*") return true;
  if (pattern.empty()) return name.empty();
  // The star either stands for nothing more, or swallows one character of the name and stays in
  // front of the pattern.
  if (pattern.front() == '*')
    return matches(pattern.substr(1), name) || (!name.empty() && matches(pattern, name.substr(1)));
  if (name.empty()) return false;
  if (pattern.front() != '?' && upper(pattern.front()) != upper(name.front())) return false;
  return matches(pattern.substr(1), name.substr(1));
}

// Writes lines from the cursor; with pausing on, it stops before the window would scroll
// away a line not yet seen and waits for a key.
class Pager {
 public:
  Pager(Console& console, bool pause) : console_(console), pause_(pause) {
    const int row = console.screen().row();
    // Counts the lines that fit below the cursor while leaving the last window row for the prompt.
    left_ = row < kWindowRows ? kWindowRows - row : kWindowRows - 1;
  }
  void line(std::string_view text = {}) {
    if (pause_ && left_ == 0) wait();
    console_.screen().print_line(text);
    --left_;
  }

 private:
  void wait() {
    Screen& s = console_.screen();
    s.print(kPausePrompt);
    console_.read_key();
    // The prompt is overwritten with blanks and the cursor put back at column 1, so the next line
    // takes the prompt's row.
    const int row = s.row();
    s.locate(row, 1);
    s.print(std::string(sizeof kPausePrompt - 1, ' '));
    s.locate(row, 1);
    left_ = kWindowRows - 1;
  }
  Console& console_;
  bool pause_;
  int left_;
};

std::vector<std::string> wide_rows(const std::vector<std::string>& names) {
  std::vector<std::string> rows;
  std::string row;
  int used = 0;
  for (const std::string& name : names) {
    const std::string shown = name.substr(0, kCols - 1);
    // A name takes one slot more than the whole column widths it fills, so at least one blank
    // follows it: a name exactly kColumnWidth long takes two slots.
    const int slots = static_cast<int>(shown.size() + kColumnWidth) / kColumnWidth;
    if (used + slots > kNameColumns) {
      rows.push_back(std::move(row));
      row.clear();
      used = 0;
    }
    // Pads up to the next free slot; it never cuts, because the names so far are shorter than the
    // slots they took.
    if (used > 0) row.resize(static_cast<std::size_t>(used * kColumnWidth), ' ');
    row += shown;
    used += slots;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

bool is_drive_change(const std::string& word) {
  return word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
}

// The executable a program spec names, or an empty path when there is none.
std::filesystem::path find_program(Drives& drives, const std::string& spec) {
  std::filesystem::path path;
  try {
    path = drives.resolve(spec);
  } catch (const Failure&) {
    return {};
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  if (::access(path.c_str(), X_OK) != 0) return {};
  return path;
}

void print_line(Console& console, std::string_view text) {
  console.screen().print_line(text);
  console.present();
}

}  // namespace

CommandInterpreter::CommandInterpreter(Drives& drives, Console& console, ProgramRunner& runner)
    : drives_(drives), console_(console), runner_(runner) {}

void CommandInterpreter::teach(const std::string& name, Command command) {
  // Names are stored in upper case because run_line looks them up that way.
  taught_[upper(name)] = std::move(command);
}

void CommandInterpreter::run(std::string_view line) {
  last_program_.reset();
  run_line(line);
}

void CommandInterpreter::run_line(std::string_view line) {
  line = trim(line);
  if (line.empty()) return;
  if (line.size() == 2 && line[1] == ':') {
    drives_.set_current(line[0]);
    return;
  }
  // The word also ends at a slash, so DIR/W gives DIR with /W left as its arguments. DIR is tested
  // before the taught commands, so teaching that name has no effect here.
  const std::string word = upper(line.substr(0, line.find_first_of(" \t/")));
  if (word == "DIR") {
    dir(line.substr(3));
    return;
  }
  if (auto it = taught_.find(word); it != taught_.end()) {
    it->second(line);
    return;
  }
  console_.screen().print_line(kBadCommand);
}

void CommandInterpreter::dir(std::string_view arguments) {
  bool wide = false;
  bool pause = false;
  std::string spec;
  for (std::string_view rest = trim(arguments); !rest.empty(); rest = trim(rest)) {
    // The search starts at index 1 so that a token keeps its own leading slash while the next
    // slash ends it: *.RES/W/P splits into *.RES, /W and /P. With several file specs, the last one
    // counts.
    const auto end = rest.find_first_of(" \t/", 1);
    const std::string_view token = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (token.front() != '/') {
      spec = token;
      continue;
    }
    const std::string option = upper(token);
    if (option == "/W") {
      wide = true;
    } else if (option == "/P") {
      pause = true;
    } else {
      console_.screen().print_line("Invalid switch - " + std::string(token));
      return;
    }
  }

  char letter = drives_.current();
  std::string_view pattern = spec;
  // Splits the drive from the pattern: b:\*.res gives letter B and pattern *.res, while B: alone
  // lists everything on that drive.
  if (pattern.size() >= 2 && pattern[1] == ':') {
    letter = upper(pattern[0]);
    pattern.remove_prefix(2);
  }
  if (!pattern.empty() && pattern.front() == '\\') pattern.remove_prefix(1);
  if (pattern.empty()) pattern = "*.*";

  std::vector<std::string> names = drives_.list(letter);  // a drive failure is thrown here
  std::erase_if(names, [&](const std::string& n) { return !matches(pattern, n); });
  letter = upper(letter);

  Screen& screen = console_.screen();
  // Must come before the Pager is made, since the Pager counts its free rows from the cursor's
  // row.
  if (screen.col() != 1 || screen.wrap_pending()) screen.print_line();
  Pager pager(console_, pause);
  pager.line(std::string(" Directory of ") + letter + ":\\");
  pager.line();
  if (wide) {
    for (const std::string& row : wide_rows(names)) pager.line(row);
  } else {
    const std::filesystem::path folder = drives_.folder(letter);
    for (const std::string& name : names) {
      std::error_code ec;
      // With the error code a size that cannot be read does not throw; the file is still listed,
      // with size 0.
      const auto size = std::filesystem::file_size(folder / name, ec);
      char bytes[32];
      std::snprintf(bytes, sizeof bytes, "%10ju", static_cast<std::uintmax_t>(ec ? 0 : size));
      std::string row = name.substr(0, kCols - 10);
      row.resize(static_cast<std::size_t>(kCols - 10), ' ');
      pager.line(row + bytes);
    }
  }
  char summary[32];
  std::snprintf(summary, sizeof summary, "%9zu File(s)", names.size());
  pager.line(summary);
}

void CommandInterpreter::run_batch_line(std::string_view line) {
  std::vector<std::string> args = words(line);
  if (args.empty()) return;
  if (is_drive_change(args[0]) || upper(args[0]) == "DIR") {
    // Calls run_line rather than run, which would clear the result of a program that ran earlier
    // in the batch.
    run_line(line);
    return;
  }
  const std::filesystem::path program = find_program(drives_, args[0]);
  if (program.empty()) {
    print_line(console_, kBadCommand);
    return;
  }
  args[0] = program.string();
  ProgramRun ran;
  const ProgramExit exit =
      runner_.run(program, args, drives_.folder(drives_.current()), [&](std::string_view bytes) {
        show_program_output(console_, bytes);
        // Drops the oldest bytes after each chunk, so long output keeps only its last kKeptOutput
        // bytes.
        ran.output += bytes;
        if (ran.output.size() > ProgramRun::kKeptOutput)
          ran.output.erase(0, ran.output.size() - ProgramRun::kKeptOutput);
      });
  // A program that did not start leaves last_program_ as it was.
  if (exit.start_error != 0) {
    print_line(console_, "Cannot start " + program.filename().string() + ": " +
                             std::strerror(exit.start_error));
    return;
  }
  ran.status = exit.status;
  last_program_ = std::move(ran);
}

void show_program_output(Console& console, std::string_view bytes) {
  Screen& screen = console.screen();
  std::string run;
  // Plain characters are gathered and printed together; they must be flushed before each control
  // character, which acts on the cursor position they leave.
  auto flush = [&] {
    if (!run.empty()) screen.print(run);
    run.clear();
  };
  for (char c : bytes) {
    switch (c) {
      case '\r':
        flush();
        // Goes back to column 1 without erasing, so later text overwrites the row, as progress
        // displays expect.
        screen.locate(screen.row(), 1);
        break;
      case '\n':
        flush();
        screen.print_line();
        break;
      case '\a':
        flush();
        console.beep();
        break;
      case '\t':
        flush();
        // Blanks up to the next stop, every 8 columns: from column 4 it prints 5 and lands on
        // column 9; from column 1 it prints 8.
        screen.print(std::string(8 - (screen.col() - 1) % 8, ' '));
        break;
      default:
        run.push_back(c);
    }
  }
  flush();
  console.present();
}

}  // namespace platform
