// zelk estimate as a program: exit statuses, what reaches standard output and error, the
// output file moved into place only when complete, the kinds of input.
#include <gtest/gtest.h>

#include <csignal>
#include <set>

#include "batch/batch_test_support.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::data_folder;
using testing::Process;
using testing::run_zelk;
using testing::TempFolder;

const std::string kHeader = "region,age_group,month,year,sex,women,ceb,surviving\n";

std::string population(const std::string& id, const std::string& rest = "7,1980,3,1000,500,450") {
  std::string text;
  for (const char* g : {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"})
    text += id + "," + g + "," + rest + "\n";
  return text;
}

class Estimate : public ::testing::Test {
 protected:
  Process zelk(std::vector<std::string> args, const std::string& in = "") {
    if (!args.empty() && args[0] == "estimate")
      args.insert(args.begin() + 1, {"--tables", data_folder().string()});
    return run_zelk(args, folder, in);
  }
  // The names in the folder, staged files included.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder folder;
};

TEST_F(Estimate, ExitStatuses) {
  folder.write("good.csv", kHeader + population("North") + population("South"));
  folder.write("month13.csv",
               kHeader + population("North") + population("Bad", "13,1980,3,1000,500,450"));
  folder.write("nosex.csv", "region,age_group,month,year,women,ceb,surviving\n");
  folder.write("CHILD1.DAT", TempFolder::read_file(data_folder() / "CHILD1.DAT"));
  folder.write("EMPTY.DAT", "");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    int rows;         // CSV rows on standard output; -1: nothing at all
    std::string err;  // standard error, or its beginning
  };
  const Case cases[] = {
      {"all estimated", {"estimate", "good.csv"}, 0, 126, ""},
      {"data set files and a CSV", {"estimate", "CHILD1.DAT", "good.csv"}, 0, 189, ""},
      {"one failed its checks",
       {"estimate", "month13.csv"},
       1,
       64,
       "zelk: month13.csv line 9, column month: 13 is not a month (1 to 12)\n"},
      {"an empty data set",
       {"estimate", "EMPTY.DAT", "CHILD1.DAT"},
       1,
       64,
       "zelk: EMPTY.DAT: the data set is empty\n"},
      {"no file",
       {"estimate"},
       2,
       -1,
       "zelk estimate: no input FILE given (- for standard input)\n"},
      {"unknown option",
       {"estimate", "--colour", "good.csv"},
       2,
       -1,
       "zelk estimate: unknown option --colour\n"},
      {"unknown format",
       {"estimate", "-f", "xml", "good.csv"},
       2,
       -1,
       "zelk estimate: unknown format 'xml': csv, json or report\n"},
      {"bad jobs", {"estimate", "-j", "0", "good.csv"}, 2, -1, "zelk estimate: --jobs"},
      {"unknown command", {"estimat", "good.csv"}, 2, -1, "zelk: unknown command 'estimat'"},
      {"a file that is not there",
       {"estimate", "good.csv", "missing.csv"},
       2,
       -1,
       "zelk: missing.csv: cannot be opened: No such file or directory\n"},
      {"a folder", {"estimate", "."}, 2, -1, "zelk: .: is a folder, not a file\n"},
      {"a required column missing",
       {"estimate", "good.csv", "nosex.csv"},
       2,
       -1,
       "zelk: nosex.csv: the header has no column sex\n"},
      {"no tables",
       {"estimate", "--tables", ".", "good.csv"},
       2,
       -1,
       "zelk: .: holds no model life tables"},
  };
  for (const Case& c : cases) {
    const Process p = zelk(c.args);
    EXPECT_EQ(p.status, c.status) << c.what << ": " << p.err;
    EXPECT_EQ(p.err.substr(0, c.err.size()), c.err) << c.what;
    // Standard error holds nothing else than the identifier columns taken from a CSV.
    if (c.err.empty() && !p.err.empty()) {
      EXPECT_EQ(p.err, "zelk: identifier columns: region (--id names them)\n") << c.what;
    }
    if (c.rows < 0) {
      EXPECT_EQ(p.out, "") << c.what;
    } else {
      EXPECT_EQ(csv_rows(p.out).size(), static_cast<std::size_t>(c.rows)) << c.what;
    }
  }
}

TEST_F(Estimate, AFailedPopulationIsOneRow) {
  const Process p =
      zelk({"estimate", "-"},
           kHeader + population("A") + population("B", "7,1980,3,1000,500,600") + population("C"));
  EXPECT_EQ(p.status, 1);
  const auto rows = csv_rows(p.out);
  ASSERT_EQ(rows.size(), 63u + 1 + 63);
  const auto& b = rows[63];
  EXPECT_EQ(b.at("region"), "B");
  EXPECT_EQ(b.at("status"), "error");
  // The check's message in plain words, one part for each age group it fails.
  std::string message;
  for (int line = 9; line <= 15; ++line)
    message += (message.empty() ? "" : "; ") + std::string("standard input line ") +
               std::to_string(line) + ": surviving (600) is more than ceb (500)";
  EXPECT_EQ(b.at("message"), message);
  EXPECT_EQ(b.at("population"), "2");
  EXPECT_NE(p.err.find("zelk: " + message + "\n"), std::string::npos) << p.err;
  // Whose it is stays with the row: the sex and date; the title is not given.
  EXPECT_EQ(b.at("sex"), "both");
  EXPECT_EQ(b.at("enumeration_date"), "1980.5416666666667");
  for (const auto& [column, value] : b) {
    if (column != "population" && column != "region" && column != "status" && column != "message" &&
        column != "sex" && column != "enumeration_date") {
      EXPECT_EQ(value, "") << column;
    }
  }
  EXPECT_EQ(rows[64].at("region"), "C");
  // The report holds what OUTPUT.RES would: the input report, then the error.
  const Process report =
      zelk({"estimate", "-f", "report", "-"}, kHeader + population("B", "7,1980,3,1000,500,600"));
  EXPECT_EQ(report.out.rfind("1\r\n         INPUT DATA FOR", 0), 0u);
  EXPECT_NE(report.out.find("ERROR IN AGE GROUP 45-49\r\n"), std::string::npos);
  // A population that does not read (here an age group short) has the report of a data set
  // that does not read: the procedure-failed notice.
  std::string short_one = population("D");
  short_one.erase(short_one.find("D,45-49"));
  const Process failed = zelk({"estimate", "-f", "report", "-"}, kHeader + short_one);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out,
            "\r\n\r\n    PROCEDURE FAILED TO RUN DUE TO USER ERROR IN DATA ENTRY\r\n\r\n"
            "    PLEASE CHECK THAT ALL DATA ARE CORRECTLY CODED\r\n");
  EXPECT_EQ(failed.err,
            "zelk: standard input lines 2-7: the age group 45-49 is missing\n"
            "zelk: identifier columns: region (--id names them)\n");
}

