/*
 * Exercises the screen model through its public calls: printing, positioning, colours, deferred
 * wrapping and scrolling. Expected rows are padded to 80 characters because row_text keeps
 * trailing blanks.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform_test_support.h"

namespace platform {
namespace {

using testing::padded;

TEST(Screen, StartsBlankWithTheCursorHome) {
  Screen s;
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(s.row_text(r), padded(""));
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
}

TEST(Screen, PrintsWithAndWithoutLineEnd) {
  Screen s;
  s.print("ab");
  EXPECT_EQ(s.col(), 3);
  s.print_line("cd");
  s.print("ef");
  EXPECT_EQ(s.row_text(1), padded("abcd"));
  EXPECT_EQ(s.row_text(2), padded("ef"));
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.col(), 3);
}

TEST(Screen, LocateCountsFromOneAndKeepsInsideTheScreen) {
  Screen s;
  s.locate(3, 8);
  s.print("x");
  EXPECT_EQ(s.at(3, 8).ch, 'x');
  // Both values lie outside: row 0 is taken to 1 and column 99 to 80.
  s.locate(0, 99);
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), kCols);
  s.locate(40, -3);
  EXPECT_EQ(s.row(), kRows);
  EXPECT_EQ(s.col(), 1);
}

TEST(Screen, ColoursStayWithTheirCells) {
  Screen s;
  s.print("a");
  s.set_colour(kBright);
  s.print("b");
  s.set_colour(kInverse);
  s.print("c");
  // A colour change affects later text only, so the three cells keep the colours they were printed
  // in.
  s.set_colour(kNormal);
  EXPECT_EQ(s.at(1, 1).colour, kNormal);
  EXPECT_EQ(s.at(1, 2).colour, kBright);
  EXPECT_EQ(s.at(1, 3).colour, kInverse);
  EXPECT_EQ((Colour{15, 0}), kBright);
  EXPECT_EQ((Colour{0, 7}), kInverse);
}

TEST(Screen, ClearBlanksEveryRowInTheCurrentColourAndHomesTheCursor) {
  Screen s;
  s.locate(25, 1);
  s.print("footer");
  s.locate(12, 40);
  s.print("x");
  s.set_colour(kInverse);
  s.clear();
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(s.row_text(r), padded(""));
  // The last cell of row 25 shows that clearing covers the whole grid, not just the text window.
  EXPECT_EQ(s.at(25, 80).colour, kInverse);
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
}

TEST(Screen, WrapsOnlyWhenTextGoesPastColumn80) {
  Screen s;
  s.print(std::string(80, 'a'));
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 80);
  EXPECT_TRUE(s.wrap_pending());
  // The b settles the pending wrap and lands in row 2, column 1.
  s.print("bc");
  EXPECT_EQ(s.row_text(1), std::string(80, 'a'));
  EXPECT_EQ(s.row_text(2), padded("bc"));

  // Exactly 80 characters and a line end take one row, not two.
  Screen t;
  t.print_line(std::string(80, 'x'));
  t.print("y");
  EXPECT_EQ(t.row_text(2), padded("y"));
}

TEST(Screen, LineEndOnRow24ScrollsTheWindowButNotRow25) {
  Screen s;
  s.locate(25, 1);
  s.print("footer");
  s.locate(1, 1);
  // The first 23 line ends only move the cursor down from row 1 to row 24; the next one scrolls.
  for (int i = 1; i <= 24; ++i) s.print_line("line " + std::to_string(i));
  // The 24th line end scrolled line 1 away.
  EXPECT_EQ(s.row_text(1), padded("line 2"));
  EXPECT_EQ(s.row_text(23), padded("line 24"));
  EXPECT_EQ(s.row_text(24), padded(""));
  EXPECT_EQ(s.row_text(25), padded("footer"));
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.col(), 1);
  EXPECT_EQ(s.scrolls(), 1u);
}

TEST(Screen, WrappingPastRow24ScrollsTheWindow) {
  Screen s;
  s.locate(24, 75);
  // Six characters fill columns 75 to 80. The 6 then triggers the wrap, which scrolls, so 012345
  // ends up on row 23 and the other four on row 24.
  s.print("0123456789");
  EXPECT_EQ(s.row_text(23).substr(74), "012345");
  EXPECT_EQ(s.row_text(24), padded("6789"));
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.col(), 5);
}

TEST(Screen, Row25NeitherScrollsNorWraps) {
  Screen s;
  s.locate(24, 1);
  s.print("window");
  s.locate(25, 78);
  s.print("abcdef");  // what does not fit on row 25 is dropped
  EXPECT_EQ(s.row_text(25).substr(77), "abc");
  EXPECT_EQ(s.row(), 25);
  // The dropped text left a wrap pending. Positioning the cursor clears it; otherwise the x would
  // be dropped as well.
  s.locate(25, 5);
  s.print_line("x");  // a line end on row 25 goes back to its column 1
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.col(), 1);
  EXPECT_EQ(s.row_text(24), padded("window"));
  EXPECT_EQ(s.scrolls(), 0u);
}

TEST(Screen, KeyLineFlag) {
  Screen s;
  EXPECT_FALSE(s.key_line_hidden());
  const auto v = s.version();
  s.set_key_line_hidden(true);
  EXPECT_TRUE(s.key_line_hidden());
  // The flag changes no cell, but it must raise the version so that a backend draws again.
  EXPECT_GT(s.version(), v);
}

}  // namespace
}  // namespace platform
