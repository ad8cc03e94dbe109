// Start-up: welcome screens, the parm.res search, the not-installed and installation
// screens, the program-files check.
#include "frontend/shell/startup.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "frontend/shell/shell_test_support.h"

namespace shell {
namespace {

using platform::key::character;
using testing::TestMachine;

// Adds to the shared fixture the one key that ends the second welcome screen. A run without it
// stops at that prompt, since the key script is then empty; answers fed after it go to whatever
// screen start-up shows next.
class StartUp : public testing::ShellTest {
 protected:
  // Past the second welcome screen.
  void any_key() { m.console.feed(character(' ')); }
};

// Keeps the screen as it was when the first pause began.
class SnapshotClock final : public platform::Clock {
 public:
  explicit SnapshotClock(platform::Console& c) : console_(c) {}
  double seconds_since_midnight() override { return now_; }
  // A pause calls idle while it waits, which gives the chance to see the screen between two
  // drawing steps. A shot is taken only when the screen version has changed, so one step gives one
  // shot however often idle runs. Moving the time on by 0.05 ends the pause: 0.9 seconds take
  // about 18 calls.
  void idle() override {
    if (shots_.empty()) welcome_colour = console_.screen().at(5, 25).colour;
    if (shots_.empty() || console_.screen().version() != last_version_) {
      std::vector<std::string> rows;
      for (int r = 1; r <= 25; ++r) rows.push_back(console_.screen().row_text(r));
      shots_.push_back(rows);
      last_version_ = console_.screen().version();
    }
    now_ += 0.05;
  }
  std::vector<std::vector<std::string>> shots_;
  platform::Colour welcome_colour;

 private:
  platform::Console& console_;
  std::uint64_t last_version_ = 0;
  double now_ = 1000;
};

std::string trimmed(std::string s) {
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
  // is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST_F(StartUp, FirstWelcomeScreenInTwoSteps) {
  // A separate shell is needed, because the clock is bound when a Shell is constructed. No key is
  // fed, so the run ends at the key wait of the second welcome screen.
  SnapshotClock clock(m.console);
  Shell sh(m.console, m.drives, m.commands, m.printer, clock);
  register_shell_screens(sh.screens);
  EXPECT_THROW(run(sh), platform::ScriptEnded);
  ASSERT_EQ(clock.shots_.size(), 2u);
  const auto& first = clock.shots_[0];
  // Shots count rows from 0 and the screen from 1: first[2] is row 3, and a text at column 6 has
  // five blanks before it.
  const std::string stars = "     " + std::string(70, '*');
  EXPECT_EQ(trimmed(first[2]), stars);
  EXPECT_EQ(trimmed(first[4]), std::string(24, ' ') + "W E L C O M E   T O   N U V I R");
  EXPECT_EQ(trimmed(first[6]), stars);
  EXPECT_EQ(trimmed(first[9]), "");
  const auto& second = clock.shots_[1];
  EXPECT_EQ(trimmed(second[9]), std::string(27, ' ') + "Tessaravendill Program for");
  EXPECT_EQ(trimmed(second[11]), std::string(27, ' ') + "Child Mortality Estimation");
  EXPECT_EQ(trimmed(second[14]), stars);
  EXPECT_EQ(clock.welcome_colour, platform::kBright);
  EXPECT_EQ(m.console.screen().at(5, 25).colour, platform::kNormal);  // the second screen
}

TEST_F(StartUp, PausesTakeTheirTimeAndTheWelcomeTextIsBright) {
  m.sh.screens.add(ScreenId::kStartUp, [](Shell& sh) {
    start_up(sh);
    return ScreenId::kEnd;
  });
  run_until_keys_end(ScreenId::kStartUp);
  // With no key fed, start_up is left by ScriptEnded at its key wait and the kEnd above is not
  // reached, so the clock holds just the two pauses: 0.9 + 1.7 = 2.6 seconds.
  EXPECT_NEAR(m.clock.elapsed(), 2.6, 0.03);
}

TEST_F(StartUp, SecondWelcomeScreenLayout) {
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_TRUE(m.console.screen().key_line_hidden());
  EXPECT_EQ(m.at(1, 8).substr(0, 5), "-----");
  EXPECT_EQ(m.text(5), "");
  EXPECT_EQ(m.row(6).substr(0, 45), std::string(34, ' ') + "Version 1.0");
  EXPECT_EQ(m.text(7), "");
  // Positions count from 0, so 24 stands for column 25, 30 for column 31 and 5 for column 6.
  EXPECT_EQ(m.row(8).find_first_not_of(' '), 24u);
  EXPECT_EQ(m.row(9).find_first_not_of(' '), 30u);
  EXPECT_EQ(m.text(10), "");
  for (int r = 11; r <= 15; ++r) EXPECT_EQ(m.row(r).find_first_not_of(' '), 5u) << r;
  EXPECT_EQ(m.text(16), "");
  for (int r = 17; r <= 22; ++r) EXPECT_EQ(m.row(r).find_first_not_of(' '), 5u) << r;
  EXPECT_EQ(m.text(23), "");
  EXPECT_EQ(m.row(24), std::string(27, ' ') + "Press any key to continue" + std::string(28, ' '));
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(m.row(r).back(), ' ') << "row " << r << " reaches column 80";
}

TEST_F(StartUp, ANewMachineFolderIsSaidOnceAtTheFootOfTheSecondWelcomeScreen) {
  const std::string notice = "Your drives A to D are the folders A to D in ~/.local/share/nuvir";
  m.sh.state.welcome_notice = notice;
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.text(25), notice);
  EXPECT_EQ(m.row(24), std::string(27, ' ') + "Press any key to continue" + std::string(28, ' '));
  EXPECT_EQ(m.text(23), "");
  EXPECT_EQ(m.sh.state.welcome_notice, "");

