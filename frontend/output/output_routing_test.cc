/*
 * Drives the output menu, printing, viewer and copy screens with scripted keys and checks the
 * printer's bytes, the screen rows and the files on the drives. The Routing fixture puts a report
 * on drive C, and after_run or utility_data_set sets the state and keys that a menu would have
 * left. A test queues its keys and starts one screen; the run ends at a stop screen or when the
 * keys run out. The failed copies use a console and shell of their own, because a drive has to
 * change while the program waits for a key.
 */
#include "frontend/output/output_routing.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/output/output_test_support.h"
#include "frontend/output/print_stream.h"

namespace shell {
namespace {

using platform::key::extended;
using platform::key::function;
using testing::OutputMachine;

// The control character and 132 printing columns, x 130 times and then yz, fill columns 1 to 133.
// What follows lies beyond them and is left out on paper and in the viewer.
const std::string kLongReportLine = "0" + std::string(130, 'x') + "yz" + "dropped";

// A report as the engine writes it: carriage control in column 1.
const std::vector<std::string> kReport = {"1 TITLE", " line two", "", "1 PAGE TWO",
                                          kLongReportLine};

// What one copy of kReport puts on paper.
const std::string kReportCopy = std::string(" TITLE\r\n") + "line two\r\n" + " \r\n" + "\x0c\r\n" +
                                " PAGE TWO\r\n" + std::string(130, 'x') + "yz\r\n" + "\x0c\r\n";
// Goes out once, ahead of the first copy of a report; input data is printed without it.
const std::string kCondensedOn = "\x0f\r\n";
// Closes each printing job once, after the last copy or when a function key stops it.
const std::string kReset = "\x12\r\n";

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

struct Routing : ::testing::Test {
  OutputMachine m;
  Routing() { m.write('C', "output.res", crlf(kReport)); }
  // As the output-destination menu leaves things for its routines.
  void after_run() {
    m.sh.state.activity = Activity::kRunningEngine;
    m.sh.state.report_source = ReportSource::kLastRun;
    m.sh.state.source_name = "output.res";
    m.sh.state.source_drive = 'C';
    m.sh.state.data_kind = DataKind::kReport;
    m.sh.keys.bind(2, to(ScreenId::kMainMenu));
    m.sh.keys.bind(3, to(ScreenId::kOutputMenu));
  }
  // With report_source set to kDataSet, source_spec goes by this drive and name and not by
  // output.res on the program drive.
  void utility_data_set(char drive, const std::string& name, DataKind kind) {
    m.sh.state.activity = Activity::kUtility;
    m.sh.state.report_source = ReportSource::kDataSet;
    m.sh.state.source_name = name;
    m.sh.state.source_drive = drive;
    m.sh.state.data_kind = kind;
    m.sh.keys.bind(2, to(ScreenId::kMainMenu));
    m.sh.keys.bind(3, to(ScreenId::kUtilityMenu));
  }
};

// ---- printing

TEST_F(Routing, PrintsOneCopyOfTheReportWithItsControlBytes) {
  after_run();
  m.stop_at(ScreenId::kOutputMenu);
  m.console.enter();  // 1 copy
  m.run_from(ScreenId::kPrint);
  EXPECT_EQ(m.stopped_at, ScreenId::kOutputMenu);
  // The 1 on the first line sends no form feed, the 1 on PAGE TWO does, and one more form feed
  // closes the copy. The empty line prints as a single blank.
  EXPECT_EQ(m.printer.bytes(), kCondensedOn + kReportCopy + kReset);
  EXPECT_EQ(m.printer.width(), 80);
  EXPECT_EQ(m.at(9, 20), "Now printing 1 copy of your output");
  EXPECT_EQ(m.text(25), "F2 - Main Menu    F3 - Utility Menu");
}

TEST_F(Routing, NumberOfCopies) {
  struct Case {
    const char* answer;
    int copies;
    const char* line;  // row 9 from column 20
  };
  // The number is shown with a blank on each side, hence the double blanks around 3. For 2.5 the
  // line shows the fraction but two whole copies come out; 0.5 is above 0 and so accepted, yet
  // prints no copy and no line.
  const Case cases[] = {
      {"", 1, "Now printing 1 copy of your output"},
      {"3", 3, "Now printing  3  copies of your output"},
      {"2.5", 2, "Now printing  2.5  copies of your output"},
      {"0.5", 0, ""},
  };
  for (const Case& c : cases) {
    // A new machine for each case keeps the printed bytes of one case out of the next.
    OutputMachine fresh;
    fresh.write('C', "output.res", crlf(kReport));
    fresh.sh.state.activity = Activity::kRunningEngine;
    fresh.sh.state.report_source = ReportSource::kLastRun;
    fresh.sh.state.source_name = "output.res";
    fresh.sh.state.data_kind = DataKind::kReport;
    fresh.stop_at(ScreenId::kOutputMenu);
    fresh.console.answer(c.answer);
    fresh.run_from(ScreenId::kPrint);
    std::string copies;
    for (int i = 0; i < c.copies; ++i) copies += kReportCopy;
    EXPECT_EQ(fresh.printer.bytes(), kCondensedOn + copies + kReset) << c.answer;
    // text(9) is the row from column 1, so 19 blanks come before the line at column 20. An empty
    // expectation stands for an empty row.
    const std::string row9 = *c.line ? std::string(19, ' ') + c.line : "";
    EXPECT_EQ(fresh.text(9), row9) << c.answer;
  }
}

TEST_F(Routing, RefusedNumbersOfCopiesAskAgain) {
  after_run();
  m.stop_at(ScreenId::kOutputMenu);
  m.console.answer("0");
  m.console.answer("-1");
  m.console.answer("word");
  m.run_from(ScreenId::kPrint);
  // The keys ran out while the question was still waiting, so the third refusal asked again too.
  EXPECT_TRUE(m.ended_waiting);
  EXPECT_EQ(m.console.beeps(), 3);
  // The default 1 is back in place of the refused answer.
  EXPECT_EQ(m.at(9, 23), "How many copies would you like? 1");
  EXPECT_EQ(m.text(25), "F2 <ENT> - Main Menu    F3 <ENT> - Utility Menu");
  EXPECT_EQ(m.printer.bytes(), "");
}

TEST_F(Routing, InputDataPrintsPlainWithoutFormFeedsInsideACopy) {
  const std::string wide(85, 'w');
  m.write('A', "CHILD.DAT", crlf({"1 title", "", wide}));
  utility_data_set('A', "CHILD.DAT", DataKind::kInputData);
  m.stop_at(ScreenId::kUtilityMenu);
  m.console.answer("2");
  m.run_from(ScreenId::kPrint);
  // In input data column 1 is ordinary text, so the 1 is printed and starts no new page. The line
  // of 85 characters is cut at 80, and the form feed comes only at the end of a copy.
  const std::string copy = "1 title\r\n \r\n" + std::string(80, 'w') + "\r\n\x0c\r\n";
  EXPECT_EQ(m.printer.bytes(), copy + copy + kReset);
  EXPECT_EQ(m.at(9, 20), "Now printing  2  copies of CHILD.DAT");
  EXPECT_EQ(m.stopped_at, ScreenId::kUtilityMenu);
}

TEST_F(Routing, FunctionKeysDuringPrintingResetThePrinter) {
  struct Case {
    int key;
    ScreenId next;
  };
  for (const Case c : {Case{2, ScreenId::kMainMenu}, Case{3, ScreenId::kOutputMenu}}) {
    m.printer.set_width(80);
    // The printer keeps its bytes from the first case, so only what follows this point is
    // compared.
    const std::size_t before = m.printer.bytes().size();
    after_run();
    m.stop_at(ScreenId::kOutputMenu);
    m.console.enter();
    // The key is already waiting when printing starts and is taken before the first line: only the
    // condensed setting and the reset reach the printer.
    m.console.feed(function(c.key));
    m.run_from(ScreenId::kPrint);
    EXPECT_EQ(m.stopped_at, c.next) << c.key;
    EXPECT_EQ(m.printer.bytes().substr(before), kCondensedOn + kReset) << c.key;
    EXPECT_EQ(m.printer.width(), 80);
    // Printing is over: the keys lead to their menus again.
    ASSERT_NE(m.sh.keys.find(2), nullptr);
    // The targets bound for printing carry an action, the plain menu targets none. An empty action
    // shows that the keys were bound back.
    EXPECT_FALSE(m.sh.keys.find(2)->action);
  }
}

// A report line loses its control column, input data keeps column 1. Whatever ends up empty
// becomes one blank, so "1" prints as a blank for a report.
TEST(PrintStream, PrintedTextOfALine) {
  EXPECT_EQ(printed_text("", DataKind::kReport), " ");
  EXPECT_EQ(printed_text("1", DataKind::kReport), " ");
  EXPECT_EQ(printed_text("", DataKind::kInputData), " ");
  EXPECT_EQ(printed_text(" ab", DataKind::kInputData), " ab");
  EXPECT_EQ(printed_text(" ab", DataKind::kReport), "ab");
}

// ---- the output-destination menu and the viewer

TEST_F(Routing, OutputMenuRefusesAnswersOutsideOneToThree) {
  m.stop_at(ScreenId::kCopy);
  m.console.answer("4");
  // Answers are rounded before they are checked: 0.4 becomes 0 and is refused, while 2.6 below
  // becomes 3.
  m.console.answer("0.4");
  m.console.answer("x");
  m.console.answer("2.6");  // 3: saved on disk
  m.run_from(ScreenId::kOutputMenu);
  EXPECT_EQ(m.console.beeps(), 3);
  EXPECT_EQ(m.stopped_at, ScreenId::kCopy);
  EXPECT_EQ(m.at(9, 25), "Where would you like your output?");
  EXPECT_EQ(m.at(12, 29), "(1) Routed to the printer");
  EXPECT_EQ(m.at(13, 29), "(2) Viewed on the screen");
  EXPECT_EQ(m.at(14, 29), "(3) Saved on disk");
  // The answer stays on the screen as typed, not as rounded.
  EXPECT_EQ(m.at(17, 19), "Please select option number and press ENTER: 2.6");
  EXPECT_EQ(m.text(25), "F2 <ENT> - Main Menu");
}

TEST_F(Routing, ViewerShowsTheReportWithoutItsControlColumnAndF3LeavesIt) {
  m.sh.keys.bind(2, to(ScreenId::kMainMenu));
  m.console.answer("2");
  m.console.feed(extended(platform::key::kRight));
  m.run_from(ScreenId::kOutputMenu);
  // The window is 80 columns wide and ends at column 133: x fills columns 54 to 131, y and z stand
  // in 132 and 133.
  EXPECT_EQ(m.text(5), std::string(78, 'x') + "yz");  // file columns 54 to 133
  // The report has five lines, so the end mark follows on row 6. Its 32 stars, 16 characters of
  // text and 32 stars fill the 80 columns.
  EXPECT_EQ(m.text(6), std::string(32, '*') + " BOTTOM OF DATA " + std::string(32, '*'));
  EXPECT_EQ(m.text(25), "F2 - Main Menu   F3 - Utility Menu   Use cursors to scroll ===> PAGE");

  m.console.feed(extended(platform::key::kLeft));
  m.console.feed(function(3));
  m.run_from(ScreenId::kOutputMenu);
  EXPECT_EQ(m.at(9, 25), "Where would you like your output?");
}

TEST_F(Routing, ViewerHoldsAtMostTwoHundredFiftyLines) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 300; ++i) lines.push_back("data line " + std::to_string(i));
  m.write('A', "BIG.DAT", crlf(lines));
  utility_data_set('A', "BIG.DAT", DataKind::kInputData);
  // After m, one cursor key goes as far as it can. The view has 23 rows, so the last full page
  // starts at 250 - 23 + 1 = 228.
  m.console.type("m");
  m.console.feed(extended(platform::key::kDown));
  m.run_from(ScreenId::kView);
  EXPECT_EQ(m.text(1), "data line 228");
  EXPECT_EQ(m.text(23), "data line 250");
  EXPECT_EQ(m.text(24), "");
  m.console.type("3");
  m.console.feed(extended(platform::key::kDown));
  m.run_from(ScreenId::kView);  // a new visit starts at the top again, step PAGE
  EXPECT_EQ(m.text(1), "data line 4");
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.console.feed(extended(platform::key::kDown));
  m.run_from(ScreenId::kView);
  EXPECT_EQ(m.text(1), "data line 231");
  EXPECT_EQ(m.text(21),
            std::string(26, '*') + " VIEW LIMITED TO 250 LINES " + std::string(27, '*'));
}

