/*
 * Feeds command lines to the interpreter through run and run_batch_line, then reads the outcome
 * back from the screen model, the current drive, a failure code or the fake runner's record of
 * what it was asked to start. Files are put into the per-drive folders first, because listings and
 * program lookup work on those. The cursor and screen carry over from one command to the next
 * within a test, so the expected row numbers depend on the order of the calls and on where the
 * cursor was placed. The last test drives show_program_output directly, without an interpreter.
 */
#include "platform/command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/console_scripted.h"
#include "platform/platform_test_support.h"
#include "platform/program_runner_test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::padded;

// Keeps a copy of the screen each time a key is waited for.
class WatchingConsole final : public Console {
 public:
  // The space it returns ends a pause at once, so a listing runs through unattended and the size
  // of seen is the number of pauses.
  Key read_key() override {
    seen.push_back(screen_);
    return key::character(' ');
  }
  std::optional<Key> poll_key() override { return std::nullopt; }
  void beep() override {}
  void present() override {}
  std::vector<Screen> seen;
};

class CommandTest : public testing::MachineFolderTest {
 protected:
  // Binary mode keeps the bytes as given. With the default empty bytes the file still comes into
  // being, with length 0, which is enough for listings.
  void put(char letter, const std::string& name, const std::string& bytes = "") {
    std::ofstream(machine_ / std::string(1, letter) / name, std::ios::binary) << bytes;
  }
  // The call inside must be qualified: the plain name would find this member instead of the
  // helper.
  static int failure_of(CommandInterpreter& ci, std::string_view line) {
    return testing::failure_of([&] { ci.run(line); });
  }
};

TEST_F(CommandTest, DriveCommandsChangeTheCurrentDrive) {
  ScriptedConsole c;
  CommandInterpreter ci(*drives_, c);
  ci.run("a:");
  EXPECT_EQ(drives_->current(), 'A');
  ci.run(" B: ");
  EXPECT_EQ(drives_->current(), 'B');
  EXPECT_EQ(failure_of(ci, "D:"), 71);
  EXPECT_EQ(failure_of(ci, "E:"), 68);
  EXPECT_EQ(failure_of(ci, "1:"), 68);
  // A drive change that fails must leave the current drive as it was, here B from the last change
  // that worked.
  EXPECT_EQ(drives_->current(), 'B');
  EXPECT_EQ(c.row(1), padded(""));
}

TEST_F(CommandTest, UnknownCommandsAreReportedOnTheConsole) {
  ScriptedConsole c;
  CommandInterpreter ci(*drives_, c);
  c.screen().locate(14, 13);
  ci.run("mortrun");
  EXPECT_EQ(c.row(14), padded("            Bad command or file name"));
  // The message ends its own line, so whatever is shown next starts on a fresh row.
  EXPECT_EQ(c.screen().row(), 15);
}

TEST_F(CommandTest, TaughtCommandsAreFoundWithoutRegardToCase) {
  ScriptedConsole c;
  CommandInterpreter ci(*drives_, c);
  std::vector<std::string> lines;
  ci.teach("mortrun", [&](std::string_view line) { lines.emplace_back(line); });
  ci.run("MORTRUN");
  ci.run("  MortRun now ");
  // The command receives the line without its outer blanks but with its case as typed; only the
  // lookup of the name ignores case.
  EXPECT_EQ(lines, (std::vector<std::string>{"MORTRUN", "MortRun now"}));
}

TEST_F(CommandTest, WideListingShowsTheNamesInFiveColumns) {
  // The mixed case shows that sorting ignores it: in plain byte order "b" would come after "TAB11"
  // instead of first.
  for (const char* n : {"CHILD1.DAT", "input.res", "OUTPUT.RES", "e1-zelk.res", "TAB11", "b"})
    put('C', n);
  // A folder is neither listed nor counted, so the summary stays at 6.
  fs::create_directory(machine_ / "C" / "SUB");
  ScriptedConsole c;
  CommandInterpreter ci(*drives_, c);
  // Leaves the cursor behind text on row 1; the listing has to move to row 2 before its heading.
  c.screen().print("These are the files on drive C");
  ci.run("DIR C:*.*/W/P");
  EXPECT_EQ(c.row(1), padded("These are the files on drive C"));
  EXPECT_EQ(c.row(2), padded(" Directory of C:\\"));
  EXPECT_EQ(c.row(3), padded(""));
  // Five columns of 16 fill all 80 cells. The sixth name still belongs on row 5, so a full row
  // must not cost an extra blank line.
  EXPECT_EQ(c.row(4),
            "b               CHILD1.DAT      e1-zelk.res     input.res       OUTPUT.RES      ");
  EXPECT_EQ(c.row(5), padded("TAB11"));
  EXPECT_EQ(c.row(6), padded("        6 File(s)"));
  EXPECT_EQ(c.screen().row(), 7);
  EXPECT_EQ(c.pending(), 0u);
}

