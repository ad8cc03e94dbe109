// A survey's own file: synthetic women's files written by ReadStat's writer, read back by
// zelk estimate --survey.
#include <readstat.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "batch/batch_test_support.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::field_number;
using testing::Process;
using testing::run_zelk;
using testing::TempFolder;

// A synthetic woman with the raw values a survey file holds: counts of children, weight in
// millionths, interview date as a century month. women() fills the twelve leading fields by
// position, so their order here and the order of its list must change together, and a new field
// belongs after them with a default value.
struct Woman {
  double age_group, sons_home, daughters_home, sons_away, daughters_away, sons_dead, daughters_dead,
      weight, cluster, stratum, cmc, region;
  double completed = 1;
  bool ceb_missing = false;   // v201 written as 99, labelled "missing"
  bool date_missing = false;  // v008 left empty
  double ceb() const {
    return sons_home + daughters_home + sons_away + daughters_away + sons_dead + daughters_dead;
  }
};

// 12 clusters of 30 women in 4 strata of 3; deaths rise with the cluster, weights too.
std::vector<Woman> women() {
  // Woman i of cluster c stands at index 30 * (c - 1) + i, which tests rely on when they alter
  // single women such as all[0] or all[3]. Everything is computed from c and i, without random
  // numbers, so each run has the same women.
  std::vector<Woman> all;
  for (int c = 1; c <= 12; ++c)
    for (int i = 0; i < 30; ++i) {
      const double g = i % 7 + 1;
      const double born = g + (i + c) % 3;
      // For c = 1 and i = 3, g is 4 and born is 4 + 4 % 3 = 5, giving two sons and two daughters
      // at home, one daughter away and, as 4 % 4 is 0, one dead son. The dead come on top of born,
      // so ceb() is 6. The weight is 600000, the stratum (1 - 1) / 3 + 1 = 1 by integer division,
      // the date 1420 and the region 2.
      Woman w{g,
              std::floor(born / 2),
              born - std::floor(born / 2) - 1,
              0,
              1,
              double((i + c) % 4 == 0),
              double((i * c) % 5 == 0 && g > 2),
              1e6 * (0.5 + 0.1 * c),
              double(c),
              double((c - 1) / 3 + 1),
              1420 + double(i % 3),
              double(c % 2 + 1)};
      w.daughters_home = std::max(0.0, w.daughters_home);
      all.push_back(w);
    }
  return all;
}

ssize_t write_bytes(const void* data, size_t length, void* file) {
  return static_cast<ssize_t>(std::fwrite(data, 1, length, static_cast<std::FILE*>(file)));
}

using Column = std::pair<const char*, std::function<double(const Woman&)>>;

// The columns of the default DHS roles, with v024 as a domain for --by.
// BadFilesAreOneLineAndNothingWritten drops v021 by its position, index 9, so a column put in
// before it would make that test remove another one.
std::vector<Column> dhs_columns() {
  return {{"v013", [](const Woman& w) { return w.age_group; }},
          {"v201", [](const Woman& w) { return w.ceb_missing ? 99 : w.ceb(); }},
          {"v202", [](const Woman& w) { return w.sons_home; }},
          {"v203", [](const Woman& w) { return w.daughters_home; }},
          {"v204", [](const Woman& w) { return w.sons_away; }},
          {"v205", [](const Woman& w) { return w.daughters_away; }},
          {"v206", [](const Woman& w) { return w.sons_dead; }},
          {"v207", [](const Woman& w) { return w.daughters_dead; }},
          {"v005", [](const Woman& w) { return w.weight; }},
          {"v021", [](const Woman& w) { return w.cluster; }},
          {"v022", [](const Woman& w) { return w.stratum; }},
          {"v008", [](const Woman& w) { return w.date_missing ? NAN : w.cmc; }},
          {"v024", [](const Woman& w) { return w.region; }}};
}