// ---- the copy to disk

struct Copying : Routing {
  std::string report() const { return crlf(kReport); }
};

TEST_F(Copying, SavesTheReportOnTheOutputDrive) {
  after_run();
  m.stop_at(ScreenId::kOutputMenu);
  m.console.answer("child.out");
  m.run_from(ScreenId::kCopy);
  EXPECT_EQ(m.stopped_at, ScreenId::kOutputMenu);
  // The copy keeps the lines whole, with the control column and the text beyond column 133 that
  // printing leaves out.
  EXPECT_EQ(m.read('B', "child.out"), report());
  EXPECT_EQ(m.at(8, 10), "Where would you like to save your output?");
  EXPECT_EQ(m.at(9, 10), "For example: CHILD.OUT   ===> child.out");
  EXPECT_EQ(m.at(21, 25), "----   Copy in progress   ----");
  EXPECT_EQ(m.text(25),
            "F2 <ENT> - Main Menu  F3 <ENT> - Utility Menu   F4 <ENT> - List Files on Drive B");
  // The listing key belongs to the name screen and must be unbound when the copy is done.
  EXPECT_EQ(m.sh.keys.find(4), nullptr);
}

TEST_F(Copying, NameChecks) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"", "You have not chosen a name for your data.                 "},
      {"keep.Res", "The extension '.RES' is reserved. Choose another extension."},
      // The reserved extension is told before the names are compared.
      {"OUTPUT.RES", "The extension '.RES' is reserved. Choose another extension."},
      {"a/b", "This file has not been named correctly.                    "},
  };
  after_run();
  for (const Case& c : cases) {
    m.console.answer(c.name);
    m.run_from(ScreenId::kCopy);
    // The trailing blanks belong to the messages, so the raw row is compared over the full length
    // of each.
    EXPECT_EQ(m.row(13).substr(0, std::string(c.message).size()), c.message) << c.name;
  }
  EXPECT_EQ(m.console.beeps(), 4);
}

