// Making and refreshing a machine folder from an installation.
#include "platform/machine_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Makes the missing parent folders first, so a test can name a deep path at once. The stream is a
// temporary and closes at the end of its statement, so permissions can be set and the bytes read
// right after.
void write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Hidden names are included, so a staged copy left behind would break the exact comparisons below.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Builds a small installation under a scratch root and only names the machine folder, so each test
// decides whether that folder exists before set-up.
class MachineSetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = root_ / "usr/share/nuvir";
    for (const char* name : {"e1-zelk.res", "mini-hlp.res", "CHILD1.DAT"})
      write(data / name, std::string(name) + " as installed\r\n");
    // Two of the tables are enough: set-up copies those it finds and does not warn about the rest.
    for (const char* name : {"TAB11", "TAB39"})
      write(data / "tables" / name, std::string(name) + " as installed\r\n");
    // Not program files or samples: notes, other tables, other data, hidden files.
    for (const char* name : {"README", "TAB40", "TAB12", "births.csv", ".old.res", "x.RES"})
      write(data / name, "other\r\n");
    // TAB40 has sex code 4 and family 0, and TAB1 is too short. The other two have good names in
    // the wrong folder, since *.res and *.DAT are taken from data alone; likewise the TAB12 in
    // data is passed over while a tables folder exists.
    for (const char* name : {"TAB40", "TAB1", "e9-zelk.res", "CHILD9.DAT"})
      write(data / "tables" / name, "other\r\n");
    // A folder with a program file's name, to show that only regular files are copied.
    fs::create_directory(data / "sub.res");
    for (const char* name : {"zelk", "NUVIR"}) {
      write(root_ / "usr/bin" / name, std::string(name) + " program\n");
      // Set-up tests the owner's execute bit; without it both programs would be reported as
      // lacking and not copied.
      fs::permissions(root_ / "usr/bin" / name, fs::perms::owner_exec, fs::perm_options::add);
    }
    // The installation must be written first: the result is empty, and may not be dereferenced,
    // until usr/share/nuvir exists.
    from_ = *installation_of(root_ / "usr/bin/NUVIR");
    machine_ = root_ / "home/.local/share/nuvir";
    c_ = machine_ / "C";
  }
  std::string c(const std::string& name) const { return test_support::file_bytes(c_ / name); }

  test_support::TempFolder scratch_{"nuvir-machine"};
  // Must stay below scratch_: members are initialised in the order they are declared, and root_
  // reads the scratch folder's path.
  fs::path root_ = scratch_.path(), machine_, c_;
  InstalledFiles from_;
};

TEST_F(MachineSetUp, TheInstallationIsFoundBesideTheProgram) {
  EXPECT_EQ(from_.data, root_ / "usr/share/nuvir");
  EXPECT_EQ(from_.tables, root_ / "usr/share/nuvir/tables");
  EXPECT_EQ(from_.engine, root_ / "usr/bin/zelk");
  EXPECT_EQ(from_.program, root_ / "usr/bin/NUVIR");
  EXPECT_FALSE(installation_of(root_ / "home/NUVIR"));  // no ../share/nuvir there
  // An empty path is not absolute, so no folder is searched relative to the working directory.
  EXPECT_FALSE(installation_of(""));
  // Laid out as data/ is, with the tables among the other files.
  fs::remove_all(root_ / "usr/share/nuvir/tables");
  EXPECT_EQ(installation_of(root_ / "usr/bin/NUVIR")->tables, root_ / "usr/share/nuvir");
}

