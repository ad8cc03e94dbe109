#pragma once
// The machine for the screen tests of running, output routing and the utility: program
// drive C, input drive A, output drive B, with the screens registered and the rest of the
// shell's screens standing in as stops.
#include <gtest/gtest.h>

#include <string>

#include "frontend/output/output_screens.h"
#include "frontend/output/utility.h"
#include "frontend/shell/failure_screens.h"
#include "frontend/shell/messages.h"
#include "tests/support/test_machine.h"

namespace shell::testing {

struct OutputMachine : TestMachine {
  OutputMachine() {
    sh.state.messages = shell_message_table();
    sh.state.program_drive = 'C';
    sh.state.input_drive = 'A';
    sh.state.output_drive = 'B';
    register_output_screens(sh.screens);
    sh.screens.add(handle_failure);
    // The main menu is where a test stops: it ends the program.
    stop_at(ScreenId::kMainMenu);
  }
  // Makes a screen end the program, so the screen before it stays for the test to read.
  void stop_at(ScreenId id) {
    sh.screens.add(id, [this, id](Shell&) {
      stopped_at = id;
      return ScreenId::kEnd;
    });
  }
  // The utility menu runs once; its next visit ends the program.
  void stop_at_second_utility_menu() {
    auto choice = std::make_shared<UtilityChoice>();
    register_utility_screens(sh.screens, choice);
    sh.screens.add(ScreenId::kUtilityMenu, [this, choice, visits = 0](Shell& s) mutable {
      if (visits++ == 0) return utility_menu(s, *choice);
      stopped_at = ScreenId::kUtilityMenu;
      return ScreenId::kEnd;
    });
  }
  // Runs from a screen until the program ends or the fed keys run out.
  void run_from(ScreenId first) {
    try {
      shell::run(sh, first);
    } catch (const platform::ScriptEnded&) {
      ended_waiting = true;
    }
  }
  ScreenId stopped_at = ScreenId::kStartUp;
  bool ended_waiting = false;
};

}  // namespace shell::testing