TEST_F(Copying, SameNameAsTheSourceIsRefused) {
  m.write('A', "CHILD.DAT", "x\r\n");
  utility_data_set('A', "CHILD.DAT", DataKind::kInputData);
  // Differs from the source in case alone and must still count as the same name.
  m.console.answer("child.dat");
  m.run_from(ScreenId::kCopy);
  EXPECT_EQ(m.at(8, 10), "In what data set would you like to save the copy of CHILD.DAT?");
  EXPECT_EQ(m.at(9, 10), "For example: CHILD.DAT   ===>");
  EXPECT_EQ(m.at(13, 1), "Both data set names are identical. Choose another name.");
}

TEST_F(Copying, ExistingNameAnswerTwoReplaces) {
  after_run();
  m.write('B', "OLD.OUT", "old contents\r\n");
  m.stop_at(ScreenId::kOutputMenu);
  m.console.answer("old.out");
  m.console.answer("3");  // refused
  m.console.answer("2");
  m.run_from(ScreenId::kCopy);
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.at(13, 10), "old.out already exists on drive B");
  EXPECT_EQ(m.at(15, 10), "(1) Choose a new name");
  EXPECT_EQ(m.at(16, 10), "(2) Replace existing data set");
  EXPECT_EQ(m.at(18, 10), "Please select choice number and press ENTER: 2");
  // The name was typed in small letters, yet the existing file is the one replaced and its
  // spelling stays.
  EXPECT_EQ(m.read('B', "OLD.OUT"), report());
  // One entry shows that neither a second spelling nor a leftover of the writing remains.
  EXPECT_EQ(m.drives.list('B'), std::vector<std::string>{"OLD.OUT"});
}

