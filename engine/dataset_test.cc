#include "engine/dataset.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using records::ReadOutcome;

TEST(Dataset, HeaderFields) {
  struct Case {
    std::string record;
    int month, year, sex;
    double mean_age;
    int data_type;
  };
  const Case cases[] = {
      {" 7 1980 3  27.4 1", 7, 1980, 3, 27.4, 1},
      {"3  1980 2  27.0 4", 3, 1980, 2, 27, 4},  // 3 and a blank: 3, not 30
      {" 3 1980 2  27.0 4", 3, 1980, 2, 27, 4},
      {"12 1980 1  27.  5", 12, 1980, 1, 27, 5},  // two blanks, 27 and a point
      {"12 1980 1 27    5", 12, 1980, 1, 27, 5},  // 27 and three blanks
      {"12 1980 1 275   5", 12, 1980, 1, 275, 5},
      {"12 1980 1       5", 12, 1980, 1, 0, 5},  // no mean age
      {"12 1980 1  .00  5", 12, 1980, 1, 0, 5},
      {"12 1980 1  27.0", 12, 1980, 1, 27, 0},  // blank column 17: data type 0
      {"", 0, 0, 0, 0, 0},
      // columns 3, 8, 10 and 16 are not read, and nor is anything after column 17
      {" 7x1980x3x 27.4x1xxxx", 7, 1980, 3, 27.4, 1},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.record + "\r\n";
    records::RecordReader reader(bytes);
    RunRecord run;
    ASSERT_EQ(read_header(reader, run), ReadOutcome::ok) << c.record;
    EXPECT_EQ(run.month, c.month) << c.record;
    EXPECT_EQ(run.year, c.year) << c.record;
    EXPECT_EQ(run.sex, c.sex) << c.record;
    EXPECT_EQ(run.mean_age, c.mean_age) << c.record;
    EXPECT_EQ(run.data_type, c.data_type) << c.record;
  }
}

TEST(Dataset, HeaderReadErrors) {
  for (const char* record : {"x7 1980 3  27.4 1", " 7 1980 3  2x.4 1", " 7 1980 3  27.4 x"}) {
    const std::string bytes = std::string(record) + "\r\n";
    records::RecordReader reader(bytes);
    RunRecord run;
    EXPECT_EQ(read_header(reader, run), ReadOutcome::read_error) << record;
  }
}

ReadOutcome read_data(const std::string& text, int data_type, RunRecord& run) {
  records::RecordReader reader(text);
  run.data_type = data_type;
  return read_data_records(reader, run);
}

TEST(Dataset, DataRecordsByDataType) {
  RunRecord run;
  ASSERT_EQ(read_data("      1234     1234.1 2 3 4   \r\n  10\r\n500 480\r\n", 1, run),
            ReadOutcome::ok);
  EXPECT_EQ(run.first_row, (Row{1234, 1234, 1234, 0, 0, 0, 0}));
  EXPECT_EQ(run.second_row, (Row{10, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(run.women, (Row{500480, 0, 0, 0, 0, 0, 0}));

  // Six-column fields for data types 4 and 5, and a fifth record that is read and dropped.
  RunRecord averages;
  ASSERT_EQ(read_data("  0.18  1.05  2.21  3.30  4.12  4.68  4.95\r\n"
                      "  .052  .061  .069  .078  .089  .101  .116\r\n"
                      "anything at all\r\n",
                      4, averages),
            ReadOutcome::ok);
  EXPECT_EQ(averages.first_row, (Row{0.18, 1.05, 2.21, 3.30, 4.12, 4.68, 4.95}));
  EXPECT_EQ(averages.second_row, (Row{.052, .061, .069, .078, .089, .101, .116}));
  EXPECT_EQ(averages.women, Row{});

  RunRecord r;
  EXPECT_EQ(read_data("1\r\n2\r\n", 4, r), ReadOutcome::end_of_file);  // record 5 missing
  EXPECT_EQ(read_data("1\r\n2\r\n\r\n", 5, r), ReadOutcome::ok);       // an empty one will do
  EXPECT_EQ(read_data("1\r\n2\r\n", 2, r), ReadOutcome::end_of_file);
  EXPECT_EQ(read_data("1\r\n2\r\n3x\r\n", 3, r), ReadOutcome::read_error);
}

}  // namespace
}  // namespace zelk
