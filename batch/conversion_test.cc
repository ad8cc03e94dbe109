// The two ways from q(x) to q(1), 4q1 and q(5) in zelk's commands: the logit conversion
// recomputed from the table files, its standard on a row and between rows, the both-sexes
// tables made for a sex ratio at birth, the notes that name the conversion, usage errors.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>

#include "batch/batch_test_support.h"
#include "batch/text.h"
#include "engine/lifetable.h"
#include "engine/placement.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::field_number;
using testing::Process;
using testing::run_zelk;
using testing::TempFolder;
using CsvRow = std::map<std::string, std::string>;

// The folder of the extended tables, from which the logit standard is taken even when a run places
// its estimates in the 1983 set.
const std::string kExtended = ZELK_EXTENDED_TABLES;
// This array and the two after it share one index, the age group counted from 0.
const char* const kGroups[7] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};
const double kWomen[7] = {410, 380, 350, 330, 300, 270, 240};
const double kBorn[7] = {115, 530, 940, 1210, 1420, 1500, 1460};

// Women, children ever born and children dead, a share `dead` of those born.
std::string population(const std::string& id, const std::string& sex, double dead) {
  std::string text;
  // The share dead grows by 5% of its starting value with each age group, reaching 1.3 times it in
  // the last. For Male, 0.1 gives 11.5 dead of 115 born in the first group and 189.8 of 1460 in
  // the last. Even the 0.55 of High ends at 0.715, so the dead stay fewer than the born.
  for (int g = 0; g < 7; ++g)
    text += id + "," + kGroups[g] + ",6,2000," + sex + "," + std::to_string(kWomen[g]) + "," +
            std::to_string(kBorn[g]) + "," + std::to_string(kBorn[g] * dead * (1 + 0.05 * g)) +
            "\n";
  return text;
}

// Each sex, and two populations whose mortality lies beyond the ends of the 1983 tables.
const std::string kInput = "region,age_group,month,year,sex,women,ceb,dead\n" +
                           population("Male", "male", 0.1) + population("Female", "female", 0.09) +
                           population("Both", "both", 0.12) + population("Low", "both", 0.004) +
                           population("High", "both", 0.55);

// Gives the sex number that the table loader takes. Any word other than male or female counts as
// both sexes.
int sex_code(const std::string& word) {
  return word == "male" ? 1 : word == "female" ? 2 : 3;
}

// The table of a sex and family as its file holds it.
LifeTable table_file(const std::string& folder, int sex, int family) {
  LifeTable t;
  const auto fault = load_life_table(folder, describe_table_folder(folder), sex, family, t);
  // The message is read only if the check fails, that is, when there is a fault to read it from.
  // The check does not stop the test, and the table is returned as it stands.
  EXPECT_FALSE(fault) << fault->message;
  return t;
}

// Finds a row by exact equality, which works for values such as 60 and 62.5 that a double holds
// exactly. Values between rows have to go through standard(), which mixes two rows. A missing row
// records a failure and gives zeros.
std::array<double, 7> row_of(const LifeTable& t, double e0) {
  for (int r = 0; r < t.rows; ++r)
    if (t.e0[static_cast<std::size_t>(r)] == e0) return t.q[static_cast<std::size_t>(r)];
  ADD_FAILURE() << "no row at e0 " << e0;
  return {};
}

// The standard of a row's sex and family: the extended set's table between the rows at e0
// `below` and `above`, `w` of the way, by l(x).
std::array<double, 7> standard(const CsvRow& row, double below, double above = 0, double w = 0) {
  const LifeTable t =
      table_file(kExtended, sex_code(row.at("sex")), family_named(row.at("family")));
  std::array<double, 7> q = row_of(t, below);
  // With w at 0 the row is used as it is and `above` is never looked up, so its default of 0 does
  // no harm.
  if (w > 0) {
    const std::array<double, 7> next = row_of(t, above);
    // Mixes the survivors 1 - q and turns the result back into a share dead. With q of 0.10 and
    // 0.08 and w of 0.4, this is 1 - (0.6 * 0.90 + 0.4 * 0.92) = 0.092.
    for (std::size_t i = 0; i < 7; ++i) q[i] = 1 - ((1 - w) * (1 - q[i]) + w * (1 - next[i]));
  }
  return q;
}

