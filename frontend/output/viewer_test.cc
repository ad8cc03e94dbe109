/*
 * Tests the viewer on stores built in memory, with no file involved. Keys are fed to a scripted
 * console, the viewer runs until they are used up, and the rows and beeps are then compared.
 * Several tests run the same Viewing more than once, so step, position and beep count carry on
 * from one check to the next.
 */
#include "frontend/output/viewer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_scripted.h"

namespace shell {
namespace {

using platform::Key;
using platform::ScriptedConsole;
namespace key = platform::key;

const Key kUp = key::extended(key::kUp);
const Key kDown = key::extended(key::kDown);
const Key kLeft = key::extended(key::kLeft);
const Key kRight = key::extended(key::kRight);

// Also cuts: a longer string is reduced to 80 characters, as the screen does with a long line.
std::string pad80(std::string s) {
  s.resize(80, ' ');
  return s;
}

// Report line i: carriage-control character, then 132 columns whose file column c (from 2)
// holds the letter of c mod 26, with the line number at the start.
std::string report_line(int i) {
  std::string line = (i == 1 ? "1" : " ");
  // File column c sits at index c - 1, so the substr calls below start one lower than the column
  // they mean.
  for (int c = 2; c <= 133; ++c) line.push_back(static_cast<char>('a' + c % 26));
  const std::string tag = "L" + std::to_string(i);
  line.replace(1, tag.size(), tag);
  return line;
}

ViewerStore report_store(int n) {
  ViewerStore s;
  for (int i = 1; i <= n; ++i) s.lines.push_back(report_line(i));
  return s;
}

ViewerStore data_store(int n, bool more) {
  ViewerStore s;
  for (int i = 1; i <= n; ++i) s.lines.push_back("line " + std::to_string(i));
  s.more = more;
  return s;
}

// Runs the viewer over the fed keys until they run out; the position carries over to the
// next call, so a test can look at the screen between keys.
struct Viewing {
  ScriptedConsole console;
  ViewerStore store;
  DataKind kind;
  // Depends on kind being declared above it, because members are initialised in order of
  // declaration.
  ViewerPosition pos = initial_position(kind);

