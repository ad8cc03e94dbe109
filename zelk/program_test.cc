// Runs the built program zelk as its own process, the way the front end starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "engine/run_test_support.h"
#include "engine/folder_test_support.h"

namespace zelk {
namespace {

using testing::TempFolder;

struct Process {
  int status;
  std::string out;
  std::string err;
};

// `file_size_limit` (bytes, 0 for none) stands in for a disk that fills up.
Process run_zelk(const TempFolder& folder, rlim_t file_size_limit = 0) {
  TempFolder streams;  // kept out of the run's folder
  const std::string out = (streams.path() / "stdout").string();
  const std::string err = (streams.path() / "stderr").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
    if (file_size_limit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      const rlimit limit{file_size_limit, file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execl(ZELK_PROGRAM, "zelk", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  return {WEXITSTATUS(status), streams.read("stdout"), streams.read("stderr")};
}

using testing::kFrontEndNotice;
using testing::kStop;

TEST(ZelkProgram, EmptyInputLeavesTheReportUnchanged) {
  TempFolder folder;
  folder.write("input.res", "");
  folder.write("output.res", kFrontEndNotice);
  const Process p = run_zelk(folder);
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, kStop);
  EXPECT_EQ(folder.read("output.res"), kFrontEndNotice);
}

TEST(ZelkProgram, FullRun) {
  TempFolder folder;
  for (int f = 1; f <= 9; ++f) {
    const std::string name = "TAB3" + std::to_string(f);
    folder.write(name, TempFolder::read_file(std::filesystem::path(ZELK_DATA) / name));
  }
  folder.write("input.res", TempFolder::read_file(std::filesystem::path(ZELK_DATA) / "CHILD1.DAT"));
  folder.write("output.res", kFrontEndNotice);
  const Process p = run_zelk(folder);
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, kStop);
  EXPECT_EQ(folder.read("output.res"),
            TempFolder::read_file(std::filesystem::path(ZELK_TESTDATA) / "child1.res"));
}

// A report that fills the disk part way: the file holds the report's first bytes, however
// long it was before, and the run ends with the write error.
TEST(ZelkProgram, ReportCutShortByAFullDisk) {
  const std::string full_report =
      TempFolder::read_file(std::filesystem::path(ZELK_TESTDATA) / "child1.res");
  for (rlim_t limit : {100, 1000, 5000}) {
    for (const std::string& before : {kFrontEndNotice, std::string(40000, 'z')}) {
      TempFolder folder;
      for (int f = 1; f <= 9; ++f) {
        const std::string name = "TAB3" + std::to_string(f);
        folder.write(name, TempFolder::read_file(std::filesystem::path(ZELK_DATA) / name));
      }
      folder.write("INPUT.RES",
                   TempFolder::read_file(std::filesystem::path(ZELK_DATA) / "CHILD1.DAT"));
      folder.write("OUTPUT.RES", before);
      const Process p = run_zelk(folder, limit);
      EXPECT_NE(p.status, 0) << limit;
      EXPECT_EQ(p.out, "zelk: OUTPUT.RES cannot be written: File too large\r\n") << limit;
      EXPECT_EQ(folder.read("OUTPUT.RES"), full_report.substr(0, limit)) << limit;
    }
  }
}

TEST(ZelkProgram, InputThatCannotBeReadIsFatal) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "INPUT.RES");
  folder.write("OUTPUT.RES", kFrontEndNotice);
  const Process p = run_zelk(folder);
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.out, "zelk: INPUT.RES cannot be read: Is a directory\r\n");
  EXPECT_EQ(folder.read("OUTPUT.RES"), kFrontEndNotice);
}

TEST(ZelkProgram, MissingTableFileIsFatal) {
  TempFolder folder;
  folder.write("INPUT.RES", TempFolder::read_file(std::filesystem::path(ZELK_DATA) / "CHILD1.DAT"));
  const Process p = run_zelk(folder);
  EXPECT_NE(p.status, 0);
  EXPECT_EQ(p.out, "zelk: model life table file TAB31 is missing\r\n");
  EXPECT_EQ(p.out.find("Stop"), std::string::npos);
  // The report holds the input report and nothing of the estimation.
  const std::string report = folder.read("OUTPUT.RES");
  EXPECT_EQ(report.rfind("1\r\n         INPUT DATA FOR SAMPLE 1", 0), 0u);
  EXPECT_EQ(report.find("INDIRECT ESTIMATION"), std::string::npos);
}

}  // namespace
}  // namespace zelk
