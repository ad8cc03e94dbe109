// The report is the contract: for every sample data set and golden case, `zelk estimate`'s
// report format is what OUTPUT.RES holds byte for byte, and its CSV values, rounded as the
// report rounds them, give the report's figures.
#include <charconv>
#include <sstream>

#include "batch/batch_test_support.h"
#include "batch/columns.h"
#include "batch/population_estimation.h"
#include "batch/text.h"
#include "engine/checks.h"
#include "engine/placement.h"
#include "engine/report.h"
#include "engine/run.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::data_folder;
using testing::field_number;
using testing::run_zelk;
using testing::TempFolder;
using Row = std::map<std::string, std::string>;

// Searches the nine family numbers for the one whose name matches. An unknown name records a
// failure but still returns 1, a valid family number, so the caller can index its tables and the
// test goes on to report its other differences.
int family_number(const std::string& name) {
  for (int f = 1; f <= 9; ++f)
    if (family_name(f) == name) return f;
  ADD_FAILURE() << name;
  return 1;
}

// The estimation report rebuilt from the 63 CSV rows of one population, with the title,
// sex and date of `data`: t(x) and the reference dates rounded as the report rounds them,
// and the report's markers where a row lies outside its table.
std::string report_from_csv(const std::vector<Row>& rows, const RunRecord& data) {
  ReportInput in;
  in.title = data.title;
  in.sex = data.sex;
  in.month = data.month;
  in.year = data.year;
  // 63 is nine families by seven age groups. The check does not stop the function, so a wrong
  // count shows up again as a difference in the rebuilt report.
  EXPECT_EQ(rows.size(), 63u);
  for (const Row& row : rows) {
    const int f = family_number(row.at("family"));
    const int g = age_group_of(row.at("age_group"));
    // Age groups count from 1 while the arrays of averages count from 0, so group 3 goes to index
    // 2.
    const auto i = static_cast<std::size_t>(g - 1);
    EXPECT_EQ(row.at("equations"), f >= kFirstCoaleDemeny ? "trussell" : "palloni-heligman");
    EXPECT_EQ(row.at("x"), std::to_string(exact_age(g)));
    // The mean age belongs to the population, and P, S and D are kept by age group alone. They are
    // written again for each family, and the last row read stands. The estimates below are kept by
    // family and age group.
    in.mean_age = field_number(row, "mean_age");
    in.mean_age_default = row.at("mean_age_default") == "TRUE";
    in.averages.parity[i] = field_number(row, "P");
    in.averages.surviving[i] = field_number(row, "S");
    in.estimates.proportion_dead[i] = field_number(row, "D");
    AgeGroupEstimate& a = in.estimates.at(f, g);
    a.q = field_number(row, "q");
    a.time_reference = round_to_tenth(field_number(row, "t"));
    // The date is rounded from its own CSV value, not worked out from the rounded t(x): two
    // separately rounded figures need not add up to the tenth.
    a.reference_date = round_to_tenth(field_number(row, "reference_date"));
    // The relation between the dates is checked on the unrounded CSV values, where it must hold
    // almost exactly.
    EXPECT_NEAR(field_number(row, "reference_date"),
                field_number(row, "enumeration_date") - field_number(row, "t"), 1e-9);
    const std::string& status = row.at("status");
    if (status == "ok") {
      a.q1 = field_number(row, "q1");
      a.q4_1 = field_number(row, "q4_1");
      a.q5 = field_number(row, "q5");
      const double level = field_number(row, "level");
      // A row with status ok must have its level within the family's table, whose levels run from
      // first_level(f) in steps of one: with 25 rows from level 1, the last would be 1 + 25 - 1 =
      // 25.
      EXPECT_GE(level, first_level(f));
      EXPECT_LE(level, first_level(f) + table_rows(f) - 1);
    } else {
      EXPECT_TRUE(status == "above_table" || status == "below_table") << status;
      for (const char* empty : {"level", "q1", "q4_1", "q5"}) EXPECT_EQ(row.at(empty), "");
      // The CSV leaves these cells empty outside the table, but the report prints a number there.
      // The side is taken from the status: the marker constant above the table, 0 below it.
      a.q1 = a.q4_1 = a.q5 = status == "above_table" ? kAboveTableMarker : 0;
    }
  }
  records::StringSink out;
  write_estimation_report(out, in);
  return out.text;
}

// The data set files of the golden cases, with their reports.
struct Golden {
  std::string name;
  std::string data_set;
  std::string report;
};