// The same women under MICS names. The weight is written already divided by a million, where v005
// is not; the cluster is in HH1 with no PSU column, so the second choice of PSU|HH1 is the one
// taken. There are no columns by sex or stratum for --sexes or jkn to read.
std::vector<Column> mics_columns() {
  return {{"WAGE", [](const Woman& w) { return w.age_group; }},
          {"CEB", [](const Woman& w) { return w.ceb(); }},
          {"CDEAD", [](const Woman& w) { return w.sons_dead + w.daughters_dead; }},
          {"wmweight", [](const Woman& w) { return w.weight * 1e-6; }},
          {"HH1", [](const Woman& w) { return w.cluster; }},
          {"WDOI", [](const Woman& w) { return w.cmc; }},
          {"WM17", [](const Woman& w) { return w.completed; }}};
}

// Follows the order ReadStat's writer requires: label sets and variables first, then the begin
// call with the row count, then the rows, then the end call. `sav` alone picks the format; the
// path's extension plays no part.
void write_file(const std::filesystem::path& path, bool sav, const std::vector<Woman>& rows,
                const std::vector<Column>& columns) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  readstat_writer_t* writer = readstat_writer_init();
  readstat_set_data_writer(writer, write_bytes);
  readstat_label_set_t* regions = readstat_add_label_set(writer, READSTAT_TYPE_DOUBLE, "region");
  readstat_label_double_value(regions, 1, "north");
  readstat_label_double_value(regions, 2, "south");
  readstat_label_set_t* counts = readstat_add_label_set(writer, READSTAT_TYPE_DOUBLE, "counts");
  readstat_label_double_value(counts, 99, "missing");
  std::vector<readstat_variable_t*> variables;
  for (const auto& [name, value] : columns) {
    variables.push_back(readstat_add_variable(writer, name, READSTAT_TYPE_DOUBLE, 0));
    if (std::string(name) == "v024") readstat_variable_set_label_set(variables.back(), regions);
    if (std::string(name) == "v201") readstat_variable_set_label_set(variables.back(), counts);
  }
  const long n = static_cast<long>(rows.size());
  if (sav)
    readstat_begin_writing_sav(writer, file, n);
  else
    readstat_begin_writing_dta(writer, file, n);
  for (const Woman& w : rows) {
    readstat_begin_row(writer);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const double v = columns[c].second(w);
      // NaN, as dhs_columns() gives for a date left empty, goes out as the format's own missing
      // value and not as a number.
      if (std::isnan(v))
        readstat_insert_missing_value(writer, variables[c]);
      else
        readstat_insert_double_value(writer, variables[c], v);
    }
    readstat_end_row(writer);
  }
  readstat_end_writing(writer);
  readstat_writer_free(writer);
  std::fclose(file);
}

// The weighted women, children ever born and children dead by age group of each cluster and
// stratum, as the test sums them, woman by woman in file order.
using ClusterSums = std::map<std::pair<double, double>, std::array<std::array<double, 7>, 3>>;
// `keep` picks the women, which is how the tests build totals without a cluster or without certain
// women. The key puts the cluster before the stratum, so the map runs in cluster order, and a
// cluster whose women are all dropped has no entry.
ClusterSums cluster_sums(const std::vector<Woman>& rows,
                         const std::function<bool(const Woman&)>& keep) {
  ClusterSums clusters;
  for (const Woman& w : rows) {
    if (!keep(w)) continue;
    const auto g = static_cast<std::size_t>(w.age_group - 1);
    const double weight = w.weight * 1e-6;
    auto& sums = clusters[{w.cluster, w.stratum}];
    sums[0][g] += weight;
    sums[1][g] += weight * w.ceb();
    sums[2][g] += weight * (w.sons_dead + w.daughters_dead);
  }
  return clusters;
}

