#include "engine/files.h"

#include <gtest/gtest.h>

#include "engine/test_folder.h"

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

}  // namespace
}  // namespace zelk
