// The shell core: messages, guarded state, bindings and jumps, the dispatcher, prompts,
// title header and pause.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "frontend/dispatcher.h"
#include "frontend/shell/choice.h"
#include "frontend/shell/failure_screens.h"
#include "frontend/shell/guarded.h"
#include "frontend/shell/line_prompt.h"
#include "frontend/shell/messages.h"
#include "frontend/shell/name_rules.h"
#include "frontend/shell/shell_test_support.h"
#include "platform/text.h"

namespace shell {
namespace {

using testing::ShellTest;
namespace failure = platform::failure;

// Equal widths let a message printed over another leave nothing of the old text behind. Message
// number n stands at index n - 1, and the tenth is one column shorter than the rest.
TEST(ShellMessages, TextsArePaddedToOverwriteEachOther) {
  const auto table = shell_message_table();
  EXPECT_EQ(table[0], "This data set does not exist. Choose another name.         ");
  EXPECT_EQ(table[4], "Make sure disk is inserted properly & drive door is closed.");
  EXPECT_EQ(table[8], "The extension '.RES' is reserved. Choose another extension.");
  EXPECT_EQ(table[9], "You have not chosen a name for your data.                 ");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(table[i].size(), 59u) << i + 1;
  EXPECT_EQ(table[9].size(), 58u);
}

// Each case takes a fresh guard, because absorbing a failure disarms it. A number of kind 0, such
// as 55, is not absorbed and leaves the guard armed.
TEST(Guard, FailureNumbersAndTheirKinds) {
  const struct {
    int number;
    int kind;
  } cases[] = {{53, 1}, {52, 2}, {64, 2}, {76, 2}, {61, 3}, {70, 4},
               {71, 5}, {68, 6}, {57, 7}, {55, 0}, {62, 0}, {5, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(failure_kind_of(c.number), c.kind) << c.number;
    Guard g;
    g.arm();
    EXPECT_EQ(g.absorb(c.number), c.kind != 0) << c.number;
    EXPECT_EQ(g.kind(), c.kind);
    EXPECT_EQ(g.armed(), c.kind == 0) << c.number;
  }
}

// One arming absorbs one failure: 71 is recorded as kind 5 and disarms the guard, so the 53 that
// follows is refused and does not replace the recorded kind. disarm then clears the kind as well.
TEST(Guard, NothingIsAbsorbedWhenNotArmedOrAfterAKindWasRecorded) {
  Guard g;
  EXPECT_FALSE(g.absorb(53));
  g.arm();
  EXPECT_TRUE(g.absorb(71));
  EXPECT_FALSE(g.armed());
  EXPECT_FALSE(g.absorb(53));  // the second failure before the next arming
  EXPECT_EQ(g.kind(), 5);
  g.disarm();
  EXPECT_EQ(g.kind(), 0);
  EXPECT_FALSE(g.armed());
}

class Guarded : public ShellTest {};

// The file is written as DATA.DAT and probed as data.dat, so the case of a name must not matter.
// The path with ".." counts as a bad name, kind 2, although it would lead back to the same file.
// An unknown drive gives 6, and a known drive without its folder gives 5.
TEST_F(Guarded, ProbesReportTheKindOfTheDrivesCondition) {
  m.write_lines('C', "DATA.DAT", {"x"});
  EXPECT_EQ(probe(m.sh, 1, "C:data.dat"), 0);
  EXPECT_FALSE(m.sh.guard.armed());
  EXPECT_EQ(probe(m.sh, 1, "C:NOPE.DAT"), 1);
  EXPECT_EQ(probe(m.sh, 1, "C:../C/DATA.DAT"), 2);
  EXPECT_EQ(probe(m.sh, 1, "Q:DATA.DAT"), 6);
  std::filesystem::remove_all(m.folder('B'));  // no diskette in B
  EXPECT_EQ(probe(m.sh, 1, "B:DATA.DAT"), 5);
}

// The protected drive must give kind 4 before any file appears in its folder, so the test checks
// both the kind returned and that OUT.DAT does not exist.
TEST_F(Guarded, AWriteProtectedDriveGivesKindFourAndLeavesNothingBehind) {
  m.drives.set_write_protected('A', true);
  EXPECT_EQ(guarded(m.sh, 1,
                    [&] {
                      auto& f = m.drives.open_output("A:OUT.DAT");
                      f.write_line("never");
                    }),
            4);
  EXPECT_FALSE(m.exists('A', "OUT.DAT"));
  // A read-only folder is write-protected too.
  ::chmod(m.folder('D').c_str(), 0555);
  if (::access(m.folder('D').c_str(), W_OK) != 0) {  // root can write anyway
    EXPECT_EQ(guarded(m.sh, 1, [&] { m.drives.open_output("D:OUT.DAT"); }), 4);
  }
  ::chmod(m.folder('D').c_str(), 0755);
}

// 55 and 62 have kind 0, so guarded lets them through as exceptions. The place it was given stays
// in sh.place after the throw, where the handler can read it to name the spot.
TEST_F(Guarded, OtherFailuresGoOnToTheHandlerWithTheirPlace) {
  EXPECT_THROW(guarded(m.sh, 4242, [] { throw platform::Failure(failure::kFileAlreadyOpen); }),
               platform::Failure);
  EXPECT_EQ(m.sh.place, 4242);
  EXPECT_THROW(guarded(m.sh, 1, [] { throw platform::Failure(62); }), platform::Failure);
}

// However a guarded operation ends, the guard is left as it was: nothing stays armed to
// absorb a later failure, and an outer guarded operation still absorbs after an inner one.
TEST_F(Guarded, NoWayOutLeavesTheGuardArmed) {
  // Makes an operation that throws the given failure number when guarded runs it, not when the
  // table is built.
  const auto fail = [](int number) { return [number] { throw platform::Failure(number); }; };
  const struct {
    const char* what;
    std::function<void()> operation;
    FailureKind kind;  // returned, when it returns
    bool throws;
  } cases[] = {
      {"success", [] {}, kind::kNone, false},
      {"absorbed", fail(failure::kDiskNotReady), kind::kNotReady, false},
      {"handed on", fail(failure::kFileAlreadyOpen), kind::kNone, true},
      {"a jump",
       [] {
         // A Jump is not a platform::Failure, so guarded cannot turn it into a kind; it must pass
         // through and still leave the guard disarmed, or the next screen would start with an
         // armed guard.
         throw Jump{2, to(ScreenId::kMainMenu)};
       },
       kind::kNone, true},
      {"inner success, then a failure",
       [&] {
         // The inner call ends normally and must restore the outer arming rather than just disarm.
         // Otherwise the failure thrown next would escape instead of being returned as kNotFound.
         guarded(m.sh, 2, [] {});
         throw platform::Failure(failure::kFileNotFound);
       },
       kind::kNotFound, false},
  };
  for (const auto& c : cases) {
    FailureKind got = kind::kNone;
    bool threw = false;
    try {
      got = guarded(m.sh, 1, c.operation);
    } catch (...) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws) << c.what;
    EXPECT_EQ(got, c.kind) << c.what;
    EXPECT_FALSE(m.sh.guard.armed()) << c.what;
    EXPECT_EQ(m.sh.guard.kind(), kind::kNone) << c.what;
    // File not found is a kind that an armed guard would absorb, so its escape here shows that the
    // case left nothing armed.
    EXPECT_THROW(unguarded(m.sh, 3, fail(failure::kFileNotFound)), platform::Failure) << c.what;
  }
  EXPECT_EQ(message_of(kind::kNotReady), 5);
}

// A screen for the dispatcher tests: waits for one key, then asks one question.
ScreenId key_then_question(Shell& sh) {
  // The two waits treat a bound key differently: wait_key jumps at once, while ask holds the jump
  // until Enter. The tests read default_data_set to see whether ask returned; it stays empty when
  // a jump cut the screen short.
  wait_key(sh);
  const std::string answer = ask(sh, 10, 1, "Answer: ");
  sh.state.default_data_set = answer;
  return ScreenId::kEnd;
}

class Dispatcher : public ShellTest {
 protected:
  // Two small screens stand in for the real ones, and "the view" on row 1 shows that a jump
  // arrived. Screens that are not added here keep whatever the fixture gave them.
  Dispatcher() {
    m.sh.screens.add(ScreenId::kRunPrompt, key_then_question);
    m.sh.screens.add(ScreenId::kView, [](Shell& sh) {
      sh.screen().clear();
      sh.screen().print("the view");
      wait_key(sh);
      return ScreenId::kEnd;
    });
  }
};

// F3 ends the first wait with a Jump, so the question is never asked, and the 'k' fed after it
// serves the view's own wait.
TEST_F(Dispatcher, ABoundKeyJumpsAtOnceFromASingleKeyWait) {
  m.sh.keys.bind(3, to(ScreenId::kView));
  m.console.feed(f(3));
  m.console.feed(platform::key::character('k'));
  EXPECT_EQ(run(m.sh, ScreenId::kRunPrompt), 0);
  EXPECT_EQ(m.text(1), "the view");
  EXPECT_EQ(m.sh.state.default_data_set, "");
}

// The 'k' gets past the single-key wait. F2 is then pressed in the middle of the line, and LD must
// still join CHI because no Enter has come when the keys run out.
TEST_F(Dispatcher, AKeyPressedWhileTypingWaitsForEnter) {
  m.sh.keys.bind(2, to(ScreenId::kView));
  m.console.feed(platform::key::character('k'));
  m.console.type("CHI");
  m.console.feed(f(2));
  m.console.type("LD");
  run_until_keys_end(ScreenId::kRunPrompt);
  EXPECT_EQ(m.text(10), "Answer: CHILD");  // still typing: no jump yet
}

// As in the test above, but with Enter: the held jump is thrown in place of returning CHILD, so
// the state stays empty. The last 'k' lets the view end.
TEST_F(Dispatcher, TheAnswerTypedWithABoundKeyIsNotUsed) {
  m.sh.keys.bind(2, to(ScreenId::kView));
  m.console.feed(platform::key::character('k'));
  m.console.type("CHILD");
  m.console.feed(f(2));
  m.console.enter();
  m.console.feed(platform::key::character('k'));
  EXPECT_EQ(run(m.sh, ScreenId::kRunPrompt), 0);
  EXPECT_EQ(m.sh.state.default_data_set, "");
  EXPECT_EQ(m.text(1), "the view");
}

// After off(2), F2 satisfies the single-key wait like a plain key. F7 was never bound, and the
// line editor drops it, so AB and C join to ABC.
TEST_F(Dispatcher, UnboundFunctionKeysAreKeysOrIgnored) {
  m.sh.keys.bind(2, to(ScreenId::kView));
  m.sh.keys.off(2);
  m.console.feed(f(2));  // the single-key wait takes it as a key
  m.console.type("AB");
  m.console.feed(f(7));
  m.console.answer("C");
  EXPECT_EQ(run(m.sh, ScreenId::kRunPrompt), 0);
  EXPECT_EQ(m.sh.state.default_data_set, "ABC");
}

// When a target has an action, the screen the action returns is followed, not the screen stored in
// the target, which to(Action) sets to the main menu. The counter shows that the action ran just
// once.
TEST_F(Dispatcher, AnActionTargetRunsAndNamesTheNextScreen) {
  int saves = 0;
  m.sh.keys.bind(10, to([&saves](Shell&) {
                   ++saves;
                   return ScreenId::kView;
                 }));
  m.console.feed(f(10));
  m.console.feed(platform::key::character('k'));
  EXPECT_EQ(run(m.sh, ScreenId::kRunPrompt), 0);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(m.text(1), "the view");
}

// poll_keys moves keys from the keyboard queue to typed_ahead, which later waits empty first.
// Order must hold across both queues: X goes to wait_key, and Y comes before the newly typed Z.
TEST_F(Dispatcher, KeysSeenWhilePrintingWaitForTheNextPrompt) {
  m.sh.keys.bind(2, to(ScreenId::kView));
  m.console.type("XY");
  poll_keys(m.sh);  // X is for the single-key wait, Y starts the answer
  EXPECT_EQ(m.console.typed_ahead().size(), 2u);
  EXPECT_EQ(m.console.pending(), 0u);
  m.console.answer("Z");
  EXPECT_EQ(run(m.sh, ScreenId::kRunPrompt), 0);
  EXPECT_EQ(m.sh.state.default_data_set, "YZ");
  EXPECT_EQ(m.text(10), "Answer: YZ");
}

// Keys typed while printing go through the same line editor as keys typed at the prompt:
// Backspace at the prompt takes back a character typed ahead.
TEST_F(Dispatcher, KeysTypedAheadAreEditedAsIfTypedAtThePrompt) {
  // Both passes must end alike, with and without the poll. 'k' goes to the single-key wait,
  // Backspace removes 'b', and "a" is the answer; nothing may remain typed ahead for the next
  // pass.
  for (const bool ahead : {true, false}) {
    m.console.type("kab");
    if (ahead) poll_keys(m.sh);
    m.console.feed(platform::key::character(platform::key::kBackspace));
    m.console.enter();
    EXPECT_EQ(run(m.sh, ScreenId::kRunPrompt), 0) << ahead;
    EXPECT_EQ(m.sh.state.default_data_set, "a") << ahead;
    EXPECT_EQ(m.text(10), "Answer: a") << ahead;
    EXPECT_EQ(m.console.typed_ahead().size(), 0u) << ahead;
  }
}

// Here the Jump comes out of poll_keys itself, not out of a later wait, so printing can be
// interrupted. The 'A' typed before F3 stays in typed_ahead.
TEST_F(Dispatcher, ABoundKeySeenWhilePrintingJumpsAtOnce) {
  m.sh.keys.bind(3, to(ScreenId::kView));
  m.console.type("A");
  m.console.feed(f(3));
  try {
    poll_keys(m.sh);
    ADD_FAILURE() << "no jump";
  } catch (const Jump& j) {
    EXPECT_EQ(j.function_key, 3);
    EXPECT_EQ(j.target.screen, ScreenId::kView);
  }
  EXPECT_EQ(m.console.typed_ahead().size(), 1u);
}

// The first run uses up its keys at the notice, so the notice is still on the screen to be read.
// The second run starts again at the same screen, and its 'k' leads on to the main menu.
TEST_F(Dispatcher, AScreenNotBuiltSaysSoAndLeadsToTheMainMenu) {
  run_until_keys_end(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.at(10, 20), "This function of NUVIR is not built yet.");
  m.console.feed(platform::key::character('k'));
  run_until_keys_end(ScreenId::kUtilityMenu);
  EXPECT_EQ(m.at(6, 37), "MAIN MENU");
}

// ProgramEnd leaves by exception, so no next screen is followed and run returns the status it
// carries. The lambda needs its return type written out because its body only throws.
TEST_F(Dispatcher, ProgramEndStopsAtOnceWithItsStatus) {
  m.sh.screens.add(ScreenId::kPrint, [](Shell&) -> ScreenId { throw ProgramEnd{3}; });
  EXPECT_EQ(run(m.sh, ScreenId::kPrint), 3);
}

// Unlike guarded, unguarded lets even a kind that could be absorbed, here 53, reach the handler.
// The stop notice shows the place passed in and the failure number, and run returns 1.
TEST_F(Dispatcher, AnUnguardedFailureStopsTheProgramNamingItsPlace) {
  m.sh.screens.add(ScreenId::kPrint, [](Shell& sh) {
    unguarded(sh, 2517, [&] { sh.drives.open_input("C:NOTHERE.DAT"); });
    return ScreenId::kEnd;
  });
  EXPECT_EQ(run(m.sh, ScreenId::kPrint), 1);
  EXPECT_EQ(m.text(1), "An error has occured in line : 2517  of the program.");
  EXPECT_EQ(m.text(2), "Look up this error code in the C++ programming language manual: 53.");
}

// The cursor position is part of the contract: screens such as the drive procedure print on from
// where the header ends without setting a row themselves.
TEST_F(ShellTest, TitleHeaderLeavesTheCursorOnRowFive) {
  m.console.screen().print("x");
  m.console.screen().clear();
  title_header(m.sh);
  EXPECT_EQ(m.row(1),
            "       --------------------------     NUVIR     --------------------------      ");
  EXPECT_EQ(m.text(2), "");
  EXPECT_EQ(m.text(3),
            "       -----  Tessaravendill Program for Child Mortality Estimation  -----");
  EXPECT_EQ(m.text(4), "");
  EXPECT_EQ(m.console.screen().row(), 5);
  EXPECT_EQ(m.console.screen().col(), 1);
}

// The clock counts from 0 again at midnight, so a pause of 1.0 from 86399.5 ends at a reading of
// 0.5. The tolerance of 0.011 allows for one clock step of 0.01 beyond the end.
TEST(Pause, WaitsTheWholeTimeAlsoAcrossMidnight) {
  const struct {
    double start, seconds;
  } cases[] = {{36000, 0.9}, {36000, 1.7}, {86399.5, 1.0}, {86399.95, 0.9}, {0, 2}};
  for (const auto& c : cases) {
    platform::FakeClock clock(c.start, 0.01);
    pause(clock, c.seconds);
    EXPECT_NEAR(clock.elapsed(), c.seconds, 0.011) << c.start;
  }
}

// A clock read only now and then: a reading may jump from before midnight to past the end of
// a pause. The pause ends then, instead of waiting for the next day.
TEST(Pause, ACoarseClockThatJumpsOverTheEndAtMidnightEndsThePause) {
  struct CoarseClock final : platform::Clock {
    CoarseClock(double start, double step) : fake(start, step) {}
    double seconds_since_midnight() override { return fake.seconds_since_midnight(); }
    void idle() override {
      // Turns a pause that misses its end into a failed test instead of a loop that hangs the run.
      if (++idles > 100) throw std::runtime_error("still waiting a day later");
      fake.idle();
    }
    platform::FakeClock fake;
    int idles = 0;
  };
  // In the first case the end is due at 86399.9, but the readings go from 86399.5 to 0. A plain
  // test for a reading of at least 86399.9 would then wait almost a whole day. The bounds below
  // allow an overshoot of less than one step.
  const struct {
    double start, seconds, step;
  } cases[] = {
      {86399.0, 0.9, 0.5}, {86399.0, 1.25, 0.5}, {86399.75, 0.3, 0.5}, {86399.7, 0.35, 0.6}};
  for (const auto& c : cases) {
    CoarseClock clock(c.start, c.step);
    EXPECT_NO_THROW(pause(clock, c.seconds)) << c.start << " " << c.seconds;
    EXPECT_GE(clock.fake.elapsed(), c.seconds) << c.start << " " << c.seconds;
    EXPECT_LT(clock.fake.elapsed(), c.seconds + c.step) << c.start << " " << c.seconds;
  }
}

// A pause must not consume keys: the 'q' is still pending afterwards.
TEST_F(ShellTest, PauseLeavesKeysForTheNextWait) {
  m.console.type("q");
  pause(m.sh, 1);
  EXPECT_EQ(m.console.pending(), 1u);
}

// Reading stops at the first character that does not fit, so "2 3" gives 2 rather than 23. An
// exponent without digits is ignored, as in "7e", and one without a number before it gives 0, as
// in "e5".
TEST(Answers, NumericValueTakesTheLeadingNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"3", 3},    {" 2.5x", 2.5}, {"-1", -1}, {"abc", 0}, {"", 0},   {"1e1", 10},
               {".5", 0.5}, {"+4", 4},      {"2 3", 2}, {"1.", 1},  {"e5", 0}, {"7e", 7}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(numeric_value(c.text), c.value) << c.text;
  EXPECT_EQ(nearest_even(2.5), 2);
  EXPECT_EQ(nearest_even(3.5), 4);
  EXPECT_EQ(nearest_even(1.4), 1);
  EXPECT_EQ(nearest_even(numeric_value("1e400")), 1000000000000000L);
}

// 2.5 and 1.5 both give 2, the even neighbour. 0.9 and 3.1 would round to valid choices but are
// refused, because the range is checked first.
TEST_F(ShellTest, NumberedChoiceInRangeIsRoundedHalvesToEven) {
  const struct {
    const char* answer;
    int choice;  // 0: refused with a beep
  } cases[] = {{"1", 1},   {"3", 3},   {"2.5", 2}, {"1.5", 2},  {"2.6", 3}, {" 2x", 2},
               {"0.9", 0}, {"3.1", 0}, {"", 0},    {"word", 0}, {"-2", 0},  {"1e0", 1}};
  for (const auto& c : cases) {
    m.console.answer(c.answer);
    // The beep count keeps growing over the cases, so each one compares it with the count taken
    // just before its question.
    const int beeps = m.console.beeps();
    EXPECT_EQ(ask_choice(m.sh, 17, 19, kOptionPrompt, 3), c.choice) << c.answer;
    EXPECT_EQ(m.console.beeps() - beeps, c.choice ? 0 : 1) << c.answer;
  }
}

// The result is a message number, 0 for an acceptable name. The reserved extension must match as a
// whole and in either case, so RES1 and a bare RES pass. upper leaves the two UTF-8 bytes of ä
// unchanged.
TEST(Answers, NameRulesAndUpperCase) {
  EXPECT_EQ(name_rule_message(""), 10);
  EXPECT_EQ(name_rule_message("a.res"), 9);
  EXPECT_EQ(name_rule_message("A.Res"), 9);
  EXPECT_EQ(name_rule_message(".RES"), 9);
  EXPECT_EQ(name_rule_message("DATA.RES1"), 0);
  EXPECT_EQ(name_rule_message("RES"), 0);
  EXPECT_EQ(platform::upper("yes, ä-z"), "YES, \xc3\xa4-Z");
  EXPECT_EQ(file_spec('B', "x.dat"), "B:x.dat");
  EXPECT_EQ(file_spec(0, "x.dat"), ":x.dat");
}

}  // namespace
}  // namespace shell
