// An output file made from many pieces: exactly their bytes, with none of the room reserved
// ahead of them left at its end.
#include "batch/output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/folder_test_support.h"

namespace zelk::analysis {
namespace {

using zelk::testing::TempFolder;

TEST(Output, AFileOfManyPiecesHoldsThemAndNoMore) {
  TempFolder folder;
  const std::string target = (folder.path() / "out.csv").string();
  folder.write("out.csv", "old\n");
  std::string expected;
  {
    Output out(target, STDOUT_FILENO);
    // Small pieces gathered, large ones written at once: past several steps of reserved room.
    for (int i = 0; i < 400; ++i) {
      const std::string piece(i % 3 == 0 ? 70000 : 900, static_cast<char>('a' + i % 26));
      expected += piece;
      out.write(piece);
    }
    out.buffer() += "end\n";
    expected += "end\n";
    out.commit();
  }
  EXPECT_EQ(folder.read("out.csv"), expected);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(static_cast<std::size_t>(info.st_size), expected.size());
  // Its blocks are its bytes rounded up to a few blocks, not the room reserved at the end.
  EXPECT_LT(static_cast<std::size_t>(info.st_blocks) * 512, expected.size() + 64 * 1024);
  // Without commit() the target stays as it was.
  {
    Output out(target, STDOUT_FILENO);
    out.write(std::string(200000, 'x'));
  }
  EXPECT_EQ(folder.read("out.csv"), expected);
}

}  // namespace
}  // namespace zelk::analysis
