// NUVIR's command line and where it finds its machine folder.
#include "frontend/launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace launch {
namespace {

namespace fs = std::filesystem;

// Covers both spellings of an option, missing and empty values, and --help winning over an earlier
// --machine. Only parse runs, so the folders named need not exist.
TEST(CommandLine, WhatEachCommandLineAsksFor) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    const char* machine;  // or the refusal
  };
  const Case cases[] = {
      {{}, Action::kStart, ""},
      {{"--help"}, Action::kHelp, ""},
      {{"-h"}, Action::kHelp, ""},
      {{"--version"}, Action::kVersion, ""},
      {{"--machine", "census"}, Action::kStart, "census"},
      {{"--machine=/srv/census"}, Action::kStart, "/srv/census"},
      {{"--setup", "machine"}, Action::kSetUp, "machine"},
      {{"--setup=machine"}, Action::kSetUp, "machine"},
      {{"--machine", "x", "--help"}, Action::kHelp, ""},
      {{"--machine"}, Action::kRefuse, "option --machine needs a folder"},
      {{"--setup="}, Action::kRefuse, "option --setup needs a folder"},
      {{"--machines", "x"}, Action::kRefuse, "unknown option --machines"},
      {{"-x"}, Action::kRefuse, "unknown option -x"},
      {{"CHILD1.DAT"}, Action::kRefuse, "unexpected argument CHILD1.DAT"},
      {{"--machine", "a", "--setup", "b"},
       Action::kRefuse,
       "give one folder, with --machine or --setup"},
      {{"--machine", "a", "--machine", "a"},
       Action::kRefuse,
       "give one folder, with --machine or --setup"},
  };
  for (const Case& k : cases) {
    const Options o = parse(k.args);
    std::string line;
    for (const auto& a : k.args) line += a + " ";
    EXPECT_EQ(o.action, k.action) << line;
    // For a refusal the third column is compared with the error text, otherwise with the folder.
    // After --help the folder is expected empty even though "--machine x" came first, because
    // parse returns fresh Options.
    EXPECT_EQ(k.action == Action::kRefuse ? o.error : o.machine.string(), k.machine) << line;
  }
}

