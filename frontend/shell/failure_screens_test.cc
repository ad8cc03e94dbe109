// The global failure handler: the error screens, the stop notice, and the disk-error prompt.
#include "frontend/shell/failure_screens.h"

#include "frontend/dispatcher.h"
#include "frontend/shell/disk_error_prompt.h"
#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/shell_test_support.h"

namespace shell {
namespace {

using platform::key::character;

// Program files are on C and the data on A and B, so that write-protecting A stops a deletion
// there while the error help on C stays readable.
class Failures : public testing::ShellTest {
 protected:
  Failures() {
    install();
    use_drives('C', 'A', 'B');
    m.write_lines('C', "er70.res", {"The disk is write protected.", "Remove the tab."});
    m.write_lines('C', "er55.res", {"The file is already open."});
  }
  // A screen that deletes a data set without guarding it.
  void add_delete_screen() {
    m.sh.screens.add(ScreenId::kDelete, [](Shell& sh) {
      // Bound before the failing step, so that a test can see the handler drop the binding.
      sh.keys.bind(3, to(ScreenId::kUtilityMenu));
      // With the guard not armed, the failure leaves the screen function as an exception and ends
      // up in the handler.
      unguarded(sh, 2650, [&] { sh.drives.remove("A:CHILD.DAT"); });
      return ScreenId::kUtilityMenu;
    });
  }
};

TEST_F(Failures, WriteProtectedWhileNotArmedShowsTheErrorScreenWithEr70) {
  m.write_lines('A', "CHILD.DAT", {"x"});
  m.drives.set_write_protected('A', true);
  add_delete_screen();
  run_until_keys_end(ScreenId::kDelete);
  EXPECT_EQ(m.at(1, 8).substr(0, 26), std::string(26, '-'));
  // 30 spaces, the 19 characters of the text and 31 spaces make up the 80 columns; the text starts
  // in column 31.
  EXPECT_EQ(m.row(9), std::string(30, ' ') + "*****  ERROR  *****" + std::string(31, ' '));
  EXPECT_EQ(m.text(10), "");
  EXPECT_EQ(m.text(11), "");
  EXPECT_EQ(m.text(12), "The disk is write protected.");
  EXPECT_EQ(m.text(13), "Remove the tab.");
  EXPECT_EQ(m.text(14), "");
  EXPECT_EQ(m.text(15), "");
  // The two help lines take rows 12 and 13 and two empty lines follow, so the footer lands on row
  // 16. With the single line of er55.res it lands on row 15.
  EXPECT_EQ(m.at(16, 21), "Press any key to activate the Main Menu.");
  EXPECT_TRUE(m.exists('A', "CHILD.DAT"));
  // F3 of the abandoned screen no longer leads anywhere: any key is the main menu.
  m.write_lines('A', "CHILD.DAT", {"x"});
  m.console.feed(f(3));
  run_until_keys_end(ScreenId::kDelete);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
}

TEST_F(Failures, FileAlreadyOpenShowsEr55EvenWhenArmed) {
  m.sh.screens.add(ScreenId::kCopy, [](Shell& sh) {
    // Left open on purpose: opening the same file a second time is what raises the failure.
    sh.drives.open_input("C:parm.res");
    // Number 55 has no failure kind, so the armed guard does not absorb it and guarded throws it
    // on to the handler.
    guarded(sh, 2530, [&] { sh.drives.open_input("C:parm.res"); });
    return ScreenId::kEnd;
  });
  run_until_keys_end(ScreenId::kCopy);
  EXPECT_EQ(m.at(9, 31), "*****  ERROR  *****");
  EXPECT_EQ(m.at(12, 1), "The file is already open.");
  EXPECT_EQ(m.at(15, 21), "Press any key to activate the Main Menu.");
  m.console.feed(character(' '));
  run_until_keys_end(ScreenId::kCopy);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
}

TEST_F(Failures, OtherNumbersGiveTheStopNotice) {
  // A guarded step would absorb 53, the missing file; thrown here with no guard armed, it stops
  // the program just as 62 does, which has no kind.
  for (int number : {53, 61, 71, 57, 62, 5}) {
    m.sh.screens.add(ScreenId::kPrint, [number](Shell& sh) -> ScreenId {
      // Set by hand, as guarded and unguarded do before they run an operation; the notice takes
      // its first number from here.
      sh.place = 2510;
      throw platform::Failure(number);
    });
    EXPECT_EQ(run(m.sh, ScreenId::kPrint), 1) << number;
    EXPECT_EQ(m.text(1), "An error has occured in line : 2510  of the program.");
    EXPECT_EQ(m.text(2), "Look up this error code in the C++ programming language manual: " +
                             std::to_string(number) + ".");
    EXPECT_EQ(m.text(3), "");
  }
}

TEST_F(Failures, AMissingErrorHelpFileStopsTheProgram) {
  std::filesystem::remove(m.folder('C') / "er70.res");
  m.write_lines('A', "CHILD.DAT", {"x"});
  m.drives.set_write_protected('A', true);
  add_delete_screen();
  EXPECT_EQ(run(m.sh, ScreenId::kDelete), 1);
  // Two failures happen: 70 at place 2650, then 53 when er70.res is opened at 7010. The notice
  // names the second pair.
  EXPECT_EQ(m.text(1), "An error has occured in line : 7010  of the program.");
  EXPECT_EQ(m.text(2), "Look up this error code in the C++ programming language manual: 53.");
}

TEST_F(Failures, DiskErrorPromptCopyVariantByKind) {
  // The first column is a FailureKind, which is also the number of the message expected on row 12.
  // For kind 7 the quit line moves up to row 14 and row 15 stays empty.
  const struct {
    int kind;
    const char* row14;
    const char* row15;
  } cases[] = {
      {1, "ERROR - Please", "press q to quit copying and return to Utility Menu"},
      {3, "Change disks and press c to copy or",
       "press q to quit copying and return to Utility Menu"},
      {4, "Remove write protect tab and press c to copy or",
       "press q to quit copying and return to Utility Menu"},
      {5, "Press c to make copy or", "press q to quit copying and return to Utility Menu"},
      {6, "Please correct drive specifications, but first",
       "press q to quit copying and return to Utility Menu"},
      {7, "press q to quit copying and return to Utility Menu", ""},
  };
  for (const auto& c : cases) {
    m.write_lines('A', "SRC.DAT", {"x"});
    platform::TextFile& source = m.drives.open_input("A:SRC.DAT");
    platform::TextFile& target = m.drives.open_output("B:DST.DAT");
    // z is no choice and costs one beep; c then ends the prompt. It is accepted for each kind in
    // the table, also for 1, 6 and 7, where the text offers only q.
    m.console.type("zc");
    // The machine is shared by all cases, so the beeps are compared with the count before the
    // prompt.
    const int beeps = m.console.beeps();
    EXPECT_EQ(
        disk_error_prompt(m.sh, DiskErrorVariant::kCopy, FailureKind(c.kind), &source, &target),
        DiskErrorChoice::kTryAgain);
    EXPECT_EQ(m.console.beeps(), beeps + 1);
    EXPECT_EQ(m.row(12).substr(9, 59), m.sh.state.message(c.kind)) << c.kind;
    EXPECT_EQ(m.at(14, 10), c.row14) << c.kind;
    EXPECT_EQ(m.row(14).substr(9).size(), 71u);
    if (*c.row15)
      EXPECT_EQ(m.at(15, 10), c.row15) << c.kind;
    else
      EXPECT_EQ(m.text(15), "");
    // Both files are closed: they open again without "already open".
    EXPECT_NO_THROW(m.drives.close(m.drives.open_input("A:SRC.DAT")));
    EXPECT_NO_THROW(m.drives.close(m.drives.open_output("B:DST.DAT")));
  }
  // This is the longest text of row 14 in the table; the save variant below reads the same 47
  // characters, as copy and save are equally long.
  EXPECT_EQ(std::string("Remove write protect tab and press c to copy or").size(), 47u);
}

TEST_F(Failures, DiskErrorPromptSaveVariant) {
  platform::TextFile& target = m.drives.open_output("A:SAVED.DAT");
  // x is refused, and the capital Q counts as q.
  m.console.type("xQ");
  // Text below the prompt, to show that the prompt clears what an earlier screen left there.
  print_at(m.sh, 18, 1, "left over");
  // Saving has no source file, so null is passed for it. The save variant starts in column 12, the
  // copy variant in column 10.
  EXPECT_EQ(
      disk_error_prompt(m.sh, DiskErrorVariant::kSave, kind::kWriteProtected, nullptr, &target),
      DiskErrorChoice::kQuit);
  EXPECT_EQ(m.row(12).substr(11, 59), m.sh.state.message(4));
  EXPECT_EQ(m.row(14).substr(11, 47), "Remove write protect tab and press c to save or");
  EXPECT_EQ(m.at(15, 12), "press q to quit saving and return to Main Menu");
  EXPECT_EQ(m.text(18), "");
}

TEST_F(Failures, DiskErrorPromptKeepsFunctionKeys) {
  m.sh.keys.bind(2, to(ScreenId::kMainMenu));
  m.console.feed(f(2));
  // A bound function key leaves the prompt as a Jump exception, so no choice is returned. Both
  // files may be null.
  EXPECT_THROW(disk_error_prompt(m.sh, DiskErrorVariant::kSave, kind::kDiskFull, nullptr, nullptr),
               Jump);
}

}  // namespace
}  // namespace shell