// The weighted totals by age group of the women `keep` takes, as a CSV row set of data
// type 2 under identifier `rep`.
std::string totals_csv(const std::vector<Woman>& rows,
                       const std::function<bool(const Woman&)>& keep, const std::string& rep,
                       double month, double year) {
  // Summed by cluster first, in cluster order, as the reader sums them.
  const ClusterSums clusters = cluster_sums(rows, keep);
  // Floating-point sums depend on the order of the additions. The tests compare estimates as
  // printed text, so a total summed in another order could differ in the last digit and fail them.
  std::array<double, 7> n{}, b{}, d{};
  for (const auto& [cluster, sums] : clusters)
    for (std::size_t g = 0; g < 7; ++g) {
      n[g] += sums[0][g];
      b[g] += sums[1][g];
      d[g] += sums[2][g];
    }
  std::string text;
  char line[200];
  for (std::size_t g = 0; g < 7; ++g) {
    // Seventeen significant digits bring back the same double when the text is read, so no
    // precision is lost between these sums and zelk. The field order is that of kTotalsHeader.
    std::snprintf(line, sizeof line, "%s,%zu,%.17g,%.17g,%.17g,%g,%g,3,w.dta\n", rep.c_str(), g + 1,
                  n[g], b[g], d[g], month, year);
    text += line;
  }
  return text;
}

constexpr const char* kTotalsHeader = "rep,age_group,women,ceb,dead,month,year,sex,title\n";

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and its
// own unaltered list of women. File names given to estimate() and zelk() are relative to that
// folder.
class Survey : public ::testing::Test {
 protected:
  TempFolder folder;
  std::vector<Woman> all = women();
  Process estimate(const std::vector<std::string>& args) { return zelk("estimate", args); }
  Process zelk(const char* command, const std::vector<std::string>& args) {
    std::vector<std::string> full = {command};
    full.insert(full.end(), args.begin(), args.end());
    return run_zelk(full, folder);
  }
};

// The clusters' weighted totals by age group: a table a user might make by hand, dated by
// month and year.
std::string hand_cluster_table(const std::vector<Woman>& rows) {
  const ClusterSums clusters = cluster_sums(rows, [](const Woman&) { return true; });
  std::string text = "title,sex,month,year,stratum,cluster,age_group,women,ceb,dead\n";
  char line[200];
  // Clusters in reverse, age groups as codes: the reader puts them in order.
  for (auto c = clusters.rbegin(); c != clusters.rend(); ++c)
    for (std::size_t g = 0; g < 7; ++g) {
      std::snprintf(line, sizeof line, "w.dta,both,5,2018,%g,%g,%zu,%.17g,%.17g,%.17g\n",
                    c->first.second, c->first.first, g + 1, c->second[0][g], c->second[1][g],
                    c->second[2][g]);
      text += line;
    }
  return text;
}

// The mean interview date is CMC 1421 (2018 May): month 5 of 2018.
TEST_F(Survey, WeightedTotalsAndTheAggregatePathGiveTheSameEstimates) {
  write_file(folder.path() / "w.dta", false, all, dhs_columns());
  const Process survey = estimate({"--survey", "dhs", "w.dta"});
  ASSERT_EQ(survey.status, 0) << survey.err;
  folder.write("t.csv",
               kTotalsHeader + totals_csv(
                                   all, [](const Woman&) { return true; }, "all", 5, 2018));
  const Process counts = estimate({"t.csv"});
  ASSERT_EQ(counts.status, 0) << counts.err;
  const auto s = csv_rows(survey.out), c = csv_rows(counts.out);
  ASSERT_EQ(s.size(), 63u);
  ASSERT_EQ(c.size(), 63u);
  // Compared as text, so the two paths must agree in every printed digit. Only the errors' method
  // differs: the totals table carries no clusters to leave out, which leaves the delta method.
  for (std::size_t i = 0; i < s.size(); ++i) {
    for (const char* column : {"P", "D", "k", "q", "q1", "q5", "enumeration_date", "data_type"})
      EXPECT_EQ(s[i].at(column), c[i].at(column)) << column << " row " << i;
    EXPECT_EQ(s[i].at("se_method"), "jackknife");
    EXPECT_EQ(c[i].at("se_method"), "delta");
  }
  EXPECT_EQ(s[0].at("title"), "w.dta");
}