// Collects the cases as pairs of data set text and expected report: the six sample data sets, four
// written out here, and those found by listing the testdata folder.
std::vector<Golden> golden_cases() {
  const std::filesystem::path testdata = ZELK_TESTDATA;
  std::vector<Golden> cases;
  for (int n = 1; n <= 6; ++n) {
    const std::string name = "CHILD" + std::to_string(n) + ".DAT";
    cases.push_back({name, TempFolder::read_file(data_folder() / name),
                     TempFolder::read_file(testdata / ("child" + std::to_string(n) + ".res"))});
  }
  const std::string parity = "  0.31  1.52  2.94  4.21  5.27  6.02  6.55";
  const std::string surviving = " 0.266 1.277 2.423 3.397 4.153 4.629 4.899";
  // Builds a data set whose header and layout stay fixed while the mean age and the two lines of
  // averages vary. Each line ends in CR LF and an empty line closes the set.
  auto checks = [&](const std::string& mean_age, const std::string& p, const std::string& s) {
    return "CHECKS\r\n 1 1972 2 " + mean_age + " 5\r\n" + p + "\r\n" + s + "\r\n\r\n";
  };
  cases.push_back({"worked-example",
                   "WORKED EXAMPLE\r\n 1 1980 2  27.0 5\r\n"
                   "   0.5   1.8   3.0   3.9   4.6   5.1   5.4\r\n"
                   "  0.45   1.6   2.6   3.3   3.8   4.1   4.2\r\n\r\n",
                   TempFolder::read_file(testdata / "worked-example.res")});
  // Three inputs differ from the figures above: the mean age is 60.0, the third parity is 10.0
  // instead of 2.94, and the sixth surviving average is 0 instead of 4.629.
  cases.push_back({"averages-error",
                   checks(" 60.0", "  0.31  1.52  10.0  4.21  5.27  6.02  6.55",
                          " 0.266 1.277 2.423 3.397 4.153     0 4.899"),
                   TempFolder::read_file(testdata / "averages-error.res")});
  // This case and the next change the mean age alone, so their reports show the effect of that one
  // value.
  cases.push_back({"mean-age-14.9", checks(" 14.9", parity, surviving),
                   TempFolder::read_file(testdata / "mean-age-14.9.res")});
  cases.push_back({"mean-age-50.1", checks(" 50.1", parity, surviving),
                   TempFolder::read_file(testdata / "mean-age-50.1.res")});
  // Any data set kept beside its golden report under testdata/.
  for (const auto& entry : std::filesystem::directory_iterator(testdata)) {
    // The comparison is case-sensitive, and it also passes over the reports, which lie in the same
    // folder. The listing order is unspecified, which does no harm because each case runs in its
    // own folder.
    if (entry.path().extension() != ".dat") continue;
    std::filesystem::path report = entry.path();
    report.replace_extension(".res");
    cases.push_back({entry.path().filename().string(), TempFolder::read_file(entry.path()),
                     TempFolder::read_file(report)});
  }
  return cases;
}

// The estimation report is the report's last 59 + 61 lines.
std::string estimation_part(const std::string& report) {
  std::size_t at = report.size();
  // Steps back over 121 line ends: the first closes the report itself, and the last closes the
  // line before the part wanted. With one line wanted, two steps in "a\r\nb\r\n" go to 4 and then
  // 1, and the text from 3 is "b\r\n". A position of 0 becomes npos before the subtraction can
  // wrap around, and a report with too few lines comes back whole.
  for (int lines = 0; lines < 120 + 1 && at != std::string::npos; ++lines)
    at = at == 0 ? std::string::npos : report.rfind("\r\n", at - 1);
  return at == std::string::npos ? report : report.substr(at + 2);
}

// Parses the data set text with the engine's own reader, to supply the title, sex and date that
// report_from_csv takes from outside the CSV rows.
RunRecord read_back(const std::string& data_set) {
  records::RecordReader reader(data_set);
  RunRecord data;
  read_data_set(reader, data);
  return data;
}

