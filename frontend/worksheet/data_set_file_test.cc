/*
 * Tests loading and saving against real files in a scratch folder that holds one subfolder per
 * drive letter. The fixture puts raw bytes on drive B, loads them through platform::Drives into a
 * shared grid, and reads saved files back as bytes so that padding and line ends count. Failed
 * saves are provoked through the drive's write protection and capacity settings.
 */
#include "frontend/worksheet/data_set_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/failure.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace worksheet {
namespace {
namespace fs = std::filesystem;

class DataSetFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch.path();
    platform::DriveMap map;
    // Index 0 is drive A, so index 1 is the folder B that put() and bytes() reach directly.
    for (int i = 0; i < 4; ++i) {
      map.folders[i] = root / std::string(1, static_cast<char>('A' + i));
      fs::create_directories(map.folders[i]);
    }
    drives = std::make_unique<platform::Drives>(map);
  }
  void TearDown() override { drives.reset(); }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(root / "B" / name, std::ios::binary) << bytes;
  }
  std::string bytes(const std::string& name) { return test_support::file_bytes(root / "B" / name); }
  // The file is closed after a refusal too, before the result goes back to the test.
  LoadResult load(const std::string& name) {
    platform::TextFile& f = drives->open_input("B:" + name);
    LoadResult r = load_lines([&](std::string& line) { return f.read_line(line); }, grid);
    drives->close(f);
    return r;
  }

  test_support::TempFolder scratch{"nuvir-ws"};
  fs::path root;
  std::unique_ptr<platform::Drives> drives;
  Grid grid;
};

std::string lines(int n, int length) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += std::string(length, static_cast<char>('a' + i % 26)) + "\r\n";
  return s;
}

// Both limits are tried at their edge: 20 lines load and the 21st is refused; 80 characters load
// and 81 are refused.
TEST_F(DataSetFileTest, LoadsUpToTwentyLinesOfUpToEightyCharacters) {
  struct Case {
    int lines, length;
    LoadResult result;
  };
  for (const Case& c :
       {Case{20, 10, LoadResult::kLoaded}, Case{21, 10, LoadResult::kTooManyLines},
        Case{3, 80, LoadResult::kLoaded}, Case{3, 81, LoadResult::kRecordTooLong}}) {
    put("D.DAT", lines(c.lines, c.length));
    EXPECT_EQ(load("D.DAT"), c.result) << c.lines << " x " << c.length;
  }
}

TEST_F(DataSetFileTest, KeepsColumnsOneToSeventyTwoAndBlanksTheRest) {
  grid.set_line(5, "left over");
  // The first line has 80 characters, of which the grid drops the last eight.
  put("D.DAT", std::string(72, 'x') + "12345678\r\nshort\n");
  ASSERT_EQ(load("D.DAT"), LoadResult::kLoaded);
  EXPECT_EQ(grid.line(1), std::string(72, 'x'));
  EXPECT_EQ(grid.line(2), "short" + std::string(67, ' '));
  EXPECT_EQ(grid.line(5), std::string(72, ' '));
  put("E.DAT", "");
  ASSERT_EQ(load("E.DAT"), LoadResult::kLoaded);
  EXPECT_EQ(grid.line(1), std::string(72, ' '));
}

TEST_F(DataSetFileTest, WritesTheLinesAboveTheMarkerAsSeventyTwoCharacterRecords) {
  grid.set_line(1, "Title");
  grid.set_line(2, " 6 1990 3");
  grid.put_marker(6);
  write_data_set(*drives, "B:NEW.DAT", grid, 6);
  std::string saved = bytes("NEW.DAT");
  EXPECT_EQ(saved.size(), 370u);
  EXPECT_EQ(saved.substr(0, 74), "Title" + std::string(67, ' ') + "\r\n");
  EXPECT_EQ(saved.substr(74, 74), " 6 1990 3" + std::string(63, ' ') + "\r\n");

  write_data_set(*drives, "B:NEW.DAT", grid, 1);
  EXPECT_EQ(bytes("NEW.DAT"), "");
}

TEST_F(DataSetFileTest, AFailedSaveLeavesTheOldDataSetWhole) {
  put("OLD.DAT", "old contents\r\n");
  grid.set_line(1, "new contents");
  drives->set_write_protected('B', true);
  try {
    write_data_set(*drives, "B:OLD.DAT", grid, 6);
    FAIL() << "saved on a write-protected drive";
  } catch (const platform::Failure& f) {
    EXPECT_EQ(f.number(), platform::failure::kPermissionDenied);
  }
  EXPECT_EQ(bytes("OLD.DAT"), "old contents\r\n");

  // A disk that fills up part way through.
  drives->set_write_protected('B', false);
  // One 74-byte record fits into 100 bytes but the five need 370, so the save fails after it has
  // begun.
  drives->set_capacity('B', 100);
  EXPECT_THROW(write_data_set(*drives, "B:OLD.DAT", grid, 6), platform::Failure);
  EXPECT_EQ(bytes("OLD.DAT"), "old contents\r\n");
  std::vector<std::string> names = drives->list('B');
  // The abandoned replacement must not stay behind in the folder.
  EXPECT_EQ(names, std::vector<std::string>{"OLD.DAT"});

  drives->set_capacity('B', std::nullopt);
  write_data_set(*drives, "B:OLD.DAT", grid, 6);
  EXPECT_EQ(bytes("OLD.DAT").size(), 370u);
}

}  // namespace
}  // namespace worksheet