// Each replicate estimated as counts by zelk itself; SE² = (k-1)/k Σ (r_(i) - r)², which
// the pseudo-values give.
TEST_F(Survey, TheJackknifeIsTheDirectComputationOverClusters) {
  write_file(folder.path() / "w.dta", false, all, dhs_columns());
  std::string replicates = kTotalsHeader;
  // Population c of this table is the whole survey without cluster c, under the identifier c, so
  // one run of zelk gives all twelve leave-one-out estimates.
  for (int c = 1; c <= 12; ++c)
    replicates += totals_csv(
        all, [c](const Woman& w) { return w.cluster != c; }, std::to_string(c), 5, 2018);
  folder.write("r.csv", replicates);
  const Process survey = estimate({"--survey", "dhs", "w.dta"});
  const Process reps = estimate({"r.csv"});
  ASSERT_EQ(reps.status, 0) << reps.err;
  const auto s = csv_rows(survey.out), r = csv_rows(reps.out);
  ASSERT_EQ(r.size(), 12 * 63u);
  int compared = 0;
  // Each population fills 63 rows, so row i of the survey is matched by row k * 63 + i of
  // replicate k.
  for (std::size_t i = 0; i < 63; ++i) {
    for (const auto& [measure, se] :
         {std::pair{"q", "q_se"}, {"q1", "q1_se"}, {"q4_1", "q4_1_se"}, {"q5", "q5_se"}}) {
      if (s[i].at(measure).empty()) continue;  // outside the table
      bool placed = true;
      for (std::size_t k = 0; k < 12; ++k) placed = placed && !r[k * 63 + i].at(measure).empty();
      // A replicate outside the table leaves the placed SE empty.
      EXPECT_EQ(s[i].at(se).empty(), !placed) << se << " row " << i;
      if (!placed) continue;
      ++compared;
      double squares = 0;
      for (std::size_t k = 0; k < 12; ++k) {
        const double diff = field_number(r[k * 63 + i], measure) - field_number(s[i], measure);
        squares += diff * diff;
      }
      // 11 / 12 is (k - 1) / k for twelve clusters. Were each replicate 0.001 away from the
      // estimate, squares would be 0.000012 and the error sqrt(0.000011), about 0.0033.
      EXPECT_NEAR(field_number(s[i], se), std::sqrt(squares * 11 / 12), 1e-12)
          << se << " row " << i;
    }
    if (field_number(s[i], "q") < 1e-6) {  // q held at its bound: no design factor
      EXPECT_EQ(s[i].at("deft"), "") << "row " << i;
      continue;
    }
    EXPECT_GT(field_number(s[i], "deft"), 0);
    EXPECT_LT(field_number(s[i], "q_lower"), field_number(s[i], "q"));
  }
  // Rows are skipped where an estimate or a replicate is empty, so without this count the test
  // could pass having compared nothing; the most it could reach is 63 * 4 = 252.
  EXPECT_GT(compared, 150);
}