TEST_F(CommandTest, LongNamesTakeAsManyColumnsAsTheyNeed) {
  put('A', "a-name-of-twenty-chars");
  put('A', "B");
  put('A', std::string(100, 'z'));
  ScriptedConsole c;
  CommandInterpreter ci(*drives_, c);
  ci.run("dir a:/w");
  // The first name has 22 characters and takes two columns of 16, which puts B at column 33.
  EXPECT_EQ(c.row(3), padded("a-name-of-twenty-chars          B"));
  // A name of 100 characters is cut to 79, one short of the row's width.
  EXPECT_EQ(c.row(4), padded(std::string(79, 'z')));
  EXPECT_EQ(c.row(5), padded("        3 File(s)"));
}

TEST_F(CommandTest, PausesAfterEachFullScreen) {
  for (int i = 1; i <= 130; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.DAT", i);
    put('B', name);
  }
  WatchingConsole c;
  CommandInterpreter ci(*drives_, c);
  c.screen().print("These are the files on drive B");
  ci.run("DIR B:*.*/W/P");

  // Heading, blank line and 26 rows of names, then the summary: 29 lines from row 2. The
  // first screen holds rows 2 to 23, the prompt takes row 24.
  ASSERT_EQ(c.seen.size(), 1u);
  const Screen& first = c.seen[0];
  EXPECT_EQ(first.row_text(1), padded("These are the files on drive B"));
  EXPECT_EQ(first.row_text(2), padded(" Directory of B:\\"));
  EXPECT_EQ(first.row_text(4).substr(0, 20), "F001.DAT        F002");
  // Names begin on row 4, so row 23 is their twentieth row and starts with number 19 * 5 + 1 = 96.
  EXPECT_EQ(first.row_text(23).substr(0, 20), "F096.DAT        F097");
  EXPECT_EQ(first.row_text(24), padded("Press any key to continue"));

  // After the key the prompt is gone and the rest scrolls in under the first screen.
  const Screen& end = c.screen();
  // The 29 lines starting at row 2 would leave the cursor on row 31; keeping it on row 24 scrolls
  // by 7, which moves F096 from row 23 to row 16.
  EXPECT_EQ(end.row_text(16).substr(0, 20), "F096.DAT        F097");
  EXPECT_EQ(end.row_text(17).substr(0, 20), "F101.DAT        F102");
  EXPECT_EQ(end.row_text(22),
            "F126.DAT        F127.DAT        F128.DAT        F129.DAT        F130.DAT        ");
  EXPECT_EQ(end.row_text(23), padded("      130 File(s)"));
  EXPECT_EQ(end.row_text(24), padded(""));
}

TEST_F(CommandTest, LaterScreensHold23LinesEach) {
  // Starting at 1001 gives every name the same length, so alphabetical order is also numerical
  // order.
  for (int i = 1; i <= 250; ++i) put('B', "N" + std::to_string(1000 + i));
  WatchingConsole c;
  CommandInterpreter ci(*drives_, c);
  // From the bottom row each line scrolls the window, yet the first screen must still count a full
  // 23 lines: heading, blank line and the names N1001 to N1021.
  c.screen().locate(24, 1);
  ci.run("DIR B:/P");             // one name a line: 253 lines, eleven full screens
  ASSERT_EQ(c.seen.size(), 10u);  // nothing follows the last: no pause after it
  for (const Screen& s : c.seen) EXPECT_EQ(s.row_text(24), padded("Press any key to continue"));
  // Every screen ends 23 lines after the one before.
  EXPECT_EQ(c.seen[0].row_text(23).substr(0, 5), "N1021");
  EXPECT_EQ(c.seen[1].row_text(1).substr(0, 5), "N1022");
  EXPECT_EQ(c.seen[1].row_text(23).substr(0, 5), "N1044");
  // Without /W a line ends with the file's size, right-aligned to column 80; these files are
  // empty.
  EXPECT_EQ(c.seen[1].row_text(23).substr(70), "         0");
}

TEST_F(CommandTest, ListingADriveThatFailsThrowsBeforeShowingAnything) {
  ScriptedConsole c;
  CommandInterpreter ci(*drives_, c);
  EXPECT_EQ(failure_of(ci, "DIR D:*.*/W/P"), 71);
  EXPECT_EQ(failure_of(ci, "DIR E:*.*/W/P"), 68);
  EXPECT_EQ(c.row(1), padded(""));
  EXPECT_EQ(c.row(2), padded(""));
}

TEST_F(CommandTest, PatternsAndSwitches) {
  for (const char* n : {"ONE.DAT", "TWO.DAT", "THREE.RES"}) put('C', n);
  ScriptedConsole c;
  CommandInterpreter ci(*drives_, c);
  // With no drive letter the current drive is listed. The pattern ignores case and must match the
  // whole name: THREE.RES fits "t*" but not ".dat".
  ci.run("DIR t*.dat /w");
  EXPECT_EQ(c.row(3), padded("TWO.DAT"));
  EXPECT_EQ(c.row(4), padded("        1 File(s)"));
  c.screen().clear();
  ci.run("DIR /X");
  // A wrong switch is reported on the console in place of the listing, not thrown.
  EXPECT_EQ(c.row(1), padded("Invalid switch - /X"));
}