TEST(Contract, GoldenCasesAsReportAndAsCsv) {
  for (const Golden& c : golden_cases()) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write(c.name, c.data_set);
    // The golden report itself tells which outcome to expect: if it contains ERROR, both runs must
    // end with status 1.
    const bool estimated = c.report.find("ERROR") == std::string::npos;
    const std::vector<std::string> tables = {"estimate", "--tables", data_folder().string()};

    auto args = tables;
    args.insert(args.end(), {"--format", "report", c.name});
    const testing::Process report = run_zelk(args, folder);
    EXPECT_EQ(report.status, estimated ? 0 : 1) << report.err;
    EXPECT_EQ(report.out, c.report);

    // Starts again from the common arguments, so that the second run has no --format option and
    // writes CSV.
    args = tables;
    args.push_back(c.name);
    const testing::Process csv = run_zelk(args, folder);
    EXPECT_EQ(csv.status, estimated ? 0 : 1) << csv.err;
    const std::vector<Row> rows = csv_rows(csv.out);
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows) EXPECT_EQ(row.at("data_set"), c.name);
    if (estimated) {
      EXPECT_EQ(report_from_csv(rows, read_back(c.data_set)), estimation_part(c.report));
    } else {
      // One error row: the error text after the input report, on one line (the empty lines
      // before it do not count).
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].at("status"), "error");
      const std::size_t error = c.report.find("ERROR");
      EXPECT_EQ(rows[0].at("message"), one_line(c.report.substr(error)));
      EXPECT_EQ(rows[0].at("q"), "");
    }
  }
}

// The sample CSV: each population's report is what a run on the same figures written as a
// data set gives, and its CSV rows give that report's figures.
TEST(Contract, SampleCsvAgainstRunsOnDataSets) {
  const std::filesystem::path sample = data_folder() / "regions.csv";
  TempFolder folder;
  const testing::Process report = run_zelk(
      {"estimate", "--tables", data_folder().string(), "-f", "report", sample.string()}, folder);
  ASSERT_EQ(report.status, 0) << report.err;
  const testing::Process csv =
      run_zelk({"estimate", "--tables", data_folder().string(), sample.string()}, folder);
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<Row> out = csv_rows(csv.out);

  // The sample's populations, adjacent and in order: region, sex, seven rows each.
  const std::vector<Row> in = csv_rows(TempFolder::read_file(sample));
  // The loops below reach rows as 7 * p + g, so an incomplete population would shift those after
  // it. The test stops here in that case.
  ASSERT_EQ(in.size() % 7, 0u);
  ASSERT_GE(in.size() / 7, 6u) << "the sample should hold several populations";
  std::string reports;
  for (std::size_t p = 0; p < in.size() / 7; ++p) {
    SCOPED_TRACE(in[7 * p].at("region") + " " + in[7 * p].at("sex"));
    std::ostringstream data_set;
    const std::string& sex = in[7 * p].at("sex");
    const std::string& mean_age = in[7 * p].at("mean_age");
    char header[32];
    // The fields are padded to fixed widths, so a short or empty mean age still fills five
    // columns. The final 1 goes with three lines of counts below; the data sets of averages above
    // have 5 there and two lines.
    std::snprintf(header, sizeof header, "%2s %4s %d %5s 1", in[7 * p].at("month").c_str(),
                  in[7 * p].at("year").c_str(),
                  sex == "male"     ? 1
                  : sex == "female" ? 2
                                    : 3,
                  mean_age.c_str());
    data_set << in[7 * p].at("title") << "\r\n" << header << "\r\n";
    for (const char* column : {"ceb", "surviving", "women"}) {
      for (std::size_t g = 0; g < 7; ++g) {
        char field[16];
        // Right-aligns each count in ten columns, seven to a line. The buffer would cut a count of
        // more than 15 characters.
        std::snprintf(field, sizeof field, "%10s", in[7 * p + g].at(column).c_str());
        data_set << field;
      }
      data_set << "\r\n";
    }
    TempFolder run_folder;
    run_folder.write("INPUT.RES", data_set.str());
    for (int f = 1; f <= 9; ++f) {
      // Only the nine tables for this population's sex digit are copied: family 4 is TAB14 for
      // males and TAB24 otherwise.
      const std::string table = "TAB" + std::to_string(sex == "male" ? 1 : 2) + std::to_string(f);
      run_folder.write(table, TempFolder::read_file(data_folder() / table));
    }
    std::ostringstream console;
    // Calls the engine directly in the folder, which holds its input and tables and receives its
    // output, so the command's report is compared with an independent run.
    ASSERT_EQ(run(run_folder.path(), console), 0) << console.str();
    const std::string one_report = run_folder.read("OUTPUT.RES");
    reports += one_report;

    std::vector<Row> rows;
    for (const Row& row : out)
      if (row.at("region") == in[7 * p].at("region") && row.at("sex") == sex) rows.push_back(row);
    // The rows were picked by region and sex, so that pair has to be unique in the sample. Two
    // populations sharing it would give 126 rows here.
    EXPECT_EQ(report_from_csv(rows, read_back(data_set.str())), estimation_part(one_report));
  }
  // The command must write the populations' reports in input order with nothing between them.
  EXPECT_EQ(report.out, reports);
}

}  // namespace
}  // namespace zelk::analysis