  Viewing(ViewerStore s, DataKind k) : store(std::move(s)), kind(k) {}
  void feed(Key k) { console.feed(k); }
  void type(std::string_view t) { console.type(t); }
  void run() {
    // run_viewer has no normal return. The end of the script throws out of read_key, which is the
    // route F2 and F3 take as well.
    EXPECT_THROW(run_viewer(console, store, kind, pos, [&] { return console.read_key(); }),
                 platform::ScriptEnded);
  }
  std::string row(int r) const { return console.row(r); }
  int beeps() const { return console.beeps(); }
};

TEST(Viewer, BannersAreEightyCharacters) {
  EXPECT_EQ(kLimitBanner.size(), 80u);
  EXPECT_EQ(kEndBanner.size(), 80u);
  EXPECT_EQ(kEndBanner.substr(30, 20), "** BOTTOM OF DATA **");
}

TEST(Viewer, ReportOfTwentyLinesScrollsByPageToItsLastLine) {
  Viewing v(report_store(20), DataKind::kReport);
  v.run();
  // The tag covers columns 2 and 3, so the rest of the row is taken from index 3, up to column 81.
  EXPECT_EQ(v.row(1), pad80("L1" + report_line(1).substr(3, 78)));
  EXPECT_EQ(v.row(20), pad80(report_line(20).substr(1, 80)));
  EXPECT_EQ(v.row(21), kEndBanner);
  EXPECT_EQ(v.row(22), pad80(""));
  EXPECT_EQ(v.row(25),
            pad80("F2 - Main Menu   F3 - Utility Menu   Use cursors to scroll ===> PAGE"));

  v.feed(kDown);
  v.feed(kDown);
  v.run();
  EXPECT_EQ(v.row(1), pad80(report_line(20).substr(1, 80)));
  EXPECT_EQ(v.row(2), kEndBanner);
  EXPECT_EQ(v.row(3), pad80(""));
  EXPECT_EQ(v.beeps(), 1);
}

TEST(Viewer, ThreeHundredLinesStopAtTheLimitBanner) {
  // The store is given in the state that loading a file of 300 lines leaves: 250 lines held and
  // more set.
  Viewing v(data_store(250, true), DataKind::kInputData);
  v.type("m");
  v.feed(kDown);
  v.run();
  EXPECT_EQ(v.row(1), pad80("line 228"));
  EXPECT_EQ(v.row(23), pad80("line 250"));
  EXPECT_EQ(v.row(24), pad80(""));
  EXPECT_EQ(v.row(25).substr(59), pad80("===> MAXIMUM").substr(0, 21));

  // Page by page the limit banner follows line 250.
  v.type("p");
  // Nine pages up lead from 228 to 21 and the tenth stops at 1. Ten pages down then give 1 + 230 =
  // 231, and no key is refused on the way.
  for (int i = 0; i < 10; ++i) v.feed(kUp);
  for (int i = 0; i < 10; ++i) v.feed(kDown);
  v.run();
  EXPECT_EQ(v.row(1), pad80("line 231"));
  EXPECT_EQ(v.row(20), pad80("line 250"));
  EXPECT_EQ(v.row(21), kLimitBanner);
  EXPECT_EQ(v.beeps(), 0);

  v.type("m");
  v.feed(kUp);
  v.feed(kUp);
  v.run();
  EXPECT_EQ(v.row(1), pad80("line 1"));
  EXPECT_EQ(v.beeps(), 1);
}

TEST(Viewer, SingleStepsAndTheirStatus) {
  struct Case {
    char key;
    std::string status;
    int top_after_down;
  };
  const Case cases[] = {{'1', "1 line/column  ", 2},
                        {'3', "3 lines/columns", 4},
                        {'9', "9 lines/columns", 10},
                        {'P', "PAGE           ", 24},
                        {'M', "MAXIMUM        ", 78}};
  for (const Case& c : cases) {
    Viewing v(data_store(100, false), DataKind::kInputData);
    v.feed(platform::key::character(c.key));
    v.run();
    EXPECT_EQ(v.row(25).substr(59, 20), "===> " + c.status) << c.key;
    v.feed(kDown);
    v.run();
    EXPECT_EQ(v.row(1), pad80("line " + std::to_string(c.top_after_down))) << c.key;
    // Checked again after the move, because drawing the page wiped the prompt row.
    EXPECT_EQ(v.row(25).substr(59, 20), "===> " + c.status) << c.key;
  }
}

TEST(Viewer, UpNeverGoesAboveTheFirstLine) {
  Viewing v(data_store(100, false), DataKind::kInputData);
  v.type("5");
  v.feed(kDown);  // top 6
  v.type("9");
  v.feed(kUp);  // 6 - 9 is below 1: top 1
  v.feed(kUp);  // beep
  v.run();
  EXPECT_EQ(v.row(1), pad80("line 1"));
  EXPECT_EQ(v.beeps(), 1);
}

TEST(Viewer, InputDataNeverScrollsSideways) {
  Viewing v(data_store(5, false), DataKind::kInputData);
  v.feed(kRight);
  v.feed(kLeft);
  v.type("3");
  v.feed(kRight);
  v.run();
  // Right is refused for input data whatever the step, and left because column 1 is already the
  // first.
  EXPECT_EQ(v.beeps(), 3);
  EXPECT_EQ(v.row(1), pad80("line 1"));
  EXPECT_EQ(v.row(6), kEndBanner);
}

TEST(Viewer, ReportColumnsFromTwoToFiftyFour) {
  Viewing v(report_store(3), DataKind::kReport);
  v.feed(kLeft);   // at column 2: beep
  v.feed(kRight);  // PAGE: column 54
  v.run();
  // Columns 54 to 133 are exactly 80, so no padding is needed.
  EXPECT_EQ(v.row(2), report_line(2).substr(53, 80));
  EXPECT_EQ(v.beeps(), 1);

  v.feed(kRight);  // at 54: beep
  v.feed(kLeft);   // PAGE: back to 2
  v.type("7");
  for (int i = 0; i < 8; ++i) v.feed(kRight);  // 9, 16, ..., 51, then 54 at most
  v.run();
  EXPECT_EQ(v.row(2), report_line(2).substr(53, 80));
  EXPECT_EQ(v.beeps(), 2);

  v.type("4");
  v.feed(kLeft);  // 50
  v.run();
  // From column 50 there are 84 characters left, of which pad80 keeps the 80 that fit.
  EXPECT_EQ(v.row(2), pad80(report_line(2).substr(49)));
}

TEST(Viewer, OtherKeysChangeNothing) {
  Viewing v(data_store(40, false), DataKind::kInputData);
  // '0' lies just outside the digits 1 to 9, and Page Down is an extended key that the viewer does
  // not handle.
  v.type("x0 ");
  v.feed(key::extended(key::kPgDn));
  v.run();
  EXPECT_EQ(v.row(1), pad80("line 1"));
  EXPECT_EQ(v.row(25).substr(59, 20), "===> PAGE           ");
  EXPECT_EQ(v.beeps(), 0);
}

}  // namespace
}  // namespace shell