// The shared table of clusters is estimated as the file is: every byte of the estimates,
// for both forms of the jackknife, by domain and sex.
TEST_F(Survey, TheClusterTableGivesTheFileEstimates) {
  // With cluster 12 alone in stratum 5 the JKn run has to merge strata. Split by region there are
  // more such cases: the north has the even clusters only, which leaves cluster 8 by itself in
  // stratum 3.
  std::vector<Woman> lonely = all;
  for (Woman& w : lonely)
    if (w.cluster == 12) w.stratum = 5;
  write_file(folder.path() / "w.dta", false, lonely, dhs_columns());
  const std::vector<std::string> domains = {"--survey", "dhs", "--by", "v024", "--sexes"};
  std::vector<std::string> tabulate = domains;
  tabulate.insert(tabulate.end(), {"--clusters", "-o", "t.csv", "w.dta"});
  const Process table = zelk("tabulate", tabulate);
  ASSERT_EQ(table.status, 0) << table.err;
  const std::string csv = folder.read("t.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "v024,title,sex,date,stratum,cluster,age_group,women,ceb,dead");
  EXPECT_EQ(csv_rows(csv).size(), 2 * 3 * 6 * 7u);  // 6 clusters in each region
  for (const char* form : {"jk1", "jkn"}) {
    std::vector<std::string> from_file = domains;
    from_file.insert(from_file.end(), {"--jackknife", form, "w.dta"});
    const Process file = estimate(from_file);
    const Process shared = estimate({"--jackknife", form, "t.csv"});
    ASSERT_EQ(shared.status, 0) << shared.err;
    EXPECT_EQ(shared.out, file.out) << form;
    EXPECT_NE(file.out.find(",jackknife,"), std::string::npos);
  }
  // The lonely stratum is the table's too.
  EXPECT_NE(estimate({"--jackknife", "jkn", "t.csv"}).err.find("stratum 5 has one cluster"),
            std::string::npos);
}

// Clusters in reverse, age groups as codes and a date as month and year must not matter: the
// errors have to match the file's in every printed digit.
TEST_F(Survey, AClusterTableMadeByHandGivesTheFileErrors) {
  write_file(folder.path() / "w.dta", false, all, dhs_columns());
  folder.write("hand.csv", hand_cluster_table(all));
  const auto file = csv_rows(estimate({"--survey", "dhs", "w.dta"}).out);
  const Process hand = estimate({"hand.csv"});
  ASSERT_EQ(hand.status, 0) << hand.err;
  const auto rows = csv_rows(hand.out);
  ASSERT_EQ(rows.size(), file.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (const char* column : {"q", "q_se", "q1_se", "q4_1_se", "q5_se", "deft", "q_lower"})
      EXPECT_EQ(rows[i].at(column), file[i].at(column)) << column << " row " << i;
}

// Without --clusters: the populations' totals, whose estimates are the file's but for the
// errors, which come from the delta method.
TEST_F(Survey, TheTotalsTableGivesTheFileEstimates) {
  write_file(folder.path() / "w.sav", true, all, dhs_columns());
  const Process table = zelk("tabulate", {"--survey", "dhs", "w.sav"});
  ASSERT_EQ(table.status, 0) << table.err;
  const auto totals = csv_rows(table.out);
  ASSERT_EQ(totals.size(), 7u);
  double women = 0;
  // Age group 3 has four women in each cluster, and the cluster weights 0.6 to 1.7 add up to 13.8,
  // so the expected total is 4 * 13.8 = 55.2.
  for (const Woman& w : all) women += w.age_group == 3 ? w.weight * 1e-6 : 0;
  EXPECT_NEAR(field_number(totals[2], "women"), women, 1e-12);
  EXPECT_EQ(totals[2].at("age_group"), "25-29");
  folder.write("t.csv", table.out);
  const auto a = csv_rows(estimate({"t.csv"}).out),
             b = csv_rows(estimate({"--survey", "dhs", "w.sav"}).out);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    for (const char* column : {"P", "k", "q", "q5", "reference_date", "enumeration_date"})
      EXPECT_EQ(a[i].at(column), b[i].at(column)) << column;
  EXPECT_EQ(a[0].at("se_method"), "delta");
}

TEST_F(Survey, ClusterRowsThatCannotBeJackknifed) {
  // The first case repeats an age group of cluster 1 after a different one, so the repeat has to
  // be found though the two rows are not adjacent. The second has a single cluster, and leaving
  // that out would leave no women for a replicate.
  const struct {
    const char* rows;
    const char* message;
  } cases[] = {
      {"1,15-19,10,2,1\n1,20-24,10,2,1\n1,15-19,3,1,0\n",
       "age group 15-19 of cluster 1 is given again"},
      {"7,15-19,10,2,1\n", "one cluster only: no jackknife"},
  };
  for (const auto& c : cases) {
    std::string text = "sex,year,month,cluster,age_group,women,ceb,dead\n";
    for (std::string row : std::vector<std::string>{c.rows}) {
      std::size_t at = 0;
      while (at < row.size()) {
        const std::size_t end = row.find('\n', at);
        text += "both,2018,5," + row.substr(at, end + 1 - at);
        at = end + 1;
      }
    }
    // The other age groups of cluster 7, so that only the cluster count is wrong.
    for (const char* group : {"20-24", "25-29", "30-34", "35-39", "40-44", "45-49"})
      text += std::string("both,2018,5,7,") + group + ",10,2,1\n";
    folder.write("c.csv", text);
    const Process p = estimate({"c.csv"});
    // Status 1 with the message in the output row: the table was read but its population failed. A
    // survey file that cannot be read ends with status 2 and no rows.
    EXPECT_EQ(p.status, 1) << c.message;
    EXPECT_NE(csv_rows(p.out).at(0).at("message").find(c.message), std::string::npos) << p.out;
  }
}

TEST_F(Survey, DtaAndSavGiveTheSameOutput) {
  write_file(folder.path() / "w.dta", false, all, dhs_columns());
  write_file(folder.path() / "w.sav", true, all, dhs_columns());
  // The same name for both, so that the titles agree; the bytes tell the format.
  const Process dta = estimate({"--survey", "dhs", "--by", "v024", "--sexes", "w.dta"});
  // The .dta run has to come before these renames, and w.dta has to be moved away before w.sav
  // takes its name.
  std::filesystem::rename(folder.path() / "w.dta", folder.path() / "dta");
  std::filesystem::rename(folder.path() / "w.sav", folder.path() / "w.dta");
  const Process sav = estimate({"--survey", "dhs", "--by", "v024", "--sexes", "w.dta"});
  ASSERT_EQ(dta.status, 0) << dta.err;
  EXPECT_EQ(dta.out, sav.out);
  EXPECT_EQ(dta.err, sav.err);
}

TEST_F(Survey, DomainsBySexAndRegionLabel) {
  write_file(folder.path() / "w.sav", true, all, dhs_columns());
  const Process p = estimate({"--survey", "dhs", "--by", "v024", "--sexes", "w.sav"});
  ASSERT_EQ(p.status, 0) << p.err;
  const auto rows = csv_rows(p.out);
  ASSERT_EQ(rows.size(), 6 * 63u);
  // Regions appear by their labels, not by the codes 1 and 2, and within a region the order is
  // both, male, female. The lookups below, 63 rows apart, depend on that order.
  const char* expected[6][2] = {{"north", "both"}, {"north", "male"}, {"north", "female"},
                                {"south", "both"}, {"south", "male"}, {"south", "female"}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rows[i * 63].at("v024"), expected[i][0]);
    EXPECT_EQ(rows[i * 63].at("sex"), expected[i][1]);
  }
  // Sons of the north (region 1: even clusters): P of 15-19 from the test's own totals.
  double women = 0, sons = 0;
  for (const Woman& w : all)
    if (w.region == 1 && w.age_group == 1) {
      // The raw weight is enough: its factor of a million is in both sums and cancels in the
      // quotient.
      women += w.weight;
      sons += w.weight * (w.sons_home + w.sons_away + w.sons_dead);
    }
  EXPECT_NEAR(field_number(rows[63], "P"), sons / women, 1e-14);
}

TEST_F(Survey, MicsTakesCompletedInterviewsAndUnscaledWeights) {
  write_file(folder.path() / "w.dta", false, all, dhs_columns());
  std::vector<Woman> mics = all;
  // Nine dead sons would shift the estimates if any of the three copies were counted, so the
  // equality at the end shows that they were left out.
  Woman refused = all[3];
  refused.completed = 2;
  refused.sons_dead = 9;
  mics.insert(mics.begin() + 5, 3, refused);
  // SPSS bytes under a .dta name: the reader goes by the first bytes, so this must work.
  write_file(folder.path() / "m.dta", true, mics, mics_columns());
  const Process d = estimate({"--survey", "dhs", "w.dta"});
  const Process m = estimate({"--survey", "mics", "m.dta"});
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_NE(m.err.find("m.dta: 3 women left out (interview not completed)"), std::string::npos)
      << m.err;
  const auto a = csv_rows(d.out), b = csv_rows(m.out);
  for (std::size_t i = 0; i < 63; ++i)
    for (const char* column : {"q", "q_se", "q5_se", "enumeration_date"})
      EXPECT_EQ(a[i].at(column), b[i].at(column)) << column;
}

TEST_F(Survey, MissingCodesLeaveTheWomanOutWithACount) {
  std::vector<Woman> marked = all;
  // Two kinds of missing: 99, whose label marks it as a missing code and which would otherwise be
  // 99 children, and a date with no value at all. Both women are counted in one message.
  marked[0].ceb_missing = true;
  marked[1].date_missing = true;
  write_file(folder.path() / "w.sav", true, marked, dhs_columns());
  const Process p = estimate({"--survey", "dhs", "w.sav"});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.err.find("w.sav: 2 women left out (a missing code)"), std::string::npos) << p.err;
  // `keep` knows the two women by address. That works because the rows are passed by reference all
  // the way into cluster_sums(), and only with `all` itself: the elements of `marked` are copies
  // at other addresses.
  folder.write("t.csv", kTotalsHeader +
                            totals_csv(
                                all, [&](const Woman& w) { return &w != &all[0] && &w != &all[1]; },
                                "all", 5, 2018));
  const auto s = csv_rows(p.out), c = csv_rows(estimate({"t.csv"}).out);
  // Only q is compared. Without these two women the weighted mean date lies 0.6 / 412.8, about
  // 0.0015 of a month, past CMC 1421, so columns that depend on the date need not agree with the
  // table dated May 2018.
  for (std::size_t i = 0; i < 63; ++i) EXPECT_EQ(s[i].at("q"), c[i].at("q"));
}