TEST(CommandLine, HelpAndVersionTexts) {
  // The literals are joined at compile time, so NUVIR_TEST_VERSION must be a string literal, with
  // the same text as the version launch.cc was built with.
  EXPECT_EQ(version_text(), "NUVIR " NUVIR_TEST_VERSION "\n");
  const std::string help = help_text();
  EXPECT_EQ(help.rfind("Usage: NUVIR [--machine DIR]\n", 0), 0u);
  for (const char* option : {"--machine DIR", "--setup DIR", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // Measures each line up to its newline, which is not counted itself; 79 characters fit an
  // 80-column terminal.
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

TEST(DrivesNotice, TheFolderFitsOneRow) {
  const std::string lead = "Your drives A to D are the folders A to D in ";
  struct Case {
    const char* folder;
    const char* home;
    std::string shown;
  };
  // This path has 58 characters, more than the 34 that the lead leaves free, so the notice must
  // show three dots and its last 31 characters. The string has to outlive the cases, which hold a
  // pointer into it.
  const std::string deep = "/srv/" + std::string(40, 'x') + "/census/nuvir";
  const Case cases[] = {
      {"/home/me/.local/share/nuvir", "/home/me", "~/.local/share/nuvir"},
      {"/home/me/.local/share/nuvir", "/home/me/", "~/.local/share/nuvir"},
      {"/home/me2/nuvir", "/home/me", "/home/me2/nuvir"},
      {"/data/nuvir", nullptr, "/data/nuvir"},
      {deep.c_str(), "/home/me", "..." + deep.substr(deep.size() - 31)},
  };
  for (const Case& k : cases) {
    const std::string notice = drives_notice(k.folder, k.home);
    EXPECT_EQ(notice, lead + k.shown) << k.folder;
    EXPECT_LE(notice.size(), 79u);
  }
}

// An installation in <root>/usr, a home folder and an empty current folder.
class ChoosingTheMachineFolder : public ::testing::Test {
 protected:
  // Builds a small installation under the scratch folder and describes it in where_, which stands
  // in for here(). The tests therefore do not depend on the real home, environment or
  // installation.
  void SetUp() override {
    fs::create_directories(root_ / "usr/share/nuvir");
    std::ofstream(root_ / "usr/share/nuvir/e1-zelk.res") << "template\r\n";
    fs::create_directories(root_ / "usr/bin");
    for (const char* name : {"zelk", "NUVIR"}) {
      std::ofstream(root_ / "usr/bin" / name) << "program\n";
      fs::permissions(root_ / "usr/bin" / name, fs::perms::owner_all);
    }
    fs::create_directories(root_ / "home/me");
    fs::create_directories(root_ / "work");
    home_ = (root_ / "home/me").string();
    // where_.home points into home_, so home_ is set first and must not change while a test runs.
    where_ = {root_ / "work", root_ / "usr/bin/NUVIR", nullptr, home_.c_str()};
  }

  // Takes the arguments through parse as a real start does, but does not look at a refusal; the
  // tests pass only command lines that parse accepts.
  Machine choose(std::vector<std::string> args = {}) {
    return choose_machine_folder(parse(args), where_);
  }

  // Members are initialised in the order of their declaration, so scratch_ has to stand before
  // root_, which takes its path.
  test_support::TempFolder scratch_{"nuvir-launch"};
  fs::path root_ = scratch_.path();
  std::string home_;
  Surroundings where_;
};

// The single drive folder D is enough to make the current folder a machine folder. That no C
// appears shows that it was not set up or refreshed.
TEST_F(ChoosingTheMachineFolder, AMachineFolderHereIsUsedAsItIs) {
  fs::create_directory(root_ / "work/D");
  const Machine m = choose();
  EXPECT_EQ(m.folder, root_ / "work");
  EXPECT_EQ(m.notice, "");
  EXPECT_FALSE(fs::exists(root_ / "work/C"));
  EXPECT_FALSE(fs::exists(root_ / "home/me/.local"));
}

TEST_F(ChoosingTheMachineFolder, ElseTheUsersOwnIsMadeAtTheFirstStartAndSaidOnce) {
  const fs::path mine = root_ / "home/me/.local/share/nuvir";
  const Machine first = choose();
  EXPECT_EQ(first.folder, mine);
  EXPECT_EQ(first.notice, "Your drives A to D are the folders A to D in ~/.local/share/nuvir");
  EXPECT_TRUE(fs::exists(mine / "C/e1-zelk.res"));
  EXPECT_TRUE(fs::exists(mine / "C/NUVIR.exe"));
  EXPECT_FALSE(fs::exists(root_ / "work/C"));
  // The folder now exists, so this start only refreshes it and the notice stays empty.
  const Machine second = choose();
  EXPECT_EQ(second.folder, mine);
  EXPECT_EQ(second.notice, "");

  const std::string xdg = (root_ / "xdg").string();
  // XDG_DATA_HOME goes before the home folder, and nuvir then lies directly beneath it. The local
  // string must live until the last choose() that reads the pointer.
  where_.xdg_data_home = xdg.c_str();
  EXPECT_EQ(choose().folder, root_ / "xdg/nuvir");
  EXPECT_TRUE(fs::exists(root_ / "xdg/nuvir/C/parm.res"));
}

TEST_F(ChoosingTheMachineFolder, AProgramFileThatCannotBeRefreshedDoesNotStopTheStart) {
  const fs::path mine = root_ / "home/me/.local/share/nuvir";
  // The first start makes the folder, so that the failure provoked below meets an existing one and
  // becomes a warning.
  choose();
  // Something in the way of the staged copy, which even root cannot write over.
  fs::create_directory(mine / "C/.nuvir-staged-install-e1-zelk.res");
  const Machine later = choose();
  EXPECT_EQ(later.folder, mine);
  ASSERT_EQ(later.warnings.size(), 1u);
  // Only the beginning is compared, because the rest is the text of the file system error.
  EXPECT_EQ(later.warnings[0].rfind("the program files were not refreshed: ", 0), 0u);

  // A new folder that cannot be made is not started in.
  std::ofstream(root_ / "work/notes") << "mine\n";
  // notes is a plain file, so no folder can be made inside it. There is no earlier machine folder
  // to fall back on, and the exception passes through.
  EXPECT_THROW(choose({"--machine", "notes/census"}), fs::filesystem_error);
}

TEST_F(ChoosingTheMachineFolder, MachineChoosesAFolderFromTheCurrentOne) {
  const Machine m = choose({"--machine", "census"});
  EXPECT_EQ(m.folder, root_ / "work/census");
  EXPECT_NE(m.notice, "");
  EXPECT_TRUE(fs::exists(root_ / "work/census/C/parm.res"));
  EXPECT_FALSE(fs::exists(root_ / "home/me/.local"));
  EXPECT_EQ(choose({"--machine", "census"}).notice, "");
  std::ofstream(root_ / "home/me/notes.txt") << "mine\n";
  // The home folder now holds a file and is not a machine folder, so it must be refused; the next
  // check makes sure that no drive folder was left in it.
  EXPECT_THROW(choose({"--machine", home_}), std::runtime_error);
  EXPECT_FALSE(fs::exists(root_ / "home/me/C"));
}

TEST_F(ChoosingTheMachineFolder, WithoutAnInstallation) {
  where_.program = root_ / "work/NUVIR";  // no ../share/nuvir beside it
  // The current folder is chosen although it holds no drive folder, because there is nothing to
  // make the user's own folder from.
  EXPECT_EQ(choose().folder, root_ / "work");
  EXPECT_FALSE(fs::exists(root_ / "home/me/.local"));
  EXPECT_THROW(choose({"--machine", "new"}), std::runtime_error);
  // One drive folder makes this a machine folder, which can be named and used without an
  // installation, unlike the new folder above.
  fs::create_directories(root_ / "old/A");
  EXPECT_EQ(choose({"--machine", (root_ / "old").string()}).folder, root_ / "old");
}

// XDG_DATA_HOME is unset in the fixture too, so there is no place for the user's folder, and the
// start must fail instead of using the current folder.
TEST_F(ChoosingTheMachineFolder, WithoutAHomeFolder) {
  where_.home = nullptr;
  EXPECT_THROW(choose(), std::runtime_error);
}

}  // namespace
}  // namespace launch
