// The worksheet's help screen.
#include "frontend/worksheet/help.h"

#include "frontend/shell/shell_test_support.h"

namespace worksheet {
namespace {

using platform::key::character;
using shell::run;
using shell::ScreenId;
using shell::Shell;

class Help : public shell::testing::ShellTest {
 protected:
  Help() {
    install();
    use_drives('C', 'A', 'B');
  }
};

// Thirty lines are written so that the cut at 23 shows: row 24 has to stay empty.
TEST_F(Help, WorksheetHelpShowsTheFirst23Lines) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "help line " + std::to_string(i) + "\r\n";
  m.write('A', "hsNUVIR.res", text);
  m.sh.screens.add(ScreenId::kWorksheetPage, [](Shell& sh) {
    worksheet_help(sh);
    return ScreenId::kEnd;
  });
  run_until_keys_end(ScreenId::kWorksheetPage);
  EXPECT_EQ(m.text(1), "help line 1");
  EXPECT_EQ(m.text(23), "help line 23");
  EXPECT_EQ(m.text(24), "");
  // 22 spaces, 33 characters of prompt and 25 spaces make up the 80 columns, so the prompt starts
  // in column 23.
  EXPECT_EQ(m.row(25),
            std::string(22, ' ') + "Press any key to continue editing" + std::string(25, ' '));
  // One key releases the help screen, and the second run then ends with code 0.
  m.console.feed(character(' '));
  EXPECT_EQ(run(m.sh, ScreenId::kWorksheetPage), 0);
}

TEST_F(Help, AWorksheetHelpShorterThan23LinesStopsTheProgram) {
  m.write_lines('A', "hsNUVIR.res", {"only", "two"});
  m.sh.screens.add(ScreenId::kWorksheetPage, [](Shell& sh) {
    worksheet_help(sh);
    return ScreenId::kEnd;
  });
  // Rows 1 and 2 are served; the read for row 3 fails and the program ends with code 1.
  EXPECT_EQ(run(m.sh, ScreenId::kWorksheetPage), 1);
  EXPECT_EQ(m.text(1), "An error has occured in line : 5040  of the program.");
}

}  // namespace
}  // namespace worksheet
