// zelk's commands with either set of model life tables: --life-tables, the columns e0 and
// life_tables, the messages of estimates outside their table, and the set named by the
// report, the page and the chart.
#include <gtest/gtest.h>

#include "batch/batch_test_support.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::data_folder;
using testing::Process;
using testing::run_zelk;
using testing::TempFolder;

const std::string kExtended = ZELK_EXTENDED_TABLES;

// Both sexes, average parity and proportion dead, by age group of the women.
std::string population(const std::string& id, const std::vector<double>& parity,
                       const std::vector<double>& dead) {
  // A plain array of literals needs no run-time initialisation, so the strings below can call this
  // function while they are themselves being initialised.
  static const char* kGroups[7] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};
  std::string text;
  // One row a group, in the order of the header's columns; 15-19 of `kLow` becomes
  // "Low,15-19,7,2010,both,0.050000,0.008000". Both vectors are indexed unchecked, so they must
  // hold at least seven values.
  for (int g = 0; g < 7; ++g)
    text += id + "," + kGroups[g] + ",7,2010,both," + std::to_string(parity[g]) + "," +
            std::to_string(dead[g]) + "\n";
  return text;
}

// Kept out of `population` so that several populations can follow one header, as in `kEnds`. It
// must stay above the strings built from it, as must `kParity`: objects of one source file are
// initialised in order of definition.
const std::string kHeader = "region,age_group,month,year,sex,parity,proportion_dead\n";
// Shared by the three populations, which therefore differ in the proportion dead alone.
const std::vector<double> kParity = {.05, .6, 1.5, 2.1, 2.4, 2.5, 2.6};
// q(5) about 0.02, most of the world today.
const std::string kLow =
    kHeader + population("Low", kParity, {.008, .012, .014, .016, .019, .022, .026});
// Mortality below the ends of both sets, and above them.
const std::string kEnds = kHeader + population("Lowest", kParity, std::vector<double>(7, .0004)) +
                          population("Highest", kParity, std::vector<double>(7, .7));

// GoogleTest makes a new fixture for each test, so files written to `folder` by one test are not
// seen by another.
class LifeTables : public ::testing::Test {
 protected:
  // `in` is the text for standard input, read where the arguments name the file "-"; tests that
  // write a file to `folder` pass its bare name instead.
  Process zelk(const std::vector<std::string>& args, const std::string& in = "") {
    return run_zelk(args, folder, in);
  }
  TempFolder folder;
};

TEST_F(LifeTables, TheExtendedSetPlacesTodaysLowMortality) {
  const Process extended = zelk({"estimate", "--life-tables", "extended", "-"}, kLow);
  ASSERT_EQ(extended.status, 0) << extended.err;
  const auto rows = csv_rows(extended.out);
  // One population gives 63 rows: seven age groups in each of nine families. An assertion, since
  // the loop would pass on no rows at all.
  ASSERT_EQ(rows.size(), 63u);
  for (const auto& r : rows) {
    const std::string where = r.at("family") + " " + r.at("age_group");
    EXPECT_EQ(r.at("status"), "ok") << where;
    EXPECT_EQ(r.at("life_tables"), "extended") << where;
    EXPECT_EQ(r.at("message"), "") << where;
    EXPECT_EQ(r.at("e0"), r.at("level")) << where;  // a row of the extended set is an e0
    // Loose bounds: the mortality is low enough for an e0 above 70, and 100 is the last row of the
    // extended set.
    EXPECT_GT(std::stod(r.at("e0")), 70) << where;
    EXPECT_LE(std::stod(r.at("e0")), 100) << where;
  }

  // The same input against the older set, whose tables end at a higher mortality, so that part of
  // the estimates fall off the low end.
  const Process y1983 = zelk({"estimate", "--life-tables", "1983", "-"}, kLow);
  ASSERT_EQ(y1983.status, 0) << y1983.err;
  int below = 0;
  for (const auto& r : csv_rows(y1983.out)) {
    const std::string where = r.at("family") + " " + r.at("age_group");
    EXPECT_EQ(r.at("life_tables"), "1983");
    if (r.at("status") == "ok") {
      EXPECT_EQ(r.at("message"), "") << where;
      continue;
    }
    ++below;
    // An estimate that is not "ok" can here be off the low end and nothing else. The assertion
    // stops the test at the first other status, before the message is compared.
    ASSERT_EQ(r.at("status"), "below_table") << where;
    EXPECT_EQ(r.at("e0"), "") << where;
    // The end of a table is named in its own unit: families estimated with the Trussell equations
    // by level, the others by e0.
    const bool coale_demeny = r.at("equations") == "trussell";
    // Just the beginning of the message, since the closing figure differs by family and x. For
    // SOUTH at 15-19 it stops at "(level 25, q(1) 0.0", and the real message goes on with "2658)".
    const std::string start = "q(" + r.at("x") + ") is below the lowest mortality of the " +
                              r.at("family") + " table (" + (coale_demeny ? "level 25" : "e0 75") +
                              ", q(" + r.at("x") + ") 0.0";
    // `rfind(start, 0)` can match at position 0 alone, so a result of 0 means "starts with".
    EXPECT_EQ(r.at("message").rfind(start, 0), 0u) << where << ": " << r.at("message");
  }
  // 40 of the 63 are below and the other 23 placed. The exact count also keeps the loop from
  // passing when no row took the branch above.
  EXPECT_EQ(below, 40);
  // The last rows of TAB37 and TAB31, at q(1).
  const auto all = csv_rows(y1983.out);
  // Returns a text even when no row matches, so a missing family shows up as a readable mismatch.
  auto message = [&](const std::string& family, const std::string& group) {
    for (const auto& r : all)
      if (r.at("family") == family && r.at("age_group") == group) return r.at("message");
    return std::string("no row");
  };
  EXPECT_EQ(message("SOUTH", "15-19"),
            "q(1) is below the lowest mortality of the SOUTH table (level 25, q(1) 0.02658)");
  EXPECT_EQ(message("LATIN_AM", "15-19"),
            "q(1) is below the lowest mortality of the LATIN_AM table (e0 75, q(1) 0.02868)");
}

