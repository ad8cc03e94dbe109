// The frame every command that reads populations runs in: the usage errors, and what ends a
// body, become one message and an exit status, whichever the command.
#include "analysis/command.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>

#include "batch/population.h"
#include "batch/batch_test_support.h"
#include "engine/records.h"

namespace zelk::analysis {
namespace {

// What a run leaves to check. body_ran tells a refusal before the body from a failure inside it,
// since both end with kUsageOrFileError.
struct FrameRun {
  int status;
  std::string err;
  bool body_ran;
};

// Runs a made-up command named "try" through run_command, so the cases test the frame with no real
// command's work behind it. The captures by reference hold because run_command returns before
// these locals go.
FrameRun run_frame(const std::vector<std::string>& args,
                   const std::function<void(const ParsedArgs&)>& read_options,
                   const std::function<bool()>& body) {
  std::ostringstream err;
  Console console{0, 1, err, {}};
  bool ran = false;
  CommandSpec command;
  command.name = "try";
  command.options = kInputOutputOptions;
  command.read_options = read_options;
  command.body = [&](const CommandInput&) {
    // Set before the call, so that a body that throws still counts as run.
    ran = true;
    return body();
  };
  const int status = run_command(command, args, console);
  return {status, err.str(), ran};
}

TEST(CommandFrame, WhatEndsTheBodyIsOneMessage) {
  const std::string data = testing::data_folder().string();
  // A full, valid command line: the frame must get past its own checks for the body to be reached.
  const std::vector<std::string> args = {"--tables", data, data + "/CHILD1.DAT"};
  struct Case {
    const char* what;
    std::function<bool()> body;
    int status;
    std::string err;
  };
  // The bool a body returns picks the status: false gives kAllEstimated, true kSomeFailed, both
  // with no message. An exception's text follows "zelk: " without the command's name, except that
  // bad_alloc gets fixed words.
  const Case cases[] = {
      {"all estimated", [] { return false; }, kAllEstimated, ""},
      {"one failed", [] { return true; }, kSomeFailed, ""},
      {"a file error", []() -> bool { throw FileError("a.csv: cannot be read: I/O error"); },
       kUsageOrFileError, "zelk: a.csv: cannot be read: I/O error\n"},
      {"an engine file error", []() -> bool { throw FileError("TAB11 cannot be read"); },
       kUsageOrFileError, "zelk: TAB11 cannot be read\n"},
      {"cairo could not draw", []() -> bool { throw std::runtime_error("cairo: no memory"); },
       kUsageOrFileError, "zelk: cairo: no memory\n"},
      {"out of memory", []() -> bool { throw std::bad_alloc(); }, kUsageOrFileError,
       "zelk: out of memory\n"},
  };
  for (const Case& c : cases) {
    const FrameRun r = run_frame(
        args, [](const ParsedArgs&) {}, c.body);
    EXPECT_TRUE(r.body_ran) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

TEST(CommandFrame, UsageErrorsNameTheCommandAndRunNothing) {
  const std::string data = testing::data_folder().string();
  auto refuse = [](const ParsedArgs&) { throw UsageError("no such thing"); };
  auto accept = [](const ParsedArgs&) {};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const ParsedArgs&)> read_options;
    std::string err;
  };
  // These messages carry "zelk try:" and a second line pointing to the help, unlike those for what
  // ends a body.
  const Case cases[] = {
      {"its own option",
       {data + "/CHILD1.DAT"},
       refuse,
       "zelk try: no such thing\nTry 'zelk try --help'.\n"},
      {"an unknown option",
       {"--colour", data + "/CHILD1.DAT"},
       accept,
       "zelk try: unknown option --colour\nTry 'zelk try --help'.\n"},
      {"no input",
       {"--tables", data},
       accept,
       "zelk try: no input FILE given (- for standard input)\nTry 'zelk try --help'.\n"},
  };
  for (const Case& c : cases) {
    // This body would end in kAllEstimated, so a frame that wrongly ran it would fail the status
    // check too.
    const FrameRun r = run_frame(c.args, c.read_options, [] { return false; });
    EXPECT_FALSE(r.body_ran) << c.what;
    EXPECT_EQ(r.status, kUsageOrFileError) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

}  // namespace
}  // namespace zelk::analysis