  // The second start uses the same state, in which the notice is now empty, so row 25 is free for
  // the menu's drive line.
  install("CCC");
  any_key();
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  EXPECT_EQ(m.at(25, 9), "Drive specifications        NUVIR : C    INPUT : C    OUTPUT : C");
}

TEST_F(StartUp, ParmHereAndProgramFilesPresentGoStraightToTheMainMenu) {
  install("CAB");
  any_key();
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  EXPECT_EQ(m.text(21), "");
  EXPECT_EQ(m.at(25, 9), "Drive specifications        NUVIR : C    INPUT : A    OUTPUT : B");
  EXPECT_EQ(m.console.beeps(), 0);
  EXPECT_EQ(m.drives.current(), 'C');
  EXPECT_EQ(m.read('C', "parm.res"), "CAB\r\n");  // not rewritten
}

TEST_F(StartUp, ALowerCaseParmIsUsedUnchanged) {
  install("cab");
  any_key();
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.sh.state.program_drive, 'c');
  EXPECT_EQ(m.sh.state.input_drive, 'a');
  EXPECT_EQ(m.sh.state.output_drive, 'b');
  EXPECT_EQ(m.at(25, 9), "Drive specifications        NUVIR : c    INPUT : a    OUTPUT : b");
}

TEST_F(StartUp, ParmOnlyOnDriveAMakesAtheCurrentDriveAndNoticesItOnce) {
  m.write_lines('A', "parm.res", {"AAA"});
  m.write_lines('A', "e1-zelk.res", {"page 1"});
  any_key();
  m.console.answer("4");  // a refused answer: the menu again
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.drives.current(), 'A');
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  // The refused 4 has drawn the menu a second time, and the drive notice is shown on the first
  // only; the 4 also accounts for the one beep.
  EXPECT_EQ(m.text(21), "");
  EXPECT_EQ(m.console.beeps(), 1);
  // The first menu had it: start again and look before answering.
  TestMachine fresh;
  register_shell_screens(fresh.sh.screens);
  fresh.write_lines('A', "parm.res", {"AAA"});
  fresh.write_lines('A', "e1-zelk.res", {"page 1"});
  fresh.console.feed(character(' '));
  EXPECT_THROW(run(fresh.sh), platform::ScriptEnded);
  EXPECT_EQ(fresh.text(21), "The default disk drive has been changed to A");
}

TEST_F(StartUp, ParmOnAnotherDriveNamingAnotherProgramDriveAsksOnlyInputAndOutput) {
  m.write_lines('D', "parm.res", {"CBA"});
  m.write_lines('D', "e1-zelk.res", {"page 1"});
  any_key();
  run_until_keys_end(ScreenId::kStartUp);
  // The file on D names C, but the drive where it was found wins. Its other letters, B and A, stay
  // as the current selections for input and output.
  EXPECT_EQ(m.sh.state.program_drive, 'D');
  EXPECT_EQ(m.drives.current(), 'D');
  EXPECT_EQ(m.at(6, 23), "DISK DRIVE INSTALLATION PROCEDURE");
  EXPECT_EQ(m.at(11, 20), "On what disk drive would you like your input data?");
  EXPECT_EQ(m.at(12, 20), "Drive B is the current selection.");
  EXPECT_EQ(m.at(13, 20), "Select a,b,c,d or blank and press ENTER:");
  m.console.answer("");
  m.console.answer("");
  m.console.answer("y");
  // Starts at the drive screen, where the run above stopped, and not at start_up, which would
  // search again and reset drive_changed_pending before the menu could show its notice. The two
  // blank answers keep B and A, so DBA is written.
  run_until_keys_end(ScreenId::kDrivesAtStartUp);
  EXPECT_EQ(m.read('D', "parm.res"), "DBA\r\n");
  EXPECT_EQ(m.text(21), "The default disk drive has been changed to D");
}

