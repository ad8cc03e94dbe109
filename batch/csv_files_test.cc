// Tidy CSV files as R, Stata and spreadsheets write them, through zelk estimate: sorted rows,
// misspelt columns, missing values, other delimiters, and check failures named by line and
// column, each with the other populations estimated as before.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "batch/batch_test_support.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::data_folder;
using testing::Process;
using testing::run_zelk;
using testing::TempFolder;

using Rows = std::vector<std::map<std::string, std::string>>;

const char* const kGroups[7] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The estimates of a run by population (identifiers and sex), family and age group, each
// with every column but the population's number: the same whatever the rows' order.
std::map<std::string, std::string> by_estimate(const Rows& rows) {
  std::map<std::string, std::string> out;
  for (const auto& row : rows) {
    std::string key =
        row.at("region") + "|" + row.at("sex") + "|" + row.at("family") + "|" + row.at("age_group");
    std::string rest;
    for (const auto& [column, value] : row)
      if (column != "population") rest += column + "=" + value + ";";
    out[key] = rest;
  }
  return out;
}

// Rows of a population of data type 2 (women, ceb, dead), one age group a row; `change`
// gives a row's fields by age group index, and the mean age stands on every row.
struct Population2 {
  Population2(std::string region_, std::string mean_age_ = "27")
      : region(std::move(region_)), mean_age(std::move(mean_age_)) {}
  std::string region;
  std::string mean_age;
  std::string women = "1000";
  std::string ceb = "2000";
  std::string dead = "200";
  int odd_group = -1;  // the row whose values below replace those above
  std::string odd_women, odd_ceb, odd_dead;
};

const std::string kHeader2 = "region,age_group,month,year,sex,mean_age,women,ceb,dead\n";

std::string rows2(const Population2& p) {
  std::string text;
  for (int g = 0; g < 7; ++g) {
    const bool odd = g == p.odd_group;
    text += p.region + "," + kGroups[g] + ",7,1980,female," + p.mean_age + "," +
            (odd ? p.odd_women : p.women) + "," + (odd ? p.odd_ceb : p.ceb) + "," +
            (odd ? p.odd_dead : p.dead) + "\n";
  }
  return text;
}

class CsvFiles : public ::testing::Test {
 protected:
  Process zelk(std::vector<std::string> args, const std::string& in = "") {
    args.insert(args.begin() + 1, {"--tables", data_folder().string()});
    return run_zelk(args, folder, in);
  }
  TempFolder folder;
};

// The sample file sorted as R's arrange() or a tabulation leaves it: by region, age group and
// sex, so that each region's two sexes interleave.
TEST_F(CsvFiles, SortedRowsGiveTheSameEstimates) {
  const std::string original = read_file(data_folder() / "regions.csv");
  std::istringstream in(original);
  std::string header, line;
  std::getline(in, header);
  std::vector<std::string> lines;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  // region,sex,age_group,... : sort on region, then age group, then sex.
  auto key = [](const std::string& l) {
    std::vector<std::string> f;
    std::string field;
    std::istringstream s(l);
    while (std::getline(s, field, ',')) f.push_back(field);
    return f[0] + "|" + f[2] + "|" + f[1];
  };
  std::stable_sort(lines.begin(), lines.end(),
                   [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  std::string sorted = header + "\n";
  for (const std::string& l : lines) sorted += l + "\n";
  folder.write("sorted.csv", sorted);
  folder.write("regions.csv", original);

  const Process a = zelk({"estimate", "regions.csv"});
  const Process b = zelk({"estimate", "sorted.csv"});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const Rows rows = csv_rows(b.out);
  ASSERT_EQ(rows.size(), 8u * 63);
  EXPECT_EQ(by_estimate(rows), by_estimate(csv_rows(a.out)));
  EXPECT_EQ(rows.front().at("population"), "1");
  EXPECT_EQ(rows.back().at("population"), "8");
}

TEST_F(CsvFiles, ColumnNames) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // before the file
    std::string header;             // in place of mean_age
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"mean_agee",
       {},
       "mean_agee",
       2,
       "zelk estimate: t.csv line 1: the column \"mean_agee\" is not known; it looks like "
       "mean_age misspelt"},
      {"titel", {}, "titel", 2, "the column \"titel\" is not known; it looks like title"},
      {"a name of fewer than 5 letters is an identifier", {}, "sexe", 0, ""},
      {"a known name with more after it",
       {},
       "mean_age_at_birth",
       2,
       "the column \"mean_age_at_birth\" is not known; it looks like mean_age"},
      {"an unknown column is an identifier", {}, "notes", 0, ""},
      {"--id names it", {"--id", "region,mean_agee"}, "mean_agee", 0, ""},
      {"--id leaves it out",
       {"--id", "region"},
       "notes",
       2,
       "zelk estimate: t.csv line 1: the column \"notes\" is neither a column zelk knows nor "
       "one --id names"},
  };
  for (const Case& c : cases) {
    std::string header = kHeader2;
    header.replace(header.find("mean_age"), 8, c.header);
    folder.write("t.csv", header + rows2({"A"}) + rows2({"B"}));
    std::vector<std::string> args = {"estimate"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("t.csv");
    const Process p = zelk(args);
    EXPECT_EQ(p.status, c.status) << c.what << ": " << p.err;
    EXPECT_NE(p.err.find(c.err), std::string::npos) << c.what << ": " << p.err;
    if (c.status == 0) {
      EXPECT_EQ(csv_rows(p.out).size(), 2u * 63) << c.what;
    } else {
      EXPECT_EQ(p.out, "") << c.what;
    }
  }
  // The other data columns' misspellings too.
  for (const char* header : {"womne", "proportion_ded"}) {
    folder.write("u.csv", std::string(header) + "," + kHeader2 + "x," + rows2({"A"}).substr(0, 0));
    const Process p = zelk({"estimate", "u.csv"});
    EXPECT_EQ(p.status, 2) << header;
    EXPECT_NE(p.err.find("the column \"" + std::string(header) + "\" is not known"),
              std::string::npos)
        << p.err;
  }
}

