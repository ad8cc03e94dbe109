/*
 * Checks the fixed-column reading of headers and data rows, then the writing of whole data sets.
 * The reading tests feed short strings to one read function at a time and look at the values or
 * the outcome. The writing tests go round in a circle: bytes are read into a RunRecord, written to
 * a string sink and, where the result matters, read again. The sample files come from the
 * directory given by ZELK_DATA.
 */
#include "engine/dataset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
  // Blanks inside a numeric field are ignored and do not count as zeros, and a wholly blank field
  // reads as 0. A record shorter than the layout behaves as if filled up with blanks, so even an
  // empty one is read without error.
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

// A letter in the month, the mean age or the data type makes the whole header fail. That differs
// from a number out of range, which reads well here and is turned down only by read_data_set.
TEST(Dataset, HeaderReadErrors) {
  for (const char* record : {"x7 1980 3  27.4 1", " 7 1980 3  2x.4 1", " 7 1980 3  27.4 x"}) {
    const std::string bytes = std::string(record) + "\r\n";
    records::RecordReader reader(bytes);
    RunRecord run;
    EXPECT_EQ(read_header(reader, run), ReadOutcome::read_error) << record;
  }
}

// Sets the data type by hand because no header is read here, and read_data_records takes its
// layout from it.
ReadOutcome read_data(const std::string& text, int data_type, RunRecord& run) {
  records::RecordReader reader(text);
  run.data_type = data_type;
  return read_data_records(reader, run);
}

TEST(Dataset, DataRecordsByDataType) {
  RunRecord run;
  // Columns 11 to 20 hold 1234 and a point, and columns 21 to 30 hold the digits 1 2 3 4 with
  // blanks between, which also read as 1234. The fields after the end of the record give 0.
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
  // The women row keeps its initial zeros, as nothing is stored from the fifth record.
  EXPECT_EQ(averages.women, Row{});

  RunRecord r;
  EXPECT_EQ(read_data("1\r\n2\r\n", 4, r), ReadOutcome::end_of_file);  // record 5 missing
  EXPECT_EQ(read_data("1\r\n2\r\n\r\n", 5, r), ReadOutcome::ok);       // an empty one will do
  EXPECT_EQ(read_data("1\r\n2\r\n", 2, r), ReadOutcome::end_of_file);
  // For a data type that counts, the fifth record is the women row and has to be numeric, unlike
  // the free text accepted above.
  EXPECT_EQ(read_data("1\r\n2\r\n3x\r\n", 3, r), ReadOutcome::read_error);
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// Uses EXPECT because the fatal ASSERT macros only work in functions that return void; after a
// failure the caller still gets whatever was read.
RunRecord read_bytes(const std::string& bytes) {
  records::RecordReader reader(bytes);
  RunRecord run;
  EXPECT_EQ(read_data_set(reader, run).outcome, DataSetReading::Outcome::whole);
  return run;
}

// Binary mode keeps the carriage returns on every platform, which the byte comparison of the last
// sample relies on. A file that cannot be opened gives an empty string.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares the figures exactly, without a tolerance, since a figure that is not reported as
// rounded must read back to the same double.
void expect_same(const RunRecord& a, const RunRecord& b, const std::string& what) {
  EXPECT_EQ(a.title, b.title) << what;
  EXPECT_EQ(a.month, b.month) << what;
  EXPECT_EQ(a.year, b.year) << what;
  EXPECT_EQ(a.sex, b.sex) << what;
  EXPECT_EQ(a.mean_age, b.mean_age) << what;
  EXPECT_EQ(a.data_type, b.data_type) << what;
  EXPECT_EQ(a.first_row, b.first_row) << what;
  EXPECT_EQ(a.second_row, b.second_row) << what;
  // With averages the women row is not written, so it could not come back and is left out of the
  // comparison.
  if (vocabulary::data_type(a.data_type).counts) {
    EXPECT_EQ(a.women, b.women) << what;
  }
}

// Every sample reads back as it was written; the one saved by the worksheet is written to
// the same bytes.
TEST(DatasetWriting, SamplesReadBackTheSame) {
  for (int n = 1; n <= 6; ++n) {
    const std::string path = std::string(ZELK_DATA) + "/CHILD" + std::to_string(n) + ".DAT";
    const RunRecord run = read_bytes(file_text(path));
    records::StringSink sink;
    const DataSetWriting writing = write_data_set(sink, run);
    ASSERT_TRUE(writing.written) << path;
    EXPECT_TRUE(writing.rounded.empty()) << path;
    expect_same(read_bytes(sink.text), run, path);
    if (n == 6) {
      EXPECT_EQ(sink.text, file_text(path));
    }
  }
}

TEST(DatasetWriting, FiguresTakeTheFewestDecimalsThatFit) {
  RunRecord run;
  run.title = "T";
  run.month = 7;
  run.year = 1980;
  run.sex = 3;
  run.mean_age = 27.25;
  run.data_type = 4;
  // The values cover the cases of a six-column field: short decimals, 2.2125 which fills it, the
  // whole number 4 which gets no point, and a third which cannot be exact.
  run.first_row = {0.18, 1.05, 2.2125, 3.3, 4, 4.68, 1.0 / 3};
  run.second_row = {0.052, 0.061, 0.069, 0.078, 0.089, 0.101, 0.116};
  records::StringSink sink;
  const DataSetWriting writing = write_data_set(sink, run);
  ASSERT_TRUE(writing.written);
  ASSERT_EQ(writing.rounded.size(), 1u);  // a third in six columns
  EXPECT_EQ(writing.rounded[0].record, 3);
  EXPECT_EQ(writing.rounded[0].field, 7);
  // The header takes 17 columns and 55 blanks fill it up to 72. In the data row 1.05 and 2.2125
  // touch, which is allowed because fields are found by column and not by blanks.
  const std::string expected_start = "T" + std::string(71, ' ') + "\r\n" + " 7 1980 3 27.25 4" +
                                     std::string(55, ' ') + "\r\n" +
                                     "   .18  1.052.2125   3.3     4  4.68 .3333";
  EXPECT_EQ(sink.text.substr(0, expected_start.size()), expected_start);
  const RunRecord back = read_bytes(sink.text);
  EXPECT_EQ(back.first_row[2], 2.2125);
  EXPECT_EQ(back.mean_age, 27.25);
}

TEST(DatasetWriting, AFigureThatDoesNotFitWritesNothing) {
  RunRecord run = read_bytes(file_text(std::string(ZELK_DATA) + "/CHILD1.DAT"));
  // Eleven digits cannot go into ten columns. The women row is record 5 and index 4 is field 5.
  // The sample must be of a data type that counts, or this row would not be written at all.
  run.women[4] = 12345678901.0;
  records::StringSink sink;
  const DataSetWriting writing = write_data_set(sink, run);
  EXPECT_FALSE(writing.written);
  EXPECT_EQ(writing.too_wide.record, 5);
  EXPECT_EQ(writing.too_wide.field, 5);
  // The sink stays empty even though four records before it fitted, as no line is sent until every
  // figure has been formatted.
  EXPECT_EQ(sink.text, "");
}

}  // namespace
}  // namespace zelk
