/*
 * Checks how drive letters map to host folders and how files on them are opened, read, written,
 * replaced, listed and deleted, with failures compared by number. Most tests lay raw bytes into
 * the machine folder with put, act through drives_, then read the folder directly with slurp or
 * entries, so what the drive layer reports is held against what is on disk. A file must be closed
 * or abandoned before it is opened again, because a second open of the same name fails with 55.
 * The large failure table runs each row on its own Drives, so protection, capacity and open files
 * do not carry over to the next row.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>

#include "platform/platform_test_support.h"
#include "tests/support/file_bytes.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::failure_of;

// A machine folder with drives A, B and C; D's folder is missing.
class DrivesTest : public testing::MachineFolderTest {
 protected:
  // Goes to the host folder without asking Drives, so letter and name must be spelt as on disk:
  // on('c', "X") gives the folder c, not drive C.
  fs::path on(char letter, const std::string& name) {
    return machine_ / std::string(1, letter) / name;
  }
  // Binary mode keeps CR, LF and 0x1A bytes as given. An existing file is cut first, and the
  // stream closes on return, so the bytes are there for the next statement.
  static void put(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
  }
  static std::string slurp(const fs::path& p) { return test_support::file_bytes(p); }
  // Closes the file after the last line so that a test can read the same name again; left open,
  // the next open would fail with 55.
  std::vector<std::string> read_all(std::string_view spec) {
    TextFile& f = drives_->open_input(spec);
    std::vector<std::string> lines;
    std::string line;
    while (f.read_line(line)) lines.push_back(line);
    drives_->close(f);
    return lines;
  }
  // Unlike Drives::list this shows whatever the folder holds, staged files and links included. The
  // sort is needed because directory_iterator gives no fixed order; it goes by bytes, so capitals
  // come before small letters.
  std::vector<std::string> entries(char letter) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(machine_ / std::string(1, letter)))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The index is the letter's distance from A, so folders[3] is D. D is mapped although its folder
// is missing: the map does not depend on the folder being there.
TEST_F(DrivesTest, DefaultMapIsTheLetterFoldersWithDriveCCurrent) {
  const DriveMap map = read_drive_map(machine_);
  EXPECT_EQ(map.folders[0], machine_ / "A");
  EXPECT_EQ(map.folders[3], machine_ / "D");
  EXPECT_EQ(map.current, 'C');
  EXPECT_EQ(drives_->current(), 'C');
}

TEST_F(DrivesTest, DrivesCfgPointsLettersElsewhere) {
  // One rule a line, with CR LF and LF ends mixed: a comment is skipped, a small letter and an
  // absolute path are taken, blanks around letter and path are trimmed and a relative path starts
  // at the machine folder. E is no drive, an empty path leaves C at its default, and a line
  // without an equals sign is passed over.
  put(machine_ / "drives.cfg",
      "# census diskettes\r\n"
      "a=/srv/census\r\n"
      "  B = floppy  \n"
      "E=/nowhere\n"
      "C=\n"
      "nonsense\n");
  const DriveMap map = read_drive_map(machine_);
  EXPECT_EQ(map.folders[0], fs::path("/srv/census"));
  EXPECT_EQ(map.folders[1], machine_ / "floppy");
  EXPECT_EQ(map.folders[2], machine_ / "C");
  EXPECT_EQ(map.folders[3], machine_ / "D");
}

// The drive folder itself may be a link, whereas a link inside a drive that leads out of it is
// refused with 64 in FailureNumbers. The link is made when drives_ already exists, so a drive can
// become ready later.
TEST_F(DrivesTest, ADriveFolderMayBeALinkToAFolderOfTheUsersChoice) {
  fs::create_directory(machine_ / "census");
  put(machine_ / "census" / "KENYA.DAT", "title\r\n");
  fs::create_directory_symlink(machine_ / "census", machine_ / "D");
  EXPECT_EQ(read_all("D:kenya.dat"), std::vector<std::string>{"title"});
  drives_->set_current('d');
  EXPECT_EQ(drives_->current(), 'D');
}

// The files and links made here are shared by all rows, while each row's action gets a new Drives.
// The expected numbers are the constants in failure.h.
TEST_F(DrivesTest, FailureNumbers) {
  put(on('C', "DATA.DAT"), "x\r\n");
  fs::create_directory(on('C', "SUB"));
  fs::create_directory(machine_ / "outside");
  put(machine_ / "outside" / "secret", "s\r\n");
  fs::create_symlink(machine_ / "outside" / "secret", on('C', "escape"));
  // The target is missing but its folder exists, so following this link for writing would create
  // outside/new. The last check of the test relies on that.
  fs::create_symlink("../outside/new", on('C', "dangling"));
  // This target stays inside drive C but its folder is missing, which is why opening it gives 76
  // and not 64.
  fs::create_symlink(on('C', "nosuchfolder") / "file", on('C', "deep"));

  struct Case {
    const char* what;
    std::function<void(Drives&)> action;
    int number;
  };
  const std::vector<Case> cases = {
      {"missing file", [](Drives& d) { d.open_input("C:NOSUCH.DAT"); }, 53},
      {"missing file on the current drive", [](Drives& d) { d.open_input("nosuch"); }, 53},
      {"a folder is not a file", [](Drives& d) { d.open_input("C:sub"); }, 53},
      {"delete a missing file", [](Drives& d) { d.remove("C:nosuch"); }, 53},
      {"empty name", [](Drives& d) { d.open_input("C:"); }, 64},
      {"empty name, no drive", [](Drives& d) { d.open_output(""); }, 64},
      {"dot", [](Drives& d) { d.open_output("C:."); }, 64},
      {"dot dot", [](Drives& d) { d.open_input(".."); }, 64},
      {"parent path", [](Drives& d) { d.open_output("C:../x"); }, 64},
      {"path", [](Drives& d) { d.open_output("a/b"); }, 64},
      {"backslash path", [](Drives& d) { d.open_output("C:..\\x"); }, 64},
      {"second colon", [](Drives& d) { d.open_output("C:A:x"); }, 64},
      {"control character", [](Drives& d) { d.open_output("a\tb"); }, 64},
      {"NUL", [](Drives& d) { d.open_output(std::string_view("a\0b", 3)); }, 64},
      {"link out of the drive", [](Drives& d) { d.open_input("C:escape"); }, 64},
      {"link out, for writing", [](Drives& d) { d.open_output("C:ESCAPE"); }, 64},
      {"dangling link out", [](Drives& d) { d.open_replacement("C:dangling"); }, 64},
      {"delete through a link out", [](Drives& d) { d.remove("C:escape"); }, 64},
      {"name too long", [](Drives& d) { d.open_output(std::string(300, 'n')); }, 64},
      {"missing folder on the path", [](Drives& d) { d.open_output("C:deep"); }, 76},
      {"not a drive", [](Drives& d) { d.open_input("E:x"); }, 68},
      {"not a letter", [](Drives& d) { d.open_input("1:x"); }, 68},
      {"change to a non-drive", [](Drives& d) { d.set_current('Q'); }, 68},
      {"list a non-drive", [](Drives& d) { d.list('Z'); }, 68},
      {"drive folder missing", [](Drives& d) { d.open_input("D:x"); }, 71},
      {"change to a drive not ready", [](Drives& d) { d.set_current('d'); }, 71},
      {"list a drive not ready", [](Drives& d) { d.list('D'); }, 71},
      {"opened twice", [](Drives& d) { d.open_input("C:data.dat"), d.open_input("C:DATA.DAT"); },
       55},
      {"written while read",
       [](Drives& d) { d.open_input("C:data.dat"), d.open_output("C:data.dat"); }, 55},
      {"a new file staged under another case",
       [](Drives& d) { d.open_replacement("C:fresh.dat"), d.open_output("C:FRESH.DAT"); }, 55},
      {"deleted while open", [](Drives& d) { d.open_input("C:data.dat"), d.remove("C:data.dat"); },
       55},
      {"read a file open for writing",
       [](Drives& d) {
         std::string line;
         d.open_output("C:out").read_line(line);
       },
       54},
      {"closed twice",
       [](Drives& d) {
         TextFile& f = d.open_input("C:data.dat");
         d.close(f);
         d.close(f);
       },
       52},
      {"write-protected: create",
       [](Drives& d) {
         d.set_write_protected('C', true);
         d.open_output("C:new");
       },
       70},
      {"write-protected: replace",
       [](Drives& d) {
         // A replacement is refused at opening when protection is already on;
         // ReplacementLeavesTheOldFileOnWriteProtection covers protection that comes later.
         d.set_write_protected('C', true);
         d.open_replacement("C:data.dat");
       },
       70},
      {"write-protected: delete",
       [](Drives& d) {
         d.set_write_protected('C', true);
         d.remove("C:data.dat");
       },
       70},
      {"write-protected while writing",
       [](Drives& d) {
         TextFile& f = d.open_output("C:new");
         // Protection is switched on after the open succeeded, so the write has to check it again.
         d.set_write_protected('C', true);
         f.write_line("x");
       },
       70},
      {"disk full",
       [](Drives& d) {
         // Each line takes 7 bytes with its CR LF, so two lines need 14 of the 10 allowed and the
         // second cannot fit, whatever else the drive holds.
         d.set_capacity('C', 10);
         TextFile& f = d.open_output("C:new");
         f.write_line("12345");
         f.write_line("12345");
       },
       61},
  };
  for (const Case& c : cases) {
    // Files that an action leaves open, or that a failure keeps it from closing, belong to this
    // object and do not give the next row a false 55.
    Drives drives(read_drive_map(machine_));
    EXPECT_EQ(failure_of([&] { c.action(drives); }), c.number) << c.what;
  }
  // The refusals must come before a file is cut or created: the file behind the link keeps its
  // bytes and the dangling link's target was not made.
  EXPECT_EQ(slurp(machine_ / "outside" / "secret"), "s\r\n");
  EXPECT_FALSE(fs::exists(machine_ / "outside" / "new"));
}

TEST_F(DrivesTest, ARealReadOnlyFolderIsWriteProtected) {
  // Root is not held back by permission bits, so the opens below would succeed and the test would
  // fail for no fault of the drive layer.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  fs::permissions(machine_ / "C", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(failure_of([&] { drives_->open_output("C:new"); }), 70);
  EXPECT_EQ(failure_of([&] { drives_->open_replacement("C:new"); }), 70);
}

// Several system errors share one number. ENOENT gives 53 here, yet a missing folder on the path
// must come out as 76 in FailureNumbers, so errno alone does not settle that case.
TEST(FailureFromErrno, MapsSystemErrorsToFailureNumbers) {
  const std::vector<std::pair<int, int>> table = {
      {ENOENT, 53}, {ENOTDIR, 76}, {ENAMETOOLONG, 64}, {EISDIR, 64}, {ELOOP, 64},      {EBADF, 52},
      {ENOSPC, 61}, {EDQUOT, 61},  {EFBIG, 61},        {EACCES, 70}, {EPERM, 70},      {EROFS, 70},
      {ENXIO, 71},  {ENODEV, 71},  {ENOMEDIUM, 71},    {EIO, 57},    {EOPNOTSUPP, 57},
  };
  for (const auto& [error, number] : table) EXPECT_EQ(failure_from_errno(error), number) << error;
}

TEST_F(DrivesTest, NamesMatchWithoutRegardToCase) {
  put(on('C', "INPUT.RES"), "upper\r\n");
  EXPECT_EQ(read_all("input.res"), std::vector<std::string>{"upper"});
  // The result carries the spelling found on disk, not the one asked for.
  EXPECT_EQ(drives_->resolve("c:Input.Res"), on('C', "INPUT.RES"));

  // Writing under another case writes the existing file; a new name is kept as given.
  TextFile& out = drives_->open_output("C:input.RES");
  out.write_line("rewritten");
  drives_->close(out);
  // Opening and closing without a write is enough to create an empty file.
  drives_->close(drives_->open_output("new.Dat"));
  // Two names only: writing to input.RES made no second file beside INPUT.RES.
  EXPECT_EQ(entries('C'), (std::vector<std::string>{"INPUT.RES", "new.Dat"}));
  EXPECT_EQ(slurp(on('C', "INPUT.RES")), "rewritten\r\n");

  // An exact match wins over another spelling.
  put(on('C', "input.res"), "lower\r\n");
  EXPECT_EQ(read_all("input.res"), std::vector<std::string>{"lower"});
}

// A line ends at LF and loses one CR before it; a CR elsewhere stays in the text. The byte 0x1A
// ends the file wherever it stands, so b before the mark still counts as a line and the text after
// it is not read. A last line needs no line end, and an empty file has no lines, not one empty
// line.
TEST_F(DrivesTest, ReadsLinesWithEitherLineEndUpToTheEndOfFileMark) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"last without end\r", {"last without end"}},
      {"a\r\nb\x1a\r\nafter\r\n", {"a", "b"}},
      {"a\r\n\x1a", {"a"}},
      {"\x1a\r\n", {}},
      {"", {}},
      {"cr\rinside\r\n", {"cr\rinside"}},
  };
  for (const Case& c : cases) {
    // The same name serves every case, which works because put cuts the old bytes and read_all
    // closes the file.
    put(on('C', "T.DAT"), c.bytes);
    EXPECT_EQ(read_all("T.DAT"), c.lines) << c.bytes;
  }
}

TEST_F(DrivesTest, AtEndSeesTheLastLineAndTheEndOfFileMark) {
  // The escape \x1a stops before the r only because r is no hex digit; text starting with 0 to 9
  // or a to f would be drawn into it.
  put(on('C', "T.DAT"), "one\r\n\x1arest");
  TextFile& f = drives_->open_input("T.DAT");
  std::string line;
  EXPECT_FALSE(f.at_end());
  EXPECT_TRUE(f.read_line(line));
  // at_end must be true straight after the last line, without a failed read first, although bytes
  // remain behind the mark. Reading on then returns false and does not throw.
  EXPECT_TRUE(f.at_end());
  EXPECT_FALSE(f.read_line(line));
  drives_->close(f);
}

TEST_F(DrivesTest, WritesLinesWithCrLfAndCutsAnOldFile) {
  // The old content is longer than the 7 bytes written below, so a file that was not cut would
  // show its old tail.
  put(on('B', "OUT.RES"), "a much longer old content\r\n");
  TextFile& f = drives_->open_output("B:out.res");
  EXPECT_TRUE(f.for_writing());
  // write adds no line end, so ab and c share a line; the empty write_line gives a bare CR LF.
  f.write("ab");
  f.write_line("c");
  f.write_line("");
  drives_->close(f);
  EXPECT_EQ(slurp(on('B', "OUT.RES")), "abc\r\n\r\n");
}

TEST_F(DrivesTest, ReplacementGoesInOnlyOnClose) {
  put(on('C', "SET.DAT"), "old\r\n");
  TextFile& f = drives_->open_replacement("c:set.dat");
  f.write_line("new");
  EXPECT_EQ(slurp(on('C', "SET.DAT")), "old\r\n");
  EXPECT_EQ(entries('C').size(), 2u);  // the staged file beside the old one ...
  EXPECT_EQ(drives_->list('C'), std::vector<std::string>{"SET.DAT"});  // ... is not listed
  drives_->close(f);
  EXPECT_EQ(slurp(on('C', "SET.DAT")), "new\r\n");
  EXPECT_EQ(entries('C'), std::vector<std::string>{"SET.DAT"});
}

// The old file's 5 bytes count against the capacity of 12. The first line brings the total to 5 +
// 6 = 11, which fits; the second would make 17. Counting the new file alone would give just 12.
TEST_F(DrivesTest, ReplacementLeavesTheOldFileOnAFullDisk) {
  put(on('C', "SET.DAT"), "old\r\n");
  drives_->set_capacity('C', 12);
  TextFile& f = drives_->open_replacement("SET.DAT");
  f.write_line("1234");
  EXPECT_EQ(failure_of([&] { f.write_line("5678"); }), 61);
  // The close fails too, because a replacement that lost a line must not go in. It still has to
  // remove the staged file and release the name.
  EXPECT_EQ(failure_of([&] { drives_->close(f); }), 61);
  EXPECT_EQ(slurp(on('C', "SET.DAT")), "old\r\n");
  EXPECT_EQ(entries('C'), std::vector<std::string>{"SET.DAT"});
  // The file is closed: it can be opened again at once.
  drives_->set_capacity('C', std::nullopt);
  TextFile& again = drives_->open_replacement("SET.DAT");
  again.write_line("1234");
  again.write_line("5678");
  drives_->close(again);
  EXPECT_EQ(slurp(on('C', "SET.DAT")), "1234\r\n5678\r\n");
}

TEST_F(DrivesTest, ReplacementLeavesTheOldFileOnWriteProtection) {
  put(on('A', "SET.DAT"), "old\r\n");
  TextFile& f = drives_->open_replacement("A:SET.DAT");
  f.write_line("new");
  // Protection comes on after the line was accepted, so the close must check it again before the
  // old file is touched.
  drives_->set_write_protected('A', true);
  EXPECT_EQ(failure_of([&] { drives_->close(f); }), 70);
  EXPECT_EQ(slurp(on('A', "SET.DAT")), "old\r\n");
  EXPECT_EQ(entries('A'), std::vector<std::string>{"SET.DAT"});
}

// Three ways to end: abandon drops a replacement, close_all drops one that is still open, but
// close_all keeps what was written to a plain output file.
TEST_F(DrivesTest, AbandonAndCloseAllDiscardUnfinishedReplacements) {
  put(on('C', "ONE.DAT"), "one\r\n");
  put(on('C', "TWO.DAT"), "two\r\n");
  TextFile& one = drives_->open_replacement("ONE.DAT");
  one.write_line("changed");
  drives_->abandon(one);
  TextFile& two = drives_->open_replacement("TWO.DAT");
  two.write_line("changed");
  // This open succeeds only because abandon released the name. The file is left open on purpose
  // for close_all.
  drives_->open_input("ONE.DAT");
  drives_->open_output("THREE.DAT").write_line("3");
  drives_->close_all();
  EXPECT_EQ(slurp(on('C', "ONE.DAT")), "one\r\n");
  EXPECT_EQ(slurp(on('C', "TWO.DAT")), "two\r\n");
  EXPECT_EQ(slurp(on('C', "THREE.DAT")), "3\r\n");
  EXPECT_EQ(entries('C'), (std::vector<std::string>{"ONE.DAT", "THREE.DAT", "TWO.DAT"}));
  drives_->close(drives_->open_input("ONE.DAT"));  // nothing is left open
}

TEST_F(DrivesTest, ReplacementWritesThroughALinkInsideTheDrive) {
  put(on('C', "REAL.DAT"), "old\r\n");
  fs::create_symlink("REAL.DAT", on('C', "ALIAS.DAT"));
  TextFile& f = drives_->open_replacement("alias.dat");
  f.write_line("new");
  drives_->close(f);
  EXPECT_TRUE(fs::is_symlink(on('C', "ALIAS.DAT")));
  EXPECT_EQ(slurp(on('C', "REAL.DAT")), "new\r\n");
}

TEST_F(DrivesTest, ListsFilesSortedWithoutRegardToCase) {
  for (const char* n : {"zeta.dat", "Alpha.res", "BETA", "beta2"}) put(on('B', n), "");
  fs::create_directory(on('B', "FOLDER"));
  put(machine_ / "elsewhere", "");
  // A link to a file outside the drive is left out of the list, in line with the 64 that opening
  // one gives.
  fs::create_symlink(machine_ / "elsewhere", on('B', "away"));
  // NUVIR's own hidden files: a replacement being written, work recovered from a session.
  put(on('B', std::string(kStagingPrefix) + "1-1"), "");
  put(on('B', std::string(kRecoveryPrefix) + "BETA"), "");
  EXPECT_EQ(drives_->list('b'),
            (std::vector<std::string>{"Alpha.res", "BETA", "beta2", "zeta.dat"}));
  // A ready drive with no files gives an empty list; only a missing folder is the failure 71.
  EXPECT_TRUE(drives_->list('A').empty());
}

TEST_F(DrivesTest, RemoveDeletesByName) {
  put(on('C', "OLD.DAT"), "x");
  drives_->remove("c:old.dat");
  EXPECT_TRUE(entries('C').empty());
}

TEST_F(DrivesTest, CurrentDriveChangesOnlyToAReadyDrive) {
  drives_->set_current('a');
  EXPECT_EQ(drives_->current(), 'A');
  // A failed change must leave the current drive as it was: the plain name read below is found on
  // A.
  EXPECT_EQ(failure_of([&] { drives_->set_current('D'); }), 71);
  EXPECT_EQ(drives_->current(), 'A');
  put(on('A', "HERE"), "a\r\n");
  EXPECT_EQ(read_all("here"), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace platform