// Missing values, and the check failures of a population, each named by line and column;
// the populations around it are estimated as before.
TEST_F(CsvFiles, MissingValuesAndCheckFailures) {
  struct Case {
    const char* what;
    Population2 bad;
    int status;
    std::string message;  // of the population between A and C
  };
  // Population B with one row's women, ceb and dead changed.
  auto odd = [](int group, std::string women, std::string ceb, std::string dead) {
    Population2 p = {"B"};
    p.odd_group = group;
    p.odd_women = std::move(women), p.odd_ceb = std::move(ceb), p.odd_dead = std::move(dead);
    return p;
  };
  const Population2 more_dead = odd(3, "1000", "355", "412");
  const Case cases[] = {
      {"NA mean age", {"B", "NA"}, 0, ""},
      {". mean age", {"B", "."}, 0, ""},
      {"NaN mean age", {"B", " nan "}, 0, ""},
      {"NA in a data column", odd(0, "1000", "2000", "NA"), 1,
       "t.csv line 9, column dead: no value"},
      {"a negative count", odd(2, "1000", "2000", "-353"), 1,
       "t.csv line 11, column dead: -353 is negative"},
      {"more dead than born", more_dead, 1, "t.csv line 12: dead (412) is more than ceb (355)"},
      {"no women", odd(6, "0", "2000", "200"), 1,
       "t.csv line 15, column women: 0 is not more than 0"},
      {"a mean age out of range", {"B", "61"}, 1, "t.csv lines 9-15: mean_age 61 is outside 15-50"},
  };
  for (const Case& c : cases) {
    folder.write("t.csv", kHeader2 + rows2({"A"}) + rows2(c.bad) + rows2({"C"}));
    const Process p = zelk({"estimate", "t.csv"});
    EXPECT_EQ(p.status, c.status) << c.what << ": " << p.err;
    const Rows rows = csv_rows(p.out);
    const std::size_t bad_rows = c.status == 0 ? 63 : 1;
    ASSERT_EQ(rows.size(), 63 + bad_rows + 63) << c.what;
    EXPECT_NE(rows[0].at("status"), "error") << c.what;
    EXPECT_EQ(rows[63 + bad_rows].at("region"), "C") << c.what;
    EXPECT_EQ(rows[63 + bad_rows].at("q"), rows[0].at("q")) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(rows[63].at("mean_age_default"), "TRUE") << c.what;
      EXPECT_EQ(rows[0].at("mean_age_default"), "FALSE") << c.what;
    } else {
      EXPECT_EQ(rows[63].at("status"), "error") << c.what;
      EXPECT_EQ(rows[63].at("message"), c.message) << c.what;
      EXPECT_EQ(p.err,
                "zelk: " + c.message + "\nzelk: identifier columns: region (--id names them)\n")
          << c.what;
    }
  }
  // JSON carries the same message, and null for what a failed population lacks.
  folder.write("t.csv", kHeader2 + rows2(more_dead));
  const Process json = zelk({"estimate", "-f", "json", "t.csv"});
  EXPECT_NE(json.out.find("\"message\":\"t.csv line 5: dead (412) is more than ceb (355)\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"population\":1,"), std::string::npos);
}