// A console whose script can also do things between keys (a diskette put into a drive).
class HookConsole final : public platform::Console {
 public:
  using Step = std::function<void()>;
  void feed(platform::Key k) {
    steps_.push_back([this, k] { next_ = k; });
  }
  void then(Step s) { steps_.push_back(std::move(s)); }
  // Runs queued steps until one of them sets a key. A step from feed sets next_ and ends the call;
  // a step from then leaves it empty, so its work is done at the moment the program asks for the
  // following key.
  platform::Key read_key() override {
    for (;;) {
      if (steps_.empty()) throw platform::ScriptEnded();
      next_.reset();
      Step s = std::move(steps_.front());
      steps_.pop_front();
      s();
      if (next_) return *next_;
    }
  }
  std::optional<platform::Key> poll_key() override { return std::nullopt; }
  void beep() override { ++beeps; }
  void present() override {}
  int beeps = 0;

 private:
  std::deque<Step> steps_;
  std::optional<platform::Key> next_;
};

TEST_F(StartUp, NotInstalledScreenTakesOnlyCAndX) {
  HookConsole console;
  platform::CommandInterpreter commands(m.drives, console);
  Shell sh(console, m.drives, commands, m.printer, m.clock);
  register_shell_screens(sh.screens);
  console.feed(character(' '));
  // None of these may answer the screen: a and b are other letters, F2 has no binding since
  // start_up switched all keys off, and the down key is skipped as extended.
  for (const platform::Key k :
       {character('a'), character('b'), f(2), platform::key::extended(platform::key::kDown)})
    console.feed(k);
  std::vector<std::string> rows;
  // Runs when the screen asks for the key after those four, so the rows are copied after the
  // refusals. Installing here, before C is read, lets the new search succeed.
  console.then([&] {
    for (int r = 1; r <= 8; ++r) rows.push_back(console.screen().row_text(r));
    install();  // the user puts the NUVIR disk in
  });
  console.feed(character('C'));
  EXPECT_THROW(run(sh), platform::ScriptEnded);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[4], std::string(80, ' '));
  EXPECT_EQ(rows[5], std::string(80, ' '));
  EXPECT_EQ(rows[6].substr(0, 34), "Your NUVIR disk is not installed. ");
  EXPECT_EQ(rows[7].substr(0, 34), "Press c to continue or x to quit. ");
  EXPECT_EQ(console.screen().row_text(6).substr(36, 9), "MAIN MENU");
  EXPECT_EQ(console.beeps, 0);
}

TEST_F(StartUp, NotInstalledXLeavesThroughTheExitScreen) {
  for (const char key : {'x', 'X'}) {
    TestMachine t;
    register_shell_screens(t.sh.screens);
    t.console.feed(character(' '));
    // No drive has parm.res, so c searches again and comes back to the same screen, where x or X
    // is then read.
    t.console.feed(character('c'));
    t.console.feed(character(key));
    EXPECT_EQ(run(t.sh), 0);
    EXPECT_EQ(t.text(12), "");  // the exit screen has been cleared again
  }
}

TEST_F(StartUp, MissingProgramFilesShowTheInstallationScreen) {
  m.write_lines('C', "parm.res", {"CCC"});
  any_key();
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.at(6, 23), "DISK DRIVE INSTALLATION PROCEDURE");
  EXPECT_EQ(m.text(7), "");
  EXPECT_EQ(m.text(8), "");
  EXPECT_EQ(m.at(9, 20), "The NUVIR data files were not found");
  EXPECT_EQ(m.row(9).substr(19, 36), "The NUVIR data files were not found ");
  EXPECT_EQ(m.at(10, 20), "on the specified program disk drive.");
  EXPECT_EQ(m.at(13, 20), "On what disk drive is NUVIR?");
  EXPECT_EQ(m.at(14, 20), "Drive C is the current selection.");
  EXPECT_EQ(m.at(15, 20), "Select a,b,c,d or blank and press ENTER:");
}