TEST_F(MachineSetUp, ANewFolderGetsDrivesProgramFilesParmAndSamples) {
  const SetUpOutcome done = set_up_machine_folder(machine_, from_);
  EXPECT_TRUE(done.made);
  EXPECT_TRUE(done.warnings.empty());
  EXPECT_EQ(names_in(machine_), (std::set<std::string>{"A", "B", "C", "D"}));
  // The full set is compared, so each decoy from SetUp would show here. x.RES stays out because
  // the ending is matched in small letters only.
  EXPECT_EQ(names_in(c_), (std::set<std::string>{"e1-zelk.res", "mini-hlp.res", "TAB11", "TAB39",
                                                 "zelk", "NUVIR.exe", "parm.res", "CHILD1.DAT"}));
  EXPECT_EQ(c("parm.res"), "CCC\r\n");
  EXPECT_EQ(c("TAB39"), "TAB39 as installed\r\n");
  EXPECT_EQ(c("NUVIR.exe"), "NUVIR program\n");
  // The copies keep their source's permissions; without the execute bit they could not be run from
  // drive C.
  for (const char* program : {"zelk", "NUVIR.exe"})
    EXPECT_NE(fs::status(c_ / program).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(MachineSetUp, ALaterSetUpRefreshesProgramFilesAndKeepsTheUsersFiles) {
  set_up_machine_folder(machine_, from_);
  write(c_ / "parm.res", "ABD\r\n");
  write(c_ / "CHILD1.DAT", "my own title\r\n");
  write(c_ / "KENYA.DAT", "mine\r\n");
  write(c_ / "e1-zelk.res", "broken\r\n");
  // The refresh writes mini-hlp.res anew and then removes this other spelling, so that one name
  // does not stand for two files.
  fs::rename(c_ / "mini-hlp.res", c_ / "MINI-HLP.RES");
  fs::remove(c_ / "TAB11");
  // The user's parm.res is swapped for one in capitals, which must still count as present.
  fs::remove(c_ / "parm.res");
  write(c_ / "PARM.RES", "ABD\r\n");

  const SetUpOutcome done = set_up_machine_folder(machine_, from_);
  EXPECT_FALSE(done.made);
  EXPECT_EQ(c("PARM.RES"), "ABD\r\n");
  EXPECT_FALSE(fs::exists(c_ / "parm.res"));  // none added beside the user's PARM.RES
  EXPECT_EQ(c("CHILD1.DAT"), "my own title\r\n");
  EXPECT_EQ(c("KENYA.DAT"), "mine\r\n");
  EXPECT_EQ(c("e1-zelk.res"), "e1-zelk.res as installed\r\n");
  EXPECT_EQ(c("TAB11"), "TAB11 as installed\r\n");
  EXPECT_EQ(c("mini-hlp.res"), "mini-hlp.res as installed\r\n");
  EXPECT_FALSE(names_in(c_).count("MINI-HLP.RES"));
  // No hidden file may remain, be it .old.res from the installation or a staged copy that was not
  // renamed.
  for (const std::string& name : names_in(c_)) EXPECT_NE(name[0], '.') << name;
}

// A folder counts as a machine folder if it holds a folder or link named A to D in capitals, or a
// drives.cfg. So a folder named a and a plain file named C are both refused, and an empty folder
// is accepted as new.
TEST_F(MachineSetUp, WhichExistingFoldersAreMadeRefreshedOrRefused) {
  struct Case {
    const char* what;
    const char* entry;  // made inside the folder first; "" for an empty folder
    bool folder;        // the entry is a folder
    bool made;
    bool refused;
  };
  const Case cases[] = {
      {"empty folder", "", false, true, false},
      {"a drive folder", "B", true, false, false},
      {"a drive map", "drives.cfg", false, false, false},
      {"another file", "notes.txt", false, false, true},
      {"a lower-case drive", "a", true, false, true},
      {"a file named like a drive", "C", false, false, true},
  };
  for (const Case& k : cases) {
    const fs::path folder = root_ / "target";
    // The rows share one path, so what the row before left, drives included, has to go first.
    fs::remove_all(folder);
    fs::create_directory(folder);
    if (*k.entry && k.folder) fs::create_directory(folder / k.entry);
    if (*k.entry && !k.folder) write(folder / k.entry, "x\n");
    if (k.refused) {
      EXPECT_THROW(set_up_machine_folder(folder, from_), std::runtime_error) << k.what;
      // The refusal must come before any drive folder is made. D is the one to look for because no
      // row creates it itself.
      EXPECT_FALSE(fs::exists(folder / "D")) << k.what;
    } else {
      EXPECT_EQ(set_up_machine_folder(folder, from_).made, k.made) << k.what;
      // The rows that are refreshed, not made, get a parm.res as well, since none of them brings
      // one.
      EXPECT_EQ(test_support::file_bytes(folder / "C/parm.res"), "CCC\r\n") << k.what;
    }
  }
}

// Missing files give warnings and not an exception. They come in a fixed order, the engine before
// e1-zelk.res, and the checks below go by index. NUVIR is still there, so it adds no third
// warning.
TEST_F(MachineSetUp, WhatTheInstallationLacksIsWarnedOf) {
  fs::remove(from_.engine);
  fs::remove(from_.data / "e1-zelk.res");
  const SetUpOutcome done = set_up_machine_folder(machine_, from_);
  ASSERT_EQ(done.warnings.size(), 2u);
  EXPECT_NE(done.warnings[0].find("zelk is not in"), std::string::npos);
  EXPECT_NE(done.warnings[1].find("e1-zelk.res is missing"), std::string::npos);
  EXPECT_FALSE(fs::exists(c_ / "zelk"));
  EXPECT_TRUE(fs::exists(c_ / "NUVIR.exe"));
}

TEST(MachineFolder, TheUsersMachineFolderFollowsXdgDataHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  // XDG_DATA_HOME counts only when it starts with a slash; unset, empty and relative values all
  // fall back to the home folder. With no home either the result is the empty path.
  const Case cases[] = {
      {"/data/me", "/home/me", "/data/me/nuvir"},
      {nullptr, "/home/me", "/home/me/.local/share/nuvir"},
      {"", "/home/me", "/home/me/.local/share/nuvir"},
      {"relative/data", "/home/me", "/home/me/.local/share/nuvir"},
      {"/data/me", nullptr, "/data/me/nuvir"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  // Null pointers are replaced in the message because streaming a null char pointer is undefined.
  for (const Case& k : cases)
    EXPECT_EQ(user_machine_folder(k.xdg, k.home), fs::path(k.folder))
        << (k.xdg ? k.xdg : "(unset)") << " " << (k.home ? k.home : "(unset)");
}

}  // namespace
}  // namespace platform