// The logit, half the log of the odds of dying, defined for q strictly between 0 and 1. Y(0.5) is
// 0 and Y(0.2) is about -0.693.
double Y(double q) {
  return 0.5 * std::log(q / (1 - q));
}
// The inverse of Y: for -0.693, exp(2y) is about 0.25, and 0.25 / 1.25 gives back 0.2.
double from_Y(double y) {
  return std::exp(2 * y) / (1 + std::exp(2 * y));
}
// Turns the exact ages 1, 2, 3, 5, 10, 15 and 20 into the indexes 0 to 6 of a table row. Any age
// not listed in the code falls to the last index.
std::size_t age_index(const CsvRow& row) {
  const int x = std::stoi(row.at("x"));
  return static_cast<std::size_t>(x <= 3 ? x - 1 : x == 5 ? 3 : x == 10 ? 4 : x == 15 ? 5 : 6);
}

// Every converted cell of a logit row, from its q(x), q_lower and q_upper and the standard.
void expect_converted(const CsvRow& row, const std::array<double, 7>& s, const std::string& where) {
  const std::size_t i = age_index(row);
  // The tolerance has a relative part, for large and small values alike, and a small absolute part
  // that keeps it above zero when the expected value is 0.
  auto near = [&](const std::string& column, double expected) {
    EXPECT_NEAR(field_number(row, column), expected, 1e-13 + 1e-12 * std::abs(expected))
        << where << " " << column;
  };
  auto convert = [&](double q, const std::string& suffix) {
    // The shift is the distance between the estimate and the standard at the same age x. Added to
    // the standard at age 1 (index 0) and age 5 (index 3), it gives q(1) and q(5).
    const double alpha = Y(q) - Y(s[i]);
    const double q1 = from_Y(alpha + Y(s[0])), q5 = from_Y(alpha + Y(s[3]));
    near("q1" + suffix, q1);
    near("q5" + suffix, q5);
    // Surviving to 5 means surviving to 1 and then from 1 to 5, so 1 - q5 = (1 - q1)(1 - 4q1).
    // With q1 of 0.05 and q5 of 0.07, 4q1 is 0.02 / 0.95, about 0.021.
    near("q4_1" + suffix, (q5 - q1) / (1 - q1));
    return std::pair{alpha, q5};
  };
  const double q = field_number(row, "q");
  const auto [alpha, q5] = convert(q, "");
  near("alpha", alpha);
  // Each end of the interval is converted with a shift of its own, not with the shift of the
  // central estimate.
  convert(field_number(row, "q_lower"), "_lower");
  convert(field_number(row, "q_upper"), "_upper");
  // The standard error is scaled by the slope of q(5) against q(x). Both move with the same logit
  // shift, so the slope is the ratio of their q(1 - q). With q of 0.10, q5 of 0.12 and an error of
  // 0.01, it is 0.01 * 0.1056 / 0.09, about 0.0117.
  near("q5_se", field_number(row, "q_se") * q5 * (1 - q5) / (q * (1 - q)));
  EXPECT_EQ(row.at("conversion"), "logit") << where;
  EXPECT_EQ(row.at("status"), "ok") << where;
  EXPECT_EQ(row.at("message"), "") << where;
  // The shift picks no row of a model table, so there is no level or e0 to give.
  EXPECT_EQ(row.at("level"), "") << where;
  EXPECT_EQ(row.at("e0"), "") << where;
}

std::string where(const CsvRow& r) {
  return r.at("region") + " " + r.at("family") + " " + r.at("age_group");
}

// Runs the estimate command on the common input with the options a test adds. Each test gets a new
// fixture, and so a new folder.
class Conversion : public ::testing::Test {
 protected:
  std::vector<CsvRow> estimate(std::vector<std::string> options) {
    std::vector<std::string> args = {"estimate"};
    args.insert(args.end(), options.begin(), options.end());
    // The dash makes the command read its standard input, where kInput is passed. The status must
    // be 0 even with the options under which Low and High fall outside the tables.
    args.push_back("-");
    const Process p = run_zelk(args, folder, kInput);
    EXPECT_EQ(p.status, 0) << p.err;
    return csv_rows(p.out);
  }
  TempFolder folder;
};