TEST_F(Survey, ALonelyStratumIsMergedWithItsNeighbour) {
  std::vector<Woman> lonely = all;
  for (Woman& w : lonely)
    if (w.cluster == 12) w.stratum = 5;  // stratum 4 keeps clusters 10 and 11
  // Stratum 5 comes last: it joins stratum 4 before it, where `all` has cluster 12.
  write_file(folder.path() / "l.dta", false, lonely, dhs_columns());
  write_file(folder.path() / "m.dta", false, all, dhs_columns());
  // After the merge, stratum 4 of l.dta holds clusters 10, 11 and 12 as it does in m.dta, so both
  // runs must give the same errors.
  const Process l = estimate({"--survey", "dhs", "--jackknife", "jkn", "l.dta"});
  const Process m = estimate({"--survey", "dhs", "--jackknife", "jkn", "m.dta"});
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_NE(l.err.find("l.dta: stratum 5 has one cluster: merged with stratum 4"),
            std::string::npos)
      << l.err;
  const auto a = csv_rows(l.out), b = csv_rows(m.out),
             jk1 = csv_rows(estimate({"--survey", "dhs", "m.dta"}).out);
  for (std::size_t i = 0; i < 63; ++i) {
    EXPECT_EQ(a[i].at("q_se"), b[i].at("q_se"));
    // Differing from the unstratified errors shows that the strata were really used; rows with an
    // error of 0 are passed over, as the two forms can agree there.
    if (a[i].at("q_se") != "0") {
      EXPECT_NE(a[i].at("q_se"), jk1[i].at("q_se"));
    }
  }
}

