/*
 * Runs the batch command against a test machine whose drives are folders and whose programs are
 * small shell scripts. Each test writes scripts and a mortrun.bat, runs the command through the
 * interpreter, then checks the screen, the files the scripts left behind, or last_program().
 */
#include "frontend/output/mortrun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_machine.h"

namespace shell {
namespace {

using testing::TestMachine;

struct Mortrun : ::testing::Test {
  TestMachine m;
  Mortrun() {
    teach_mortrun(m.commands);
    m.drives.set_current('C');
  }
  // A program for the batch line: a script the kernel starts by its #! line.
  void program(char drive, const std::string& name, const std::string& body,
               bool executable = true) {
    m.write(drive, name, "#!/bin/sh\n" + body);
    ::chmod((m.folder(drive) / name).c_str(), executable ? 0755 : 0644);
  }
  void batch(const std::string& line) { m.write_lines('C', "mortrun.bat", {line}); }
  void run() {
    // The output must start at the cursor, so a known place away from column 1 is set first.
    m.console.screen().locate(14, 13);
    m.commands.run("mortrun");
  }
  platform::Screen& screen() { return m.console.screen(); }
};

TEST_F(Mortrun, StartsTheProgramInTheCurrentDirectoryAndShowsItsOutput) {
  // The file is ZELK and the batch line says zelk, so the program is found whatever the case of
  // its name.
  program('C', "ZELK", "printf 'first\\r\\nStop - Program terminated.\\r\\n'\npwd > where\n");
  batch("C:zelk");
  run();
  // The cursor stood in column 13, which leaves 12 blank columns before the first word.
  EXPECT_EQ(m.at(14, 1), std::string(12, ' ') + "first");
  EXPECT_EQ(m.text(15), "Stop - Program terminated.");
  EXPECT_EQ(screen().row(), 16);
  EXPECT_EQ(screen().col(), 1);
  // pwd ends its line with a newline, which is cut off before the two paths are compared.
  EXPECT_EQ(std::filesystem::path(m.read('C', "where").substr(0, m.read('C', "where").size() - 1)),
            std::filesystem::canonical(m.folder('C')));
}

TEST_F(Mortrun, ProgramOfAnotherDriveRunsInTheCurrentDrivesFolder) {
  // Writing to the error stream shows that it reaches the screen as well.
  program('A', "zelk", "echo on-screen >&2\necho x > made-here\n");
  batch("A:zelk");
  run();
  EXPECT_EQ(m.at(14, 13), "on-screen");
  EXPECT_TRUE(m.exists('C', "made-here"));
  EXPECT_FALSE(m.exists('A', "made-here"));
}

TEST_F(Mortrun, WhatCannotBeStartedIsABadCommand) {
  struct Case {
    const char* what;
    const char* line;
  };
  const Case cases[] = {
      {"missing program", "C:zelk"},
      {"not executable", "C:notexec"},
      {"shell syntax is not a shell's", "C:zelk;touch pwned"},
      {"no path outside the drive", "C:../C/zelk"},
      {"drive without a folder", "Q:zelk"},
  };
  // The file exists with mode 0644, so this case fails on the permission and not on a missing
  // name.
  program('C', "notexec", "touch pwned\n", false);
  for (const Case& c : cases) {
    // Without clearing, the message from the case before would satisfy the check.
    m.console.screen().clear();
    batch(c.line);
    run();
    EXPECT_EQ(m.at(14, 13), "Bad command or file name") << c.what;
    EXPECT_FALSE(m.exists('C', "pwned")) << c.what;
  }
}

TEST_F(Mortrun, MissingBatchFileIsABadCommand) {
  run();
  EXPECT_EQ(m.at(14, 13), "Bad command or file name");
}

TEST_F(Mortrun, BatchLinesRunInOrderAndDriveChangesAreBuiltIn) {
  program('C', "one", "echo one\n");
  program('D', "two", "echo two\npwd > where\n");
  // The program two exists on drive D alone, so it starts only if the line "D:" has taken effect
  // before it.
  m.write_lines('C', "mortrun.bat", {"one", "D:", "two"});
  run();
  EXPECT_EQ(m.at(14, 13), "one");
  EXPECT_EQ(m.text(15), "two");
  EXPECT_EQ(m.drives.current(), 'D');
  EXPECT_TRUE(m.exists('D', "where"));
}

// The interpreter tells the run how zelk ended: its exit status, or 128 and the signal, and
// what it wrote on either stream.
TEST_F(Mortrun, TheProgramsExitStatusAndMessageAreKept) {
  struct Case {
    const char* body;
    int status;
    const char* output;
  };
  const Case cases[] = {
      {"printf 'Stop - Program terminated.\\r\\n'\n", 0, "Stop - Program terminated.\r\n"},
      {"printf 'zelk: INPUT.RES cannot be read: Is a directory\\r\\n' >&2\nexit 1\n", 1,
       "zelk: INPUT.RES cannot be read: Is a directory\r\n"},
      {"kill -9 $$\n", 128 + 9, ""},
  };
  batch("C:zelk");
  for (const Case& c : cases) {
    program('C', "zelk", c.body);
    run();
    ASSERT_TRUE(m.commands.last_program()) << c.body;
    EXPECT_EQ(m.commands.last_program()->status, c.status) << c.body;
    EXPECT_EQ(m.commands.last_program()->output, c.output) << c.body;
  }
  // The earlier runs left a result; a line that starts no program must clear it, not leave the old
  // one standing.
  std::filesystem::remove(m.folder('C') / "zelk");
  run();
  EXPECT_FALSE(m.commands.last_program());
}

}  // namespace
}  // namespace shell
