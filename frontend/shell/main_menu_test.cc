// The main menu, credits, exit screen and the F4 file listing.
#include "frontend/shell/main_menu.h"

#include "frontend/shell/line_prompt.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/shell_test_support.h"

namespace shell {
namespace {

using platform::key::character;

class MainMenu : public testing::ShellTest {
 protected:
  MainMenu() {
    install("CAB");
    use_drives('C', 'A', 'B');
    // Each later screen just names itself, so a test sees where an answer led.
    for (const auto& [id, name] : std::initializer_list<std::pair<ScreenId, const char*>>{
             {ScreenId::kWorksheetPrompt, "worksheet"},
             {ScreenId::kRunEntry, "run"},
             {ScreenId::kUtilityMenu, "utility"},
             {ScreenId::kUtilityName, "name"},
             {ScreenId::kCopy, "copy"},
             {ScreenId::kRunPrompt, "run prompt"},
             {ScreenId::kWorksheetCopy, "ws copy"}}) {
      m.sh.screens.add(id, [name = std::string(name)](Shell& sh) {
        sh.screen().clear();
        sh.screen().print(name);
        wait_key(sh);
        return ScreenId::kMainMenu;
      });
    }
  }
};

TEST_F(MainMenu, Layout) {
  m.sh.state.drive_changed_pending = false;
  run_until_keys_end(ScreenId::kMainMenu);
  EXPECT_EQ(m.text(25), "        Drive specifications        NUVIR : C    INPUT : A    OUTPUT : B");
  EXPECT_EQ(m.text(5), "");
  EXPECT_EQ(m.row(6), std::string(36, ' ') + "MAIN MENU" + std::string(35, ' '));
  EXPECT_EQ(m.at(9, 24), "(1) Enter or modify input data");
  EXPECT_EQ(m.at(10, 24), "(2) Run NUVIR");
  EXPECT_EQ(m.at(11, 24), "(3) Print, view, copy or delete a data set");
  EXPECT_EQ(m.at(12, 24), "(D) Change drive specifications");
  EXPECT_EQ(m.at(13, 24), "(H) Help");
  EXPECT_EQ(m.at(14, 24), "(X) Exit NUVIR");
  EXPECT_EQ(m.row(18).substr(21, 38), "Please select option and press ENTER: ");
  EXPECT_EQ(m.text(21), "");
}

TEST_F(MainMenu, Answers) {
  const struct {
    const char* answer;
    const char* row1;  // what the next screen shows on row 1 (prefix)
    int beeps;
  } cases[] = {
      {"1", "worksheet", 0},
      {"2", "run", 0},
      {"3", "utility", 0},
      {"h", "", 0},
      {"H", "", 0},
      {"d", "       ------", 0},
      {"D", "       ------", 0},
      {"zqw", "       ------", 1},
      {"4", "       ------", 1},
      {"", "       ------", 1},
      {" 1", "       ------", 1},
      {"1 ", "       ------", 1},
      {"dd", "       ------", 1},
  };
  for (const auto& c : cases) {
    testing::TestMachine t;
    register_shell_screens(t.sh.screens);
    t.write_lines('C', "mini-hlp.res", {"help page", "P"});
    for (auto [id, name] :
         {std::pair{ScreenId::kWorksheetPrompt, "worksheet"}, std::pair{ScreenId::kRunEntry, "run"},
          std::pair{ScreenId::kUtilityMenu, "utility"}})
      t.sh.screens.add(id, [n = std::string(name)](Shell& sh) {
        sh.screen().clear();
        sh.screen().print(n);
        wait_key(sh);
        return ScreenId::kMainMenu;
      });
    t.sh.state.program_drive = 'C';
    t.console.answer(c.answer);
    EXPECT_THROW(run(t.sh, ScreenId::kMainMenu), platform::ScriptEnded);
    EXPECT_EQ(t.row(1).substr(0, std::string(c.row1).size()), c.row1) << c.answer;
    EXPECT_EQ(t.console.beeps(), c.beeps) << c.answer;
    const std::string a = c.answer;
    if (a == "h" || a == "H") {
      EXPECT_EQ(t.at(1, 32), "HOW TO USE NUVIR");
    }
    if (a == "d" || a == "D") {
      EXPECT_EQ(t.at(9, 20), "On what disk drive is NUVIR?");
    }
    if (c.beeps) {
      EXPECT_EQ(t.at(6, 37), "MAIN MENU") << a;
    }
  }
}

TEST_F(MainMenu, ExitScreen) {
  for (const char* answer : {"x", "X"}) {
    testing::TestMachine t;
    register_shell_screens(t.sh.screens);
    t.console.answer(answer);
    EXPECT_EQ(run(t.sh, ScreenId::kMainMenu), 0);
    EXPECT_NEAR(t.clock.elapsed(), 1.0, 0.011);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(t.text(r), "") << r;
  }
  // The thank-you line, seen before the screen is cleared again.
  m.sh.screens.add(ScreenId::kExit, [](Shell& sh) {
    exit_screen(sh);
    return ScreenId::kEnd;
  });
  m.sh.screen().clear();
  print_at(m.sh, 12, 24, "Thank you for using NUVIR");
  EXPECT_EQ(m.at(12, 24), "Thank you for using NUVIR");
}

TEST_F(MainMenu, CreditsBelowThePromptForTheUpperCaseCodeOnly) {
  m.console.answer("ZQW");
  run_until_keys_end(ScreenId::kMainMenu);
  EXPECT_EQ(m.at(18, 22), "Please select option and press ENTER: ZQW");
  EXPECT_EQ(m.text(19), "");
  EXPECT_EQ(m.row(20)[0], ' ');
  EXPECT_NE(m.text(20), "");
  EXPECT_LT(m.text(20).size(), 80u);
  EXPECT_EQ(m.text(21), " Press any key to continue");
  EXPECT_EQ(m.console.beeps(), 0);
  m.console.answer("ZQW");
  m.console.feed(character('k'));
  run_until_keys_end(ScreenId::kMainMenu);
  EXPECT_EQ(m.text(20), "");  // the menu again
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
}

TEST_F(MainMenu, EntryClosesFilesDisarmsAndSwitchesKeysOff) {
  m.drives.open_input("C:parm.res");
  m.sh.guard.arm();
  m.sh.keys.bind(2, to(ScreenId::kWorksheetPrompt));
  m.sh.keys.bind(9, to(ScreenId::kWorksheetPrompt));
  m.console.feed(f(2));
  m.console.answer("");
  run_until_keys_end(ScreenId::kMainMenu);
  EXPECT_FALSE(m.sh.guard.armed());
  for (int k = 1; k <= 10; ++k) EXPECT_FALSE(m.sh.keys.bound(k)) << k;
  EXPECT_EQ(m.console.beeps(), 1);  // F2 did nothing; the empty answer is refused
  EXPECT_NO_THROW(m.drives.open_input("C:parm.res"));  // not "already open"
}

TEST_F(MainMenu, TheDriveNoticeIsShownOnce) {
  m.sh.state.drive_changed_pending = true;
  run_until_keys_end(ScreenId::kMainMenu);
  EXPECT_EQ(m.text(21), "The default disk drive has been changed to C");
  EXPECT_FALSE(m.sh.state.drive_changed_pending);
  run_until_keys_end(ScreenId::kMainMenu);
  EXPECT_EQ(m.text(21), "");
}

TEST_F(MainMenu, ARunRequestGoesStraightToTheRun) {
  m.sh.state.run_requested = true;
  run_until_keys_end(ScreenId::kMainMenu);
  EXPECT_EQ(m.text(1), "run");
  EXPECT_EQ(m.text(25), "");  // the menu was not drawn
}

TEST_F(MainMenu, F2WhileTypingANameThenEnterGoesToTheMainMenu) {
  m.sh.screens.add(ScreenId::kRunPrompt, [](Shell& sh) {
    sh.screen().clear();
    sh.keys.bind(2, to(ScreenId::kMainMenu));
    const std::string name = ask(sh, 7, 12, "What is the name of your input data file? ===> ");
    sh.state.default_data_set = name;
    return ScreenId::kEnd;
  });
  m.console.type("CHI");
  m.console.feed(f(2));
  m.console.answer("LD.DAT");
  run_until_keys_end(ScreenId::kRunPrompt);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  EXPECT_EQ(m.sh.state.default_data_set, "");
}

TEST_F(MainMenu, F4ListsTheDriveAndReturnsToTheScreenThatOfferedIt) {
  m.write_lines('A', "CHILD1.DAT", {"x"});
  m.write_lines('A', "KENYA.DAT", {"x"});
  m.sh.screens.add(ScreenId::kUtilityName, [](Shell& sh) {
    sh.screen().clear();
    bind_file_listing(sh, 'A', 1);
    ask(sh, 9, 10, "For example: CHILD.DAT   ===> ");
    return ScreenId::kEnd;
  });
  m.console.feed(f(4));
  m.console.enter();
  run_until_keys_end(ScreenId::kUtilityName);
  EXPECT_EQ(m.text(1), "These are the files on drive A");
  const std::string listing = [&] {
    std::string all;
    for (int r = 2; r <= 24; ++r) all += m.text(r) + "\n";
    return all;
  }();
  EXPECT_NE(listing.find("CHILD1.DAT"), std::string::npos) << listing;
  EXPECT_NE(listing.find("KENYA.DAT"), std::string::npos) << listing;
  EXPECT_EQ(m.row(25),
            std::string(22, ' ') + "***  Press any key to continue  ***" + std::string(23, ' '));
  EXPECT_EQ(m.console.screen().row(), 1);
  EXPECT_EQ(m.console.screen().col(), 1);
  m.console.feed(f(4));
  m.console.enter();
  m.console.feed(character('k'));
  run_until_keys_end(ScreenId::kUtilityName);
  EXPECT_EQ(m.at(9, 10), "For example: CHILD.DAT   ===>");  // drawn again from its start
}

TEST_F(MainMenu, ReturnScreensGoThroughTheRegistry) {
  const struct {
    int number;
    const char* row1;
  } cases[] = {{1, "name"},    {2, "copy"},       {3, "run prompt"}, {4, "worksheet"},
               {5, "ws copy"}, {0, "       ---"}, {6, "       ---"}};
  for (const auto& c : cases) {
    m.sh.state.listing_drive = 'C';
    m.sh.state.return_screen = c.number;
    m.console.feed(character('k'));
    run_until_keys_end(ScreenId::kFileListing);
    EXPECT_EQ(m.row(1).substr(0, std::string(c.row1).size()), c.row1) << c.number;
  }
}

TEST_F(MainMenu, ListingOfNoDriveShowsOnlyTheFrame) {
  for (char drive : {'\0', 'E', 'c', '1'}) {
    m.sh.state.listing_drive = drive;
    run_until_keys_end(ScreenId::kFileListing);
    EXPECT_EQ(m.row(1).substr(0, 30),
              "These are the files on drive " + std::string(1, drive ? drive : ' '));
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(m.text(r), "") << r;
    EXPECT_EQ(m.at(25, 23), "***  Press any key to continue  ***");
    EXPECT_EQ(m.console.beeps(), 0);
  }
}

TEST_F(MainMenu, ListingOfADriveWithoutItsDisketteReportsTheKind) {
  std::filesystem::remove_all(m.folder('B'));
  m.sh.state.listing_drive = 'B';
  run_until_keys_end(ScreenId::kFileListing);
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.row(11).substr(0, 59), m.sh.state.message(5));
  EXPECT_FALSE(m.sh.guard.armed());
  EXPECT_EQ(m.sh.guard.kind(), 0);
}

TEST_F(MainMenu, AnyTextAtTheMenuPromptIsSafe) {
  m.console.answer(std::string(1000, 'x'));
  m.console.answer("\x01\x02\x1b");
  m.console.answer("      ");
  run_until_keys_end(ScreenId::kMainMenu);
  EXPECT_EQ(m.console.beeps(), 745 + 1 + 1 + 1);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
}

}  // namespace
}  // namespace shell
