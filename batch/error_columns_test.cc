// The sampling error columns of `zelk estimate` and its summary: the counts of every data
// type, the women of the averages, the design factor, the confidence, interval ends outside
// the table, and the summary recomputed from the estimates of the same run.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>

#include "batch/batch_test_support.h"
#include "engine/sampling_error.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::data_folder;
using testing::field_number;
using testing::Process;
using testing::run_zelk;
using testing::TempFolder;
using CsvRow = std::map<std::string, std::string>;

// Builds CSV input from one set of counts, runs zelk on it and checks the sampling error columns
// largely against one another: between data types, between a run and its rescaled twin, and
// between the summary and the estimates it averages. kGroups, kWomen, kBorn and kDead are parallel
// arrays by age group; counts_csv turns them into text, and ErrorColumns::estimate passes that
// text through the program and returns rows keyed by region, family and age group. Expected widths
// come from the engine's normal_z and logit_interval. check_summary repeats the averaging from
// plain estimate rows.
const char* const kGroups[7] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};
// Survey-sized counts: women, children ever born, children dead.
const double kWomen[7] = {410, 380, 350, 330, 300, 270, 240};
const double kBorn[7] = {115, 530, 940, 1210, 1420, 1500, 1460};
const double kDead[7] = {14, 63, 131, 187, 240, 283, 297};

