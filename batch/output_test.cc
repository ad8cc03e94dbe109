// An output file made from many pieces: exactly their bytes, with none of the room reserved
// ahead of them left at its end.
#include "batch/output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Stand-ins for fallocate: a staged file's reservation as it may go. A full disk can make the
// file longer and still fail.
int extend(int fd, off_t offset, off_t length) {
  return ::ftruncate(fd, offset + length);
}
int extend_part_and_fail(int fd, off_t offset, off_t length) {
  (void)::ftruncate(fd, offset + length / 2);
  errno = ENOSPC;
  return -1;
}
int extend_and_fail(int fd, off_t offset, off_t length) {
  (void)::ftruncate(fd, offset + length);
  errno = ENOSPC;
  return -1;
}
int fail(int, off_t, off_t) {
  errno = EOPNOTSUPP;
  return -1;
}

TEST(Output, ACommittedFileEndsInItsLastByteHoweverItsRoomWasReserved) {
  const struct {
    const char* name;
    int (*reserve)(int, off_t, off_t);
  } cases[] = {
      {"extended", extend},
      {"extended part-way, then failed", extend_part_and_fail},
      {"failed", fail},
      {"extended, then failed", extend_and_fail},
  };
  const auto fallocate = detail::reserve_blocks;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    detail::reserve_blocks = c.reserve;
    TempFolder folder;
    const std::string target = (folder.path() / "out.csv").string();
    std::string expected;
    {
      Output out(target, STDOUT_FILENO);
      // Less than the first reservation (a megabyte ahead), in pieces large and small.
      for (int i = 0; i < 6; ++i) {
        const std::string piece(i % 2 ? 150000 : 700, static_cast<char>('a' + i % 26));
        expected += piece;
        out.write(piece);
      }
      out.buffer() += "end\n";
      expected += "end\n";
      out.commit();
    }
    detail::reserve_blocks = fallocate;
    const std::string written = folder.read("out.csv");
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "ends in '" << written.substr(written.size() - 4) << "'";
  }
  detail::reserve_blocks = fallocate;
}

}  // namespace
}  // namespace zelk::analysis