TEST_F(Conversion, TheLogitShiftFromTheExtendedTableAtE060WhateverTheSet) {
  const auto level = estimate({});
  const auto logit = estimate({"--conversion", "logit"});
  const auto extended = estimate({"--conversion", "logit", "--life-tables", "extended"});
  // Five populations of 63 rows. The three runs are compared row by row at the same index, so
  // unequal lengths must end the test before the loop.
  ASSERT_EQ(logit.size(), 5u * 63);
  ASSERT_EQ(level.size(), logit.size());
  ASSERT_EQ(extended.size(), logit.size());
  int outside = 0;
  for (std::size_t n = 0; n < logit.size(); ++n) {
    const CsvRow& r = logit[n];
    expect_converted(r, standard(r, 60), where(r));
    outside += level[n].at("status") != "ok";
    EXPECT_EQ(level[n].at("conversion"), "level");
    EXPECT_EQ(level[n].at("alpha"), "");
    // The columns before the conversion's own are those of a run by level.
    for (const char* same : {"q", "q_se", "q_lower", "q_upper", "t", "reference_date"})
      EXPECT_EQ(r.at(same), level[n].at(same)) << where(r) << " " << same;
    for (const char* same : {"alpha", "q1", "q4_1", "q5", "q5_lower", "q5_upper", "q5_se"})
      EXPECT_EQ(r.at(same), extended[n].at(same)) << where(r) << " " << same;
  }
  // Low and High lie outside the 1983 tables, where the level has no value.
  EXPECT_GT(outside, 40);
}

TEST_F(Conversion, TheStandardOnARowAndBetweenRows) {
  struct Case {
    std::string e0;
    double below, above, w;
  };
  // The rows used here lie 2.5 years apart, so 61 is (61 - 60) / 2.5 = 0.4 of the way from 60 to
  // 62.5, and 99.5 is 0.8 of the way from 97.5 to 100. The cases 62.5 and 20 fall on a row, with w
  // at 0.
  const Case cases[] = {
      {"62.5", 62.5, 0, 0}, {"61", 60, 62.5, 0.4}, {"20", 20, 0, 0}, {"99.5", 97.5, 100, 0.8}};
  for (const Case& c : cases) {
    const auto rows = estimate({"--conversion", "logit", "--standard-e0", c.e0});
    ASSERT_EQ(rows.size(), 5u * 63);
    for (const CsvRow& r : rows)
      expect_converted(r, standard(r, c.below, c.above, c.w), "e0 " + c.e0 + " " + where(r));
  }
}

// The both-sexes table for a sex ratio at birth, made here from the male and female files.
LifeTable combined(const std::string& folder, int family, double srb) {
  // The both-sexes file supplies the number of rows and their e0, and its q values are then
  // overwritten. The three tables are matched by row index, so their rows must stand in the same
  // order.
  LifeTable both = table_file(folder, 3, family);
  const LifeTable male = table_file(folder, 1, family), female = table_file(folder, 2, family);
  // Weights the sexes by births, srb boys to each girl. With srb of 1.1 and q of 0.12 for males
  // and 0.10 for females, the result is (0.132 + 0.10) / 2.1, about 0.1105.
  for (std::size_t r = 0; r < static_cast<std::size_t>(both.rows); ++r)
    for (std::size_t j = 0; j < 7; ++j)
      both.q[r][j] = (srb * male.q[r][j] + female.q[r][j]) / (1 + srb);
  return both;
}

