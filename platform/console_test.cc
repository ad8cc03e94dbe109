/*
 * Drives read_line with scripted keys and checks both results of each answer: the text returned
 * and what stands on the screen afterwards. Each test feeds its keys before the call, because the
 * scripted console cannot wait for more. Most cases sit at an edge of the screen, where echo and
 * backspace have to follow wrapping and scrolling.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_scripted.h"
#include "platform/platform_test_support.h"

namespace platform {
namespace {

using testing::padded;

TEST(ScriptedConsole, FeedsKeysInOrderAndEndsWhenTheyRunOut) {
  ScriptedConsole c;
  c.type("a");
  c.feed(key::function(2));
  EXPECT_EQ(c.pending(), 2u);
  EXPECT_EQ(c.poll_key(), key::character('a'));
  EXPECT_EQ(c.read_key(), (Key{0, 60}));
  // With the queue empty, polling reports no key, while the blocking read on the next line throws.
  EXPECT_EQ(c.poll_key(), std::nullopt);
  EXPECT_THROW(c.read_key(), ScriptEnded);
  c.beep();
  c.beep();
  EXPECT_EQ(c.beeps(), 2);
}

TEST(ReadLine, EchoesAtTheCursorAndEndsTheLineOnEnter) {
  ScriptedConsole c;
  c.screen().locate(7, 12);
  c.screen().print("name ===> ");
  c.answer("CHILD.DAT");
  const LineInput in = read_line(c);
  EXPECT_EQ(in.text, "CHILD.DAT");
  EXPECT_TRUE(in.function_keys.empty());
  EXPECT_EQ(c.row(7), padded("           name ===> CHILD.DAT"));
  EXPECT_EQ(c.screen().row(), 8);
  EXPECT_EQ(c.screen().col(), 1);
}

TEST(ReadLine, BackspaceTakesCharactersBackOnTheScreenToo) {
  ScriptedConsole c;
  c.screen().print("> ");
  c.type("abc");
  c.feed(key::character(key::kBackspace));
  c.feed(key::character(key::kBackspace));
  c.type("x");
  // The answer is "ax" here, so two backspaces empty it and the third must leave the prompt's own
  // characters alone.
  c.feed(key::character(key::kBackspace));
  c.feed(key::character(key::kBackspace));
  c.feed(key::character(key::kBackspace));  // nothing left: no effect
  c.type("yz");
  c.enter();
  EXPECT_EQ(read_line(c).text, "yz");
  EXPECT_EQ(c.row(1), padded("> yz"));
}

TEST(ReadLine, BackspaceFollowsTheAnswerAcrossAWrappedRow) {
  ScriptedConsole c;
  c.screen().locate(3, 78);
  c.type("abcde");
  // a, b and c fill columns 78 to 80 and d, e wrap to row 4. Three backspaces take e, d and c, so
  // Z lands in column 80 of row 3.
  for (int i = 0; i < 3; ++i) c.feed(key::character(key::kBackspace));
  c.type("Z");
  c.enter();
  EXPECT_EQ(read_line(c).text, "abZ");
  EXPECT_EQ(c.row(3).substr(77), "abZ");
  EXPECT_EQ(c.row(4), padded(""));
}

TEST(ReadLine, FunctionKeysAreCollectedInOrderAndTheLineWaitsForEnter) {
  ScriptedConsole c;
  c.type("ab");
  c.feed(key::function(4));
  c.feed(key::extended(key::kLeft));  // other extended keys are ignored
  c.type("c");
  c.feed(key::function(2));
  c.feed(key::function(4));
  c.enter();
  const LineInput in = read_line(c);
  EXPECT_EQ(in.text, "abc");
  // A repeated key is kept twice: the list is a record of presses, not a set.
  EXPECT_EQ(in.function_keys, (std::vector<int>{4, 2, 4}));
  EXPECT_EQ(c.row(1), padded("abc"));
}

TEST(ReadLine, ControlCharactersAreNotTakenAndBlanksAreKept) {
  ScriptedConsole c;
  for (int code : {1, 7, 9, 10, 12, 26, 27, 127, 200}) c.feed(Key{code, 0});
  c.type("  a b  ");
  c.enter();
  const LineInput in = read_line(c);
  EXPECT_EQ(in.text, "  a b  ");
  // Trailing blanks look the same as an empty row here, so only the check of the text proves they
  // were kept.
  EXPECT_EQ(c.row(1), padded("  a b"));
  EXPECT_EQ(c.beeps(), 0);
}

TEST(ReadLine, AnAnswerOfOnlyBlanksIsReturnedAsTyped) {
  ScriptedConsole c;
  c.answer("   ");
  EXPECT_EQ(read_line(c).text, "   ");
}

TEST(ReadLine, AVeryLongAnswerWrapsScrollsAndStopsAtTheLimit) {
  ScriptedConsole c;
  c.screen().locate(25, 1);
  c.screen().print("footer");
  c.screen().locate(24, 1);
  c.screen().print("prompt ");
  const std::string typed(300, 'x');
  c.answer(typed);
  const LineInput in = read_line(c);
  EXPECT_EQ(in.text, std::string(kMaxLineLength, 'x'));
  // Each character past the limit beeps once and is dropped: 300 typed less 255 kept gives 45
  // beeps.
  EXPECT_EQ(c.beeps(), static_cast<int>(300 - kMaxLineLength));
  // 7 + 255 characters fill three full rows and 22 columns of a fourth, then ENTER ends
  // the line: the window has scrolled four times.
  EXPECT_EQ(c.row(20), "prompt " + std::string(73, 'x'));
  EXPECT_EQ(c.row(21), std::string(80, 'x'));
  EXPECT_EQ(c.row(22), std::string(80, 'x'));
  EXPECT_EQ(c.row(23), padded(std::string(22, 'x')));
  EXPECT_EQ(c.row(24), padded(""));
  EXPECT_EQ(c.row(25), padded("footer"));
  EXPECT_EQ(c.screen().row(), 24);
}

TEST(ReadLine, BackspaceAfterTheWindowScrolledErasesWhereTheCharacterNowStands) {
  ScriptedConsole c;
  c.screen().locate(24, 79);
  c.type("abc");  // c wraps to a new row 24, "ab" moves up to row 23
  c.feed(key::character(key::kBackspace));
  c.feed(key::character(key::kBackspace));
  c.enter();
  EXPECT_EQ(read_line(c).text, "a");
  // b was typed in column 80 of row 24 but stands in row 23 after the scroll; that is the cell to
  // be blanked.
  EXPECT_EQ(c.row(23).substr(78), "a ");
  EXPECT_EQ(c.row(24), padded(""));
}

TEST(ReadLine, OnRow25TheAnswerIsKeptEvenWhereItCannotBeShown) {
  ScriptedConsole c;
  c.screen().locate(25, 78);
  c.type("abcd");
  c.feed(key::character(key::kBackspace));  // d was never shown
  c.feed(key::character(key::kBackspace));  // c stands in column 80
  c.enter();
  EXPECT_EQ(read_line(c).text, "ab");
  // Row 25 does not scroll, so d had no cell. Its backspace must shorten the answer without
  // erasing c; the second one then blanks column 80.
  EXPECT_EQ(c.row(25).substr(77), "ab ");
  EXPECT_EQ(c.screen().row(), 25);
}

TEST(ReadLine, RunningOutOfKeysEndsTheScript) {
  ScriptedConsole c;
  c.type("abc");
  // No ENTER was fed, so the exception passes out through read_line and the partial answer is
  // lost.
  EXPECT_THROW(read_line(c), ScriptEnded);
}

}  // namespace
}  // namespace platform