TEST_F(LifeTables, OutsideEitherSetTheMessageNamesItsEnd) {
  const Process p = zelk({"estimate", "--life-tables", "extended", "-"}, kEnds);
  ASSERT_EQ(p.status, 0) << p.err;
  const auto rows = csv_rows(p.out);
  // Two populations of 63 rows, Lowest first as in the input.
  ASSERT_EQ(rows.size(), 126u);
  EXPECT_EQ(rows[0].at("status"), "below_table");  // Lowest, NORTH, 15-19
  EXPECT_EQ(rows[0].at("message"),
            "q(1) is below the lowest mortality of the NORTH table of the extended set (e0 100, "
            "q(1) 0.00060)");
  // Rows run by population, then family, then age group: 63 skips Lowest, and 2 is the third group
  // of the first family.
  const auto& highest = rows[63 + 2];  // Highest, NORTH, 25-29
  EXPECT_EQ(highest.at("status"), "above_table");
  EXPECT_EQ(highest.at("message").rfind("q(3) is above the highest mortality of the NORTH table "
                                        "of the extended set (e0 20, q(3) 0.",
                                        0),
            0u)
      << highest.at("message");
  // With no set named the message leaves out "of the extended set" and gives the end as a level.
  const Process y1983 = zelk({"estimate", "-"}, kEnds);
  EXPECT_EQ(csv_rows(y1983.out)[63 + 2].at("message").rfind(
                "q(3) is above the highest mortality of the NORTH table (level 1, q(3) 0.", 0),
            0u);
  // JSON gives each estimate its message.
  const Process json = zelk({"estimate", "-f", "json", "--life-tables", "extended", "-"}, kEnds);
  EXPECT_NE(json.out.find("\"status\":\"below_table\",\"message\":\"q(1) is below the lowest "
                          "mortality of the NORTH table of the extended set (e0 100, q(1) "
                          "0.00060)\"}"),
            std::string::npos);
  // The object holding the estimates keeps status "ok" and a null message even though estimates
  // inside it are outside their table: the two are reported at separate depths.
  EXPECT_NE(json.out.find("\"data_type\":4,\"life_tables\":\"extended\",\"deft\":1,\"conversion\":"
                          "\"level\",\"se_method\":null,\"status\":\"ok\","
                          "\"message\":null,\"estimates\""),
            std::string::npos);
}

// Without --life-tables every command writes what --life-tables 1983 writes.
TEST_F(LifeTables, The1983SetIsTheDefault) {
  folder.write("low.csv", kLow);
  const std::string regions = (data_folder() / "regions.csv").string();
  const std::vector<std::vector<std::string>> commands = {
      {"estimate", regions, "low.csv"},
      {"estimate", "-f", "json", regions, "low.csv"},
      {"estimate", "-f", "report", regions, "low.csv"},
      {"report", "--html", regions, "low.csv"},
      {"chart", regions, "low.csv"},
  };
  // `args` is a copy, so the insertions below do not alter the list.
  for (std::vector<std::string> args : commands) {
    const Process plain = zelk(args);
    // Checked on the first run, because two failed runs with empty output would compare equal.
    EXPECT_EQ(plain.status, 0) << args[0] << plain.err;
    // Options go straight after the command name. What was `args[1]` is then `args[3]`, which
    // tells the two "estimate -f" cases from the plain one in the failure text.
    args.insert(args.begin() + 1, {"--life-tables", "1983"});
    const Process named = zelk(args);
    EXPECT_EQ(named.out, plain.out) << args[0] << " " << args[3];
    // And the tables of the 1983 set are those of data/.
    args.insert(args.begin() + 1, {"--tables", data_folder().string()});
    EXPECT_EQ(zelk(args).out, plain.out) << args[0];
  }
}