TEST_F(Copying, ExistingNameAnswerOneAsksForANewName) {
  after_run();
  m.write('B', "OLD.OUT", "old contents\r\n");
  m.console.answer("old.out");
  m.console.answer("1");
  m.run_from(ScreenId::kCopy);
  EXPECT_TRUE(m.ended_waiting);
  EXPECT_EQ(m.at(9, 10), "For example: CHILD.OUT   ===>");
  // Empty rows show that the screen was started afresh and the dialogue is gone.
  EXPECT_EQ(m.text(13), "");
  EXPECT_EQ(m.text(15), "");
  EXPECT_EQ(m.read('B', "OLD.OUT"), "old contents\r\n");
}

// A function key pressed while the lines are being copied acts at once: the copy stops,
// leaves nothing on the target drive and keeps no file open.
TEST_F(Copying, FunctionKeyWhileCopyingStopsTheCopy) {
  after_run();
  m.write('B', "OLD.OUT", "old contents\r\n");
  m.console.answer("new.out");
  // Queued behind the name, so the first poll after a line has been read finds it, with both files
  // open.
  m.console.feed(function(2));
  m.run_from(ScreenId::kCopy);
  EXPECT_EQ(m.stopped_at, ScreenId::kMainMenu);
  EXPECT_EQ(m.console.pending(), 0u);
  // Reads the folder itself, so that a half-written replacement beside the old file would show up
  // too.
  std::vector<std::string> on_b;
  for (const auto& e : std::filesystem::directory_iterator(m.folder('B')))
    on_b.push_back(e.path().filename().string());
  EXPECT_EQ(on_b, std::vector<std::string>{"OLD.OUT"});
  EXPECT_NO_THROW(m.drives.close(m.drives.open_input("C:output.res")));
  // The jump passes through the guarded steps and must not leave the guard armed for the next
  // screen.
  EXPECT_FALSE(m.sh.guard.armed());
}

