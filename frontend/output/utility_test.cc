/*
 * Drives the utility screens from start to end with scripted answers and then checks the screen,
 * the files, the beeps and the shell state. Answers are queued in the order in which the screens
 * ask for them: operation, kind, name, and then whatever the chosen operation wants. A missing or
 * extra answer would therefore shift all later ones to the wrong prompt. Most runs start at the
 * utility menu, so the state that one screen leaves for the next is tested as well.
 */
#include "frontend/output/utility.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/output/output_test_support.h"
#include "frontend/shell/screens.h"

namespace shell {
namespace {

using testing::OutputMachine;

// One file for each source: the last report on C, input data on A and a saved report on B.
// GoogleTest builds a new fixture for each test, so a copy or deletion does not reach the next
// one.
struct Utility : ::testing::Test {
  OutputMachine m;
  Utility() {
    m.write('C', "output.res", "1 REPORT\r\n");
    m.write('A', "CHILD.DAT", "title\r\n");
    m.write('B', "RESULT.OUT", "1 SAVED\r\n");
  }
};

TEST_F(Utility, MenuScreen) {
  // Option 5 is outside 1 to 4: it costs one beep, and the menu is still on the screen to be
  // checked.
  m.console.answer("5");
  m.run_from(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.at(7, 29), std::string(22, '-'));
  EXPECT_EQ(m.at(8, 34), "UTILITY MENU");
  EXPECT_EQ(m.at(9, 29), std::string(22, '-'));
  EXPECT_EQ(m.at(11, 29), "(1) Print");
  EXPECT_EQ(m.at(12, 29), "(2) View on the screen");
  EXPECT_EQ(m.at(13, 29), "(3) Copy");
  EXPECT_EQ(m.at(14, 29), "(4) Delete");
  EXPECT_EQ(m.at(17, 18), "Please select option number and press ENTER:");
  EXPECT_EQ(m.text(25), "F2 <ENT> - Main Menu");
  EXPECT_EQ(m.sh.state.activity, Activity::kUtility);
}

TEST_F(Utility, KindQuestionPlacesTheVerb) {
  struct Case {
    const char* answer;
    int column;
    const char* line;
  };
  // The columns follow 20 minus half the verb length, halves to even: 5 letters give 17.5 and so
  // 18, while the 18 characters of "view on the screen" give 11.
  const Case cases[] = {
      {"1", 18, "Will you print an input or output data file?"},
      {"2", 11, "Will you view on the screen an input or output data file?"},
      {"3", 18, "Will you copy an input or output data file?"},
      {"4", 17, "Will you delete an input or output data file?"},
  };
  for (const Case& c : cases) {
    m.console.answer(c.answer);
    m.run_from(ScreenId::kUtilityMenu);
    EXPECT_EQ(m.text(9), std::string(c.column - 1, ' ') + c.line) << c.answer;
    EXPECT_EQ(m.at(11, 24), "(1) Input data   (from drive A)");
    EXPECT_EQ(m.at(12, 24), "(2) Output data  (from drive B)");
    EXPECT_EQ(m.at(14, 18), "Please select option number and press ENTER:");
    EXPECT_EQ(m.text(25), "F2 <ENT> - Main Menu    F3 <ENT> - Utility Menu");
  }
}

TEST_F(Utility, SameDrivesSkipTheKindQuestionForCopy) {
  m.sh.state.input_drive = 'A';
  m.sh.state.output_drive = 'A';
  // A single answer reaches the name prompt, which shows that the kind question was passed over.
  m.console.answer("3");
  m.run_from(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.at(7, 10), "What is the name of the data set you wish to copy?");
  EXPECT_EQ(m.at(8, 10), "To copy your last output, type LAST.OUTPUT");
  EXPECT_EQ(m.at(9, 10), "For example: CHILD.DAT   ===>");
  EXPECT_EQ(m.text(25),
            "F2 <ENT> - Main Menu  F3 <ENT> - Utility Menu   F4 <ENT> - List Files on Drive A");
  EXPECT_EQ(m.sh.state.listing_drive, 'A');
  EXPECT_EQ(m.sh.state.return_screen, 1);
}

TEST_F(Utility, LastOutputLineOnlyForReportsAndCopies) {
  m.console.answer("2");  // view
  m.console.answer("1");  // input data
  m.run_from(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.at(7, 10), "What is the name of the data set you wish to view on the screen?");
  EXPECT_EQ(m.text(8), "");
  m.console.answer("2");
  m.console.answer("2");  // output data
  m.run_from(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.at(8, 10), "To view on the screen your last output, type LAST.OUTPUT");
}

TEST_F(Utility, NamePromptChecks) {
  const struct {
    const char* name;
    // The first two messages come from the name rules, before any drive is touched; the third
    // comes from the probe of drive A. Each rejected name beeps once, hence three in all.
    const char* message;  // row 12
  } cases[] = {{"", "You have not chosen a name for your data."},
               {"x.res", "The extension '.RES' is reserved. Choose another extension."},
               {"nothere", "This data set does not exist. Choose another name."}};
  for (const auto& c : cases) {
    m.console.answer("2");  // view
    m.console.answer("1");  // input data
    m.console.answer(c.name);
    m.run_from(ScreenId::kUtilityMenu);
    EXPECT_EQ(m.at(12, 1), c.message) << c.name;
  }
  EXPECT_EQ(m.console.beeps(), 3);
}

TEST_F(Utility, LastOutputInLowerCasePrintsTheLastReport) {
  m.console.answer("1");  // print
  m.console.answer("1");  // input data: the keyword works for every kind
  m.console.answer("last.output");
  m.console.answer("1");            // copies
  m.stop_at_second_utility_menu();  // where printing ends
  m.run_from(ScreenId::kUtilityMenu);
  // The leading '1' of the stored line does not reach the printer as text, but the blank after it
  // does.
  EXPECT_EQ(m.printer.bytes(), "\x0f\r\n REPORT\r\n\x0c\r\n\x12\r\n");
  EXPECT_EQ(m.at(9, 20), "Now printing 1 copy of output.res");
}

TEST_F(Utility, ViewsADataSetOfTheOutputDrive) {
  m.console.answer("2");
  m.console.answer("2");
  m.console.answer("result.out");
  m.run_from(ScreenId::kUtilityMenu);
  // The viewer starts a report at column 2, so the '1' is hidden and the blank in front of SAVED
  // stays.
  EXPECT_EQ(m.text(1), " SAVED");
  // F4 is turned off once a name has been accepted.
  EXPECT_EQ(m.sh.keys.find(4), nullptr);
}

TEST_F(Utility, CopiesADataSetOnItsOwnDrive) {
  m.console.answer("3");
  m.console.answer("1");
  m.console.answer("child.dat");
  m.console.answer("CHILD2.DAT");
  m.run_from(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.read('A', "CHILD2.DAT"), "title\r\n");
  EXPECT_EQ(m.at(8, 34), "UTILITY MENU");  // the copy ends in the utility menu
}

TEST_F(Utility, DeleteYesAndNo) {
  struct Case {
    const char* answer;
    bool deleted;
  };
  // The "yes" case has to be last, because the cases share one fixture and CHILD.DAT is gone after
  // it.
  for (const Case c : {Case{"no", false}, Case{"N", false}, Case{"yes", true}}) {
    m.console.answer("4");
    m.console.answer("1");
    m.console.answer("child.dat");
    m.console.answer(c.answer);
    m.run_from(ScreenId::kUtilityMenu);
    EXPECT_EQ(m.exists('A', "CHILD.DAT"), !c.deleted) << c.answer;
    EXPECT_EQ(m.at(8, 34), "UTILITY MENU") << c.answer;
  }
}

TEST_F(Utility, DeleteDialogueAsksAgainForOtherAnswers) {
  m.console.answer("4");
  m.console.answer("1");
  m.console.answer("CHILD.DAT");
  m.console.answer("maybe");
  m.console.answer("");
  m.run_from(ScreenId::kUtilityMenu);
  // "maybe" and the empty answer are refused with one beep each, and the file survives both.
  EXPECT_EQ(m.console.beeps(), 2);
  EXPECT_EQ(m.at(8, 13), "Are you sure you want to delete CHILD.DAT from drive A");
  EXPECT_EQ(m.at(11, 34), "Yes or No?");
  EXPECT_EQ(m.text(25), "F2 <ENT> - Main Menu    F3 <ENT> - Utility Menu");
  EXPECT_TRUE(m.exists('A', "CHILD.DAT"));
}

// The keyword is looked up as a plain file name on drive B, where there is none, so the report on
// C cannot be deleted through it.
TEST_F(Utility, DeleteDoesNotKnowLastOutput) {
  m.console.answer("4");
  m.console.answer("2");
  m.console.answer("LAST.OUTPUT");
  m.run_from(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.at(12, 1), "This data set does not exist. Choose another name.");
  EXPECT_TRUE(m.exists('C', "output.res"));
}

TEST_F(Utility, F3LeavesTheViewerForTheUtilityMenu) {
  m.console.answer("2");
  m.console.answer("1");
  m.console.answer("CHILD.DAT");
  m.console.feed(platform::key::function(3));
  m.run_from(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.at(8, 34), "UTILITY MENU");
  // The menu turned F3 off when it was drawn again after the key had been used.
  EXPECT_EQ(m.sh.keys.find(3), nullptr);  // the menu binds F3 again only after a choice
}

TEST_F(Utility, DeleteOnAWriteProtectedDiskShowsTheErrorScreen) {
  register_shell_screens(m.sh.screens);
  register_output_screens(m.sh.screens);
  m.write('C', "er70.res", "The disk is write protected.\r\n");
  // Protection is set after the fixture has written its files. The name still passes the probe, so
  // the failure first shows up in the removal itself.
  m.drives.set_write_protected('A', true);
  m.console.answer("4");
  m.console.answer("1");
  m.console.answer("CHILD.DAT");
  m.console.answer("y");
  m.run_from(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.at(9, 31), "*****  ERROR  *****");
  EXPECT_EQ(m.text(12), "The disk is write protected.");
  EXPECT_TRUE(m.exists('A', "CHILD.DAT"));
}

TEST(DeleteQuestion, ColumnByNameLength) {
  EXPECT_EQ(delete_question_column(9), 13);
  EXPECT_EQ(delete_question_column(10), 12);  // 12.5: halves to even
  EXPECT_EQ(delete_question_column(33), 1);
  EXPECT_EQ(delete_question_column(34), 1);  // 0.5 would be column 0
  // (35 - 60) / 2 is negative, and the lower bound lifts it to 1.
  EXPECT_EQ(delete_question_column(60), 1);
}

TEST_F(Utility, LongNameStartsInColumnOne) {
  const std::string name(40, 'N');
  m.write('A', name, "x\r\n");
  m.console.answer("4");
  m.console.answer("1");
  m.console.answer(name);
  m.run_from(ScreenId::kUtilityMenu);
  // The question has 32 characters before the name, so 32 + 40 leaves 8 columns for " from dr" and
  // the rest wraps to row 9.
  EXPECT_EQ(m.row(8), "Are you sure you want to delete " + name + " from dr");
  EXPECT_EQ(m.text(9), "ive A");
}

}  // namespace
}  // namespace shell
