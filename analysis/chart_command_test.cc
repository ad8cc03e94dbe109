// zelk chart and zelk report as a user runs them: options, outputs and errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "analysis/command.h"
#include "tests/support/file_bytes.h"

namespace zelk::analysis {
namespace {

namespace fs = std::filesystem;
using test_support::file_bytes;

// Two regions of one census (data type 1), the second with a woman count of 0 in one age
// group when `with_failure`.
std::string regions_csv(bool with_failure) {
  // Each string holds children ever born, children surviving and women for one age group, in the
  // order of `ages`. All regions share these numbers, so their estimates differ in name only.
  const char* rows[] = {"760,673,4876",   "2991,2607,4238", "4948,4272,3613", "6272,5287,3190",
                        "6640,5515,2756", "7134,5834,2606", "6226,4937,2226"};
  // The column order has to match the way rows are put together below. The title holds a comma and
  // is therefore quoted there.
  std::string csv = "region,age_group,month,year,sex,ceb,surviving,women,title\n";
  const char* ages[] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};
  for (const char* region : {"North", "Coast", "Hills"})
    for (int g = 0; g < 7; ++g) {
      std::string row = rows[g];
      if (with_failure && std::string(region) == "Hills" && g == 3) row = "6272,5287,0";
      csv += std::string(region) + "," + ages[g] + ",7,1985,3," + row + ",\"Census 1985, " +
             region + "\"\n";
    }
  return csv;
}

// What one run leaves behind: its exit status, the bytes it wrote to standard output, and its
// messages.
struct Outcome {
  int status;
  std::string out, err;
};

// Gives each test a folder of its own with three inputs: a good one, one with a population that
// fails its checks, and an empty one that cannot be read as data.
class ChartCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run side by side apart. The folder is
    // removed before it is made, so that leftovers of an earlier run with the same number cannot
    // change a count of files.
    folder_ = fs::temp_directory_path() /
              ("zelk-chart-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write("regions.csv", regions_csv(false));
    write("failing.csv", regions_csv(true));
    write("noheader.csv", "");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the next command reads it.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  // zelk with `args`, every FILE operand taken in the test's folder, the sample tables.
  Outcome zelk(std::vector<std::string> args) {
    // A leading "@" marks a name inside the test's folder, for outputs as well as inputs:
    // "@chart.svg" becomes the full path of chart.svg there.
    for (std::string& a : args)
      if (a.starts_with("@")) a = path(a.substr(1));
    // The tables go in right after the command's name and not at the end, so a case whose last
    // word is an option lacking its value still ends that way. `args` must hold at least one word.
    args.insert(args.begin() + 1, {"--tables", ZELK_DATA});
    const fs::path out_file = folder_ / "stdout";
    // Standard output is a real file descriptor here, truncated at each run so that nothing of the
    // run before is read back. The file stays in the folder and counts among its entries.
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::ostringstream err;
    Console console{-1, out, err, {}};
    const int status = command_main(args, console);
    ::close(out);
    // Read only after the descriptor is closed, when the command has finished writing.
    return {status, file_bytes(out_file), err.str()};
  }

  fs::path folder_;
};

TEST_F(ChartCommand, OptionsAndTheirErrors) {
  // Cases run in this order in one folder, so a chart.svg written by one case is still there for
  // the next ones. That is harmless here, as only the status and the two output streams are
  // compared.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of the message; empty: none
  } cases[] = {
      {{"chart", "--measure", "q9", "@regions.csv"}, 2, "unknown measure 'q9': q5, q1, q4_1 or q"},
      {{"chart", "--family", "WESTERN", "@regions.csv"}, 2, "unknown family 'WESTERN'"},
      {{"chart", "--family", "west", "--family"}, 2, "the option --family needs a value"},
      {{"chart", "-o", "@chart.gif", "@regions.csv"}, 2, "name a .svg, a .png or a .pdf file"},
      {{"chart", "--panels", "region", "@regions.csv"},
       2,
       "unknown panels 'region': family or population"},
      {{"chart", "--per", "100", "@regions.csv"}, 2, "--per takes 1000, not '100'"},
      {{"chart", "--panels", "population", "--scales", "free", "--per", "1000", "@regions.csv"},
       0,
       ""},
      {{"chart", "-o", "@chart.svg"}, 2, "no input FILE given"},
      {{"chart", "--colour", "red", "@regions.csv"}, 2, "unknown option --colour"},
      {{"chart", "-o", "@chart.svg", "@missing.csv"}, 2, "missing.csv"},
      {{"chart", "-o", "@chart.svg", "@noheader.csv"}, 2, "noheader.csv"},
      {{"chart", "-o", "@chart.svg", "@regions.csv"}, 0, ""},
      {{"chart", "-o", "@CHART.PNG", "--measure", "q4_1", "@regions.csv"}, 0, ""},
      {{"chart", "--family", "LATIN_AM", "--family", "latin am", "@regions.csv"}, 0, ""},
      {{"chart", "-o", "@chart.svg", "@failing.csv"},
       1,
       "failing.csv line 19, column women: 0 is not more than 0"},
      {{"report", "--html", "-o", "@page.html", "@noheader.csv"}, 2, "noheader.csv"},
      {{"report", "--html", "--measure", "q1", "@regions.csv"}, 2, "unknown option --measure"},
      {{"report", "--html", "-o", "@page.html", "@failing.csv"},
       1,
       "failing.csv line 19, column women: 0 is not more than 0"},
      {{"report", "@regions.csv"}, 0, ""},
      {{"chart", "--scale", "cubic", "@regions.csv"}, 2, "unknown scale 'cubic': linear or log"},
      {{"chart", "--scales", "loose", "@regions.csv"}, 2, "unknown scales 'loose': shared or free"},
      {{"chart", "--scale", "log", "--scales", "free", "@regions.csv"}, 0, ""},
      {{"report", "--family", "WEST", "@regions.csv"}, 2, "--family and --force go with --html"},
      {{"report", "--force", "@regions.csv"}, 2, "--family and --force go with --html"},
      {{"report", "--per", "1000", "@regions.csv"}, 2, "--per goes with --html"},
      {{"report", "--html", "--per", "1000", "@regions.csv"}, 0, ""},
      {{"report", "--html", "--family", "EAST", "--family", "LATIN_AM", "@regions.csv"}, 0, ""},
  };
  for (const Case& c : cases) {
    // The full command line is attached to each failure, since all cases share the same
    // expectations below.
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Outcome run = zelk(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty `err` is a strict demand: the run must say nothing at all, warnings included.
    // Otherwise the text has to occur somewhere in the messages.
    if (c.err.empty())
      EXPECT_EQ(run.err, "");
    else
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // Holds for usage errors and file errors alike: with status 2, not even the start of a chart
    // or page may reach standard output.
    if (c.status == 2) {
      EXPECT_EQ(run.out, "");
    }
  }
}

// A failed run leaves the old picture or page as it was and no staged file beside it.
TEST_F(ChartCommand, AFailedRunLeavesTheOldFile) {
  write("chart.svg", "old chart");
  write("page.html", "old page");
  // The good file comes first in both runs, so the failure arises with a readable input already
  // named, and the old output still has to survive.
  EXPECT_EQ(zelk({"chart", "-o", "@chart.svg", "@regions.csv", "@missing.csv"}).status, 2);
  EXPECT_EQ(zelk({"report", "--html", "-o", "@page.html", "@regions.csv", "@noheader.csv"}).status,
            2);
  EXPECT_EQ(file_bytes(folder_ / "chart.svg"), "old chart");
  EXPECT_EQ(file_bytes(folder_ / "page.html"), "old page");
  // A staged file left behind by either run would make this seven.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 6u);  // three CSVs, stdout and the two old files
}

TEST_F(ChartCommand, ThePictureFollowsTheNamesEnding) {
  // ASSERT rather than EXPECT, because the comparisons below would mean nothing without the files.
  // The mixed case of b.Png checks that the ending is matched in any case.
  ASSERT_EQ(zelk({"chart", "-o", "@a.svg", "@regions.csv"}).status, 0);
  ASSERT_EQ(zelk({"chart", "-o", "@b.Png", "@regions.csv"}).status, 0);
  const Outcome to_stdout = zelk({"chart", "@regions.csv"});
  EXPECT_TRUE(file_bytes(folder_ / "a.svg").starts_with("<?xml version=\"1.0\""));
  EXPECT_TRUE(file_bytes(folder_ / "b.Png").starts_with("\x89PNG\r\n\x1a\n"));
  // The same chart byte for byte, whether it goes to a file or to standard output; a file name or
  // a time of writing inside the SVG would break this.
  EXPECT_EQ(to_stdout.out, file_bytes(folder_ / "a.svg"));
}

// What a poppler tool says of a file.
std::string poppler(const std::string& tool, const fs::path& file) {
  // The quotes keep a path with spaces in one piece. Error output is merged in, so that when the
  // tool is not installed the shell's message shows up in the failed expectation.
  const std::string command = tool + " '" + file.string() + "' 2>&1";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  // Reads until fread returns 0, appending exactly the bytes received, so output longer than the
  // buffer comes through whole.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST_F(ChartCommand, APdfIsOnePageOfVectorsWithItsFontsEmbedded) {
  // Two different drawings, one with error bars in all families and one with a single family, and
  // the second also with its ending in capitals.
  ASSERT_EQ(zelk({"chart", "-o", "@chart.pdf", "--intervals", "@regions.csv"}).status, 0);
  ASSERT_EQ(zelk({"chart", "-o", "@small.PDF", "--family", "west", "@regions.csv"}).status, 0);
  for (const char* name : {"chart.pdf", "small.PDF"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(file_bytes(folder_ / name).starts_with("%PDF-"));
    const std::string info = poppler("pdfinfo", folder_ / name);
    // The newlines around the pattern tie it to a whole line of pdfinfo, so "Pages: 1" cannot
    // match the start of 10 or more.
    EXPECT_TRUE(std::regex_search(info, std::regex("\\nPages: +1\\n"))) << info;
    // Every font's "emb" column: yes; and there is a font (the text is text, not paths).
    const std::string fonts = poppler("pdffonts", folder_ / name);
    // Lines are picked by font type, which passes over the two heading lines that pdffonts prints
    // first.
    std::istringstream lines(fonts);
    std::string line;
    int listed = 0;
    while (std::getline(lines, line))
      if (line.find("TrueType") != std::string::npos || line.find("Type 1") != std::string::npos ||
          line.find("CID") != std::string::npos) {
        ++listed;
        // Anchored at the end of the line, since font names at its start vary: embedded, subset
        // and Unicode flags, then the two numbers of the object. Only the first flag has to be
        // yes.
        EXPECT_TRUE(
            std::regex_search(line, std::regex(" yes +(yes|no) +(yes|no) +[0-9]+ +[0-9]+$")))
            << line;
      }
    // Without this, a PDF with no fonts at all would pass, as the loop would have checked nothing.
    EXPECT_GE(listed, 1) << fonts;
  }
  // The page has the drawing's size: 3/4 point to its pixel.
  const std::string svg = zelk({"chart", "--family", "west", "@regions.csv"}).out;
  // The first width and height found in the SVG are those of the whole drawing. A width of 800
  // pixels has to give a page 600 points wide.
  std::smatch size;
  ASSERT_TRUE(std::regex_search(svg, size, std::regex("width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
  std::smatch page;
  const std::string info = poppler("pdfinfo", folder_ / "small.PDF");
  // Both numbers are captured from pdfinfo, which prints rounded values; hence the tolerance of
  // 0.01 in the comparison.
  ASSERT_TRUE(std::regex_search(info, page, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")));
  EXPECT_NEAR(std::stod(page[1]), std::stod(size[1]) * 0.75, 0.01);
  EXPECT_NEAR(std::stod(page[2]), std::stod(size[2]) * 0.75, 0.01);
}

TEST_F(ChartCommand, PopulationPanelsAreNamedByTheLegendsNames) {
  const Outcome run =
      zelk({"chart", "--panels", "population", "--family", "north", "@regions.csv"});
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> panels;
  // The mark includes the family, so only panels drawn for NORTH are collected; a panel for
  // another family would leave the list short.
  const std::string mark = "class=\"plot-area\" data-family=\"NORTH\" data-population=\"";
  for (std::size_t at = run.out.find(mark); at != std::string::npos;
       at = run.out.find(mark, at + 1)) {
    // The name runs from the end of the mark to the next double quote, which closes the attribute.
    const std::size_t start = at + mark.size();
    panels.push_back(run.out.substr(start, run.out.find('"', start) - start));
  }
  // The panels stand in the order of the input, not in alphabetical order, which would put Coast
  // first.
  EXPECT_EQ(panels, (std::vector<std::string>{"Census 1985, North", "Census 1985, Coast",
                                              "Census 1985, Hills"}));
}

// Counts the places where `part` begins. The search moves on by one character, so overlapping
// finds count as well: "aa" occurs twice in "aaa".
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// An overview above the sections of a page of several populations, linked both ways; past
// six populations it draws a panel for each.
TEST_F(ChartCommand, APageOfSeveralPopulationsOpensWithAnOverview) {
  // Cut just after the line break before the first Coast row, which leaves the header and the
  // seven rows of North: a file of one population.
  std::string one = regions_csv(false);
  one = one.substr(0, one.find("\nCoast,") + 1);
  write("one.csv", one);
  // The three files lie on both sides of each limit: one population has no overview, three have a
  // table without panels, and eight, being more than six, have both.
  struct Case {
    std::string file;
    int rows, panels;  // in the overview
  } cases[] = {{path("one.csv"), 0, 0},
               {path("regions.csv"), 3, 0},
               {std::string(ZELK_DATA) + "/regions.csv", 8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome run = zelk({"report", "--html", "--family", "south", c.file});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& page = run.out;
    // The opening tag is counted, not just looked for, so a second overview would fail too.
    EXPECT_EQ(count(page, "<section class=\"overview\" id=\"overview\">"), c.rows ? 1 : 0);
    EXPECT_EQ(count(page, "<a href=\"#overview\">"), c.rows);
    // Each population has to be linked from the overview exactly once and own exactly one section
    // with that id; the links back are counted just above.
    for (int i = 1; i <= c.rows; ++i) {
      const std::string id = "population-" + std::to_string(i);
      EXPECT_EQ(count(page, "<a href=\"#" + id + "\">"), 1) << id;
      EXPECT_EQ(count(page, "<section class=\"population\" id=\"" + id + "\""), 1) << id;
    }
    EXPECT_EQ(count(page, "<figure class=\"chart overview-chart\">"), c.panels ? 1 : 0);
    // The sections below carry charts with the same panel marks, so only the text from the
    // overview's figure to its closing tag is searched. With no such figure the string is empty
    // and the count is 0, as the first two cases expect.
    const std::size_t chart = page.find("overview-chart");
    const std::string overview_chart =
        chart == std::string::npos ? "" : page.substr(chart, page.find("</figure>", chart) - chart);
    EXPECT_EQ(count(overview_chart, "class=\"plot-area\" data-family=\"SOUTH\" data-population="),
              c.panels);
    // The sentence names the family given with --family, and has to be absent from the page
    // without an overview.
    EXPECT_EQ(page.find("placed in the SOUTH (Coale-Demeny) model") != std::string::npos,
              c.rows > 0);
  }
}

TEST_F(ChartCommand, FamiliesAreThePanelsInTheOrderGivenOnce) {
  // Asks for WEST twice in different case, with north in between: the repeat must add no panel,
  // and the order has to be that of the first mention.
  const Outcome run =
      zelk({"chart", "--family", "WEST", "--family", "north", "--family", "West", "@regions.csv"});
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> panels;
  const std::string mark = "class=\"plot-area\" data-family=\"";
  // Moving on by one character from the last match is enough, since the mark cannot overlap
  // itself.
  for (std::size_t at = run.out.find(mark); at != std::string::npos;
       at = run.out.find(mark, at + 1)) {
    const std::size_t start = at + mark.size();
    panels.push_back(run.out.substr(start, run.out.find('"', start) - start));
  }
  EXPECT_EQ(panels, (std::vector<std::string>{"WEST", "NORTH"}));
}

TEST_F(ChartCommand, APopulationThatFailsIsNamedAndTheOthersDrawn) {
  const Outcome run = zelk({"chart", "--family", "WEST", "@failing.csv"});
  // A chart is still written, so the status is 1 and not the 2 of a run that writes nothing.
  EXPECT_EQ(run.status, 1);
  // Its place named once, as zelk estimate names it.
  EXPECT_NE(run.err.find("failing.csv line 19, column women: "), std::string::npos) << run.err;
  // The plural form would be a second mention of where the population stands in the file.
  EXPECT_EQ(run.err.find("failing.csv lines"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Not estimated (failed its checks): Census 1985, Hills."),
            std::string::npos);
  // Both directions are checked: a good population is drawn, and the failed one appears in the
  // note alone, not as a series.
  EXPECT_NE(run.out.find("data-population=\"Census 1985, North\""), std::string::npos);
  EXPECT_EQ(run.out.find("data-population=\"Census 1985, Hills\""), std::string::npos);
}

// Tables combined at the user's own sex ratio at birth are named so wherever the tables are.
TEST_F(ChartCommand, ASexRatioAtBirthOfOnesOwnIsNamedWithTheTables) {
  // Only the part up to the ratio is compared, so the words that follow it may change without
  // breaking the test.
  const std::string named = "both sexes combined from the male and female tables at 1.05 boys";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"chart"}, std::vector<std::string>{"report", "--html"}}) {
    std::vector<std::string> args = command;
    // Appended last on purpose: the erase below counts back from the end.
    args.insert(args.end(), {"--srb", "1.05", "@regions.csv"});
    const Outcome with = zelk(args);
    EXPECT_EQ(with.status, 0) << with.err;
    EXPECT_NE(with.out.find(named), std::string::npos) << command[0];
    // The last three words are --srb, 1.05 and the file. Removing the first two of them leaves the
    // same command with the tables' default ratio, which must not be announced.
    args.erase(args.end() - 3, args.end() - 1);
    EXPECT_EQ(zelk(args).out.find("boys to a girl"), std::string::npos) << command[0];
  }
}

TEST_F(ChartCommand, ReportWithoutHtmlIsTheFixedLayoutReport) {
  const Outcome report = zelk({"report", "@regions.csv"});
  const Outcome estimate = zelk({"estimate", "--format", "report", "@regions.csv"});
  EXPECT_EQ(report.status, 0);
  // Guards the comparison below, which two empty outputs would also pass.
  EXPECT_FALSE(report.out.empty());
  EXPECT_EQ(report.out, estimate.out);
}

// `count` populations, each the first region of regions_csv under its own name.
std::string many_populations(int count) {
  // Built from regions_csv so that the columns stay the same as in the small files.
  const std::string one = regions_csv(false);
  std::istringstream lines(one);
  std::string header, line, rows;
  std::getline(lines, header);
  // Takes the seven rows of the first region and drops its name up to the first comma, so that
  // each row begins with ",15-19," or the like and accepts a new name in front.
  for (int g = 0; g < 7 && std::getline(lines, line); ++g)
    rows += line.substr(line.find(',')) + "\n";
  std::string csv = header + "\n";
  for (int i = 0; i < count; ++i) {
    const std::string name = "R" + std::to_string(i);
    // Walks through the seven rows, putting the name before each: population 0 gets
    // "R0,15-19,...". `end` lies past the line break, so the break is copied and the loop stops
    // exactly at the end of the text.
    for (std::size_t at = 0; at < rows.size();) {
      const std::size_t end = rows.find('\n', at) + 1;
      csv += name + rows.substr(at, end - at);
      at = end;
    }
  }
  return csv;
}

// Past 500 populations a warning names --family and the size, before the file is in
// place; past 20000 nothing is written unless forced.
TEST_F(ChartCommand, LargeChartsAndPagesAreWarnedOfOrRefused) {
  // Each file is the smallest that passes its bound: 500 populations would give no warning and
  // 20000 would not be refused.
  write("501.csv", many_populations(501));
  write("20001.csv", many_populations(20001));
  const Outcome warned = zelk({"chart", "-o", "@chart.svg", "@501.csv"});
  EXPECT_EQ(warned.status, 0);
  EXPECT_NE(warned.err.find("zelk: warning: 501 populations in one chart make "), std::string::npos)
      << warned.err;
  // All families are shown in this run, so the advice names --family; the page below shows one
  // family and gets the other wording.
  EXPECT_NE(warned.err.find("MB of SVG; --family FAMILY keeps fewer of the 9 families"),
            std::string::npos)
      << warned.err;
  // A warning is no refusal: the chart is in place and the status is 0.
  EXPECT_TRUE(fs::exists(folder_ / "chart.svg"));
  const Outcome page =
      zelk({"report", "--html", "--family", "WEST", "-o", "@page.html", "@501.csv"});
  EXPECT_EQ(page.status, 0);
  EXPECT_NE(page.err.find("warning: 501 populations on one page make about "), std::string::npos)
      << page.err;
  EXPECT_NE(page.err.find("split the input (--family keeps one family already)"),
            std::string::npos);
  // Three populations stay far below the bound, so the run must be silent.
  EXPECT_EQ(zelk({"chart", "-o", "@small.svg", "@regions.csv"}).err, "");

  // Covers a chart and a page going to a file, and a page going to standard output, where bytes
  // already sent could not be taken back.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"chart", "-o", "@big.svg", "@20001.csv"},
        std::vector<std::string>{"report", "--html", "-o", "@big.html", "@20001.csv"},
        std::vector<std::string>{"report", "--html", "@20001.csv"}}) {
    const Outcome refused = zelk(args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("20001 populations"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("are more than 20000: --family FAMILY keeps fewer"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--force writes them all the same"), std::string::npos);
    // Matters most for the last case: the count has to be known before the first line of the page
    // is sent.
    EXPECT_EQ(refused.out, "");
  }
  // The refused runs may not leave even an empty file under the target's name. This also has to be
  // checked before the forced run below, which writes big.svg.
  EXPECT_FALSE(fs::exists(folder_ / "big.svg"));
  EXPECT_FALSE(fs::exists(folder_ / "big.html"));
  // Restricted to one family to keep the picture smaller. --force lifts the refusal but not the
  // warning.
  const Outcome forced =
      zelk({"chart", "--force", "--family", "WEST", "-o", "@big.svg", "@20001.csv"});
  EXPECT_EQ(forced.status, 0);
  EXPECT_NE(forced.err.find("warning: 20001 populations in one chart"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder_ / "big.svg"));
}

// The page's families are those asked for: their tables and chart panels, and a model
// system's heading only above tables of its own.
TEST_F(ChartCommand, ThePageShowsTheFamiliesAsked) {
  const Outcome run =
      zelk({"report", "--html", "--family", "WEST", "--family", "north", "@regions.csv"});
  ASSERT_EQ(run.status, 0);
  // Hides the free function of the same name inside this test; it searches the output of this one
  // run.
  auto count = [&](const std::string& mark) {
    std::size_t n = 0;
    for (std::size_t at = run.out.find(mark); at != std::string::npos;
         at = run.out.find(mark, at + 1))
      ++n;
    return n;
  };
  // Three of each, one per population, and six in all: the total shows that no third family has
  // tables.
  EXPECT_EQ(count("<div class=\"family\" data-family=\"WEST\">"), 3u);
  EXPECT_EQ(count("<div class=\"family\" data-family=\"NORTH\">"), 3u);
  EXPECT_EQ(count("<div class=\"family\" data-family="), 6u);
  // Two panels in each of three sections. An overview of three populations draws no panels, so it
  // adds none to the count.
  EXPECT_EQ(count("class=\"plot-area\""), 6u);
  // WEST and NORTH both belong to the Coale-Demeny system, so its heading stands once per
  // population and that of the other system not at all.
  EXPECT_EQ(count("Tessaravendill models"), 0u);
  EXPECT_EQ(count("Coale-Demeny models"), 3u);
}

TEST_F(ChartCommand, HelpNamesTheCommandsAndTheirOptions) {
  // The spaces around the names look for entries in the list of commands, not for the words
  // somewhere in a sentence.
  const Outcome top = zelk({"--help"});
  EXPECT_NE(top.out.find("  chart "), std::string::npos);
  EXPECT_NE(top.out.find("  report "), std::string::npos);
  const Outcome chart = zelk({"chart", "--help"});
  EXPECT_EQ(chart.status, 0);
  // Takes in options from the chart's own list as well as --output and --tables, which are not
  // among its own entries, so losing a shared list would show here.
  for (const char* option : {"--measure", "--family", "--title", "--scale", "--scales", "--force",
                             "--output", "--tables"})
    EXPECT_NE(chart.out.find(option), std::string::npos) << option;
  EXPECT_NE(zelk({"report", "--help"}).out.find("--html"), std::string::npos);
}

}  // namespace
}  // namespace zelk::analysis
