/*
 * Drives the run screens with scripted keys on a machine whose drives are folders, then checks the
 * files, screen rows and state left behind. The fixture supplies tables, a data set and a stop at
 * the output menu; a test adds the real engine, a script in its place, or none. Real reports are
 * compared with those of the same engine started by hand on the same input. Keys must be queued
 * before run_from, which returns when a stop screen is reached or the keys run out.
 */
#include "frontend/output/run_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/output/output_test_support.h"
#include "frontend/shell/screens.h"
#include "tests/support/file_bytes.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testing::OutputMachine;

// Spelled out here instead of built from failure_notice_line1 and failure_notice_line2, so a
// change to either text fails the tests. Finding it in output.res after a run means the engine
// wrote no report over it.
const std::string kNotice = std::string(25, ' ') + "Runtime Error in NUVIR\r\n" +
                            std::string(22, ' ') + "Please check your input data\r\n";

// The engine started by hand in a folder, for comparison.
void run_zelk_in(const fs::path& folder) {
  // The engine gets its own process because chdir would otherwise move the whole test program to
  // another folder.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit ends the child without running the exit handlers or flushing the buffered output it
    // inherited from the test program.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    // Only standard output is discarded; standard error still reaches the test log.
    const int null_out = ::open("/dev/null", O_WRONLY);
    ::dup2(null_out, 1);
    ::execl(ZELK_PROGRAM, "zelk", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The wait ensures that the engine has finished with OUTPUT.RES before the caller reads it.
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Drive C holds the table files and drive A the data set. The engine is left out on purpose: a
// test that installs nothing sees what happens when it is missing.
struct Run : ::testing::Test {
  OutputMachine m;
  Run() {
    for (const auto& e : fs::directory_iterator(NUVIR_DATA_DIR)) {
      const std::string name = e.path().filename().string();
      // rfind with position 0 matches only at the start, so this selects names that begin with
      // TAB.
      if (name.rfind("TAB", 0) == 0) fs::copy_file(e.path(), m.folder('C') / name);
    }
    fs::copy_file(fs::path(NUVIR_DATA_DIR) / "CHILD1.DAT", m.folder('A') / "CHILD1.DAT");
    // Takes the place of the output menu that OutputMachine registered. A test that needs the real
    // one registers the output screens again.
    m.stop_at(ScreenId::kOutputMenu);
  }
  // copy_file throws if the target exists, so a test that loops over engines removes zelk before
  // calling this again.
  void install_engine() { fs::copy_file(ZELK_PROGRAM, m.folder('C') / "zelk"); }
  // Where the engine's report must come from: zelk run by hand on the same input.
  std::string expected_report() {
    // The folder name is fixed and copy_file does not overwrite, so this can be called once per
    // test. The input is CHILD1.DAT from drive A, whatever the test ran.
    const fs::path folder = m.root / "by-hand";
    fs::create_directory(folder);
    for (const auto& e : fs::directory_iterator(m.folder('C')))
      if (e.path().filename().string().rfind("TAB", 0) == 0)
        fs::copy_file(e.path(), folder / e.path().filename());
    fs::copy_file(m.folder('A') / "CHILD1.DAT", folder / "INPUT.RES");
    run_zelk_in(folder);
    return test_support::file_bytes(folder / "OUTPUT.RES");
  }
};

TEST_F(Run, RunsTheEngineOnTheChosenDataSet) {
  install_engine();
  m.console.answer("CHILD1.DAT");
  m.run_from(ScreenId::kRunEntry);
  EXPECT_EQ(m.stopped_at, ScreenId::kOutputMenu);
  EXPECT_EQ(m.read('C', "input.res"), m.read('A', "CHILD1.DAT"));
  EXPECT_EQ(m.read('C', "mortrun.bat"), "C:zelk\r\n");
  const std::string report = m.read('C', "output.res");  // zelk names it in upper case
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole reports.
  EXPECT_TRUE(report == expected_report());
  EXPECT_NE(report.find("SAMPLE 1"), std::string::npos);
  EXPECT_EQ(m.at(7, 12), "What is the name of your input data file? ===> CHILD1.DAT");
  // The notice is written with 24 blanks after it; text() gives the row without them.
  EXPECT_EQ(m.text(11), std::string(25, ' ') + ".....  NUVIR is running  .....");
  // run_prompt puts the cursor at row 14, column 13 before the run, so the engine's own output
  // begins there.
  EXPECT_EQ(m.at(14, 13), "Stop - Program terminated.");
  EXPECT_EQ(m.text(25), "F2 <ENT> - Main Menu    F4 <ENT> - List Files on Drive A");
  EXPECT_EQ(m.sh.state.default_data_set, "CHILD1.DAT");
  EXPECT_EQ(m.sh.state.activity, Activity::kRunningEngine);
  // run_prompt switches F4 off once a name is accepted, so no listing can be asked for during the
  // run.
  EXPECT_EQ(m.sh.keys.find(4), nullptr);
}

TEST_F(Run, FromTheMainMenuToTheReportInTheViewer) {
  install_engine();
  // These registrations replace the stops at the main and output menus. No screen ends the program
  // then, and the run finishes by waiting for a key.
  register_shell_screens(m.sh.screens);
  register_output_screens(m.sh.screens);
  m.console.answer("2");
  m.console.answer("CHILD1.DAT");
  m.console.answer("2");  // viewed on the screen
  m.console.feed(platform::key::extended(platform::key::kDown));
  m.run_from(ScreenId::kMainMenu);
  EXPECT_TRUE(m.ended_waiting);
  const std::string report = m.read('C', "output.res");
  EXPECT_TRUE(report == expected_report());
  // Lines 24 to 46 from their second column.
  std::vector<std::string> lines;
  std::istringstream in(report);
  // getline removes the line feed and substr the carriage return before it.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
  for (int r = 1; r <= 23; ++r) {
    // Screen row 1 shows the 24th line, which has index 23, hence r + 22.
    const std::string& line = lines[static_cast<std::size_t>(r + 22)];
    // The viewer leaves out the carriage-control column, so a line of one character or none shows
    // as blank.
    std::string shown = line.size() > 1 ? line.substr(1, 80) : "";
    // row() returns all 80 columns, so the expected text is padded to match.
    shown.resize(80, ' ');
    EXPECT_EQ(m.row(r), shown) << r;
  }
  EXPECT_EQ(m.text(25), "F2 - Main Menu   F3 - Utility Menu   Use cursors to scroll ===> PAGE");
}

TEST_F(Run, MainMenuThreeIsTheUtilityMenu) {
  register_shell_screens(m.sh.screens);
  register_output_screens(m.sh.screens);
  m.console.answer("3");
  m.run_from(ScreenId::kMainMenu);
  EXPECT_EQ(m.at(8, 34), "UTILITY MENU");
}

TEST_F(Run, F4ListsTheDriveAndReturnsToTheScreenThatOfferedIt) {
  register_shell_screens(m.sh.screens);
  register_output_screens(m.sh.screens);
  struct Case {
    const char* what;
    ScreenId first;
    std::vector<std::string> answers;  // before F4
    int prompt_row;
    std::string prompt;  // from column 10 or 12 of its row
    char drive;          // listed by F4
  };
  // The run prompt and the utility list the input drive A, while the copy target lists the output
  // drive B. A listing tied to one fixed drive would fail at least one case.
  const Case cases[] = {
      {"run prompt",
       ScreenId::kRunEntry,
       {},
       7,
       "What is the name of your input data file? ===>",
       'A'},
      {"copy target", ScreenId::kOutputMenu, {"3"}, 9, "For example: CHILD.OUT   ===>", 'B'},
      {"utility name", ScreenId::kUtilityMenu, {"2", "1"}, 9, "For example: CHILD.DAT   ===>", 'A'},
  };
  for (const Case& c : cases) {
    for (const std::string& a : c.answers) m.console.answer(a);
    // At these prompts a function key takes effect only with Enter, as the footer's "F4 <ENT>"
    // says.
    m.console.feed(platform::key::function(4));
    m.console.enter();
    m.console.type("k");  // "***  Press any key to continue  ***"
    m.run_from(c.first);
    EXPECT_TRUE(m.ended_waiting) << c.what;
    // The prompts start in different columns, so only the tail of the row is compared. Any
    // character left over after the prompt would shift that tail and fail the check.
    const std::string row = m.text(c.prompt_row);
    // Nothing typed after the prompt: the key went to the listing.
    EXPECT_EQ(row.substr(row.size() - c.prompt.size()), c.prompt) << c.what;
    // The count runs on over the cases, so zero here also covers the ones before.
    EXPECT_EQ(m.console.beeps(), 0) << c.what;
    const std::string footer = m.text(25);
    EXPECT_EQ(footer.substr(footer.find("F4 <ENT>")),
              std::string("F4 <ENT> - List Files on Drive ") + c.drive)
        << c.what;
  }
}

TEST_F(Run, MissingEngineLeavesTheFailureNotice) {
  // The lower-case name is accepted although the file is CHILD1.DAT, since the drives match names
  // without regard to case.
  m.console.answer("child1.dat");
  m.run_from(ScreenId::kRunEntry);
  EXPECT_EQ(m.read('C', "output.res"), kNotice);
  // This line comes from the command interpreter. With no engine message to show, run_prompt goes
  // on to the output menu.
  EXPECT_EQ(m.at(14, 13), "Bad command or file name");
  EXPECT_EQ(m.stopped_at, ScreenId::kOutputMenu);
}

TEST_F(Run, MissingEngineShowsTheFailureNoticeInTheViewer) {
  register_output_screens(m.sh.screens);  // the real output-destination menu
  m.console.answer("CHILD1.DAT");
  m.console.answer("2");
  m.run_from(ScreenId::kRunEntry);
  // One blank fewer than in kNotice, because the viewer drops the first column of a report.
  EXPECT_EQ(m.text(1), std::string(24, ' ') + "Runtime Error in NUVIR");
  EXPECT_EQ(m.text(2), std::string(21, ' ') + "Please check your input data");
  // The marker fills the row: 32 stars, 16 characters of text and 32 stars make 80.
  EXPECT_EQ(m.text(3), std::string(32, '*') + " BOTTOM OF DATA " + std::string(32, '*'));
}

TEST_F(Run, NameChecksAtThePrompt) {
  // The extension .RES1 only begins like the reserved .RES and must be accepted.
  m.write('A', "DATA.RES1", "title only\r\n");
  m.console.answer("");           // no default yet: message 10
  m.console.answer("child.Res");  // message 9
  m.console.answer("NOTHERE");    // message 1
  m.console.answer("a:b");        // message 2: not a plain name
  m.console.answer("DATA.RES1");
  m.run_from(ScreenId::kRunEntry);
  // Each of the four refused answers beeps once; the fifth is taken without a beep.
  EXPECT_EQ(m.console.beeps(), 4);
  EXPECT_EQ(m.read('C', "input.res"), "title only\r\n");
  EXPECT_EQ(m.stopped_at, ScreenId::kOutputMenu);
}

TEST_F(Run, EachRefusalShowsItsMessage) {
  struct Case {
    const char* answer;
    const char* message;
  };
  // Each case has a single answer, so the prompt comes back, finds no more keys and leaves the
  // message on row 11. A refused name is not stored as the default, which keeps the cases
  // independent.
  const Case cases[] = {
      {"", "You have not chosen a name for your data."},
      {"x.res", "The extension '.RES' is reserved. Choose another extension."},
      {"NOTHERE", "This data set does not exist. Choose another name."},
      {"../C/TAB11", "This file has not been named correctly."},
  };
  for (const Case& c : cases) {
    m.console.answer(c.answer);
    m.run_from(ScreenId::kRunEntry);
    EXPECT_EQ(m.at(11, 1), c.message) << c.answer;
    EXPECT_EQ(m.at(7, 12), "What is the name of your input data file? ===>") << c.answer;
  }
}

TEST_F(Run, EmptyAnswerTakesTheDefault) {
  m.sh.state.default_data_set = "CHILD1.DAT";
  m.console.answer("");
  m.run_from(ScreenId::kRunEntry);
  EXPECT_EQ(m.read('C', "input.res"), m.read('A', "CHILD1.DAT"));
  // The offer of the default stays on row 9 during the run, because nothing clears the screen
  // after the name is accepted.
  EXPECT_EQ(m.at(9, 12), "(The default input data set is CHILD1.DAT)");
}

TEST_F(Run, ADefaultNameTooLongForItsRowIsCutAndTheMessagesStaySeen) {
  // From column 12, a name of 37 characters just fits on row 9.
  const std::string fits(37, 'f');
  // Columns 12 to 80 hold 69 characters: 31 of leading text, 37 of name and the closing
  // parenthesis.
  m.sh.state.default_data_set = fits;
  m.console.answer("x.res");
  m.run_from(ScreenId::kRunEntry);
  EXPECT_EQ(m.at(9, 12), "(The default input data set is " + fits + ")");
  // Text that ran over the end of row 9 would show up here.
  EXPECT_EQ(m.text(10), "");
  // 38 is the shortest name that must be cut; 255 would spill over several rows if it were not.
  for (const std::size_t length : {38, 255}) {
    const std::string name(length, 'n');
    m.sh.state.default_data_set = name;
    m.console.answer("x.res");
    m.run_from(ScreenId::kRunEntry);
    // 34 characters of the name and three dots take the 37 columns that a fitting name may use.
    EXPECT_EQ(m.at(9, 12), "(The default input data set is " + std::string(34, 'n') + "...)");
    EXPECT_EQ(m.text(10), "");
    EXPECT_EQ(m.at(11, 1), "The extension '.RES' is reserved. Choose another extension.");
    EXPECT_EQ(m.text(12), "");
  }
}

TEST_F(Run, RunKeyOfTheWorksheetRunsAtOnce) {
  install_engine();
  m.sh.state.default_data_set = "CHILD1.DAT";
  m.sh.state.run_requested = true;
  // No answer is queued, so a prompt for the name would end the run waiting and leave no report.
  m.run_from(ScreenId::kRunEntry);
  // The request counts for one run. If it stayed set, the next visit to the prompt would run again
  // without asking.
  EXPECT_FALSE(m.sh.state.run_requested);
  EXPECT_EQ(m.text(7), "");
  // Without a prompt the cursor is placed on row 10, so the notice appears one row higher than
  // after a typed name.
  EXPECT_EQ(m.text(10), std::string(25, ' ') + ".....  NUVIR is running  .....");
  EXPECT_TRUE(m.read('C', "output.res") == expected_report());
}

TEST_F(Run, DisketteCheckLooksForTheProgramOnTheOtherDrive) {
  // With B as the program drive, A is the other drive that diskette_check asks for.
  m.sh.state.program_drive = 'B';
  m.sh.state.input_drive = 'B';
  fs::copy_file(m.folder('A') / "CHILD1.DAT", m.folder('B') / "CHILD1.DAT");
  // An empty file is enough, since the check only probes whether the program file can be found.
  m.write('A', "nuvir.EXE", "");  // the program file, found without regard to case
  m.console.answer("CHILD1.DAT");
  m.console.type("k");  // "Press any key to execute procedure"
  m.run_from(ScreenId::kRunEntry);
  EXPECT_EQ(m.stopped_at, ScreenId::kOutputMenu);
  EXPECT_EQ(m.console.beeps(), 0);
  // The batch file is written to the program drive B but starts the engine from A, where the
  // program file was found.
  EXPECT_EQ(m.read('B', "mortrun.bat"), "A:zelk\r\n");
  // Drive A has the program file but no zelk, so the notice written before the run remains.
  EXPECT_EQ(m.read('B', "output.res"), kNotice);
  EXPECT_EQ(m.read('B', "input.res"), m.read('A', "CHILD1.DAT"));
}

TEST_F(Run, DisketteCheckRepeatsUntilTheProgramIsFound) {
  // Neither A nor B holds the program file, so no key press can satisfy the check.
  m.sh.state.program_drive = 'A';
  m.console.answer("CHILD1.DAT");
  m.console.type("k");
  m.run_from(ScreenId::kRunEntry);
  EXPECT_TRUE(m.ended_waiting);
  // The one key leads to one failed probe and one beep. The request is then shown again and finds
  // no further key.
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.text(11), "Please insert diskette containing NUVIR into drive B");
  EXPECT_EQ(m.text(14), "Press any key to execute procedure");
}

TEST_F(Run, DisketteOnTheProgramDriveNeedsNoPrompt) {
  m.sh.state.program_drive = 'A';
  m.write('A', "NUVIR.exe", "");
  // No key is queued beyond the name: the first probe succeeds and diskette_check returns before
  // it prints or waits.
  m.console.answer("CHILD1.DAT");
  m.run_from(ScreenId::kRunEntry);
  EXPECT_EQ(m.read('A', "mortrun.bat"), "A:zelk\r\n");
  EXPECT_EQ(m.console.beeps(), 0);
}

// A stand-in for the engine: a script that writes what it is given and ends with a status.
void fake_engine(OutputMachine& m, const std::string& body) {
  m.write('C', "zelk", "#!/bin/sh\n" + body);
  // The script must be executable for the command interpreter to start it like the real engine.
  fs::permissions(m.folder('C') / "zelk", fs::perms::owner_all);
}

// The failure screen, whole, for a message of the given rows.
std::vector<std::string> engine_failure_screen(const std::vector<std::string>& message) {
  // Index 0 is screen row 1, so the message that starts on row 14 goes to index 13. Nine leading
  // blanks put text in column 10.
  std::vector<std::string> rows(25);
  rows[0] = std::string(7, ' ') + std::string(26, '-') + "     NUVIR     " + std::string(26, '-');
  rows[2] =
      std::string(7, ' ') + "-----  Tessaravendill Program for Child Mortality Estimation  -----";
  rows[8] = std::string(30, ' ') + "*****  ERROR  *****";
  rows[11] = std::string(9, ' ') + "The engine stopped before the report was complete. It said:";
  for (std::size_t i = 0; i < message.size(); ++i) rows[13 + i] = std::string(9, ' ') + message[i];
  rows[18] = std::string(9, ' ') + "There is no report to print, view or save. Put right what the";
  rows[19] = std::string(9, ' ') + "message names and run the data set again.";
  rows[22] = std::string(20, ' ') + "Press any key to activate the Main Menu.";
  // Padding to 80 columns lets the result be compared directly with the full rows of screen_rows.
  for (std::string& r : rows) r.resize(80, ' ');
  return rows;
}

std::vector<std::string> screen_rows(const OutputMachine& m) {
  std::vector<std::string> rows;
  // Rows are taken whole, so text left behind by an earlier screen also breaks a comparison.
  for (int r = 1; r <= 25; ++r) rows.push_back(m.row(r));
  return rows;
}

// zelk ends with status 1 and a message when a file cannot be read or written. The report
// is then the failure notice or cut short: the message is shown and no report offered.
TEST_F(Run, AnEngineFileErrorShowsItsMessageAndOffersNoReport) {
  struct Case {
    const char* what;
    std::function<void(OutputMachine&)> engine;
    std::string message;
  };
  const Case cases[] = {
      {"a table file is missing",
       [](OutputMachine& m) {
         fs::copy_file(ZELK_PROGRAM, m.folder('C') / "zelk");
         fs::remove(m.folder('C') / "TAB31");
       },
       "zelk: model life table file TAB31 is missing"},
      {"a table file cannot be read",
       [](OutputMachine& m) {
         fs::copy_file(ZELK_PROGRAM, m.folder('C') / "zelk");
         fs::remove(m.folder('C') / "TAB31");
         // A directory under the table's name exists but cannot be read as a file, whatever rights
         // the test runs with.
         fs::create_directory(m.folder('C') / "TAB31");
       },
       "zelk: model life table file TAB31 cannot be read: Is a directory"},
      {"the message on standard error",
       [](OutputMachine& m) {
         // Shows that the engine's standard error is collected as well as its standard output. The
         // doubled backslashes leave the escapes for the shell's printf to turn into line ends.
         fake_engine(m,
                     "printf 'zelk: INPUT.RES cannot be read: Is a directory\\r\\n' >&2\n"
                     "exit 1\n");
       },
       "zelk: INPUT.RES cannot be read: Is a directory"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's engine, which copy_file would refuse to overwrite.
    fs::remove_all(m.folder('C') / "zelk");
    c.engine(m);
    // Both results survive from one run to the next on the same machine, so an old value could
    // pass for this case's outcome.
    m.stopped_at = ScreenId::kStartUp;
    m.ended_waiting = false;
    m.console.answer("CHILD1.DAT");
    // With no key queued after the name, the failure screen stays up and can be read whole.
    m.run_from(ScreenId::kRunEntry);
    EXPECT_TRUE(m.ended_waiting) << c.what;
    EXPECT_EQ(screen_rows(m), engine_failure_screen({c.message})) << c.what;
    EXPECT_NE(m.stopped_at, ScreenId::kOutputMenu) << c.what;

    m.console.answer("CHILD1.DAT");
    // The same run again, now with a key to leave the failure screen, which must lead to the main
    // menu.
    m.console.type("k");
    m.run_from(ScreenId::kRunEntry);
    EXPECT_EQ(m.stopped_at, ScreenId::kMainMenu) << c.what;
    // The next run, with the table back, is the run it always was.
    if (!fs::is_regular_file(m.folder('C') / "TAB31")) {
      // remove_all accepts both states a case leaves, a missing table or a directory in its place,
      // so the next case starts with a full set.
      fs::remove_all(m.folder('C') / "TAB31");
      fs::copy_file(fs::path(NUVIR_DATA_DIR) / "TAB31", m.folder('C') / "TAB31");
    }
  }
}

TEST_F(Run, F2LeavesTheEngineFailureForTheMainMenu) {
  fake_engine(m, "echo 'zelk: OUTPUT.RES cannot be written: No space left on device'\nexit 1\n");
  m.console.answer("CHILD1.DAT");
  // run_entry binds F2 to the main menu, and the binding still holds while the failure screen
  // waits for a key.
  m.console.feed(platform::key::function(2));
  m.run_from(ScreenId::kRunEntry);
  EXPECT_EQ(m.stopped_at, ScreenId::kMainMenu);
  EXPECT_EQ(m.at(14, 10), "zelk: OUTPUT.RES cannot be written: No space left on device");
}

// Only the last rows of a long message are kept, each line folded at 70 columns.
TEST_F(Run, ALongEngineMessageIsFoldedAndItsEndKept) {
  // 80 characters at 70 to a row give two rows, 70 of a and 10 of b.
  const std::string long_line = std::string(70, 'a') + std::string(10, 'b');
  fake_engine(m, "printf 'one\\r\\n\\r\\ntwo\\tthree\\r\\n" + long_line +
                     "\\r\\nzelk: last\\r\\n'\nexit 1\n");
  m.console.answer("CHILD1.DAT");
  m.run_from(ScreenId::kRunEntry);
  // The output makes five rows: "one", "two three", the two folded parts and "zelk: last". The
  // last four are kept, so "one" goes. The empty line makes no row, the tab becomes a blank, and
  // the carriage returns are blanked and trimmed off.
  EXPECT_EQ(screen_rows(m), engine_failure_screen({"two three", std::string(70, 'a'),
                                                   std::string(10, 'b'), "zelk: last"}));
}

// Every other ending goes on to the output menu as before: the report of an orderly run
// (a data error too), and the failure notice of an engine that ended otherwise.
TEST_F(Run, OtherEngineEndingsLeadToTheOutputMenu) {
  struct Case {
    const char* what;
    std::string engine;  // empty: the real one
    std::string data;    // line 2 of the data set; empty: CHILD1.DAT as it is
  };
  // Status 1 with no output belongs here too: engine_message_rows returns nothing, so there is no
  // message to put in the menu's place. The other statuses lead on even when the engine printed
  // something.
  const Case cases[] = {
      {"an orderly run", "", ""},
      {"a data error", "", "13 1980 3  27.4 1"},
      {"status 1 and no message", "exit 1\n", ""},
      {"another status with a message", "echo 'Segmentation fault'\nexit 139\n", ""},
      {"status 0 with a message", "echo 'zelk: odd'\nexit 0\n", ""},
  };
  int by_hand = 0;
  for (const Case& c : cases) {
    fs::remove_all(m.folder('C') / "zelk");
    if (c.engine.empty()) {
      install_engine();
    } else {
      fake_engine(m, c.engine);
    }
    if (!c.data.empty()) {
      std::string data = m.read('A', "CHILD1.DAT");
      const std::size_t line2 = data.find('\n') + 1;
      data.replace(line2, data.find('\r', line2) - line2, c.data);
      m.write('A', "BAD.DAT", data);
    }
    m.stopped_at = ScreenId::kStartUp;
    m.console.answer(c.data.empty() ? "CHILD1.DAT" : "BAD.DAT");
    m.run_from(ScreenId::kRunEntry);
    EXPECT_EQ(m.stopped_at, ScreenId::kOutputMenu) << c.what;
    const std::string report = m.read('C', "output.res");
    if (c.engine.empty()) {
      // Each real run gets a numbered folder of its own, because copying the tables into a used
      // one would throw.
      const fs::path folder = m.root / ("by-hand-" + std::to_string(++by_hand));
      fs::create_directory(folder);
      for (const auto& e : fs::directory_iterator(NUVIR_DATA_DIR))
        if (e.path().filename().string().rfind("TAB", 0) == 0)
          fs::copy_file(e.path(), folder / e.path().filename());
      // Taking the shell's own input.res gives the engine started by hand the data set of this
      // case, changed or not.
      fs::copy_file(m.folder('C') / "input.res", folder / "INPUT.RES");
      run_zelk_in(folder);
      EXPECT_TRUE(report == test_support::file_bytes(folder / "OUTPUT.RES")) << c.what;
      EXPECT_EQ(report.find("THE MONTH IS") != std::string::npos, !c.data.empty()) << c.what;
      EXPECT_EQ(m.at(14, 13), "Stop - Program terminated.") << c.what;
    } else {
      // These scripts never write output.res, so the notice must still be there unaltered.
      EXPECT_EQ(report, kNotice) << c.what;
    }
  }
}

}  // namespace
}  // namespace shell
