/*
 * Drives run() on temporary folders and checks its exit status, its console text and the exact
 * bytes of OUTPUT.RES. The RunTest fixture writes INPUT.RES and copies in model life tables, and
 * the tests follow a run from no data at all, through errors found before and after the input
 * report, to full reports and file faults. GoogleTest builds a new fixture, and so a new folder,
 * for each test, but runs within one test share it: tables and OUTPUT.RES stay from one run to the
 * next. A test that depends on the old content of the report therefore writes it before the run.
 */
#include "engine/run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "engine/checks.h"
#include "engine/run_test_support.h"
#include "engine/folder_test_support.h"

namespace zelk {
namespace {

using testing::TempFolder;

using testing::kFrontEndNotice;
using testing::kStop;

// Expected messages are rendered by calling their writers, so the tests pin which message appears
// and with which numbers, not its wording.
std::string procedure_failed() {
  records::StringSink s;
  write_procedure_failed(s);
  return s.text;
}

// What one run left behind. An empty output stands for an empty report or for none, so a test that
// cares about the difference asks the folder.
struct Outcome {
  int status;
  std::string console;
  std::string output;
};

class RunTest : public ::testing::Test {
 protected:
  // Copies the nine family tables of one sex code, for example TAB21 to TAB29 for sex 2. A data
  // set that gets as far as the estimation needs those of its own sex.
  void copy_tables(int sex) {
    for (int f = 1; f <= 9; ++f) {
      const std::string name = "TAB" + std::to_string(sex) + std::to_string(f);
      folder.write(name, TempFolder::read_file(std::filesystem::path(ZELK_DATA) / name));
    }
  }
  // Replaces INPUT.RES but leaves OUTPUT.RES as the previous run or the test left it.
  Outcome run_with(const std::string& input) {
    folder.write("INPUT.RES", input);
    return run_here();
  }
  // Runs on the folder as it stands, which is the way to test a missing INPUT.RES.
  Outcome run_here() {
    std::ostringstream console;
    const int status = run(folder.path(), console);
    return {status, console.str(), folder.exists("OUTPUT.RES") ? folder.read("OUTPUT.RES") : ""};
  }
  // A golden report under testdata/; ZELK_UPDATE_GOLDEN=1 rewrites it from the run.
  std::string golden(const std::string& name, const std::string& actual) {
    const auto path = std::filesystem::path(ZELK_TESTDATA) / name;
    // Only the presence of the variable counts, so even the value 0 rewrites the file. The
    // temporary stream is closed at the end of the statement, before the file is read back, so in
    // this mode the caller's comparison passes by itself.
    if (std::getenv("ZELK_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
    return TempFolder::read_file(path);
  }

  TempFolder folder;
};

// run() opens the report before it reads any data, so opening must not empty the file. The old
// text may go only when there is something new to write. The third input needs its explicit
// length, as a plain literal would end at the first zero byte.
TEST_F(RunTest, NothingWrittenLeavesTheReportAlone) {
  for (const std::string& input :
       {std::string(), std::string("\x1a"), std::string("\0\0\x1a", 3)}) {
    folder.write("OUTPUT.RES", kFrontEndNotice);
    const Outcome o = run_with(input);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, kStop);
    EXPECT_EQ(o.output, kFrontEndNotice);
  }
}

TEST_F(RunTest, MissingInputIsCreatedEmptyAndReadAsEmpty) {
  folder.write("OUTPUT.RES", kFrontEndNotice);
  // run_with would create INPUT.RES itself and so hide what is tested here.
  const Outcome o = run_here();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, kStop);
  EXPECT_EQ(o.output, kFrontEndNotice);
  EXPECT_EQ(folder.read("INPUT.RES"), "");
}

TEST_F(RunTest, MissingReportIsCreatedEmpty) {
  const Outcome o = run_with("");
  EXPECT_EQ(o.console, kStop);
  // Checked apart from the content, because Outcome gives an empty output for a missing file too.
  EXPECT_TRUE(folder.exists("OUTPUT.RES"));
  EXPECT_EQ(o.output, "");
}

// Files that exist under another spelling must be used as they are, with no second file created
// beside them. The last two checks need a file system that tells upper and lower case apart.
TEST_F(RunTest, FilesAreFoundWhateverTheirLetterCase) {
  folder.write("input.res", "ONLY A TITLE\r\n");
  folder.write("Output.Res", kFrontEndNotice);
  std::ostringstream console;
  EXPECT_EQ(run(folder.path(), console), 0);
  EXPECT_EQ(folder.read("Output.Res"), procedure_failed());
  EXPECT_FALSE(folder.exists("OUTPUT.RES"));
  EXPECT_FALSE(folder.exists("INPUT.RES"));
}

// Each of these runs writes only its error text, with no input report before it. No tables are
// copied, so a case that wrongly reached the estimation would show up as a fatal fault with status
// 1.
TEST_F(RunTest, EndingsBeforeTheInputReport) {
  // The header holds month, year, sex, mean age and data type in fixed columns, so the blanks
  // matter.
  const std::string header1 = " 7 1980 3  27.4 1\r\n";
  const std::string counts =
      "      1459      6575     11454     14499     15759     15881     14772\r\n";
  const std::string women =
      "      5210      4630      4120      3580      3090      2710      2330\r\n";
  // Takes a generic lambda that calls a message writer with its arguments, and returns what was
  // written, so that an expected text can stand inside the table of cases.
  auto text = [](auto write) {
    records::StringSink s;
    write(s);
    return s.text;
  };
  struct Case {
    const char* what;
    std::string input;
    std::string output;
  };
  // The cases also fix the order of the checks. A wrong data type is reported at once, but three
  // more records must still follow, and an empty one counts; with fewer, the procedure failed text
  // is added. A wrong month ends the run without needing those records and before the sex is
  // looked at. A blank number reads as 0. Data type 4 needs its fifth record too.
  const Case cases[] = {
      {"title only", "TITLE\r\n", procedure_failed()},
      {"title only, no line end", "TITLE", procedure_failed()},
      {"header not a number", "TITLE\r\n 7 1980 3  2x.4 1\r\n", procedure_failed()},
      {"header too large", "TITLE\r\n 7 1980 3 1E999 1\r\n", procedure_failed()},
      {"data type 7, nothing after", "T\r\n 7 1980 3  27.4 7\r\n",
       text([](auto& s) { write_data_type_error(s, 7); }) + procedure_failed()},
      {"data type 7, two records after", "T\r\n 7 1980 3  27.4 7\r\nA\r\nB\r\n",
       text([](auto& s) { write_data_type_error(s, 7); }) + procedure_failed()},
      {"data type 7, three records after", "T\r\n 7 1980 3  27.4 7\r\nA\r\n\r\nC\r\n",
       text([](auto& s) { write_data_type_error(s, 7); })},
      {"data type blank", "T\r\n 7 1980 3  27.4  \r\n\r\n\r\n\r\n",
       text([](auto& s) { write_data_type_error(s, 0); })},
      {"month 13 and sex 9", "T\r\n13 1980 9  27.4 1\r\n",
       text([](auto& s) { write_month_error(s, 13); })},
      {"month blank", "T\r\n   1980 1  27.4 1\r\n" + counts + counts + women,
       text([](auto& s) { write_month_error(s, 0); })},
      {"sex 9", "T\r\n12 1980 9  27.4 1\r\n" + counts + counts + women,
       text([](auto& s) { write_sex_error(s, 9); })},
      {"record 5 missing", "T\r\n" + header1 + counts + counts, procedure_failed()},
      {"record 4 not numeric", "T\r\n" + header1 + counts + "   12 x\r\n" + women,
       procedure_failed()},
      {"data type 4 without record 5",
       "T\r\n 7 1980 3  27.4 4\r\n  0.18  1.05  2.21  3.30  4.12  4.68  4.95\r\n  .052\r\n",
       procedure_failed()},
      {"women 0 in age group 6",
       "T\r\n 7 1980 3  27.4 2\r\n" + counts + counts +
           "       500       480       470       450       430         0       400\r\n",
       text([](auto& s) {
         // A single zero is enough for the error, and the message shows all seven counts.
         write_women_error(s, {500, 480, 470, 450, 430, 0, 400});
       })},
      {"four women only",
       "T\r\n" + header1 + counts + counts + "       500       480       470       450\r\n",
       text([](auto& s) {
         // The record holds four fields of ten columns. The three that are absent read as 0 and so
         // fail the check on zero counts.
         write_women_error(s, {500, 480, 470, 450, 0, 0, 0});
       })},
      {"women with blanks inside", "T\r\n" + header1 + counts + counts + "1 2 3 4\r\n",
       text([](auto& s) {
         // Blanks inside a field are skipped, and the whole of "1 2 3 4" lies within the first ten
         // columns, so it reads as the single number 1234 and the other six fields as 0.
         write_women_error(s, {1234, 0, 0, 0, 0, 0, 0});
       })},
      {"four women with commas", "T\r\n" + header1 + counts + counts + "1,2,3,4\r\n",
       text([](auto& s) {
         // A comma ends a field before its full width, so here the four numbers stay apart.
         write_women_error(s, {1, 2, 3, 4, 0, 0, 0});
       })},
  };
  for (const Case& c : cases) {
    // Starting from the notice each time also shows that the error text replaces it and is not
    // added to it.
    folder.write("OUTPUT.RES", kFrontEndNotice);
    const Outcome o = run_with(c.input);
    EXPECT_EQ(o.status, 0) << c.what;
    EXPECT_EQ(o.console, kStop) << c.what;
    EXPECT_EQ(o.output, c.output) << c.what;
  }
}

// A data set of data type 5, valid unless changed.
std::string averages_data_set(const std::string& mean_age, const std::string& parity,
                              const std::string& surviving) {
  // The header is for January 1972, sex 2, so tests that reach the estimation need copy_tables(2).
  // mean_age must be exactly five characters, or the data type after it leaves its column. The
  // empty line at the end is the fifth record.
  return "CHECKS\r\n 1 1972 2 " + mean_age + " 5\r\n" + parity + "\r\n" + surviving + "\r\n\r\n";
}
// Seven values in fields of six columns, one for each age group. A replacement value must keep
// that width.
const std::string kParity = "  0.31  1.52  2.94  4.21  5.27  6.02  6.55";
const std::string kSurviving = " 0.266 1.277 2.423 3.397 4.153 4.629 4.899";

// Here the records can be read but their values are refused, so the input report comes first and
// the error text after it. Golden files therefore hold the expected output. These are still
// orderly ends, with status 0 and the stop line.
TEST_F(RunTest, EndingsAfterTheInputReport) {
  copy_tables(2);
  struct Case {
    const char* golden;
    std::string input;
  };
  const Case cases[] = {
      // parity 10 in 25-29 and no survivors in 40-44
      {"averages-error.res",
       averages_data_set(" 60.0", "  0.31  1.52  10.0  4.21  5.27  6.02  6.55",
                         " 0.266 1.277 2.423 3.397 4.153     0 4.899")},
      {"mean-age-14.9.res", averages_data_set(" 14.9", kParity, kSurviving)},
      {"mean-age-50.1.res", averages_data_set(" 50.1", kParity, kSurviving)},
  };
  for (const Case& c : cases) {
    const Outcome o = run_with(c.input);
    EXPECT_EQ(o.status, 0) << c.golden;
    EXPECT_EQ(o.console, kStop) << c.golden;
    EXPECT_EQ(o.output, golden(c.golden, o.output)) << c.golden;
  }
  // The range includes both ends.
  for (const char* given : {" 15.0", " 50.0"}) {
    const std::string m = given;
    const Outcome o = run_with(averages_data_set(m, kParity, kSurviving));
    EXPECT_EQ(o.output.find("ERROR"), std::string::npos) << m;
    // The report prints two decimals: " 15.0" loses its leading blank and gains a 0, giving 15.00.
    // The line end in the search makes sure that no default marker follows.
    EXPECT_NE(o.output.find("MEAN AGE AT MATERNITY = " + m.substr(1) + "0\r\n"), std::string::npos)
        << m;
  }
}

TEST_F(RunTest, FullReports) {
  // One sample data set for each data type and each sex code; CHILD2 has no mean age.
  for (int sample = 1; sample <= 6; ++sample) {
    const std::string name = "CHILD" + std::to_string(sample);
    const std::string input =
        TempFolder::read_file(std::filesystem::path(ZELK_DATA) / (name + ".DAT"));
    // The samples differ in sex code, so the tables of all three are put in place.
    for (int sex = 1; sex <= 3; ++sex) copy_tables(sex);
    folder.write("OUTPUT.RES", kFrontEndNotice);
    const Outcome o = run_with(input);
    EXPECT_EQ(o.status, 0) << name;
    EXPECT_EQ(o.console, kStop) << name;
    EXPECT_EQ(o.output, golden("child" + std::to_string(sample) + ".res", o.output)) << name;
  }
}

// WEST t(1) is 1.25111 and prints as 1.3; with a t: b(1) of 5.5528 it would be 1.24901 and
// print as 1.2.
TEST_F(RunTest, WestTimeReferenceNearARoundingEdge) {
  copy_tables(2);
  const Outcome o =
      run_with(TempFolder::read_file(std::filesystem::path(ZELK_TESTDATA) / "west-t1-edge.dat"));
  EXPECT_EQ(o.console, kStop);
  EXPECT_EQ(o.output, golden("west-t1-edge.res", o.output));
  const std::string first_row = "\r\n   15-19 ";
  // The search starts at the Coale-Demeny heading so that an age row printed earlier cannot match.
  // If the heading is missing, the inner find gives npos, the outer one then finds nothing, and
  // the ASSERT below stops the test.
  const std::size_t row = o.output.find(first_row, o.output.find("COALE-DEMENY MODELS"));
  ASSERT_NE(row, std::string::npos);
  // row points at the CR LF before the line, hence the 2. The line is 127 characters long and WEST
  // is its last block, so offset 121 takes the final six characters and the line end.
  EXPECT_EQ(o.output.substr(row + 2 + 121, 8), "( 1.3)\r\n");  // the end of the line
}

TEST_F(RunTest, WorkedExample) {
  // P(1) = 0.5, P(2) = 1.8, P(3) = 3.0, S(1) = 0.45, enumerated in January 1980.
  copy_tables(2);
  const Outcome o = run_with(
      "WORKED EXAMPLE\r\n 1 1980 2  27.0 5\r\n"
      "   0.5   1.8   3.0   3.9   4.6   5.1   5.4\r\n  0.45   1.6   2.6   3.3   3.8   4.1   4.2\r\n"
      "\r\n");
  EXPECT_EQ(o.output, golden("worked-example.res", o.output));
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = o.output.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(o.output.substr(start, end - start));
  ASSERT_EQ(lines.size(), 18u + 59u + 61u);
  // NORTH, 15-19: q(x) = 0.0808792, t(x) = 1.43211, reference date 1978.609557.
  EXPECT_EQ(lines[18 + 10].substr(3, 43), "15-19       .500      .450     .100       1");
  // The proportion dead is 1 - 0.45 / 0.5 = 0.1, shown as .100 above. The reference dates count
  // back from the middle of January, 1980 + 1/24 = 1980.0417: less 1.43211 that is 1978.6096.
  EXPECT_EQ(lines[18 + 10].substr(51, 19), "      .081   ( 1.4)");
  EXPECT_EQ(lines[18 + 26].substr(22, 6), "1978.6");
  // LATIN AM, 15-19: q(x) = 0.0892768, t(x) = 1.08177, reference date 1978.959897.
  EXPECT_EQ(lines[18 + 59 + 10].substr(51, 16), "   .089   ( 1.1)");
  EXPECT_EQ(lines[18 + 59 + 28].substr(19, 6), "1979.0");
}

// Reading stops with the fifth record, so neither further lines nor an end-of-file byte may change
// the report.
TEST_F(RunTest, RecordsAfterTheDataSetHaveNoEffect) {
  copy_tables(2);
  const std::string data_set = averages_data_set(" 29.0", kParity, kSurviving);
  const std::string plain = run_with(data_set).output;
  EXPECT_EQ(run_with(data_set + "EOF\r\nanything 123 x\r\n").output, plain);
  EXPECT_EQ(run_with(data_set + "\x1a").output, plain);
}

// The expected text is made from the run with 27.0 given, so any difference beyond the note and
// the marker fails the test, including one in the estimates.
TEST_F(RunTest, DefaultMeanAgeGivesTheNumbersOf27) {
  copy_tables(2);
  const std::string given = run_with(averages_data_set(" 27.0", kParity, kSurviving)).output;
  const std::string missing = run_with(averages_data_set("     ", kParity, kSurviving)).output;
  const std::string note =
      "\r\n\r\n         MEAN AGE AT MATERNITY WAS NOT GIVEN.  THE DEFAULT VALUE OF 27.0 WILL BE "
      "USED.\r\n";
  const std::string plain_line = "   MEAN AGE AT MATERNITY = 27.00\r\n";
  const std::string default_line = "   MEAN AGE AT MATERNITY = 27.00  (DEFUALT VALUE USED)\r\n";
  std::string expected = given;
  expected.replace(expected.find(plain_line), plain_line.size(), default_line);
  // The first line that holds only a 1 opens the estimation report. Adding 2 skips the line end
  // before it, so the note goes in between the input report and that line.
  const std::size_t report_start = expected.find("\r\n1\r\n") + 2;
  expected.insert(report_start, note);
  EXPECT_EQ(missing, expected);
}

// The new report replaces the old content whole, whether that was shorter or longer.
TEST_F(RunTest, ReportReplacesWhatTheFileHeld) {
  copy_tables(2);
  const std::string data_set = averages_data_set(" 29.0", kParity, kSurviving);
  const std::string full_report = run_with(data_set).output;  // into an empty file
  // Makes sure that the reference is a full report and not a short error text, which would leave
  // the comparisons below with little to prove.
  ASSERT_GT(full_report.size(), 5000u);
  // The old contents are shorter and longer than the new report. After a longer one, a report
  // written over it without cutting the file would keep a tail of z characters.
  for (const std::string& before :
       {kFrontEndNotice, std::string(40000, 'z'), std::string(200000, 'z') + "\r\n"}) {
    folder.write("OUTPUT.RES", before);
    EXPECT_EQ(run_with("TITLE\r\n").output, procedure_failed()) << before.size();
    folder.write("OUTPUT.RES", before);
    EXPECT_EQ(run_with(data_set).output, full_report) << before.size();
  }
}

TEST_F(RunTest, TableFileFaultsAreFatal) {
  const std::string data_set = averages_data_set(" 29.0", kParity, kSurviving);
  struct Case {
    const char* what;
    std::string tab24;  // empty: missing
    std::string message;
  };
  std::string short_table, bad_table;
  {
    const std::string full = TempFolder::read_file(std::filesystem::path(ZELK_DATA) / "TAB24");
    std::size_t end = 0;
    // Each step moves end past one more line feed, so after 40 steps it marks the end of row 40,
    // one short of the 41 rows needed.
    for (int r = 0; r < 40; ++r) end = full.find('\n', end) + 1;
    short_table = full.substr(0, end);
    bad_table = full;
    bad_table[full.find('\n') + 1 + 9] = 'O';  // row 2, inside its q(1)
  }
  const Case cases[] = {
      {"missing", "", "zelk: model life table file TAB24 is missing\r\n"},
      {"short", short_table,
       "zelk: model life table file TAB24 is short: it holds 40 rows, 41 are needed\r\n"},
      {"not numeric", bad_table,
       "zelk: model life table file TAB24, row 2: a value is not a number\r\n"},
  };
  // What was written before the estimation: the input report alone.
  copy_tables(2);
  // A mean age of 14.9 stops the run right after the input report. Cutting at the error text, and
  // keeping the 2 characters of the line end before it, leaves the input report alone. It can
  // stand for the runs below, whose mean age is 29.0, only as long as the input report does not
  // show the mean age.
  std::string input_report = run_with(averages_data_set(" 14.9", kParity, kSurviving)).output;
  input_report.resize(input_report.find("\r\n\r\n\r\n         ERROR IN INPUT DATA:") + 2);
  for (const Case& c : cases) {
    // Removed first, so that the case with empty content really runs without the file.
    std::filesystem::remove(folder.path() / "TAB24");
    if (!c.tab24.empty()) folder.write("TAB24", c.tab24);
    folder.write("OUTPUT.RES", kFrontEndNotice);
    const Outcome o = run_with(data_set);
    EXPECT_NE(o.status, 0) << c.what;
    EXPECT_EQ(o.console, c.message) << c.what;
    // A table fault does not discard the report: what was written before it stays and has replaced
    // the notice.
    EXPECT_EQ(o.output, input_report) << c.what;
  }
}

TEST_F(RunTest, TablesOfTheSexAreReadInFamilyOrder) {
  const std::string data_set = averages_data_set(" 29.0", kParity, kSurviving);  // females
  // Each pass adds the table that the run has just asked for, so the next run must get exactly one
  // file further. After the ninth the run ends with the stop line.
  for (int f = 1; f <= 9; ++f) {
    // With TAB21 .. TAB2(f-1) in place, the next one is the one missed; no other sex's file
    // is ever needed.
    const Outcome o = run_with(data_set);
    EXPECT_EQ(o.console,
              "zelk: model life table file TAB2" + std::to_string(f) + " is missing\r\n");
    const std::string name = "TAB2" + std::to_string(f);
    folder.write(name, TempFolder::read_file(std::filesystem::path(ZELK_DATA) / name));
  }
  EXPECT_EQ(run_with(data_set).console, kStop);
}

TEST_F(RunTest, ReportThatCannotBeWrittenIsFatal) {
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path& report);
    const char* message;
  };
  const Case cases[] = {
      {"disk full",
       [](const std::filesystem::path& report) {
         // Linux lets /dev/full be opened but refuses writes to it, so the fault appears only when
         // text is written. The directory in the next case already fails at opening.
         std::filesystem::create_symlink("/dev/full", report);
       },
       "zelk: OUTPUT.RES cannot be written: "},
      {"not a file",
       [](const std::filesystem::path& report) { std::filesystem::create_directory(report); },
       "zelk: OUTPUT.RES cannot be opened or created: "},
  };
  for (const Case& c : cases) {
    // A folder of its own for each case, as the link or directory made for one would be in the way
    // of the next.
    TempFolder here;
    c.make(here.path() / "OUTPUT.RES");
    // A lone title makes the run write the procedure failed text. With an empty input nothing
    // would be written and the full disk would go unnoticed.
    here.write("INPUT.RES", "TITLE\r\n");
    std::ostringstream console;
    EXPECT_NE(run(here.path(), console), 0) << c.what;
    // rfind with position 0 tests for a prefix. The reason that follows the colon is left open.
    EXPECT_EQ(console.str().rfind(c.message, 0), 0u) << console.str();
    EXPECT_EQ(console.str().find("Stop"), std::string::npos) << c.what;
  }
}

