/*
 * Tests the HTML page by parsing what the writer produced and comparing it with the fixed-layout
 * report, the raw estimates, or texts spelled out in the test. page_of runs input files through
 * reading, estimation and the writer, and cells_of turns the data cells into a map in which the
 * tests look figures up. Sample data comes from the ZELK_DATA folder, while odd or failing input
 * is written as small CSV files through the HtmlPageFiles fixture. The tests rely on the page's
 * exact attribute order and wording, so a change of markup must be matched here.
 */
#include "analysis/html_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "analysis/chart.h"
#include "batch/columns.h"
#include "batch/population.h"
#include "batch/population_estimation.h"
#include "engine/estimation.h"
#include "engine/records.h"

namespace zelk::analysis {
namespace {

namespace fs = std::filesystem;

TEST(ReportFigure, RoundsTheExactValueHalfAwayFromZero) {
  // Besides the halves, -0.04 to one place rounds to zero and must lose its minus sign, and 27
  // must be filled up to two places.
  struct Case {
    double value;
    int decimals;
    const char* shown;
  } cases[] = {
      {0.1235, 3, "0.123"},  // the double lies just below the half
      {0.0625, 3, "0.063"},  // an exact half goes away from zero
      {1987.25, 1, "1987.3"}, {27, 2, "27.00"}, {-0.04, 1, "0.0"}, {-1.25, 1, "-1.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(report_figure(c.value, c.decimals), c.shown) << c.value;
}

struct Page {
  std::string html;
  std::string report;  // the fixed-layout report of the same populations
};

// Each population is estimated once and the same result goes to both the page and the report, so a
// difference between them can come only from how they write it.
Page page_of(const std::vector<std::string>& files, PageOptions options = {}) {
  LoadedTables tables(ZELK_DATA);
  const auto inputs = open_inputs(files, -1);
  const auto writer = make_html_writer(std::move(options));
  Page page;
  writer->begin(page.html, inputs->identifier_names());
  records::StringSink report;
  Population p;
  bool first = true;
  while (inputs->next(p)) {
    const PopulationResult r = estimate_population(p, tables);
    writer->population(page.html, p, r, first);
    write_report(report, p.data, p.reading, r.estimation);
    first = false;
  }
  writer->end(page.html);
  page.report = report.text;
  return page;
}

// The page's cells: field/family/age group -> text.
std::map<std::string, std::string> cells_of(const std::string& html) {
  std::map<std::string, std::string> cells;
  // The attributes must come in this order. A cell without data-family leaves the second group
  // empty, which gives keys such as "P//20-24"; a cell of class "failed" does not match and is
  // absent from the map. The pattern itself contains )" and so needs a raw string with its own
  // delimiter.
  const std::regex cell(
      R"re(<td (?:class="outside" )?data-field="([a-z_0-9A-Z]+)"(?: data-family="([A-Z_]+)")? data-age-group="([0-9-]+)"[^>]*>([^<]*)</td>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), cell); it != std::sregex_iterator();
       ++it)
    cells[(*it)[1].str() + "/" + (*it)[2].str() + "/" + (*it)[3].str()] = (*it)[4];
  return cells;
}

// A report figure as the page writes it: a zero before the point, the table markers as words.
std::string as_page(std::string figure, bool measure) {
  // Only in the summary measures are .999 and .000 markers; a q(x) of .000 in a main table becomes
  // 0.000.
  if (measure && figure == ".999") return "above";
  if (measure && figure == ".000") return "below";
  if (figure.starts_with('.')) figure.insert(0, "0");
  return figure;
}

// Every figure of the fixed-layout report stands in the page, rounded alike: the q(x) and
// t(x) of the two sections' main tables, and the reference dates with q(1), 4q1 and q(5).
TEST(HtmlPage, ShowsTheReportsFiguresForEverySample) {
  for (int sample = 1; sample <= 6; ++sample) {
    const std::string file = std::string(ZELK_DATA) + "/CHILD" + std::to_string(sample) + ".DAT";
    SCOPED_TRACE(file);
    const Page page = page_of({file});
    const auto cells = cells_of(page.html);
    std::istringstream lines(page.report);
    std::string line;
    const std::regex age_line(R"(^   (\d\d-\d\d) (.*)$)");
    // The decimal form comes first because the first alternative that matches is taken: 1987.3
    // would otherwise be cut at 1987. No digit is required before the point, as in .123.
    const std::regex number(R"(-?\d*\.\d+|\d+)");
    // section counts the "AVERAGE NO." headings from -1, so rows before the first are skipped;
    // table 0 is a section's main table and 1 to 3 are its summaries.
    int section = -1, table = 0, row = 0, compared = 0;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("AVERAGE NO.") != std::string::npos) ++section, table = 0, row = 0;
      std::smatch m;
      if (section < 0 || !std::regex_match(line, m, age_line)) continue;
      const std::string age = m[1], rest = m[2];
      std::vector<std::string> numbers;
      for (auto it = std::sregex_iterator(rest.begin(), rest.end(), number);
           it != std::sregex_iterator(); ++it)
        numbers.push_back(it->str());
      // The report's first section holds families 6 to 9 and the next one 1 to 5, with the columns
      // of a row in this order.
      const std::vector<int> families =
          section == 0 ? std::vector<int>{6, 7, 8, 9} : std::vector<int>{1, 2, 3, 4, 5};
      for (std::size_t k = 0; k < families.size(); ++k) {
        const std::string family(family_name(families[k]));
        // ASSERT_EQ returns from this lambda alone, so a missing cell is reported and the rest of
        // the row is still compared.
        auto expect = [&](const std::string& field, const std::string& figure, bool measure) {
          // The averages belong to no family.
          const bool averages = field == "P" || field == "S" || field == "D";
          const std::string key = field + "/" + (averages ? "" : family) + "/" + age;
          ASSERT_EQ(cells.count(key), 1u) << key;
          EXPECT_EQ(cells.at(key), as_page(figure, measure)) << key;
          ++compared;
        };
        // Two numbers for each family follow the four shared ones: for k = 2, q is numbers[8] and
        // t is numbers[9]. P, S and D are compared once a row, x against every family's cell.
        if (table == 0) {  // P S D x, then q(x) t(x) for each family
          if (k == 0) {
            expect("P", numbers[0], false);
            expect("S", numbers[1], false);
            expect("D", numbers[2], false);
          }
          expect("x", numbers[3], false);
          expect("q", numbers[4 + 2 * k], false);
          expect("t", numbers[5 + 2 * k], false);
        } else {
          // Summary rows hold a pair for each family, the date and then the measure, so k = 2
          // reads numbers[4] and numbers[5].
          const char* measures[] = {"q1", "q4_1", "q5"};
          expect("reference_date", numbers[2 * k], false);
          expect(measures[table - 1], numbers[2 * k + 1], true);
        }
      }
      if (++row == 7) ++table, row = 0;
    }
    // 231 main figures and 378 summary figures make 609. Without this count, a report whose rows
    // were no longer recognised would pass with nothing compared.
    EXPECT_EQ(compared, 7 * (2 * 3 + 9 * 3) + 3 * 7 * 9 * 2);  // main tables, summaries
  }
}

// Per 1,000 births, every probability is q times 1000 to a tenth; the other figures stay.
TEST(HtmlPage, PerThousandShowsDeathsPer1000Births) {
  const std::string file = std::string(ZELK_DATA) + "/CHILD2.DAT";
  PageOptions per;
  per.per = 1000;
  const Page thousand = page_of({file}, per), plain = page_of({file});
  const auto cells = cells_of(thousand.html), plain_cells = cells_of(plain.html);
  ASSERT_EQ(cells.size(), plain_cells.size());
  LoadedTables tables(ZELK_DATA);
  const auto inputs = open_inputs({file}, -1);
  Population p;
  ASSERT_TRUE(inputs->next(p));
  const Estimates& e = estimate_population(p, tables).estimation.estimates;
  int compared = 0;
  for (const auto& [key, text] : cells) {
    const std::string field = key.substr(0, key.find('/'));
    const bool probability = field == "q" || field == "q1" || field == "q4_1" || field == "q5";
    if (!probability || text.ends_with("table")) {
      EXPECT_EQ(text, plain_cells.at(key)) << key;
      continue;
    }
    // In the key "q/WEST/20-24" the family starts at 2 and runs for 6 - 1 - 1 = 4 characters.
    const std::string family = key.substr(field.size() + 1, key.rfind('/') - field.size() - 1);
    // Names are turned back into numbers by trying each from 1; the loops end only on a match, so
    // the page must use the names of family_name and age_group_label.
    int f = 1, g = 1;
    while (family_name(f) != family) ++f;
    while (age_group_label(g) != key.substr(key.rfind('/') + 1)) ++g;
    const AgeGroupEstimate& a = e.at(f, g);
    const double q = field == "q" ? a.q : field == "q1" ? a.q1 : field == "q4_1" ? a.q4_1 : a.q5;
    // The expected figure comes from the unrounded estimate: 0.12344 must show as 123.4, where
    // scaling the plain page's 0.123 would give 123.0.
    EXPECT_EQ(text, report_figure(q * 1000, 1)) << key;
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d+\.\d)"))) << key << " " << text;
    ++compared;
  }
  // Asks for 126 of the at most 4 * 63 = 252 probability cells, so a loop that skipped them all
  // cannot pass.
  EXPECT_GE(compared, 9 * 7 * 2);
  EXPECT_NE(thousand.html.find("shown as deaths per 1,000 births."), std::string::npos);
  EXPECT_NE(thousand.html.find(">q(5) per 1,000 births</text>"), std::string::npos);
  EXPECT_EQ(plain.html.find("per 1,000"), std::string::npos);
}

// Gives each test a temporary folder named after the process, so that test programs running at the
// same time do not write over each other's files.
class HtmlPageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("zelk-html-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string write(const std::string& name, const std::string& bytes) {
    // The unnamed stream is closed at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return (folder_ / name).string();
  }
  fs::path folder_;
};