TEST_F(Survey, BadFilesAreOneLineAndNothingWritten) {
  folder.write("text.dta", "age_group,women\n1,2\n");
  write_file(folder.path() / "w.dta", false, all, dhs_columns());
  const std::string whole = folder.read("w.dta");
  // Half of a real file still starts with the right bytes, so sniff() accepts it and the failure
  // has to come from the parse.
  folder.write("cut.dta", whole.substr(0, whole.size() / 2));
  std::vector<Column> no_cluster = dhs_columns();
  no_cluster.erase(no_cluster.begin() + 9);
  write_file(folder.path() / "nocluster.sav", true, all, no_cluster);
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"text.dta", "zelk: text.dta: neither a Stata .dta nor an SPSS .sav file\n"},
      {"cut.dta", "zelk: cut.dta: cut off or damaged"},
      {"nocluster.sav", "zelk estimate: nocluster.sav: the file has no variable v021 (cluster"},
  };
  for (const auto& c : cases) {
    const Process p = estimate({"--survey", "dhs", c.file});
    EXPECT_EQ(p.status, 2) << c.file;
    EXPECT_EQ(p.out, "") << c.file;
    // rfind from position 0 tests the start only: the rest of the line varies, such as the reason
    // given for a cut file.
    EXPECT_EQ(p.err.rfind(c.message, 0), 0u) << p.err;
    // tabulate reads as estimate does, and leaves no table.
    std::string message = c.message;
    // Positions 5 to 12 hold the word estimate, eight letters as tabulate has. Messages that do
    // not name the command stay as they are.
    if (message.starts_with("zelk estimate")) message.replace(5, 8, "tabulate");
    const Process t = zelk("tabulate", {"--survey", "dhs", "-o", "t.csv", c.file});
    EXPECT_EQ(t.status, 2) << c.file;
    EXPECT_EQ(t.err.rfind(message, 0), 0u) << t.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "t.csv"));
  }
  const Process no_survey = zelk("tabulate", {"w.dta"});
  EXPECT_EQ(no_survey.status, 2);
  EXPECT_NE(no_survey.err.find("--survey dhs|mics is needed"), std::string::npos);
}

