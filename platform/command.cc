#include "platform/command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr int kNameColumns = 5;
constexpr int kColumnWidth = kCols / kNameColumns;
constexpr char kPausePrompt[] = "Press any key to continue";

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view s) {
  std::string u(s);
  std::transform(u.begin(), u.end(), u.begin(), [](char c) { return upper(c); });
  return u;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// DOS wildcards: * any run of characters, ? any one, letter case ignored; *.* is everything.
bool matches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  if (pattern.empty()) return name.empty();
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
    const int slots = static_cast<int>(shown.size() + kColumnWidth) / kColumnWidth;
    if (used + slots > kNameColumns) {
      rows.push_back(std::move(row));
      row.clear();
      used = 0;
    }
    if (used > 0) row.resize(static_cast<std::size_t>(used * kColumnWidth), ' ');
    row += shown;
    used += slots;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace

CommandInterpreter::CommandInterpreter(Drives& drives, Console& console)
    : drives_(drives), console_(console) {}

void CommandInterpreter::teach(const std::string& name, Command command) {
  taught_[upper(name)] = std::move(command);
}

void CommandInterpreter::run(std::string_view line) {
  line = trim(line);
  if (line.empty()) return;
  if (line.size() == 2 && line[1] == ':') {
    drives_.set_current(line[0]);
    return;
  }
  const std::string word = upper(line.substr(0, line.find_first_of(" \t/")));
  if (word == "DIR") {
    dir(line.substr(3));
    return;
  }
  if (auto it = taught_.find(word); it != taught_.end()) {
    it->second(line);
    return;
  }
  console_.screen().print_line("Bad command or file name");
}

void CommandInterpreter::dir(std::string_view arguments) {
  bool wide = false;
  bool pause = false;
  std::string spec;
  for (std::string_view rest = trim(arguments); !rest.empty(); rest = trim(rest)) {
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

}  // namespace platform