// A batch line that names a program starts it through the runner with its words as the
// argument vector, in the current drive's folder; what it writes shows from the cursor.
TEST_F(CommandTest, BatchLinesStartProgramsThroughTheRunner) {
  put('A', "ZELK");
  // A file written through ofstream has no execute permission of its own.
  fs::permissions(machine_ / "A" / "ZELK", fs::perms::owner_all);
  ScriptedConsole console;
  testing::FakeProgramRunner runner;
  runner.writes = "done\r\n";
  CommandInterpreter ci(*drives_, console, runner);
  // Keeps the current drive different from the program's drive A, so the checks can tell the
  // folder searched from the folder run in.
  drives_->set_current('C');
  console.screen().locate(14, 13);
  // Two blanks and a tab both separate words, and neither may produce an empty argument.
  ci.run_batch_line("a:zelk  one\ttwo");
  ASSERT_EQ(runner.runs.size(), 1u);
  const auto& run = runner.runs[0];
  EXPECT_EQ(run.program, machine_ / "A" / "ZELK");
  // The first argument is the full path with the name as it stands on disk, not "a:zelk" as typed.
  EXPECT_EQ(run.args, (std::vector<std::string>{run.program.string(), "one", "two"}));
  EXPECT_EQ(run.folder, drives_->folder('C'));
  EXPECT_EQ(console.row(14).substr(12, 5), "done ");
  EXPECT_EQ(console.screen().row(), 15);

  runner.start_error = ENOEXEC;
  ci.run_batch_line("A:zelk");
  EXPECT_EQ(console.row(15), padded(std::string("Cannot start ZELK: ") + std::strerror(ENOEXEC)));
  // Built-ins are not programs; a name with no file is a bad command and starts nothing.
  ci.run_batch_line("a:");
  EXPECT_EQ(drives_->current(), 'A');
  ci.run_batch_line("B:zelk");
  EXPECT_EQ(console.row(16), padded(std::string(kBadCommand)));
  // The start that failed was still handed to the runner and counts as the second run; "a:" and
  // "B:zelk" added none.
  EXPECT_EQ(runner.runs.size(), 2u);
}

// The batch line's program leaves its exit status and the end of what it wrote; a new
// command line forgets them, and a line that starts no program records none.
TEST_F(CommandTest, TheLastProgramOfACommandLineIsKnownByItsStatusAndOutput) {
  put('C', "ZELK");
  fs::permissions(machine_ / "C" / "ZELK", fs::perms::owner_all);
  ScriptedConsole console;
  testing::FakeProgramRunner runner;
  CommandInterpreter ci(*drives_, console, runner);
  drives_->set_current('C');
  EXPECT_FALSE(ci.last_program());

  runner.writes = "zelk: INPUT.RES cannot be read: Is a directory\r\n";
  runner.exit_status = 1;
  ci.run_batch_line("C:zelk");
  ci.run_batch_line("C:");  // a built-in keeps what the program left
  ASSERT_TRUE(ci.last_program());
  EXPECT_EQ(ci.last_program()->status, 1);
  EXPECT_EQ(ci.last_program()->output, runner.writes);

  // Even a built-in that starts nothing clears the record when it comes through run.
  ci.run("C:");
  EXPECT_FALSE(ci.last_program());

  // One byte more than is kept: of the 4097 bytes the leading x must be dropped and the 4096 y's
  // remain.
  runner.writes = "x" + std::string(ProgramRun::kKeptOutput, 'y');
  runner.exit_status = 0;
  ci.run_batch_line("C:zelk");
  ASSERT_TRUE(ci.last_program());
  EXPECT_EQ(ci.last_program()->status, 0);
  EXPECT_EQ(ci.last_program()->output, std::string(ProgramRun::kKeptOutput, 'y'));

  // Empties the record first, so that the check below shows neither the failed start nor the
  // missing program filled it.
  ci.run("C:");
  runner.start_error = ENOEXEC;
  ci.run_batch_line("C:zelk");
  ci.run_batch_line("B:zelk");
  EXPECT_FALSE(ci.last_program());
}

TEST(ProgramOutput, ControlCharactersActOnTheScreen) {
  platform::ScriptedConsole console;
  console.screen().locate(14, 13);
  show_program_output(console, "ab\tc\r\nxyz\rX\n\aend");
  // Tab stops count from the screen's left edge, not from where the output began: after "ab" the
  // cursor is at column 15 and the tab takes it to 17.
  EXPECT_EQ(console.row(14).substr(12, 10), "ab  c     ");
  // CR alone only moves back, so X overwrites the x and "yz" stays.
  EXPECT_EQ(console.row(15).substr(0, 4), "Xyz ");
  // LF without CR also returns to column 1, and BEL takes up no cell.
  EXPECT_EQ(console.row(16).substr(0, 4), "end ");
  EXPECT_EQ(console.beeps(), 1);
}

}  // namespace
}  // namespace platform