// A v008 holding the interview's year where the century month belongs (2018 would be the
// year 2068) fails as a CSV's year beyond next year does.
TEST_F(Survey, BadWeightsAConstantClusterAndAnImpossibleDateFailTheirChecks) {
  std::vector<Woman> zero = all, one = all, years = all;
  zero[7].weight = 0;
  for (Woman& w : one) w.cluster = 4;
  for (Woman& w : years) w.cmc = 2018;
  write_file(folder.path() / "zero.dta", false, zero, dhs_columns());
  write_file(folder.path() / "one.dta", false, one, dhs_columns());
  write_file(folder.path() / "years.dta", false, years, dhs_columns());
  const struct {
    const char* file;
    std::string message;
    bool whole = true;  // else the message's start: what follows is a mean summed in doubles
  } cases[] = {
      {"zero.dta", "zero.dta: weight v005 is 0 or below for 1 women"},
      {"one.dta", "one.dta: cluster variable v021 is the same for every woman: no jackknife"},
      {"years.dta",
       "years.dta: interview date v008 is not a century-month code from 1900 to " +
           testing::next_year_text() + " on average (2018",
       false},
  };
  for (const auto& c : cases) {
    const Process p = estimate({"--survey", "dhs", c.file});
    EXPECT_EQ(p.status, 1) << c.file;
    const auto rows = csv_rows(p.out);
    ASSERT_EQ(rows.size(), 1u) << p.out;
    EXPECT_EQ(rows[0].at("status"), "error");
    const std::string& message = rows[0].at("message");
    if (c.whole)
      EXPECT_EQ(message, c.message);
    else
      EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
  }
}

// The README's example file is the one these tests write (ReadStat dates its files, so the
// bytes differ; the estimates may not).
TEST_F(Survey, TheExampleFileIsTheTestsFile) {
  // Named as the example is, because the title column holds the file's name and the whole output
  // is compared. A change to women() or dhs_columns() that moves an estimate breaks this test
  // until docs/women.dta is written anew.
  write_file(folder.path() / "women.dta", false, all, dhs_columns());
  const std::filesystem::path example = std::filesystem::path(ZELK_DATA) / "../docs/women.dta";
  const Process ours = estimate({"--survey", "dhs", "--by", "v024", "women.dta"});
  const Process docs = estimate({"--survey", "dhs", "--by", "v024", example.string()});
  ASSERT_EQ(docs.status, 0) << docs.err;
  EXPECT_EQ(docs.out, ours.out);
}

}  // namespace
}  // namespace zelk::analysis
