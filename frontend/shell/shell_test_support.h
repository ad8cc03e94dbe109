#pragma once
// Shared pieces of the shell's screen tests.
#include <gtest/gtest.h>

#include "frontend/shell/screens.h"
#include "platform/console_scripted.h"
#include "tests/support/test_machine.h"

namespace shell::testing {

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() { register_shell_screens(m.sh.screens); }

  // Runs from a screen until the fed keys run out. Files left open by an earlier run that
  // ended waiting are closed first, as a fresh entry would find them.
  void run_until_keys_end(ScreenId first) {
    m.drives.close_all();
    EXPECT_THROW(run(m.sh, first), platform::ScriptEnded);
  }
  // A ready installation on drive C: parm.res, the first template, the help files.
  void install(std::string_view parm = "CCC") {
    m.write_lines('C', "parm.res", {parm});
    m.write_lines('C', "e1-zelk.res", {"page 1"});
  }
  void use_drives(char program, char input, char output) {
    m.sh.state.program_drive = program;
    m.sh.state.input_drive = input;
    m.sh.state.output_drive = output;
  }
  static platform::Key f(int n) { return platform::key::function(n); }

  TestMachine m;
};

}  // namespace shell::testing