TEST_F(LifeTables, TheSetIsChosenByNameOrByTheFolder) {
  folder.write("low.csv", kLow);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;          // standard error
    std::string life_tables;  // of the rows written
  };
  const std::string data = data_folder().string();
  // A successful run also writes to standard error: without --id it says which column it took as
  // the identifier.
  const std::string taken = "zelk: identifier columns: region (--id names them)\n";
  // Covers both spellings of the option, "--life-tables X" and "--life-tables=X", and an empty
  // name, which is refused like an unknown one and does not fall back to the default.
  const Case cases[] = {
      {"the extended set installed",
       {"estimate", "--life-tables", "extended", "low.csv"},
       0,
       taken,
       "extended"},
      {"a folder of the extended set",
       {"estimate", "--tables", kExtended, "low.csv"},
       0,
       taken,
       "extended"},
      {"a folder of the 1983 set", {"estimate", "--tables", data, "low.csv"}, 0, taken, "1983"},
      {"a folder of another set than named",
       {"estimate", "--tables", data, "--life-tables", "extended", "low.csv"},
       2,
       "zelk: " + data + ": holds the 1983 set of model life tables, not the extended set\n",
       ""},
      {"an unknown set",
       {"estimate", "--life-tables", "1982", "low.csv"},
       2,
       "zelk estimate: unknown model life table set '1982': 1983 or extended\n"
       "Try 'zelk estimate --help'.\n",
       ""},
      {"an unknown set for a chart",
       {"chart", "--life-tables=modern", "low.csv"},
       2,
       "zelk chart: unknown model life table set 'modern': 1983 or extended\n"
       "Try 'zelk chart --help'.\n",
       ""},
      {"an unknown set for a report",
       {"report", "--life-tables", "", "low.csv"},
       2,
       "zelk report: unknown model life table set '': 1983 or extended\n"
       "Try 'zelk report --help'.\n",
       ""},
  };
  for (const Case& c : cases) {
    const Process p = zelk(c.args);
    EXPECT_EQ(p.status, c.status) << c.what;
    EXPECT_EQ(p.err, c.err) << c.what;
    // An empty `life_tables` marks a refused command, which must leave standard output empty.
    if (c.life_tables.empty()) {
      EXPECT_EQ(p.out, "") << c.what;
      continue;
    }
    const auto rows = csv_rows(p.out);
    ASSERT_EQ(rows.size(), 63u) << c.what;
    EXPECT_EQ(rows[0].at("life_tables"), c.life_tables) << c.what;
  }
}

TEST_F(LifeTables, ReportPageAndChartNameTheSet) {
  folder.write("ends.csv", kEnds);
  const Process report =
      zelk({"estimate", "-f", "report", "--life-tables", "extended", "ends.csv"});
  EXPECT_EQ(report.status, 0);
  // Highest falls off the e0 20 end and Lowest off the e0 100 end, so one report shows both
  // wordings. Its lines end in CR LF.
  EXPECT_NE(report.out.find("LIFE EXPECTANCY LESS THAN 20 (EXTENDED MODEL LIFE TABLES)\r\n"),
            std::string::npos);
  EXPECT_NE(report.out.find("GREATER THAN 100\r\n"), std::string::npos);
  // The ends of the 1983 tables must not appear when the extended set is in use.
  EXPECT_EQ(report.out.find("LEVEL 25"), std::string::npos);
  EXPECT_EQ(report.out.find("GREATER THAN 75"), std::string::npos);

  const Process page = zelk({"report", "--html", "--life-tables", "extended", "ends.csv"});
  EXPECT_EQ(page.status, 0);
  EXPECT_NE(page.out.find("Model life tables: the extended set (e0 20 to 100).</p>"),
            std::string::npos);
  // The cell itself says just "below"; the full message is in its title attribute.
  EXPECT_NE(page.out.find("title=\"q(1) is below the lowest mortality of the NORTH table of the "
                          "extended set (e0 100, q(1) 0.00060)\">below</td>"),
            std::string::npos);
  EXPECT_NE(
      page.out.find("<p>Model life tables: the extended set (e0 20 to 100).</p></figcaption>"),
      std::string::npos);
  const Process page1983 = zelk({"report", "--html", "ends.csv"});
  EXPECT_NE(page1983.out.find("Model life tables: the 1983 set (Coale-Demeny levels 1 to 25, "
                              "Tessaravendill e0 35 to 75).</p>"),
            std::string::npos);

  const Process chart = zelk({"chart", "--life-tables", "extended", "ends.csv"});
  EXPECT_EQ(chart.status, 0);
  // The 126 estimates split into 63 above, 58 below and 5 that are drawn.
  EXPECT_NE(chart.out.find(">Not shown: 121 estimates outside the model life tables (63 above "
                           "the highest mortality of the table, 58 below the lowest).</text>"),
            std::string::npos)
      << chart.out;
  EXPECT_NE(chart.out.find(">Model life tables: the extended set (e0 20 to 100).</text>"),
            std::string::npos);
}

}  // namespace
}  // namespace zelk::analysis