// to_chars writes the shortest digits that read back as the same double, so a quotient such as
// 115/410 loses nothing on its way into the CSV. It writes no terminating zero, hence the string
// built from two pointers.
std::string text(double v) {
  char digits[32];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

// The same counts as each data type gives them, one population per data type (the region
// names it), with a deft column where `deft` is not empty and a women column for the
// averages when `women` is true.
std::string counts_csv(const std::vector<int>& types, bool women, const std::string& deft = "") {
  // With no types the result is this header alone; two tests use its length to cut the header off
  // a second table before joining it to a first.
  std::string csv =
      "region,age_group,month,year,sex,women,ceb,surviving,dead,parity,proportion_dead,"
      "average_surviving,deft\n";
  for (int type : types)
    for (int g = 0; g < 7; ++g) {
      const double n = kWomen[g], b = kBorn[g], c = kDead[g];
      // Counts (types 1 to 3) carry their women in every case; the averages (4 and 5) carry them
      // only on request, which decides whether they can have errors.
      std::string w = type <= 3 || women ? text(n) : "";
      std::string fields[7];  // ceb, surviving, dead, parity, proportion_dead, average_surviving
      if (type == 1) fields[0] = text(b), fields[1] = text(b - c);
      if (type == 2) fields[0] = text(b), fields[2] = text(c);
      if (type == 3) fields[1] = text(b - c), fields[2] = text(c);
      // For 15-19, type 4 gives parity 115/410 and proportion dead 14/115; type 5 gives the same
      // parity and (115 - 14)/410 surviving. Either pair leads back to the same share of children
      // dead.
      if (type >= 4) fields[3] = text(b / n);
      if (type == 4) fields[4] = text(c / b);
      if (type == 5) fields[5] = text((b - c) / n);
      csv += "T" + std::to_string(type) + "," + kGroups[g] + ",6,2000,both," + w;
      for (int f = 0; f < 6; ++f) csv += "," + fields[f];
      // The factor stands in the 30-34 row alone and the other six leave it empty, so a test that
      // passes one also checks that a single row speaks for its whole population.
      csv += "," + (g == 3 ? deft : std::string()) + "\n";
    }
  return csv;
}

// GoogleTest constructs the fixture anew for each test, so files written by one test are not found
// by the next.
class ErrorColumns : public ::testing::Test {
 protected:
  Process zelk(const std::vector<std::string>& args, const std::string& in = "") {
    return run_zelk(args, folder, in);
  }
  // The CSV rows of an estimate run that must succeed, by region, family and age group.
  std::map<std::string, CsvRow> estimate(const std::vector<std::string>& options,
                                         const std::string& in) {
    std::vector<std::string> args = {"estimate"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("-");
    const Process p = zelk(args, in);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed run is
    // recorded here and its output still parsed.
    EXPECT_EQ(p.status, 0) << p.err;
    std::map<std::string, CsvRow> rows;
    // std::move is only a cast: the row is emptied by the assignment, after the key has been built
    // from it. Keys look like "T1 NORTH 15-19".
    for (CsvRow& r : csv_rows(p.out))
      rows[r.at("region") + " " + r.at("family") + " " + r.at("age_group")] = std::move(r);
    return rows;
  }
  TempFolder folder;
};

// deft is not among these, because it stays filled in rows where all of these are empty.
const std::vector<std::string> kErrorColumns = {"q_se",     "q_lower",    "q_upper",    "q1_lower",
                                                "q1_upper", "q4_1_lower", "q4_1_upper", "q5_lower",
                                                "q5_upper", "q5_se"};

TEST_F(ErrorColumns, EveryDataTypeOfTheSameCountsGivesTheSameErrors) {
  const auto rows = estimate({}, counts_csv({1, 2, 3, 4, 5}, true));
  // Each population has nine families times seven age groups, 63 rows. Equal keys would overwrite
  // one another in the map, so the size also proves them distinct.
  ASSERT_EQ(rows.size(), 5u * 63);
  const double z = normal_z(0.95);
  for (const std::string family : {"NORTH", "WEST", "LATIN_AM", "GENERAL"})
    for (const char* group : kGroups) {
      const CsvRow& first = rows.at("T1 " + family + " " + group);
      const double q = field_number(first, "q"), se = field_number(first, "q_se");
      EXPECT_GT(se, 0);
      // The interval is symmetric on the logit scale, z q_se / (q (1 - q)) each way.
      auto logit = [](double v) { return std::log(v / (1 - v)); };
      // The slope of the logit at q is 1 / (q (1 - q)), which turns an error of q into one of its
      // logit: q 0.2 with q_se 0.02 gives 0.02 / 0.16 = 0.125, then times z.
      EXPECT_NEAR(logit(field_number(first, "q_upper")) - logit(q), z * se / (q * (1 - q)), 1e-9);
      EXPECT_NEAR(logit(q) - logit(field_number(first, "q_lower")), z * se / (q * (1 - q)), 1e-9);
      // The ends placed in the table fall on either side of the estimate's measures.
      for (const std::string m : {"q1", "q4_1", "q5"}) {
        // An end outside the table leaves its column empty, so there is no number to compare.
        if (!first.at(m + "_lower").empty()) {
          EXPECT_LT(field_number(first, m + "_lower"), field_number(first, m));
        }
        if (!first.at(m + "_upper").empty()) {
          EXPECT_GT(field_number(first, m + "_upper"), field_number(first, m));
        }
      }
      EXPECT_GT(field_number(first, "q5_se"), 0);
      for (const std::string type : {"T2", "T3", "T4", "T5"}) {
        const CsvRow& other = rows.at(type + " " + family + " " + group);
        for (const std::string& c : kErrorColumns) {
          const std::string where = type + " " + family + " " + group + " " + c;
          // Fatal on purpose: past this point both columns are empty or both are filled, so
          // field_number is not asked to read an empty one.
          ASSERT_EQ(other.at(c).empty(), first.at(c).empty()) << where;
          if (!first.at(c).empty()) {
            // The tolerance is relative, as the averages reach the program as rounded quotients
            // and the columns differ in size; it needs the expected value to be positive.
            EXPECT_NEAR(field_number(other, c), field_number(first, c),
                        1e-9 * field_number(first, c))
                << where;
          }
        }
      }
    }
}

// The proportion dead is enough for q itself, but an error needs the number of women. The
// estimates therefore remain, the error columns are empty, and deft still shows its default of 1.
TEST_F(ErrorColumns, AveragesWithoutTheWomenHaveNoErrors) {
  const auto rows = estimate({}, counts_csv({4, 5}, false));
  ASSERT_EQ(rows.size(), 2u * 63);
  for (const auto& [where, row] : rows) {
    EXPECT_FALSE(row.at("q").empty()) << where;
    for (const std::string& c : kErrorColumns) EXPECT_EQ(row.at(c), "") << where << " " << c;
    EXPECT_EQ(row.at("deft"), "1") << where;
  }
}

TEST_F(ErrorColumns, TheDesignFactorMultipliesTheErrorsAndAPopulationsOwnWins) {
  const auto plain = estimate({}, counts_csv({1}, true));
  struct Case {
    std::vector<std::string> options;
    std::string column;  // the population's deft column
    double deft;
  };
  // The last case sets both: the population's own 1.5 wins over the 2 given for the run.
  const Case cases[] = {
      {{"--deft", "2"}, "", 2},
      {{"--deft=1.7"}, "", 1.7},
      {{}, "1.5", 1.5},
      {{"--deft", "2"}, "1.5", 1.5},
  };
  for (const Case& c : cases) {
    const auto rows = estimate(c.options, counts_csv({1}, true, c.column));
    for (const auto& [where, row] : rows) {
      const CsvRow& base = plain.at(where);
      EXPECT_EQ(field_number(row, "deft"), c.deft) << where;
      // The factor scales the standard errors directly, so a q_se of 0.01 becomes 0.017 with a
      // factor of 1.7.
      EXPECT_NEAR(field_number(row, "q_se"), c.deft * field_number(base, "q_se"), 1e-15) << where;
      EXPECT_NEAR(field_number(row, "q5_se"), c.deft * field_number(base, "q5_se"), 1e-15) << where;
      // A lower end further down follows only from a factor above 1, as in all four cases; a case
      // with a smaller factor would need the opposite comparison.
      EXPECT_LT(field_number(row, "q_lower"), field_number(base, "q_lower")) << where;
      // Compared as text: the factor must leave the estimate unchanged to the last digit.
      EXPECT_EQ(row.at("q"), base.at("q")) << where;
    }
  }
}

TEST_F(ErrorColumns, TheConfidenceSetsTheWidthOnTheLogitScale) {
  const auto wide = estimate({}, counts_csv({2}, true));
  const auto narrow = estimate({"--confidence", "0.8"}, counts_csv({2}, true));
  auto logit = [](double v) { return std::log(v / (1 - v)); };
  for (const auto& [where, row] : narrow) {
    const CsvRow& base = wide.at(where);
    EXPECT_EQ(row.at("q_se"), base.at("q_se"));
    // Both half-widths are z q_se / (q (1 - q)) with the same q and q_se, so everything but z
    // cancels in the ratio.
    const double ratio = (logit(field_number(row, "q_upper")) - logit(field_number(row, "q"))) /
                         (logit(field_number(base, "q_upper")) - logit(field_number(base, "q")));
    EXPECT_NEAR(ratio, normal_z(0.8) / normal_z(0.95), 1e-9) << where;
  }
}

// Wide intervals reach past the ends of the tables: an end outside leaves its columns empty
// and the message says so.
TEST_F(ErrorColumns, AnEndOutsideTheTableIsEmptyAndNamed) {
  const auto rows = estimate({"--deft", "25"}, counts_csv({1}, true));
  // Counted so that the test cannot pass without having met an unplaced end on each side.
  int lower_outside = 0, upper_outside = 0;
  for (const auto& [where, row] : rows) {
    const bool ok = row.at("status") == "ok";
    for (const std::string end : {"lower", "upper"}) {
      // The three table measures of one end are filled or empty together, so q5 stands for them.
      // The end of q itself comes from the logit interval, needs no table and is present in every
      // row.
      const bool placed = !row.at("q5_" + end).empty();
      EXPECT_EQ(!row.at("q1_" + end).empty(), placed) << where;
      EXPECT_EQ(!row.at("q4_1_" + end).empty(), placed) << where;
      EXPECT_FALSE(row.at("q_" + end).empty()) << where;
      // The x of q(x) differs between age groups, and the message quotes it: for 15-19 it is 1,
      // giving "q(1)".
      const std::string x = row.at("x");
      const std::string named = "the " + end + " end of its 95% interval, q(" + x + ") ";
      // An estimate below its table has its lower end below it too, unsaid; above, its upper.
      const bool implied = (end == "lower" && row.at("status") == "below_table") ||
                           (end == "upper" && row.at("status") == "above_table");
      if (!placed && !implied) {
        EXPECT_NE(row.at("message").find(named), std::string::npos) << where << row.at("message");
        (end == "lower" ? lower_outside : upper_outside)++;
      }
      if (placed) {
        EXPECT_EQ(row.at("message").find(named), std::string::npos) << where;
      }
    }
    // With the estimate and both ends inside the table nothing is left to report, so the message
    // must be empty.
    if (ok && !row.at("q5_lower").empty() && !row.at("q5_upper").empty()) {
      EXPECT_EQ(row.at("message"), "") << where;
    }
  }
  EXPECT_GT(lower_outside, 0);
  EXPECT_GT(upper_outside, 0);
  // Both ends of one, in full.
  const CsvRow& r = rows.at("T1 NORTH 15-19");
  // The message rounds q to five decimals while the column holds more digits, so the column is
  // rounded the same way. A probability then takes seven characters and a terminator, well within
  // 16.
  char lower[16], upper[16];
  std::snprintf(lower, sizeof lower, "%.5f", field_number(r, "q_lower"));
  std::snprintf(upper, sizeof upper, "%.5f", field_number(r, "q_upper"));
  // Levels run against mortality: 25 is the lowest mortality of the table and 1 the highest, so
  // the lower end is reported against level 25.
  EXPECT_EQ(r.at("message"), "the lower end of its 95% interval, q(1) " + std::string(lower) +
                                 ", is below the lowest mortality of the NORTH table (level 25, "
                                 "q(1) 0.00922); the upper end of its 95% interval, q(1) " +
                                 upper +
                                 ", is above the highest mortality of the NORTH table (level 1, "
                                 "q(1) 0.34631)");
}

TEST_F(ErrorColumns, OptionsThatDoNotReadAreUsageErrors) {
  // The factor must be above 0 and the confidence strictly between 0 and 1, so 95 is refused
  // rather than taken as a percentage. Groups need --summary, two known age groups and ascending
  // order.
  const std::vector<std::vector<std::string>> bad = {
      {"--deft", "0"},
      {"--deft", "-1"},
      {"--deft", "x"},
      {"--confidence", "0"},
      {"--confidence", "1"},
      {"--confidence", "95"},
      {"--confidence", ""},
      {"--summary", "--groups", "35-39..20-24"},
      {"--groups", "20-24..35-39"},  // without --summary
      {"--summary", "--groups", "20-24"},
      {"--summary", "--groups", "20-24..50-54"},
      {"--summary", "--format", "report"},
  };
  for (const auto& options : bad) {
    std::vector<std::string> args = {"estimate"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("-");
    // The input itself is good, so exit status 2 can come only from the options. Nothing may reach
    // standard output.
    const Process p = zelk(args, counts_csv({1}, true));
    EXPECT_EQ(p.status, 2) << options[0] << " " << options.back();
    EXPECT_EQ(p.out, "");
    EXPECT_NE(p.err.find("Try 'zelk estimate --help'"), std::string::npos) << p.err;
  }
}

// ---- The summary ----

// The summary of `options`, recomputed from the estimate rows of the same inputs.
void check_summary(const std::vector<CsvRow>& estimates, const std::vector<CsvRow>& summary,
                   int first, int last, const std::vector<std::string>& identifiers) {
  // The population number and identifiers joined by "|", the form in which estimate and summary
  // rows are matched.
  auto key = [&](const CsvRow& r) {
    std::string k = r.at("population");
    for (const std::string& id : identifiers) k += "|" + r.at(id);
    return k;
  };
  // Holds pointers into `estimates`, which must stay unchanged while they are used.
  std::map<std::string, std::vector<const CsvRow*>> by_family;
  std::map<std::string, bool> failed;
  for (const CsvRow& r : estimates) {
    if (r.at("status") == "error") {
      failed[key(r)] = true;
      continue;
    }
    by_family[key(r) + "|" + r.at("family")].push_back(&r);
  }
  const double z = normal_z(0.95);
  std::size_t failed_rows = 0;
  std::map<std::string, double> q5_of;  // by population and family
  for (const CsvRow& s : summary) {
    if (s.at("status") == "error") {
      // A population without an error row among the estimates is inserted here as false, which
      // fails the check.
      EXPECT_TRUE(failed[key(s)]) << key(s);
      EXPECT_FALSE(s.at("message").empty());
      ++failed_rows;
      continue;
    }
    const auto& rows = by_family.at(key(s) + "|" + s.at("family"));
    ASSERT_EQ(rows.size(), 7u);
    int n = 0;
    double date = 0, q1 = 0, q5 = 0, squares = 0;
    bool errors = true;
    for (const CsvRow* r : rows) {
      // Groups count from 1, so 20-24 is 2, like `first` and `last`. The search ends only on a
      // match, so each age_group must be one of kGroups.
      int group = 1;
      while (r->at("age_group") != kGroups[group - 1]) ++group;
      if (group < first || group > last || r->at("status") != "ok") continue;
      ++n;
      date += field_number(*r, "reference_date");
      q1 += field_number(*r, "q1");
      q5 += field_number(*r, "q5");
      // One included estimate without an error leaves the mean without one; a partial sum would
      // understate it.
      if (r->at("q5_se").empty())
        errors = false;
      else
        squares += field_number(*r, "q5_se") * field_number(*r, "q5_se");
    }
    const std::string where = key(s) + " " + s.at("family");
    EXPECT_EQ(s.at("groups"), std::string(kGroups[first - 1]) + ".." + kGroups[last - 1]);
    EXPECT_EQ(s.at("title"), rows[0]->at("title"));
    EXPECT_EQ(s.at("equations"), rows[0]->at("equations"));
    EXPECT_EQ(s.at("life_tables"), rows[0]->at("life_tables"));
    EXPECT_EQ(std::stoi(s.at("n")), n) << where;
    // Leaves before the divisions by n below; such a family also stays out of q5_of and so out of
    // the range of its system.
    if (n == 0) {
      EXPECT_EQ(s.at("status"), "none_in_table") << where;
      EXPECT_EQ(s.at("q5"), "") << where;
      EXPECT_FALSE(s.at("message").empty()) << where;
      continue;
    }
    // Groups 2 to 5 are four: n of 4 is "ok", n of 3 "partial".
    EXPECT_EQ(s.at("status"), n == last - first + 1 ? "ok" : "partial") << where;
    EXPECT_NEAR(field_number(s, "reference_date"), date / n, 1e-9) << where;
    EXPECT_NEAR(field_number(s, "q1"), q1 / n, 1e-15) << where;
    EXPECT_NEAR(field_number(s, "q5"), q5 / n, 1e-15) << where;
    q5_of[key(s) + "|" + s.at("family")] = q5 / n;
    if (!errors) {
      EXPECT_EQ(s.at("q5_se"), "") << where;
      continue;
    }
    // Error of a mean of independent estimates: four errors of 0.01 give sqrt(0.0004) / 4 = 0.005.
    const double se = std::sqrt(squares) / n;
    EXPECT_NEAR(field_number(s, "q5_se"), se, 1e-15) << where;
    const Interval i = logit_interval(q5 / n, se, z);
    EXPECT_NEAR(field_number(s, "q5_lower"), i.lower, 1e-12) << where;
    EXPECT_NEAR(field_number(s, "q5_upper"), i.upper, 1e-12) << where;
  }
  // Each failed population has exactly one summary row, not one per family.
  EXPECT_EQ(failed_rows, failed.size());
  // The range of the model system: its families' mean q(5).
  for (const CsvRow& s : summary) {
    if (s.at("status") == "error") continue;
    const bool coale_demeny = s.at("equations") == "trussell";
    // Starting values at the opposite ends of a probability's range, so the first q(5) met
    // replaces both.
    double low = 1, high = 0;
    int placed = 0;
    for (const auto& [k, q5] : q5_of) {
      // rfind from position 0 tests for a prefix. The closing "|" keeps a key from matching a
      // longer one that begins alike.
      if (k.rfind(key(s) + "|", 0) != 0) continue;
      const std::string family = k.substr(k.rfind('|') + 1);
      const bool cd =
          family == "NORTH" || family == "SOUTH" || family == "EAST" || family == "WEST";
      // The range covers the row's own system only: the four families named above for "trussell",
      // the others for any other equations.
      if (cd != coale_demeny) continue;
      low = std::min(low, q5), high = std::max(high, q5);
      ++placed;
    }
    // A range needs two families; with fewer, both columns are empty and the message says why.
    if (placed < 2) {
      EXPECT_EQ(s.at("system_q5_min"), "");
      EXPECT_EQ(s.at("system_q5_max"), "");
      EXPECT_NE(s.at("message").find("of them has a mean q(5)"), std::string::npos);
      continue;
    }
    EXPECT_NEAR(field_number(s, "system_q5_min"), low, 1e-15);
    EXPECT_NEAR(field_number(s, "system_q5_max"), high, 1e-15);
  }
}

TEST_F(ErrorColumns, TheSummaryIsRecomputedFromTheEstimatesOfTheSameRun) {
  // The sample census, data set files of every data type, the averages with and without
  // their women, one population that fails and one wholly outside its tables.
  const std::string kInput =
      counts_csv({4}, true) + counts_csv({5}, false).substr(counts_csv({}, false).size());
  // The second table was joined without its header, so the file has one header line.
  folder.write("averages.csv", kInput);
  // "Bad" fails its checks because of month 13. "Dead" passes them, but with 5 of 50 children
  // surviving at every age its mortality is above every table.
  std::string failing = "region,age_group,month,year,sex,women,ceb,surviving\n";
  for (const char* g : kGroups) failing += std::string("Bad,") + g + ",13,1980,both,100,50,45\n";
  for (const char* g : kGroups) failing += std::string("Dead,") + g + ",6,1980,both,100,50,5\n";
  folder.write("failing.csv", failing);
  std::vector<std::string> inputs = {(data_folder() / "regions.csv").string(), "averages.csv",
                                     "failing.csv"};
  for (int n = 1; n <= 6; ++n)
    inputs.push_back((data_folder() / ("CHILD" + std::to_string(n) + ".DAT")).string());
  struct Case {
    std::vector<std::string> options;
    int first, last;
  };
  // Without --groups the summary takes groups 2 to 5, 20-24 to 35-39.
  for (const Case& c : {Case{{}, 2, 5}, Case{{"--groups", "25-29..25-29"}, 3, 3},
                        Case{{"--groups=15-19..45-49"}, 1, 7}}) {
    std::vector<std::string> args = {"estimate"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    // Run before --summary and the group options are added, since --groups is refused without
    // --summary.
    const Process rows = zelk(args);
    args.push_back("--summary");
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Process summary = zelk(args);
    // Status 1 comes from "Bad": the other populations are still written.
    ASSERT_EQ(rows.status, 1) << rows.err;
    ASSERT_EQ(summary.status, 1) << summary.err;
    EXPECT_EQ(summary.err, rows.err);
    const auto summary_rows = csv_rows(summary.out);
    // Eight regions and sexes, two averages, six data sets: nine rows each; one failed.
    EXPECT_EQ(summary_rows.size(), (8u + 2 + 6 + 1) * 9 + 1);
    check_summary(csv_rows(rows.out), summary_rows, c.first, c.last, {"region", "data_set"});
  }
}

TEST_F(ErrorColumns, TheChartDrawsAnErrorBarForEachIntervalItKnows) {
  const std::string in =
      counts_csv({1}, true) + counts_csv({4}, false).substr(counts_csv({}, false).size());
  const Process plain = zelk({"chart", "--family", "WEST", "-"}, in);
  const Process bars = zelk({"chart", "--family", "WEST", "--intervals", "-"}, in);
  ASSERT_EQ(bars.status, 0) << bars.err;
  auto count = [](const std::string& svg, const std::string& what) {
    std::size_t n = 0;
    // Resumes one character after each hit; npos ends the search, so no match gives 0.
    for (auto at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(plain.out, "class=\"interval\""), 0u);
  EXPECT_EQ(count(plain.out, "data-lower"), 0u);
  // The seven estimates of the counts have their bars; the averages without women none.
  EXPECT_EQ(count(bars.out, "class=\"estimate\""), 14u);
  // Two populations of seven age groups in one family make 14 estimates, and only the seven from
  // counts have an interval.
  EXPECT_EQ(count(bars.out, "class=\"interval\""), 7u);
  EXPECT_EQ(count(bars.out, "data-lower=\""), 7u);
  EXPECT_EQ(count(bars.out, "data-upper=\""), 7u);
}

}  // namespace
}  // namespace zelk::analysis