// The report is written before the tables are read, so a report that cannot be written is
// the fault shown even when a table is missing as well.
TEST_F(RunTest, ReportFaultComesBeforeATableFault) {
  std::filesystem::create_symlink("/dev/full", folder.path() / "OUTPUT.RES");
  // The data set is valid and no tables were copied, so this run has two faults to choose from.
  folder.write("INPUT.RES", averages_data_set(" 29.0", kParity, kSurviving));
  std::ostringstream console;
  EXPECT_NE(run(folder.path(), console), 0);
  EXPECT_EQ(console.str().rfind("zelk: OUTPUT.RES cannot be written: ", 0), 0u) << console.str();
}

TEST_F(RunTest, HostileInputNeverEscapesTheReport) {
  copy_tables(1);
  const std::string header = "T\r\n 7 1980 1  27.4 5\r\n";
  // Overlong records, zero bytes, lone carriage returns and numbers at the limits of a double.
  // Only an orderly end is required, so the reports themselves are not compared.
  const std::string inputs[] = {
      std::string(3'000'000, 'x'),
      "T\r\n" + std::string(2'000'000, '9') + "\r\n",
      std::string("\0\0\0\r\n\0\0\r\n", 9),
      "\r",
      "\r\r\r\n\r",
      header + "1E308 1E308\r\n1E308\r\n\r\n",
      header + "  9.99  1E-310\r\n     1  1E-310  2.4\r\n\r\n",
      header + "   -0.  -0.\r\n   -0.  -0.\r\n\r\n",
      "T\r\n 7 1980 1  27.4 1\r\n1E300 1E300\r\n-1E300 1E300\r\n1E-300 1E-300 1E-300 1E-300 1E-300 "
      "1E-300 1E-300\r\n",
      "T\r\n 7-2147483648 1  27.4 5\r\n",
      "T\r\n 7 9999 1 1E999 5\r\n",
  };
  for (const std::string& input : inputs) {
    const Outcome o = run_with(input);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, kStop);
  }
  // Only the report and INPUT.RES itself are in the folder besides the tables.
  int others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "INPUT.RES" && name != "OUTPUT.RES" && name.rfind("TAB", 0) != 0) ++others;
  }
  EXPECT_EQ(others, 0);
}

TEST_F(RunTest, ExtremeRatioGivesAsterisksNotGarbage) {
  // Fields are six columns wide, so the parity record is cut into 9.99, 1E-310 and five times 2.4,
  // and the surviving record into 1, 1E-310 and the same 2.4s. P(1) / P(2) would be about 1E311,
  // beyond the largest double of about 1.8E308, and becomes infinite.
  copy_tables(1);
  // P(2) is tiny, so P(1) / P(2) overflows: estimates hit their bounds and times print as
  // asterisks.
  const Outcome o = run_with(
      "T\r\n 7 1980 1  27.4 5\r\n  9.991E-310   2.4   2.4   2.4   2.4   2.4\r\n"
      "     11E-310   2.4   2.4   2.4   2.4   2.4\r\n\r\n");
  EXPECT_EQ(o.console, kStop);
  EXPECT_NE(o.output.find("(****)"), std::string::npos);
  // The C and C++ libraries print such values in lower case by default, so the search does not
  // trip over INFANT in the headings.
  EXPECT_EQ(o.output.find("nan"), std::string::npos);
  EXPECT_EQ(o.output.find("inf"), std::string::npos);
}

}  // namespace
}  // namespace zelk
