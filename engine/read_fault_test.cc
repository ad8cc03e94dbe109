// Reads that fail: a folder in place of a file, and faults injected by a read() of this
// program's own, which stands in for the C library's for the whole test binary.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <sstream>

#include "engine/checks.h"
#include "engine/dataset.h"
#include "engine/files.h"
#include "engine/run.h"
#include "engine/run_test_support.h"
#include "engine/folder_test_support.h"

namespace {

// The fault armed for reads of the file named `file` (none when null): first `interruptions`
// reads end with EINTR, then `good_reads` succeed, then every read fails with `error` (none
// when 0). Plain values, so read() may be called before any constructor has run.
struct Fault {
  const char* file = nullptr;
  int interruptions = 0;
  int good_reads = 0;
  int error = 0;
};
Fault fault;
int injected = 0;  // faults given so far

bool reads_faulty_file(int fd) {
  if (fault.file == nullptr) return false;
  char link[64], target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  const char* slash = std::strrchr(target, '/');
  return std::strcmp(slash ? slash + 1 : target, fault.file) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (reads_faulty_file(fd)) {
    if (fault.interruptions > 0) {
      --fault.interruptions;
      ++injected;
      errno = EINTR;
      return -1;
    }
    if (fault.error != 0 && fault.good_reads-- <= 0) {
      ++injected;
      errno = fault.error;
      return -1;
    }
  }
  return ::syscall(SYS_read, fd, buffer, count);
}

namespace zelk {
namespace {

using testing::TempFolder;

using testing::kFrontEndNotice;
using testing::kStop;
// A data set of data type 5 for females.
const std::string kDataSet =
    "CHECKS\r\n 1 1972 2  29.0 5\r\n  0.31  1.52  2.94  4.21  5.27  6.02  6.55\r\n"
    " 0.266 1.277 2.423 3.397 4.153 4.629 4.899\r\n\r\n";

struct Outcome {
  int status;
  std::string console;
  std::string output;
  int faults;  // injected
};

// One run in a folder with the female tables, INPUT.RES as `input` and the front end's
// notice in OUTPUT.RES; `change` may alter the folder before the run.
Outcome run_once(const std::string& input, const Fault& armed,
                 const std::function<void(const TempFolder&)>& change = {}) {
  TempFolder folder;
  for (int f = 1; f <= 9; ++f) {
    const std::string name = "TAB2" + std::to_string(f);
    folder.write(name, TempFolder::read_file(std::filesystem::path(ZELK_DATA) / name));
  }
  folder.write("INPUT.RES", input);
  folder.write("OUTPUT.RES", kFrontEndNotice);
  if (change) change(folder);
  std::ostringstream console;
  fault = armed;
  injected = 0;
  const int status = run(folder.path(), console);
  fault = {};
  return {status, console.str(), folder.read("OUTPUT.RES"), injected};
}

// A file replaced by an empty folder of its name.
std::function<void(const TempFolder&)> folder_for(const std::string& name) {
  return [name](const TempFolder& folder) {
    std::filesystem::remove(folder.path() / name);
    std::filesystem::create_directory(folder.path() / name);
  };
}

TEST(ReadFault, FailedReadIsAFileFault) {
  const Outcome plain = run_once(kDataSet, {});
  ASSERT_EQ(plain.console, kStop);
  const std::string full_report = plain.output;
  const std::string input_report = full_report.substr(0, full_report.find("\r\n1\r\n") + 2);
  ASSERT_LT(input_report.size(), full_report.size());
  records::StringSink type_error;
  write_data_type_error(type_error, 7);
  // Records longer than a read: the fault comes part way through the file.
  const std::string long_record(100000, 'x');
  const std::string long_title = long_record + "\r\n" + kDataSet.substr(kDataSet.find('\n') + 1);
  const std::string type_7 = "T\r\n 1 1972 2  29.0 7\r\n" + long_record + "\r\nB\r\nC\r\n";

  const std::string input_message = "zelk: INPUT.RES cannot be read: ";
  const std::string table_message = "zelk: model life table file TAB24 cannot be read: ";
  struct Case {
    const char* what;
    std::string input;
    Fault fault;
    std::function<void(const TempFolder&)> change;
    int status;
    std::string console;
    std::string output;
  };
  const Case cases[] = {
      {"INPUT.RES a folder",
       kDataSet,
       {},
       folder_for("INPUT.RES"),
       1,
       input_message + "Is a directory\r\n",
       kFrontEndNotice},
      {"INPUT.RES, first read",
       kDataSet,
       {"INPUT.RES", 0, 0, EIO},
       {},
       1,
       input_message + "Input/output error\r\n",
       kFrontEndNotice},
      {"INPUT.RES, inside the title",
       long_title,
       {"INPUT.RES", 0, 1, EIO},
       {},
       1,
       input_message + "Input/output error\r\n",
       kFrontEndNotice},
      // What was written before the fault stays; no procedure-failed notice follows.
      {"INPUT.RES, after the data type error",
       type_7,
       {"INPUT.RES", 0, 1, EIO},
       {},
       1,
       input_message + "Input/output error\r\n",
       type_error.text},
      {"TAB24 a folder",
       kDataSet,
       {},
       folder_for("TAB24"),
       1,
       table_message + "Is a directory\r\n",
       input_report},
      {"TAB24, first read",
       kDataSet,
       {"TAB24", 0, 0, EIO},
       {},
       1,
       table_message + "Input/output error\r\n",
       input_report},
      // Interrupted reads are tried again.
      {"INPUT.RES interrupted", kDataSet, {"INPUT.RES", 3, 0, 0}, {}, 0, kStop, full_report},
      {"TAB24 interrupted", kDataSet, {"TAB24", 3, 0, 0}, {}, 0, kStop, full_report},
  };
  for (const Case& c : cases) {
    const Outcome o = run_once(c.input, c.fault, c.change);
    EXPECT_EQ(o.status, c.status) << c.what;
    EXPECT_EQ(o.console, c.console) << c.what;
    EXPECT_EQ(o.output, c.output) << c.what;
    EXPECT_EQ(o.faults > 0, c.fault.file != nullptr) << c.what;
  }
}

// Reading gives the file's fault as part of its outcome, at whatever record the read fails,
// and what it had found before: nothing, or a bad data type.
TEST(ReadFault, ReadingGivesTheFaultWithWhatWasFound) {
  using Outcome = DataSetReading::Outcome;
  struct Case {
    const char* what;
    std::string input;
    int good_reads;
    Outcome outcome;
  };
  // Chunks of 8 bytes, so that a fault falls inside a record.
  const Case cases[] = {
      {"inside the title", "A LONG TITLE\r\n", 1, Outcome::empty},
      {"inside the header", kDataSet, 2, Outcome::empty},
      {"inside record 3", kDataSet, 5, Outcome::empty},
      {"inside record 5", "T\r\n 1 1972 2  29.0 1\r\n1\r\n2\r\n33333333333\r\n", 5, Outcome::empty},
      {"after a bad data type", "T\r\n 1 1972 2  29.0 7\r\nA\r\nB\r\nC\r\n", 3,
       Outcome::header_fault},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("INPUT.RES", c.input);
    InputFile input;
    ASSERT_TRUE(input.open(folder.path(), "INPUT.RES"));
    records::RecordReader reader(input.fd(), "INPUT.RES", 8);
    RunRecord data;
    fault = {"INPUT.RES", 0, c.good_reads, EIO};
    injected = 0;
    const DataSetReading reading = read_data_set(reader, data);
    fault = {};
    EXPECT_EQ(injected, 1) << c.what;
    ASSERT_TRUE(reading.file_fault) << c.what;
    EXPECT_EQ(reading.file_fault->message, "INPUT.RES cannot be read: Input/output error")
        << c.what;
    EXPECT_EQ(reading.outcome, c.outcome) << c.what;
    EXPECT_FALSE(reading.short_after_data_type) << c.what;
    // The reader stays failed: no later record, nor a piece of the one cut.
    std::vector<records::InputValue> values;
    EXPECT_EQ(reader.read({records::text(1)}, values), records::ReadOutcome::file_error) << c.what;
  }
}

}  // namespace
}  // namespace zelk
