// Runs each sample data set through the real zelk program, in a folder that holds only the
// data set as INPUT.RES and the model life table files, as the front end would prepare it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using test_support::file_bytes;

// Lines of a CR LF file; a line end without CR is kept in the line so it shows as a fault.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

struct Sample {
  const char* name;
  bool mean_age_given;
};

// The input report is 18 lines (page mark, title, sex, date, two empty lines, five heading
// lines, seven data lines), 3 more for the note on the default mean age at maternity; the
// two estimation sections add 59 and 61 lines.
void PrintTo(const Sample& sample, std::ostream* out) {
  *out << sample.name;
}

const Sample kSamples[] = {
    {"CHILD1.DAT", true},   // data type 1, both sexes
    {"CHILD2.DAT", false},  // data type 2, males, no mean age at maternity
    {"CHILD3.DAT", true},   // data type 3, females
    {"CHILD4.DAT", true},   // data type 4, both sexes
    {"CHILD5.DAT", true},   // data type 5, females
    {"CHILD6.DAT", true},   // data type 1, males, 72-column lines as the worksheet saves them
};

int expected_lines(const Sample& sample) {
  return (sample.mean_age_given ? 18 : 21) + 59 + 61;
}

class SampleRun : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    scratch_ = folder_.path();
    fs::create_directories(scratch_ / "run");
    fs::path data = SAMPLES_DATA_DIR;
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
      std::string file = entry.path().filename().string();
      if (file.size() == 5 && file.rfind("TAB", 0) == 0) {
        fs::copy_file(entry.path(), scratch_ / "run" / file);
        tables_.insert(file);
      }
    }
    fs::copy_file(data / GetParam().name, scratch_ / "run" / "INPUT.RES");
  }

  // Starts zelk in the run folder; returns its exit status.
  int run_zelk() {
    std::string command = "cd '" + (scratch_ / "run").string() + "' && '" ZELK_PROGRAM "' >'" +
                          (scratch_ / "stdout").string() + "' 2>'" +
                          (scratch_ / "stderr").string() + "' </dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  test_support::TempFolder folder_{"samples-test"};
  fs::path scratch_;
  std::set<std::string> tables_;
};

TEST_P(SampleRun, GivesAFullReport) {
  ASSERT_EQ(tables_.size(), 27u) << "data/ should hold TAB11 to TAB39";
  EXPECT_EQ(run_zelk(), 0) << file_bytes(scratch_ / "stderr");
  EXPECT_EQ(file_bytes(scratch_ / "stdout"), "Stop - Program terminated.\r\n");
  EXPECT_EQ(file_bytes(scratch_ / "stderr"), "");

  std::string report = file_bytes(scratch_ / "run" / "OUTPUT.RES");
  std::vector<std::string> lines = crlf_lines(report);
  EXPECT_EQ(static_cast<int>(lines.size()), expected_lines(GetParam()));
  for (const char* error : {"ERROR", "PROCEDURE FAILED", "PLEASE CHECK"}) {
    EXPECT_EQ(report.find(error), std::string::npos) << error;
  }
  for (const char* heading : {"INPUT DATA FOR", "COALE-DEMENY MODELS", "(TRUSSELL EQUATIONS)",
                              "TESSARAVENDILL MODELS", "(PALLONI-HELIGMAN EQUATIONS)"}) {
    EXPECT_NE(report.find(heading), std::string::npos) << heading;
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "1");  // the input report's page mark
  std::string title = crlf_lines(file_bytes(scratch_ / "run" / "INPUT.RES"))[0];
  EXPECT_NE(lines.size() > 1 ? lines[1].find(title.substr(0, title.find_last_not_of(' ') + 1))
                             : std::string::npos,
            std::string::npos)
      << "the input report repeats the title";
  EXPECT_EQ(report.find("(DEFUALT VALUE USED)") != std::string::npos, !GetParam().mean_age_given);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a line ends without CR LF";
  }

  // The run wrote only OUTPUT.RES beside its input files.
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch_ / "run")) {
    files.insert(entry.path().filename().string());
  }
  std::set<std::string> expected = tables_;
  expected.insert({"INPUT.RES", "OUTPUT.RES"});
  EXPECT_EQ(files, expected);
}

INSTANTIATE_TEST_SUITE_P(Data, SampleRun, ::testing::ValuesIn(kSamples), [](const auto& info) {
  std::string name = info.param.name;
  return name.substr(0, name.find('.'));
});

}  // namespace

namespace {

// A sample added to data/ without a line in the table above would go untested.
TEST(Samples, EveryDataSetInDataIsRun) {
  std::set<std::string> in_data;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(SAMPLES_DATA_DIR)) {
    if (entry.path().extension() == ".DAT") in_data.insert(entry.path().filename().string());
  }
  std::set<std::string> run;
  for (const Sample& sample : kSamples) run.insert(sample.name);
  EXPECT_EQ(in_data, run);
}

}  // namespace