// A file and its twins with semicolons (and decimal commas) or tabs read the same.
TEST_F(CsvFiles, Delimiters) {
  const std::string comma =
      "region,age_group,month,year,sex,parity,proportion_dead,title\n"
      "A,15-19,3,1990,2,0.18,0.052,\"A, B\"\n"
      "A,20-24,3,1990,2,1.05,0.061,\n"
      "A,25-29,3,1990,2,2.21,0.069,\n"
      "A,30-34,3,1990,2,3.22,0.077,\n"
      "A,35-39,3,1990,2,4.02,0.089,\n"
      "A,40-44,3,1990,2,4.65,0.102,\n"
      "A,45-49,3,1990,2,5.01,0.12,\n";
  auto twin = [&](char delimiter, bool decimal_comma) {
    std::string text;
    bool quoted = false;
    for (char c : comma) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted)
        text += delimiter;
      else if (c == '.' && decimal_comma && !quoted)
        text += ',';
      else
        text += c;
    }
    return text;
  };
  folder.write("comma.csv", comma);
  folder.write("semicolon.csv", twin(';', true));
  folder.write("semicolon-points.csv", twin(';', false));
  folder.write("tab.csv", twin('\t', false));
  folder.write("tab.txt", twin('\t', false));  // recognised by its header, not its name
  const Process base = zelk({"estimate", "comma.csv"});
  ASSERT_EQ(base.status, 0) << base.err;
  for (const char* file : {"semicolon.csv", "semicolon-points.csv", "tab.csv", "tab.txt"}) {
    const Process p = zelk({"estimate", file});
    EXPECT_EQ(p.status, 0) << file << ": " << p.err;
    EXPECT_EQ(p.out, base.out) << file;
  }
  const Process told = zelk({"estimate", "--delimiter", ";", "semicolon.csv"});
  EXPECT_EQ(told.out, base.out);
  const Process tab = zelk({"estimate", "--delimiter", "tab", "tab.csv"});
  EXPECT_EQ(tab.out, base.out);
  // With tabs a comma is no decimal point: "1,05" could as well be a thousand and five.
  folder.write("tab-commas.csv", twin('\t', true));
  const Process commas = zelk({"estimate", "tab-commas.csv"});
  EXPECT_EQ(commas.status, 1);
  EXPECT_NE(commas.err.find("column parity: \"0,18\" is not a number"), std::string::npos)
      << commas.err;
  // Told wrong, the header has no age_group; an unknown delimiter is a usage error.
  EXPECT_EQ(zelk({"estimate", "--delimiter", ",", "semicolon.csv"}).status, 2);
  const Process unknown = zelk({"estimate", "--delimiter", "|", "comma.csv"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown delimiter '|'"), std::string::npos) << unknown.err;
}

// Populations that share their identifiers stay apart by their number.
TEST_F(CsvFiles, RepeatedIdentifiersAreNumbered) {
  folder.write("t.csv", kHeader2 + rows2({"A"}) + rows2({"A", "30"}));
  folder.write("u.csv", kHeader2 + rows2({"A"}));
  const Process p = zelk({"estimate", "t.csv", "u.csv"});
  ASSERT_EQ(p.status, 0) << p.err;
  const Rows rows = csv_rows(p.out);
  ASSERT_EQ(rows.size(), 3u * 63);
  EXPECT_EQ(rows[0].at("population"), "1");
  EXPECT_EQ(rows[63].at("population"), "2");
  EXPECT_EQ(rows[63].at("mean_age"), "30");
  EXPECT_EQ(rows[126].at("population"), "3");  // numbered across the run's inputs
}

}  // namespace
}  // namespace zelk::analysis

namespace zelk::analysis {
namespace {

// --family keeps the rows of the families named, in the report's order; --output-delimiter ;
// writes the same fields with semicolons and decimal commas, which zelk reads back as they are.
TEST_F(CsvFiles, FamiliesAndTheOutputDelimiter) {
  folder.write("regions.csv", read_file(data_folder() / "regions.csv"));
  const Process all = zelk({"estimate", "regions.csv"});
  const Process some = zelk({"estimate", "--family", "west,NORTH", "regions.csv"});
  ASSERT_EQ(some.status, 0) << some.err;
  Rows expected;
  for (const auto& row : csv_rows(all.out))
    if (row.at("family") == "NORTH" || row.at("family") == "WEST") expected.push_back(row);
  EXPECT_EQ(csv_rows(some.out), expected);
  const Process summary = zelk({"estimate", "--summary", "--family", "GENERAL", "regions.csv"});
  for (const auto& row : csv_rows(summary.out)) EXPECT_EQ(row.at("family"), "GENERAL");

  const Process semicolons = zelk({"estimate", "--output-delimiter", ";", "regions.csv"});
  ASSERT_EQ(semicolons.status, 0) << semicolons.err;
  std::string points = semicolons.out;  // no field holds a semicolon or a quote here
  for (char& c : points) c = c == ',' ? '.' : c == ';' ? ',' : c;
  const Rows read = csv_rows(points);
  const Rows plain = csv_rows(all.out);
  ASSERT_EQ(read.size(), plain.size());
  for (std::size_t r = 0; r < read.size(); ++r)
    for (const auto& [column, value] : plain[r]) {
      if (column != "title") {
        EXPECT_EQ(read[r].at(column), value) << column << ", row " << r + 1;
      }
    }

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"estimate", "--family", "EASTERN", "regions.csv"},
        {"estimate", "--family", "WEST", "-f", "report", "regions.csv"},
        {"estimate", "--output-delimiter", "|", "regions.csv"},
        {"estimate", "--output-delimiter", ";", "-f", "json", "regions.csv"}})
    EXPECT_EQ(zelk(bad).status, 2) << bad[2];
}

}  // namespace
}  // namespace zelk::analysis