// Source and target drive differ here: the state names drive B, but for the last run the report is
// read from the program drive, and the copy then lands on B.
TEST_F(Copying, UtilityCopyOfLastOutputGoesToTheSourceDrive) {
  utility_data_set('B', "output.res", DataKind::kReport);
  m.sh.state.report_source = ReportSource::kLastRun;
  m.stop_at(ScreenId::kUtilityMenu);
  m.console.answer("output.res");  // refused: reserved extension
  m.console.answer("LAST.COPY");
  m.run_from(ScreenId::kCopy);
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.at(8, 10), "In what data set would you like to save the copy of your last output?");
  EXPECT_EQ(m.read('B', "LAST.COPY"), report());
  EXPECT_EQ(m.stopped_at, ScreenId::kUtilityMenu);
}

// ---- a copy that fails part way

namespace failed_copy {

// A console whose keys may carry a step that runs when the key is read, so a test can look
// at the screen and change a drive while the program waits.
struct HookedConsole final : platform::Console {
  std::deque<std::pair<platform::Key, std::function<void()>>> keys;
  int beeps = 0;
  void answer(const std::string& text) {
    for (char c : text) keys.emplace_back(platform::key::character(c), nullptr);
    keys.emplace_back(platform::key::kEnterKey, nullptr);
  }
  void press(char c, std::function<void()> step) {
    keys.emplace_back(platform::key::character(c), std::move(step));
  }
  platform::Key read_key() override {
    // Ends the run when the keys are used up; a wait would otherwise have nothing to return.
    if (keys.empty()) throw platform::ScriptEnded();
    auto [k, step] = std::move(keys.front());
    keys.pop_front();
    // Runs before the key is handed over, so a change to a drive is in place when the program acts
    // on the key.
    if (step) step();
    return k;
  }
  // Its keys answer the waits; none is pressed while the copy runs.
  std::optional<platform::Key> poll_key() override { return std::nullopt; }
  void beep() override { ++beeps; }
  void present() override {}
  std::string row(int r) const { return screen().row_text(r); }
};

struct FailedCopy : ::testing::Test {
  OutputMachine m;  // its folder and drives
  HookedConsole console;
  // Holds on to the machine and the console, so both must be declared before it.
  Shell sh{console, m.drives, m.commands, m.printer, m.clock};
  std::vector<std::string> seen;  // rows 12, 14 and 15 at the disk-error prompt
  ScreenId stopped_at = ScreenId::kStartUp;