TEST_F(StartUp, InstallationScreenRefusesOtherAnswers) {
  m.write_lines('C', "parm.res", {"CCC"});
  any_key();
  m.console.answer("e");  // refused
  m.console.answer("1");  // refused
  m.console.answer("");   // C again: still missing
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.console.beeps(), 4);  // the first check, e, 1, the second check
  EXPECT_EQ(m.at(14, 20), "Drive C is the current selection.");
  EXPECT_EQ(m.at(15, 20), "Select a,b,c,d or blank and press ENTER:");
}

TEST_F(StartUp, ProgramFilesFoundAfterACorrectedAnswerRewriteParm) {
  m.write_lines('C', "parm.res", {"CCC"});
  m.write_lines('B', "e1-zelk.res", {"page 1"});
  any_key();
  m.console.answer("e");
  m.console.answer("b");
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  // The accepted b is stored in upper case, and parm.res is written on the new program drive with
  // input and output unchanged: BCC. The file on C stays as it was.
  EXPECT_EQ(m.sh.state.program_drive, 'B');
  EXPECT_EQ(m.read('B', "parm.res"), "BCC\r\n");
  EXPECT_EQ(m.read('C', "parm.res"), "CCC\r\n");
}

TEST_F(StartUp, ParmThatCannotBeRewrittenIsNotReported) {
  m.write_lines('C', "parm.res", {"CCC"});
  m.write_lines('B', "e1-zelk.res", {"page 1"});
  m.drives.set_write_protected('B', true);
  any_key();
  m.console.answer("b");
  // The failed write on B does not stop check_program_files, which goes on to the main menu all
  // the same.
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  EXPECT_FALSE(m.exists('B', "parm.res"));
}

TEST_F(StartUp, AnEmptyParmStopsTheProgram) {
  m.write('C', "parm.res", "");
  m.write_lines('C', "e1-zelk.res", {"page 1"});
  any_key();
  // read_line finds no line, so read_parm throws kInputPastEnd; nothing absorbs it, and the
  // failure screen is followed by status 1.
  EXPECT_EQ(run(m.sh), 1);
  EXPECT_EQ(m.text(1), "An error has occured in line : 1040  of the program.");
  EXPECT_EQ(m.text(2), "Look up this error code in the C++ programming language manual: 62.");
}

TEST_F(StartUp, AShortParmLeavesDrivesEmpty) {
  install("C");
  any_key();
  run_until_keys_end(ScreenId::kStartUp);
  // The one letter fills the program drive; read_parm sets the other two to 0, which print as
  // nothing.
  EXPECT_EQ(m.at(25, 9), "Drive specifications        NUVIR : C    INPUT :     OUTPUT :");
}

TEST_F(StartUp, AnyTextAtTheInstallationPromptIsSafe) {
  m.write_lines('C', "parm.res", {"CCC"});
  any_key();
  // An answer holds at most 255 characters, so 400 keys leave 400 - 255 = 145 that each beep.
  m.console.answer(std::string(400, 'z'));
  m.console.answer("\x01\x02\x1b\t");  // control characters are not taken: a blank answer
  m.console.answer("     ");
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.at(6, 23), "DISK DRIVE INSTALLATION PROCEDURE");
  // The first check; 145 keys past the longest answer; the refused z; two more checks (the
  // control characters and the blanks both keep drive C).
  EXPECT_EQ(m.console.beeps(), 1 + 145 + 1 + 1 + 1);
}

TEST_F(StartUp, DrivesWithoutADisketteAreSkippedWhileSearching) {
  std::filesystem::remove_all(m.folder('C'));  // the current drive is not ready either
  std::filesystem::remove_all(m.folder('D'));
  std::filesystem::remove_all(m.folder('A'));
  m.write_lines('B', "parm.res", {"BBB"});
  m.write_lines('B', "e1-zelk.res", {"page 1"});
  any_key();
  // The search absorbs four failures without a beep: the current directory, then C, D and A in
  // table order. B is tried last and is also the program drive named in the file, so no drive
  // question follows.
  run_until_keys_end(ScreenId::kStartUp);
  EXPECT_EQ(m.drives.current(), 'B');
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  EXPECT_EQ(m.text(21), "The default disk drive has been changed to B");
  EXPECT_EQ(m.console.beeps(), 0);
}

}  // namespace
}  // namespace shell
