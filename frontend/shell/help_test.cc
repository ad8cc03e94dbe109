// The general help pages.
#include "frontend/shell/help.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "frontend/shell/shell_test_support.h"

namespace shell {
namespace {

using platform::key::character;

// The program drive is C, so mini-hlp.res is looked for there and not on the data drives A and B.
class Help : public testing::ShellTest {
 protected:
  Help() {
    install();
    use_drives('C', 'A', 'B');
  }
};

TEST_F(Help, ThreePagesEachEndedByAPLine) {
  // Page end, PAGE and P all end a page, while the lower-case p is text. The empty line and the
  // leading spaces of the second page must be kept.
  m.write_lines('C', "mini-hlp.res",
                {"first page", "p is text here", "Page end", "second page", "", "  third row",
                 "PAGE", "third page", "P"});
  run_until_keys_end(ScreenId::kHelp);
  EXPECT_EQ(m.row(1), std::string(31, ' ') + "HOW TO USE NUVIR" + std::string(33, ' '));
  EXPECT_EQ(m.text(2), "");
  EXPECT_EQ(m.text(3), "first page");
  EXPECT_EQ(m.text(4), "p is text here");
  EXPECT_EQ(m.text(5), "");
  // The first text is 14 characters long and the second starts in column 27, which leaves 12
  // spaces between them.
  EXPECT_EQ(m.text(25), "F2 - Main Menu            Press any key to continue");
  // Each run starts again at the first page, so the number of keys fed tells how many pages are
  // passed: one shows the second page, two the third, and three lead to the main menu.
  m.console.feed(character(' '));
  run_until_keys_end(ScreenId::kHelp);
  EXPECT_EQ(m.text(3), "second page");
  EXPECT_EQ(m.text(4), "");
  EXPECT_EQ(m.text(5), "  third row");
  EXPECT_EQ(m.at(1, 32), "HOW TO USE NUVIR");
  m.console.feed(character(' '));
  m.console.feed(character(' '));
  run_until_keys_end(ScreenId::kHelp);
  EXPECT_EQ(m.text(3), "third page");
  m.console.feed(character(' '));
  m.console.feed(character(' '));
  m.console.feed(character(' '));
  run_until_keys_end(ScreenId::kHelp);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  EXPECT_EQ(m.console.beeps(), 0);
}

TEST_F(Help, F2OnTheSecondPageGoesToTheMainMenuAtOnce) {
  m.write_lines('C', "mini-hlp.res", {"one", "P", "two", "P", "three", "P"});
  m.console.feed(character(' '));
  // The key is taken by the wait below the second page; the third page is never drawn.
  m.console.feed(f(2));
  run_until_keys_end(ScreenId::kHelp);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
}

TEST_F(Help, AFullPageOf22LinesKeepsItsTitle) {
  std::string text;
  // 22 lines fill rows 3 to 24 exactly. The P line is not printed, so it does not scroll the title
  // away.
  for (int i = 1; i <= 22; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "P\r\n";
  m.write('C', "mini-hlp.res", text);
  run_until_keys_end(ScreenId::kHelp);
  EXPECT_EQ(m.at(1, 32), "HOW TO USE NUVIR");
  EXPECT_EQ(m.text(3), "line 1");
  EXPECT_EQ(m.text(24), "line 22");
  EXPECT_EQ(m.text(25), "F2 - Main Menu            Press any key to continue");
}

TEST_F(Help, AMissingHelpFileStopsTheProgram) {
  EXPECT_EQ(run(m.sh, ScreenId::kHelp), 1);
  // 5010 is the place where the file is opened, 5020 the one where it is read; the numbers tell a
  // missing file from one that ends early.
  EXPECT_EQ(m.text(1), "An error has occured in line : 5010  of the program.");
  EXPECT_EQ(m.text(2), "Look up this error code in the C++ programming language manual: 53.");
}

TEST_F(Help, APageWithoutItsEndLineStopsTheProgram) {
  m.write_lines('C', "mini-hlp.res", {"one", "P", "two"});
  // This key leaves the first page. The second has a text line but no P line, so the next read
  // runs past the end of the file.
  m.console.feed(character(' '));
  EXPECT_EQ(run(m.sh, ScreenId::kHelp), 1);
  EXPECT_EQ(m.text(1), "An error has occured in line : 5020  of the program.");
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

std::vector<std::string> data_file_lines(const std::string& name) {
  // Binary mode keeps the carriage returns, so that the loop can check that each line ends in one
  // before taking it off.
  std::ifstream in(std::string(NUVIR_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << name << ": " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(SuppliedHelpFiles, GeneralHelpPagesFitTheScreen) {
  const auto lines = data_file_lines("mini-hlp.res");
  // Must stop the test when the file is missing or empty, because back() needs at least one line.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "P");  // the last page is ended too
  // shown counts the text lines since the last P line and starts again at 0 with each page.
  int shown = 0, pages = 0;
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), 79u) << l;
    if (!l.empty() && l[0] == 'P') {
      EXPECT_EQ(l, "P") << "a text line that would end its page";
      EXPECT_LE(shown, 22) << "page " << pages + 1;
      ++pages;
      shown = 0;
    } else {
      ++shown;
    }
  }
  EXPECT_GE(pages, 5);
}

TEST(SuppliedHelpFiles, WorksheetHelpAndErrorTexts) {
  const auto help = data_file_lines("hsNUVIR.res");
  EXPECT_GE(help.size(), 23u);
  for (const auto& l : help) EXPECT_LE(l.size(), 80u) << l;
  for (const char* name : {"er55.res", "er70.res"}) {
    const auto lines = data_file_lines(name);
    EXPECT_GE(lines.size(), 3u);
    // Ten lines take rows 12 to 21 and two empty lines rows 22 and 23, which leaves row 24, the
    // last of the window, for the footer.
    EXPECT_LE(lines.size(), 10u) << "fits between row 12 and its footer";
    for (const auto& l : lines) EXPECT_LE(l.size(), 79u) << l;
  }
}

TEST_F(Help, TheSuppliedHelpPagesAllShowAndLeadToTheMainMenu) {
  m.write('C', "mini-hlp.res", [] {
    // The iterators copy the bytes as they are, spaces and line ends included.
    std::ifstream in(std::string(NUVIR_DATA_DIR) + "/mini-hlp.res", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  int pages = 0;
  // Each P line adds one, and one key is fed per page, so a page too many or too few would not end
  // on the main menu with this script.
  for (const auto& l : data_file_lines("mini-hlp.res")) pages += !l.empty() && l[0] == 'P';
  for (int i = 0; i < pages; ++i) m.console.feed(character(' '));
  run_until_keys_end(ScreenId::kHelp);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
  EXPECT_EQ(m.console.beeps(), 0);
}

}  // namespace
}  // namespace shell