// Nothing outside the page: no script, no link to another file or address, and text from
// the data cannot make markup.
TEST_F(HtmlPageFiles, IsSelfContainedAndEscapesTheData) {
  std::string csv = "place,age_group,month,year,sex,parity,proportion_dead,title\n";
  for (int g = 0; g < 7; ++g)
    csv += "\"<script>alert(1)</script>\"," + std::string(age_group_label(g + 1)) + ",5,1992,2," +
           std::to_string(0.3 + 0.6 * g) + ",0." + std::to_string(10 + g) + ",\"A & B <i>x</i>\"\n";
  const Page page = page_of({write("odd.csv", csv), std::string(ZELK_DATA) + "/CHILD1.DAT"});
  // page_of gets no overview rows here; the overview's links to the sections would contain "href="
  // as well.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<iframe"})
    EXPECT_EQ(page.html.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.html.find("<h2>A &amp; B &lt;i&gt;x&lt;/i&gt;</h2>"), std::string::npos);
  EXPECT_NE(page.html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  std::size_t sections = 0, charts = 0;
  for (std::size_t at = page.html.find("<section class=\"population\""); at != std::string::npos;
       at = page.html.find("<section class=\"population\"", at + 1))
    ++sections;
  for (std::size_t at = page.html.find("<figure class=\"chart\">"); at != std::string::npos;
       at = page.html.find("<figure class=\"chart\">", at + 1))
    ++charts;
  EXPECT_EQ(sections, 2u);
  EXPECT_EQ(charts, 2u);
  EXPECT_TRUE(page.html.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(page.html.ends_with("</html>\n"));
}

// A population that fails a check keeps its input table, the cells the check names marked;
// it has no estimates and no chart.
TEST_F(HtmlPageFiles, APopulationThatFailsShowsWhy) {
  std::string csv = "region,age_group,month,year,sex,women,ceb,surviving\n";
  for (int g = 0; g < 7; ++g)
    csv += "East," + std::string(age_group_label(g + 1)) + ",13,1992,2,100,50,40\n";
  for (int g = 0; g < 7; ++g)
    csv += "West," + std::string(age_group_label(g + 1)) + ",7,1992,2,100,50," +
           (g == 2 ? "60" : "40") + "\n";
  const Page page = page_of({write("bad.csv", csv)});
  EXPECT_NE(page.html.find("<section class=\"population\" data-status=\"error\">"),
            std::string::npos);
  EXPECT_NE(page.html.find("bad.csv line 2, column month: 13 is not a month (1 to 12)</p>"),
            std::string::npos);
  EXPECT_NE(page.html.find("bad.csv line 11: surviving (60) is more than ceb (50)</p>"),
            std::string::npos);
  EXPECT_EQ(page.html.find("<svg "), std::string::npos);
  EXPECT_EQ(page.html.find("data-family="), std::string::npos);
  const std::regex failed(
      R"re(<td class="failed" data-field="([a-z]+)" data-age-group="([0-9-]+)")re");
  std::vector<std::string> marked;
  for (auto it = std::sregex_iterator(page.html.begin(), page.html.end(), failed);
       it != std::sregex_iterator(); ++it)
    marked.push_back((*it)[1].str() + " " + (*it)[2].str());
  // Exactly the two cells of West's failed check are marked, in page order; East's wrong month
  // marks none.
  EXPECT_EQ(marked, (std::vector<std::string>{"ceb 25-29", "surviving 25-29"}));
  EXPECT_EQ(cells_of(page.html).at("women//25-29"), "100");
}

// An age group without children ever born has no estimate: its rows say so and show no
// figure, and the chart draws nothing for it (nor counts it below the table).
TEST_F(HtmlPageFiles, AnAgeGroupWithoutChildrenShowsNoEstimate) {
  std::string csv = "region,age_group,month,year,sex,women,ceb,surviving\n";
  const char* born[7] = {"760", "2991", "4948", "6272", "6640", "0", "6226"};
  const char* alive[7] = {"673", "2607", "4272", "5287", "5515", "0", "4937"};
  for (int g = 0; g < 7; ++g)
    csv += "North," + std::string(age_group_label(g + 1)) + ",3,1990,1,3000," + born[g] + "," +
           alive[g] + "\n";
  const Page page = page_of({write("none.csv", csv)});
  const auto cells = cells_of(page.html);
  // at() throws for a missing key, so these cells must be present and empty, not left out.
  for (const char* field : {"reference_date", "q1", "q5"})
    EXPECT_EQ(cells.at(std::string(field) + "/WEST/40-44"), "") << field;
  EXPECT_EQ(cells.at("D//40-44"), "");
  EXPECT_NE(cells.at("q5/WEST/45-49"), "");
  EXPECT_NE(page.html.find("title=\"no children ever born in age group 40-44: no estimate of its "
                           "own\">none</td>"),
            std::string::npos);
  EXPECT_EQ(page.html.find("women 40-44"), std::string::npos);
  EXPECT_EQ(page.html.find("outside the model life tables"), std::string::npos);
}

}  // namespace
}  // namespace zelk::analysis