TEST_F(Conversion, ASexRatioAtBirthPlacesBothSexesInTheCombinedTable) {
  // A run without --srb, the baseline for the 1983 set: rows of one sex must equal it, and rows of
  // both sexes must move away from it.
  const std::vector<CsvRow> shipped = estimate({});
  for (const std::string set : {"1983", "extended"})
    for (const double srb : {1.0, 1.1}) {
      const std::string folder_of_set = set == "1983" ? ZELK_DATA : kExtended;
      char text[8];
      std::snprintf(text, sizeof text, "%.1f", srb);
      const auto rows = estimate({"--srb", text, "--life-tables", set});
      ASSERT_EQ(rows.size(), shipped.size());
      int differ = 0;
      for (std::size_t n = 0; n < rows.size(); ++n) {
        const CsvRow& r = rows[n];
        const std::string at = set + " " + text + " " + where(r);
        if (r.at("sex") != "both") {  // the male and female tables are the files'
          // The baseline uses the 1983 tables, so rows of one sex from the extended set have
          // nothing here to be compared with.
          if (set == "1983") {
            EXPECT_EQ(r, shipped[n]) << at;
          }
          continue;
        }
        const int family = family_named(r.at("family"));
        // place_estimate counts age groups from 1, while age_index counts from 0.
        const int group = static_cast<int>(age_index(r)) + 1;
        AgeGroupEstimate a;
        a.q = field_number(r, "q");
        // Places the row's own q(x) in the table made by the test, with the engine's placement
        // code. The command's values can then differ only if its combined table does.
        place_estimate(family, combined(folder_of_set, family, srb), group, a);
        // Outside the table there are no values to compare, but the command must also say that the
        // estimate is not ok.
        if (a.placement != Placement::in_table) {
          EXPECT_NE(r.at("status"), "ok") << at;
          continue;
        }
        ASSERT_EQ(r.at("status"), "ok") << at;
        for (const auto& [column, value] : {std::pair{"level", a.level},
                                            {"e0", a.e0},
                                            {"q1", a.q1},
                                            {"q4_1", a.q4_1},
                                            {"q5", a.q5}})
          EXPECT_NEAR(field_number(r, column), value, 1e-12 * std::abs(value))
              << at << " " << column;
        // Compares the CSV text of q(5) with the baseline. Without this count the test could pass
        // if the ratio changed nothing that the tables show.
        if (set == "1983") differ += r.at("q5") != shipped[n].at("q5");
      }
      if (set == "1983") {
        EXPECT_GT(differ, 50) << text;  // those of Both, in the table
      }
    }
  // The logit standard of both sexes is made the same way.
  for (const CsvRow& r : estimate({"--srb", "1.0", "--conversion", "logit"})) {
    if (r.at("sex") != "both") continue;
    const int family = family_named(r.at("family"));
    // The combined standard is made from the extended set, in a run that names no set, and read at
    // the row for e0 60.
    expect_converted(r, row_of(combined(kExtended, family, 1.0), 60), where(r));
  }
}

TEST_F(Conversion, TheSummaryChartAndPageTakeTheConvertedValuesAndSaySo) {
  const auto rows = estimate({"--conversion", "logit"});
  const auto summary = estimate({"--conversion", "logit", "--summary"});
  // One row for each of the nine families in each of the five populations.
  ASSERT_EQ(summary.size(), 5u * 9);
  for (const CsvRow& s : summary) {
    EXPECT_EQ(s.at("conversion"), "logit");
    EXPECT_EQ(s.at("n"), "4") << s.at("region");  // every estimate has its q(5)
    // Works out the summary's q(5) as the plain mean over the exact ages 2, 3, 5 and 10, leaving
    // out 1, 15 and 20. That makes the four estimates counted in n.
    double sum = 0;
    for (const CsvRow& r : rows)
      if (r.at("region") == s.at("region") && r.at("family") == s.at("family") &&
          r.at("x") != "1" && std::stoi(r.at("x")) <= 10)
        sum += field_number(r, "q5");
    EXPECT_NEAR(field_number(s, "q5"), sum / 4, 1e-15) << s.at("region") << " " << s.at("family");
  }
  EXPECT_EQ(estimate({"--summary"})[0].at("conversion"), "level");

  folder.write("in.csv", kInput);
  // The apostrophe is expected in its escaped form, as it stands in the markup. The search below
  // adds the tags on both sides, so the note must be the whole of its text element.
  const std::string note =
      "q(1), 4q1 and q(5) by the logit shift from the family&#39;s table of the extended set "
      "at e0 61.5.";
  const Process chart =
      run_zelk({"chart", "--conversion", "logit", "--standard-e0", "61.5", "in.csv"}, folder);
  EXPECT_EQ(chart.status, 0) << chart.err;
  EXPECT_NE(chart.out.find(">" + note + "</text>"), std::string::npos);
  EXPECT_EQ(chart.out.find("Not shown:"), std::string::npos);  // none lies outside
  const Process level_chart = run_zelk({"chart", "in.csv"}, folder);
  // The same input converted by level does leave estimates out, which shows that the missing list
  // in the logit chart comes from the conversion and not from the data.
  EXPECT_NE(level_chart.out.find("Not shown:"), std::string::npos);
  EXPECT_EQ(level_chart.out.find("logit"), std::string::npos);

  const Process page = run_zelk({"report", "--html", "--conversion", "logit", "in.csv"}, folder);
  EXPECT_EQ(page.status, 0) << page.err;
  // No --standard-e0 is given here, so the text must name the default of 60.
  EXPECT_NE(page.out.find("q(1), 4q1 and q(5) are converted from q(x) by the logit shift from "
                          "the standard, the family&#39;s table of the extended set at e0 60. The "
                          "95% interval of q(5) holds the ends of that of q(x)"),
            std::string::npos);
  EXPECT_NE(page.out.find("design factor 1.00, converted in the same way.</p>"), std::string::npos);
  EXPECT_EQ(page.out.find("below table"), std::string::npos);
  EXPECT_NE(page.out.find("<p>q(1), 4q1 and q(5) by the logit shift from the family&#39;s table of "
                          "the extended set at e0 60.</p></figcaption>"),
            std::string::npos);

  const Process json =
      run_zelk({"estimate", "-f", "json", "--conversion", "logit", "in.csv"}, folder);
  EXPECT_NE(json.out.find(
                ",\"deft\":1,\"conversion\":\"logit\",\"se_method\":\"delta\",\"status\":\"ok\","
                "\"message\":null,"
                "\"estimates\":[{\"family\":\"NORTH\""),
            std::string::npos);
  // The alpha is taken as text from the first CSV row, so both formats must print the same digits.
  // The standard errors of q(1) and 4q1 are null.
  EXPECT_NE(json.out.find(",\"alpha\":" + rows[0].at("alpha") +
                          ",\"q1_se\":null,\"q4_1_se\":null,\"status\":\"ok\""),
            std::string::npos);
}

