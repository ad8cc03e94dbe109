#include "engine/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/folder_test_support.h"

namespace zelk {
namespace {

using testing::TempFolder;

TEST(ReportFile, NoLineLeavesTheFileAsItWas) {
  TempFolder folder;
  folder.write("OUTPUT.RES", "old\r\n");
  {
    ReportFile report(folder.path(), "OUTPUT.RES");
    report.close();
  }
  { ReportFile dropped(folder.path(), "OUTPUT.RES"); }
  EXPECT_EQ(folder.read("OUTPUT.RES"), "old\r\n");
}

// Lines past the point where kept lines are written out, over old content shorter and longer.
TEST(ReportFile, ManyLinesReplaceTheOldContent) {
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += " line " + std::to_string(i) + "\r\n";
  for (const std::size_t before : {0, 10, 300000}) {
    TempFolder folder;
    folder.write("OUTPUT.RES", std::string(before, 'z'));
    ReportFile report(folder.path(), "OUTPUT.RES");
    for (int i = 0; i < 20000; ++i) report.write_line(" line " + std::to_string(i));
    report.close();
    EXPECT_EQ(folder.read("OUTPUT.RES"), expected) << before;
  }
}

// The first fault is the one kept: lines after it are dropped, and every close gives it.
TEST(ReportFile, KeepsItsFirstFault) {
  TempFolder folder;
  std::filesystem::create_symlink("/dev/full", folder.path() / "OUTPUT.RES");
  ReportFile report(folder.path(), "OUTPUT.RES");
  EXPECT_FALSE(report.fault());
  const std::string line(1000, 'x');
  for (int i = 0; i < 100 && !report.fault(); ++i) report.write_line(line);  // past one write
  ASSERT_TRUE(report.fault());
  const std::string message = report.fault()->message;
  EXPECT_EQ(message.rfind("OUTPUT.RES cannot be written: ", 0), 0u) << message;
  report.write_line(line);
  ASSERT_TRUE(report.close());
  EXPECT_EQ(report.close()->message, message);

  TempFolder other;
  std::filesystem::create_directory(other.path() / "OUTPUT.RES");
  ReportFile not_a_file(other.path(), "OUTPUT.RES");
  ASSERT_TRUE(not_a_file.fault());
  EXPECT_EQ(not_a_file.fault()->message.rfind("OUTPUT.RES cannot be opened or created: ", 0), 0u);
  not_a_file.write_line("dropped");
  EXPECT_EQ(not_a_file.close()->message, not_a_file.fault()->message);
}

}  // namespace
}  // namespace zelk