  FailedCopy() {
    m.write('C', "output.res", crlf(kReport));
    // Takes over the drive settings of the test machine before the report is chosen as the source.
    sh.state = m.sh.state;
    sh.state.activity = Activity::kRunningEngine;
    sh.state.report_source = ReportSource::kLastRun;
    sh.state.source_name = "output.res";
    sh.state.data_kind = DataKind::kReport;
    register_output_screens(sh.screens);
    // Stand in for the menus a copy can lead to: each notes its id and ends the run.
    for (ScreenId id : {ScreenId::kOutputMenu, ScreenId::kUtilityMenu, ScreenId::kMainMenu})
      sh.screens.add(id, [this, id](Shell&) {
        stopped_at = id;
        return ScreenId::kEnd;
      });
  }
  // The rows are saved before the change is made, so they show the prompt as the user would have
  // met it.
  std::function<void()> look_then(std::function<void()> change) {
    return [this, change] {
      seen = {console.row(12), console.row(14), console.row(15)};
      if (change) change();
    };
  }
  // Lists the folder directly, so unfinished files are seen as well.
  std::vector<std::string> files(char drive) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m.folder(drive)))
      names.push_back(e.path().filename().string());
    return names;
  }
  // The menus above end with kEnd, for which the shell returns status 0.
  void run() { EXPECT_EQ(shell::run(sh, ScreenId::kCopy), 0); }
};

// Builds a full row of 80 columns with the text from column 10: a text of 35 characters gets 9
// blanks before it and 36 after. The text may have at most 71 characters, or the subtraction would
// wrap round.
std::string padded(const std::string& text) {
  return std::string(9, ' ') + text + std::string(71 - text.size(), ' ');
}

TEST_F(FailedCopy, WriteProtectedDiskCopiesAgainOnceWritable) {
  m.drives.set_write_protected('B', true);
  console.answer("NEW.OUT");
  console.press('x', nullptr);  // ignored
  // The protection is lifted while c is being read, so the second attempt finds a writable disk.
  console.press('c', look_then([this] { m.drives.set_write_protected('B', false); }));
  run();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      padded("The selected disk is write protected.                      "),
                      padded("Remove write protect tab and press c to copy or"),
                      padded("press q to quit copying and return to Utility Menu")}));
  // The single beep comes with the prompt; the ignored x adds none.
  EXPECT_EQ(console.beeps, 1);
  EXPECT_EQ(m.read('B', "NEW.OUT"), crlf(kReport));
  EXPECT_EQ(stopped_at, ScreenId::kOutputMenu);
}

TEST_F(FailedCopy, FullDiskLeavesTheOldDataSetAsItWas) {
  m.write('B', "OLD.OUT", "old contents\r\n");
  // The report takes 176 bytes with its line ends, far more than 60.
  m.drives.set_capacity('B', 60);  // the report does not fit
  console.answer("OLD.OUT");
  console.answer("2");
  console.press('q', look_then(nullptr));
  run();
  EXPECT_EQ(seen[0], padded("The selected disk is full.                                 "));
  EXPECT_EQ(seen[1], padded("Change disks and press c to copy or"));
  EXPECT_EQ(m.read('B', "OLD.OUT"), "old contents\r\n");
  // The partly written replacement must be gone, and the old file must be there under its own
  // name.
  EXPECT_EQ(files('B'), std::vector<std::string>{"OLD.OUT"});
  // Quitting leads to the utility menu although the copy was started after a run.
  EXPECT_EQ(stopped_at, ScreenId::kUtilityMenu);
}

TEST_F(FailedCopy, RetryStartsFromTheBeginning) {
  m.write('B', "OLD.OUT", "old contents\r\n");
  m.drives.set_capacity('B', 60);
  console.answer("OLD.OUT");
  console.answer("2");
  console.press('c', look_then(nullptr));  // still full: the prompt again
  console.press('c', look_then([this] { m.drives.set_capacity('B', std::nullopt); }));
  run();
  // One beep for each time the prompt appears, on the first attempt and on the second.
  EXPECT_EQ(console.beeps, 2);
  // Exactly one whole report: nothing is doubled from the failed attempts, and no lines are
  // missing because the source had already been read part way.
  EXPECT_EQ(m.read('B', "OLD.OUT"), crlf(kReport));
  EXPECT_EQ(files('B'), std::vector<std::string>{"OLD.OUT"});
  EXPECT_EQ(stopped_at, ScreenId::kOutputMenu);
}

}  // namespace failed_copy

}  // namespace
}  // namespace shell