TEST_F(Conversion, BadValuesAreUsageErrors) {
  folder.write("in.csv", kInput);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Both texts stop after the opening quote, and each case adds the rejected value and the closing
  // quote.
  const std::string srb = "--srb needs a sex ratio at birth above 0.8 and below 1.3, not '";
  const std::string e0 = "--standard-e0 needs a life expectancy from 20 to 100, not '";
  // The limits 0.8 and 1.3 of --srb are themselves refused, whereas --standard-e0 is tried just
  // outside its range, at 19.9 and 100.5. Other cases give text after a number, a nan, an empty
  // word, and options that do not go together.
  const Case cases[] = {
      {{"estimate", "--conversion", "brass"}, "unknown conversion 'brass': level or logit"},
      {{"chart", "--conversion", ""}, "unknown conversion '': level or logit"},
      {{"estimate", "--conversion", "logit", "--standard-e0", "19.9"}, e0 + "19.9'"},
      {{"estimate", "--conversion", "logit", "--standard-e0", "100.5"}, e0 + "100.5'"},
      {{"report", "--html", "--conversion", "logit", "--standard-e0", "sixty"}, e0 + "sixty'"},
      {{"estimate", "--standard-e0", "60"}, "--standard-e0 goes with --conversion logit"},
      {{"estimate", "--conversion", "level", "--standard-e0", "60"},
       "--standard-e0 goes with --conversion logit"},
      {{"estimate", "--srb", "0.8"}, srb + "0.8'"},
      {{"chart", "--srb", "1.3"}, srb + "1.3'"},
      {{"report", "--srb=-1.05"}, srb + "-1.05'"},
      {{"estimate", "--srb", "1.05x"}, srb + "1.05x'"},
      {{"estimate", "--srb", "nan"}, srb + "nan'"},
      {{"estimate", "-f", "report", "--conversion", "logit"},
       "--conversion logit is written as csv or json, not as the report"},
      {{"report", "--conversion", "logit"}, "--conversion and --standard-e0 go with --html"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // The input file exists and goes last, so the error has to come from the options. A usage
    // error means status 2, nothing on standard output, and exactly two lines on standard error
    // that name the command.
    args.push_back("in.csv");
    const Process p = run_zelk(args, folder);
    EXPECT_EQ(p.status, 2) << c.message;
    EXPECT_EQ(p.out, "") << c.message;
    EXPECT_EQ(p.err,
              "zelk " + c.args[0] + ": " + c.message + "\nTry 'zelk " + c.args[0] + " --help'.\n");
  }
  // The ends of the ranges are values.
  EXPECT_EQ(run_zelk({"estimate", "--srb", "0.81", "--conversion", "logit", "--standard-e0", "100",
                      "in.csv"},
                     folder)
                .status,
            0);
}

}  // namespace
}  // namespace zelk::analysis