TEST_F(Estimate, OutputFileReplacedOnlyWhenComplete) {
  folder.write("good.csv", kHeader + population("North"));
  folder.write("bad.csv", kHeader + population("North") + "\"open\n");
  folder.write("out.csv", "old\n");
  // A file error half way: the old file stays, no staged file is left.
  Process p = zelk({"estimate", "-o", "out.csv", "good.csv", "bad.csv"});
  EXPECT_EQ(p.status, 2);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(folder.read("out.csv"), "old\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"bad.csv", "good.csv", "out.csv"}));
  // A usage error leaves it alone too.
  p = zelk({"estimate", "-o", "out.csv", "-f", "xml", "good.csv"});
  EXPECT_EQ(p.status, 2);
  EXPECT_EQ(folder.read("out.csv"), "old\n");
  // Success replaces it.
  p = zelk({"estimate", "--output=out.csv", "good.csv"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(csv_rows(folder.read("out.csv")).size(), 63u);
  EXPECT_EQ(files(), (std::vector<std::string>{"bad.csv", "good.csv", "out.csv"}));
  // A folder that cannot be written: a file error, nothing written.
  p = zelk({"estimate", "-o", "no/such/folder/out.csv", "good.csv"});
  EXPECT_EQ(p.status, 2);
  EXPECT_EQ(p.err.rfind("zelk: no/such/folder/out.csv: cannot be written", 0), 0u) << p.err;
}

// A run ended by a signal (Ctrl+C, a kill) while it writes leaves the target as it was and
// no staged file beside it.
TEST_F(Estimate, InterruptedRunLeavesNoStagedFile) {
  folder.write("out.csv", "old\n");
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const std::string tables = data_folder().string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0 || ::dup2(input[0], 0) < 0) ::_exit(127);
    ::close(input[1]);
    ::execl(ZELK_PROGRAM, "zelk", "estimate", "--tables", tables.c_str(), "-o", "out.csv", "-",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  const std::string text = kHeader + population("North");
  ASSERT_EQ(::write(input[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // The staged file is there once the header has been read.
  for (int wait = 0; wait < 500 && files().size() < 2; ++wait) ::usleep(10000);
  ASSERT_EQ(files().size(), 2u);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(input[1]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(files(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(folder.read("out.csv"), "old\n");
}

TEST_F(Estimate, InputKinds) {
  const std::string data_set = TempFolder::read_file(data_folder() / "CHILD1.DAT");
  // A data set on standard input, a CSV under a name without .csv, a data set named .txt.
  folder.write("regions.txt", "\xEF\xBB\xBF" + kHeader + population("North"));
  folder.write("sample.txt", data_set);
  const Process from_stdin = zelk({"estimate", "-f", "report", "-"}, data_set);
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out,
            TempFolder::read_file(std::filesystem::path(ZELK_TESTDATA) / "child1.res"));
  const Process mixed = zelk({"estimate", "regions.txt", "sample.txt"});
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  const auto rows = csv_rows(mixed.out);
  ASSERT_EQ(rows.size(), 126u);
  // Identifier columns: the CSV's, then data_set; each population fills its own.
  EXPECT_EQ(mixed.out.substr(0, mixed.out.find('\n')).substr(0, 33),
            "population,region,data_set,title,");
  EXPECT_EQ(rows[0].at("region"), "North");
  EXPECT_EQ(rows[0].at("data_set"), "");
  EXPECT_EQ(rows[63].at("region"), "");
  EXPECT_EQ(rows[63].at("data_set"), "sample.txt");
  // A CSV on standard input through a pipe-like read, twice "-" is refused.
  const Process twice = zelk({"estimate", "-", "-"}, kHeader + population("North"));
  EXPECT_EQ(twice.status, 2);
  // A data set that does not read names the line and columns.
  folder.write("BAD.DAT", "TITLE\r\n 7 1980 3  27.4 1\r\n      1459      65x5\r\n");
  const Process bad = zelk({"estimate", "BAD.DAT"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "zelk: BAD.DAT line 3, columns 11-20: \"      65x5\" is not a number that "
            "fits the field\n");
}

TEST_F(Estimate, HelpAndVersion) {
  Process p = zelk({"--version"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out.rfind("zelk ", 0), 0u);
  p = zelk({"--help"});
  EXPECT_EQ(p.status, 0);
  EXPECT_NE(p.out.find("  estimate "), std::string::npos);
  p = zelk({"estimate", "--help"});
  EXPECT_EQ(p.status, 0);
  for (const char* option : {"--format", "--output", "--tables", "--jobs", "--help", "Exit status"})
    EXPECT_NE(p.out.find(option), std::string::npos) << option;
}

// Many populations through the threads come out in input order, as with one thread.
TEST_F(Estimate, ThreadsKeepTheOrder) {
  std::string text = kHeader;
  for (int i = 0; i < 300; ++i)
    text +=
        population("P" + std::to_string(i), "7,1980,3,1000," + std::to_string(500 + i) + ",450");
  const Process one = zelk({"estimate", "-j", "1", "-"}, text);
  const Process many = zelk({"estimate", "-j", "4", "-"}, text);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(csv_rows(many.out).size(), 300u * 63);
}

}  // namespace
}  // namespace zelk::analysis
