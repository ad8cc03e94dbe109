// The drive specification dialogue and parm.res.
#include "frontend/shell/drive_spec.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/shell/shell_test_support.h"

namespace shell {
namespace {

// Starts with the program, input and output drives all on C, so a question that names drive C
// shows a letter no answer has changed yet.
class Drives : public testing::ShellTest {
 protected:
  Drives() {
    install("CCC");
    use_drives('C', 'C', 'C');
  }
};

// The current letter x lies outside A to D, so a result of x can only come from the blank rule.
// Spaces alone count as blank, but a space before a letter is not skipped: " c" is refused. The
// byte e1 is the letter a (61) with its top bit set and must not pass for it.
TEST(DriveAnswer, FirstCharacterDecides) {
  const struct {
    const char* answer;
    char drive;  // 0: refused
  } cases[] = {{"c", 'C'}, {"C", 'C'},  {"c:", 'C'}, {"cat", 'C'}, {"a", 'A'},
               {"D", 'D'}, {"e", 0},    {"5", 0},    {"-", 0},     {" c", 0},
               {"!", 0},   {"\xe1", 0}, {"", 'x'},   {"   ", 'x'}};
  for (const auto& c : cases) {
    const std::optional<char> got = drive_answer(c.answer, 'x');
    // A refusal holds no value; value_or turns it into the 0 that the table uses for refused.
    EXPECT_EQ(got.value_or(0), c.drive) << c.answer;
  }
}

TEST_F(Drives, FullFormLayout) {
  run_until_keys_end(ScreenId::kDrives);
  EXPECT_EQ(m.text(5), "");
  EXPECT_EQ(m.at(6, 23), "DISK DRIVE INSTALLATION PROCEDURE");
  EXPECT_EQ(m.text(7), "");
  EXPECT_EQ(m.text(8), "");
  EXPECT_EQ(m.at(9, 20), "On what disk drive is NUVIR?");
  EXPECT_EQ(m.at(10, 20), "Drive C is the current selection.");
  // Index 19 is column 20. The prompt is 41 characters long with its closing space, so the cursor
  // waits in column 20 + 41 = 61.
  EXPECT_EQ(m.row(11).substr(19, 41), "Select a,b,c,d or blank and press ENTER: ");
  EXPECT_EQ(m.console.screen().row(), 11);
  EXPECT_EQ(m.console.screen().col(), 61);
}

TEST_F(Drives, AllThreeQuestionsAndTheSummary) {
  // The program drive is checked for its files after the summary is accepted, so drive B needs
  // this one before the dialogue can reach the main menu.
  m.write_lines('B', "e1-zelk.res", {"page 1"});
  m.console.answer("b");
  m.console.answer("a");
  // Typed without ENTER: the keys run out inside the third answer, which leaves all three
  // questions on the screen to be examined.
  m.console.type("D:");
  run_until_keys_end(ScreenId::kDrives);
  // Each question takes three rows and is followed by two empty ones, so they start on rows 9, 14
  // and 19.
  EXPECT_EQ(m.at(14, 20), "On what disk drive would you like your input data?");
  EXPECT_EQ(m.at(15, 20), "Drive C is the current selection.");
  EXPECT_EQ(m.at(16, 20), "Select a,b,c,d or blank and press ENTER: a");
  EXPECT_EQ(m.at(19, 20), "On what disk drive would you like your output?");
  EXPECT_EQ(m.at(21, 20), "Select a,b,c,d or blank and press ENTER: D:");
  // Again from the start, to the end.
  m.console.answer("b");
  m.console.answer("a");
  m.console.answer("D:");
  m.console.answer("yes");
  run_until_keys_end(ScreenId::kDrives);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  // The letters stand in the order program, input, output: the answers b, a and D: give BAD.
  EXPECT_EQ(m.read('B', "parm.res"), "BAD\r\n");
  EXPECT_EQ(m.at(25, 9), "Drive specifications        NUVIR : B    INPUT : A    OUTPUT : D");
}

TEST_F(Drives, SummaryScreen) {
  use_drives('C', 'A', 'B');
  // Blank answers keep the three letters set above. They differ from one another, so two exchanged
  // lines in the summary would show.
  for (int i = 0; i < 3; ++i) m.console.answer("");
  run_until_keys_end(ScreenId::kDrives);
  EXPECT_EQ(m.at(6, 32), std::string(16, '-'));
  EXPECT_EQ(m.at(7, 36), "SUMMARY");
  EXPECT_EQ(m.at(8, 32), std::string(16, '-'));
  EXPECT_EQ(m.text(9), "");
  EXPECT_EQ(m.at(10, 35), "NUVIR  : C");
  EXPECT_EQ(m.at(11, 35), "INPUT  : A");
  EXPECT_EQ(m.at(12, 35), "OUTPUT : B");
  EXPECT_EQ(m.row(15).substr(16, 47), "Are these the correct disk drives (yes or no)? ");
}

// The summary compares the whole answer, in either letter case, with y, yes, n and no. This is
// stricter than the drive questions: a leading space, extra text and a blank answer are all
// refused.
TEST_F(Drives, SummaryAnswers) {
  const struct {
    const char* answer;
    const char* outcome;  // "menu", "again" (questions again), "refused"
  } cases[] = {{"yes", "menu"},     {"Y", "menu"},      {"y", "menu"},
               {"YeS", "menu"},     {"n", "again"},     {"No", "again"},
               {"N", "again"},      {"", "refused"},    {"yes please", "refused"},
               {" yes", "refused"}, {"nope", "refused"}};
  for (const auto& c : cases) {
    // A new machine for each case, so that the beeps and parm.res found afterwards come from this
    // answer alone.
    testing::TestMachine t;
    register_shell_screens(t.sh.screens);
    t.write_lines('C', "e1-zelk.res", {"page 1"});
    t.sh.state.program_drive = t.sh.state.input_drive = t.sh.state.output_drive = 'C';
    for (int i = 0; i < 3; ++i) t.console.answer("");
    t.console.answer(c.answer);
    // The script runs out while a screen still waits for input; the screen left standing then
    // tells where the answer led.
    EXPECT_THROW(run(t.sh, ScreenId::kDrives), platform::ScriptEnded);
    // A refusal leaves the summary on display, so its title on row 7 tells it from a return to the
    // questions.
    const std::string outcome = t.text(6).find("MAIN MENU") != std::string::npos ? "menu"
                                : t.text(7).find("SUMMARY") != std::string::npos ? "refused"
                                                                                 : "again";
    EXPECT_EQ(outcome, c.outcome) << c.answer;
    EXPECT_EQ(t.console.beeps(), std::string(c.outcome) == "refused" ? 1 : 0) << c.answer;
    // Only an accepted summary writes parm.res; no and a refused answer leave none behind.
    EXPECT_EQ(t.exists('C', "parm.res"), std::string(c.outcome) == "menu") << c.answer;
  }
}

TEST_F(Drives, ARefusedInputDriveIsAskedAgainBelow) {
  m.console.answer("");
  m.console.answer("5");
  m.console.answer("-");
  run_until_keys_end(ScreenId::kDrives);
  EXPECT_EQ(m.console.beeps(), 2);
  // The third asking has scrolled the window up by two rows.
  EXPECT_EQ(m.at(7, 20), "On what disk drive is NUVIR?");
  // Unscrolled, the askings would start on rows 9, 14, 19 and 24, and the last would end on row
  // 26. The window ends at row 24, so everything moves up by two: the first refused answer goes
  // from row 16 to 14, the second from 21 to 19.
  EXPECT_EQ(m.at(14, 20), "Select a,b,c,d or blank and press ENTER: 5");
  EXPECT_EQ(m.at(19, 20), "Select a,b,c,d or blank and press ENTER: -");
  EXPECT_EQ(m.at(22, 20), "On what disk drive would you like your input data?");
  EXPECT_EQ(m.at(23, 20), "Drive C is the current selection.");
  EXPECT_EQ(m.at(24, 20), "Select a,b,c,d or blank and press ENTER:");
}

TEST_F(Drives, ProgramFilesMissingOnTheChosenDrive) {
  m.console.answer("a");
  m.console.answer("");
  m.console.answer("");
  m.console.answer("y");
  run_until_keys_end(ScreenId::kDrives);
  EXPECT_EQ(m.at(6, 23), "DISK DRIVE INSTALLATION PROCEDURE");
  EXPECT_EQ(m.row(9).substr(19, 36), "The NUVIR data files were not found ");
  EXPECT_EQ(m.at(10, 20), "on the specified program disk drive.");
  EXPECT_EQ(m.text(11), "");
  EXPECT_EQ(m.at(12, 20), "Please verify program disk and try again");
  EXPECT_EQ(m.text(13), "");
  EXPECT_EQ(m.text(14), "");
  EXPECT_EQ(m.at(15, 20), "On what disk drive is NUVIR?");
  // The refused program drive stays selected: the question offers A, not the C that was current
  // before.
  EXPECT_EQ(m.at(16, 20), "Drive A is the current selection.");
  // The check comes before the writing, so a failed one leaves parm.res untouched on the old drive
  // and creates none on the new.
  EXPECT_FALSE(m.exists('A', "parm.res"));
  EXPECT_EQ(m.read('C', "parm.res"), "CCC\r\n");
}

TEST_F(Drives, StartUpFormTestsTheSameDriveAgain) {
  // Drive D has no program files, and this form does not ask for the program drive, so the
  // dialogue cannot get past the check until D itself holds them.
  use_drives('D', 'C', 'C');
  m.console.answer("");
  m.console.answer("");
  m.console.answer("y");
  run_until_keys_end(ScreenId::kDrivesAtStartUp);
  EXPECT_EQ(m.at(12, 20), "Please verify program disk and try again");
  // The two empty lines of the first screen and the two of the input question.
  for (int r = 13; r <= 16; ++r) EXPECT_EQ(m.text(r), "") << r;
  EXPECT_EQ(m.at(17, 20), "On what disk drive would you like your input data?");
  EXPECT_EQ(m.at(18, 20), "Drive C is the current selection.");
  // With the file now on D the unchanged program drive passes, and parm.res is written there.
  m.write_lines('D', "e1-zelk.res", {"page 1"});
  m.console.answer("a");
  m.console.answer("b");
  m.console.answer("y");
  run_until_keys_end(ScreenId::kDrivesAtStartUp);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  EXPECT_EQ(m.read('D', "parm.res"), "DAB\r\n");
}

TEST_F(Drives, AnyTextAtTheQuestionsIsSafe) {
  // A line holds 255 characters, so 300 - 255 = 45 keys are refused, each with a beep. The first c
  // still selects the drive.
  m.console.answer(std::string(300, 'c'));  // C after 45 refused keys
  m.console.answer("\x07\x08\x7f");         // nothing taken: blank
  m.console.answer("        ");
  // The spaces fill the line and the y is dropped. The summary then gets spaces alone, which it
  // refuses, where a drive question would take them as blank.
  m.console.answer(std::string(255, ' ') + "y");
  run_until_keys_end(ScreenId::kDrives);
  EXPECT_EQ(m.console.beeps(), 45 + 1 + 1);  // overflow, the y beyond 255, the refused summary
  EXPECT_EQ(m.at(7, 36), "SUMMARY");
}

// Where a whole dialogue leads: the screen it ends on, the beeps, parm.res on drive C and
// the three drives afterwards.
TEST(DriveDialogue, WhereTheAnswersLead) {
  using testing::TestMachine;
  struct Shown {
    int row, col;
    const char* text;
  };
  struct After {
    int beeps;
    const char* parm;    // parm.res on drive C
    const char* drives;  // program, input and output drive
  };
  struct Case {
    const char* what;
    std::vector<const char*> answers;
    std::function<void(TestMachine&)> prepare;
    Shown shown;    // on the last screen
    int empty_row;  // a row left empty, 0 for none
    After after;
  };
  // A refused program drive clears the screen and asks on row 9 again, unlike a refused input
  // drive, which is asked again further down. The other cases show when the letters in memory and
  // those in parm.res part: after no, after a failed check and after a failed write the new
  // letters stay in memory while the file keeps CCC.
  const Case cases[] = {
      {"a refused program drive starts again on a clear screen",
       {"e"},
       nullptr,
       {9, 20, "On what disk drive is NUVIR?"},
       14,
       {1, "CCC\r\n", "CCC"}},
      {"blank answers and y keep the drives and rewrite parm.res",
       {"   ", "   ", "   ", "y"},
       [](TestMachine& t) {
         t.write_lines('C', "parm.res", {"cab"});
         // Lower case on purpose: a blank answer keeps a letter exactly as it is, so Cab is
         // written and not CAB. Only a letter given as an answer is changed to upper case.
         t.sh.state.input_drive = 'a';
         t.sh.state.output_drive = 'b';
       },
       {6, 37, "MAIN MENU"},
       0,
       {0, "Cab\r\n", "Cab"}},
      {"no asks again with the new letters",
       {"a", "b", "d", "no"},
       nullptr,
       {10, 20, "Drive A is the current selection."},
       0,
       {0, "CCC\r\n", "ABD"}},
      {"a program drive without a diskette fails the check",
       {"b", "", "", "y"},
       [](TestMachine& t) { std::filesystem::remove_all(t.folder('B')); },
       {12, 20, "Please verify program disk and try again"},
       0,
       {0, "CCC\r\n", "BCC"}},
      {"a parm.res that cannot be written is not reported",
       {"", "a", "b", "y"},
       [](TestMachine& t) { t.drives.set_write_protected('C', true); },
       {6, 37, "MAIN MENU"},
       0,
       {0, "CCC\r\n", "CAB"}},
  };
  for (const Case& c : cases) {
    TestMachine t;
    register_shell_screens(t.sh.screens);
    t.write_lines('C', "parm.res", {"CCC"});
    t.write_lines('C', "e1-zelk.res", {"page 1"});
    t.sh.state.program_drive = t.sh.state.input_drive = t.sh.state.output_drive = 'C';
    // Runs after the common set-up, so that a case can replace the files and letters given above.
    if (c.prepare) c.prepare(t);
    for (const char* a : c.answers) t.console.answer(a);
    EXPECT_THROW(run(t.sh, ScreenId::kDrives), platform::ScriptEnded) << c.what;
    EXPECT_EQ(t.at(c.shown.row, c.shown.col), c.shown.text) << c.what;
    if (c.empty_row) {
      EXPECT_EQ(t.text(c.empty_row), "") << c.what;
    }
    EXPECT_EQ(t.console.beeps(), c.after.beeps) << c.what;
    EXPECT_EQ(t.read('C', "parm.res"), c.after.parm) << c.what;
    const RunState& s = t.sh.state;
    // Checked apart from parm.res because the two can differ: no after a, b and d leaves ABD here
    // and CCC in the file.
    EXPECT_EQ(std::string({s.program_drive, s.input_drive, s.output_drive}), c.after.drives)
        << c.what;
  }
}

}  // namespace
}  // namespace shell
