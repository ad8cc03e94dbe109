#pragma once
// A whole machine for screen tests: a temporary machine folder with drives A to D, the
// scripted console, a printer in memory, a fake clock (pauses cost no time), the command
// interpreter and a shell over them. Feed keys, run screens, read rows.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "frontend/dispatcher.h"
#include "frontend/shell/shell.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/console_scripted.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace shell::testing {

// A machine folder with the folders of drives A to D, in a scratch folder of its own.
inline std::filesystem::path make_machine_folder(const test_support::TempFolder& scratch) {
  for (const char* d : {"A", "B", "C", "D"}) std::filesystem::create_directory(scratch.path() / d);
  return scratch.path();
}

struct TestMachine {
  TestMachine()
      : scratch("nuvir-shell"),
        root(make_machine_folder(scratch)),
        drives(platform::read_drive_map(root)),
        commands(drives, console),
        sh(console, drives, commands, printer, clock) {}

  std::filesystem::path folder(char drive) const { return root / std::string(1, drive); }
  // Writes a file as it stands (no line ends added).
  void write(char drive, const std::string& name, std::string_view bytes) const {
    std::ofstream(folder(drive) / name, std::ios::binary) << bytes;
  }
  // Writes lines, each ended by CR LF.
  void write_lines(char drive, const std::string& name,
                   std::initializer_list<std::string_view> lines) const {
    std::string bytes;
    for (auto l : lines) (bytes += l) += "\r\n";
    write(drive, name, bytes);
  }
  std::string read(char drive, const std::string& name) const {
    return test_support::file_bytes(folder(drive) / name);
  }
  bool exists(char drive, const std::string& name) const {
    return std::filesystem::exists(folder(drive) / name);
  }

  std::string row(int r) const { return console.row(r); }
  // A row without its trailing blanks.
  std::string text(int r) const {
    std::string s = console.row(r);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // What starts at a column of a row (trailing blanks dropped).
  std::string at(int r, int col) const {
    const std::string t = text(r);
    return static_cast<std::size_t>(col - 1) < t.size() ? t.substr(col - 1) : std::string();
  }

  test_support::TempFolder scratch;
  std::filesystem::path root;
  platform::ScriptedConsole console;
  platform::MemoryPrinter printer;
  platform::FakeClock clock;
  platform::Drives drives;
  platform::CommandInterpreter commands;
  Shell sh;
};

}  // namespace shell::testing
