/*
 * Measures the sampling error of a population's mortality estimates by leaving out one cluster at
 * a time. The clusters are first sorted and single-cluster strata merged, and their totals form
 * the full record; each replicate is that record less a cluster, estimated afresh, and its squared
 * differences from the full estimates are summed. The square roots of the sums become standard
 * errors, from which intervals and design factors follow. Strata are read as runs of neighbouring
 * clusters, so the table has to be arranged before the errors are asked for. The result passed in
 * must already hold the full estimates, and a replicate that fails a check ends the work with a
 * stated problem instead of errors.
 */
#include "batch/jackknife.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "batch/population_estimation.h"
#include "engine/number_text.h"
#include "engine/placement.h"
#include "engine/sampling_error.h"

namespace zelk::analysis {

// Clears the counts before summing, so whatever the record held does not enter. Replicates are
// made by subtracting clusters from this record, which works only while its rows are these very
// sums: children ever born in the first, deaths in the second.
void add_totals(const ClusterTable& table, RunRecord& data) {
  data.data_type = 2;
  data.women = {};
  data.first_row = {};
  data.second_row = {};
  for (const Cluster& c : table.clusters)
    for (std::size_t g = 0; g < kAgeGroups; ++g) {
      data.women[g] += c.women[g];
      data.first_row[g] += c.ceb[g];
      data.second_row[g] += c.dead[g];
    }
}

namespace {

// Numbers by value, before texts; texts as bytes.
bool code_before(const std::string& a, const std::string& b) {
  // A text is a number only when it is read to its last character: "12" is one, "12a" and the
  // empty text are not.
  auto number = [](const std::string& text, double& value) {
    const NumberRead r = read_double(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.error == std::errc() && r.end == text.data() + text.size();
  };
  double x = 0, y = 0;
  const bool a_number = number(a, x);
  const bool b_number = number(b, y);
  // So 9 comes before 10, and 10 before "A". Numbers of equal value, such as 1 and 1.0, tie:
  // neither is before the other.
  if (a_number != b_number) return a_number;
  if (a_number && x != y) return x < y;
  return a_number ? false : a < b;
}

// A stratified table goes by stratum and then cluster, which the merging below relies on; any
// other goes by cluster first, with the stratum to settle ties.
void sort_clusters(ClusterTable& table) {
  const bool by_stratum = table.stratified;
  std::stable_sort(table.clusters.begin(), table.clusters.end(),
                   [by_stratum](const Cluster& a, const Cluster& b) {
                     const std::string& a1 = by_stratum ? a.stratum : a.id;
                     const std::string& b1 = by_stratum ? b.stratum : b.id;
                     // Asked both ways round, because only when neither comes before the other
                     // does the second key decide.
                     if (code_before(a1, b1)) return true;
                     if (code_before(b1, a1)) return false;
                     return code_before(by_stratum ? a.id : a.stratum,
                                        by_stratum ? b.id : b.stratum);
                   });
}

// Needs the sorted order, as a stratum is taken to be a run of equal names. With strata 1, 2 and 3
// of two, one and three clusters, the cluster of stratum 2 is renamed to 3, which then has four.
std::vector<std::string> merge_lonely_strata(ClusterTable& table) {
  std::vector<std::string> notes;
  std::vector<Cluster>& clusters = table.clusters;
  std::size_t start = 0;
  while (start < clusters.size()) {
    std::size_t end = start;
    while (end < clusters.size() && clusters[end].stratum == clusters[start].stratum) ++end;
    const bool lonely = end - start == 1;
    // A lone stratum with no other beside it has nothing to join and is left as it is.
    if (lonely && (end < clusters.size() || start > 0)) {
      // The last stratum joins the one before it; any other, the one after.
      const std::string& into =
          end < clusters.size() ? clusters[end].stratum : clusters[start - 1].stratum;
      // Written before the renaming, while the cluster still has its old stratum's name.
      notes.push_back("stratum " + clusters[start].stratum +
                      " has one cluster: merged with stratum " + into);
      clusters[start].stratum = into;
      if (end == clusters.size()) break;  // now part of the stratum before it
    }
    start = end;
  }
  return notes;
}

}  // namespace

// To be called before jackknife_errors(). The notes returned tell of merged strata, and a table
// without strata gives none.
std::vector<std::string> arrange_clusters(ClusterTable& table) {
  sort_clusters(table);
  return table.stratified ? merge_lonely_strata(table) : std::vector<std::string>{};
}

namespace {

// The replicates' squares of one estimate: of q, q(1), 4q1 and q(5).
struct Squares {
  // Indexed 0 to 3 in the order named above; add_replicate() fills them and jackknife_errors()
  // reads them by these places.
  std::array<double, 4> sum{};
  // Set once any replicate falls outside the life table. From then on the last three sums lack a
  // term and must not be used; that of q is still complete.
  bool outside = false;
};

using AllSquares = std::array<std::array<Squares, kAgeGroups>, kFamilies>;

// The strata as index ranges of the table's clusters, and their totals.
struct Stratum {
  // Half open: end is one past the last cluster, so end - first is the number of clusters.
  std::size_t first = 0, end = 0;
  Cluster total;
};

std::vector<Stratum> strata_of(const ClusterTable& table) {
  std::vector<Stratum> strata;
  for (std::size_t i = 0; i < table.clusters.size(); ++i) {
    const Cluster& c = table.clusters[i];
    // Without strata the first cluster opens the one range that takes in the whole table.
    if (strata.empty() || (table.stratified && strata.back().total.stratum != c.stratum))
      strata.push_back({i, i, Cluster{c.stratum, {}, {}, {}, {}}});
    Stratum& s = strata.back();
    s.end = i + 1;
    for (std::size_t g = 0; g < kAgeGroups; ++g) {
      s.total.women[g] += c.women[g];
      s.total.ceb[g] += c.ceb[g];
      s.total.dead[g] += c.dead[g];
    }
  }
  return strata;
}

// The data set without cluster `dropped` of stratum `s`; for JKn the rest of its stratum
// scaled up to stand for it.
RunRecord replicate_data(const RunRecord& full, const ClusterTable& table, const Stratum& s,
                         std::size_t dropped) {
  // A copy, so that everything besides the counts, such as the sex, stays as in the full data.
  RunRecord data = full;
  const Cluster& c = table.clusters[dropped];
  const double n = static_cast<double>(s.end - s.first);
  // Needs n of at least 2. For a stratum of four the scale is 4/3: with 1000 women in all, 400 in
  // the stratum and 160 in the dropped cluster, the replicate has 600 + 240 * 4/3 = 920. Other
  // strata are untouched.
  const double scale = table.stratified ? n / (n - 1) : 1;
  for (std::size_t g = 0; g < kAgeGroups; ++g) {
    auto without = [&](double all, double stratum, double cluster) {
      return all - stratum + (stratum - cluster) * scale;
    };
    const bool jkn = table.stratified;
    data.women[g] =
        jkn ? without(full.women[g], s.total.women[g], c.women[g]) : full.women[g] - c.women[g];
    data.first_row[g] =
        jkn ? without(full.first_row[g], s.total.ceb[g], c.ceb[g]) : full.first_row[g] - c.ceb[g];
    data.second_row[g] = jkn ? without(full.second_row[g], s.total.dead[g], c.dead[g])
                             : full.second_row[g] - c.dead[g];
  }
  return data;
}

// Adds one replicate's squared differences from the full estimates, weighed by `factor`.
void add_replicate(const Estimation& replicate, const PopulationResult& full,
                   const LogitStandard* logit, int sex, double factor, AllSquares& squares) {
  for (int family = 1; family <= kFamilies; ++family)
    for (int group = 1; group <= kAgeGroups; ++group) {
      // A copy, since the conversion by logit changes it. The full estimates must have been
      // converted in the same way already, or the differences would compare unlike figures.
      AgeGroupEstimate r = replicate.estimates.at(family, group);
      if (logit) convert_by_logit(logit->at(sex, family), group, r);
      const AgeGroupEstimate& a = full.estimation.estimates.at(family, group);
      Squares& s =
          squares[static_cast<std::size_t>(family - 1)][static_cast<std::size_t>(group - 1)];
      auto add = [&](std::size_t i, double value, double whole) {
        s.sum[i] += factor * (value - whole) * (value - whole);
      };
      add(0, r.q, a.q);
      // The values past q are read from the life table, so a replicate outside it has none to
      // compare; its q has been added just before.
      if (r.placement != Placement::in_table) {
        s.outside = true;
        continue;
      }
      add(1, r.q1, a.q1);
      add(2, r.q4_1, a.q4_1);
      add(3, r.q5, a.q5);
    }
}

// The squares of every replicate; false (with the problem set) when one fails a check.
bool replicate_squares(const Population& p, TableSource& tables, const ErrorOptions& options,
                       const PopulationResult& result, AllSquares& squares, std::string& problem) {
  const ClusterTable& table = *p.clusters;
  const double k = static_cast<double>(table.clusters.size());
  for (const Stratum& s : strata_of(table)) {
    const double n = static_cast<double>(s.end - s.first);
    // (k - 1) / k of the DHS form is the same sum of squares as its pseudo-values give.
    const double factor = table.stratified ? (n - 1) / n : (k - 1) / k;
    for (std::size_t i = s.first; i < s.end; ++i) {
      // A complete estimation for every cluster, so the time taken grows with their number.
      const Estimation replicate = evaluate(replicate_data(p.data, table, s, i), tables);
      // A fault of the tables is not the population's: it stops the run, where a failed check only
      // leaves this population without a jackknife.
      if (replicate.fault == DataSetFault::tables) throw FileError(replicate.file_fault.message);
      if (replicate.fault != DataSetFault::none) {
        problem = "no jackknife: without cluster " + table.clusters[i].id +
                  " the population fails its checks";
        // The squares are part filled at this point, so the caller must not use them.
        return false;
      }
      add_replicate(replicate, result, options.logit, p.data.sex, factor, squares);
    }
  }
  return true;
}

// The interval of q and its ends, placed as the estimate is (or converted by logit).
void place_interval(int family, int group, const LifeTable& table, const StandardColumn* logit,
                    const AgeGroupEstimate& a, double z, EstimateError& error) {
  // The interval is worked out for q alone; its two ends are then turned into the other indices as
  // if each were an estimate.
  error.interval = logit_interval(a.q, error.se, z);
  error.lower = AgeGroupEstimate{};
  error.upper = AgeGroupEstimate{};
  error.lower.q = error.interval.lower;
  error.upper.q = error.interval.upper;
  if (logit) {
    convert_by_logit(*logit, group, error.lower);
    convert_by_logit(*logit, group, error.upper);
    return;
  }
  place_estimate(family, table, group, error.lower);
  place_estimate(family, table, group, error.upper);
}

}  // namespace

void jackknife_errors(const Population& p, TableSource& tables, const ErrorOptions& options,
                      PopulationResult& result) {
  // No design factor is assumed: the spread between clusters already carries the effect of the
  // design.
  result.deft = 1;
  result.confidence = options.confidence;
  auto errors = std::make_shared<JackknifeErrors>();
  // Attached before the replicates are run, so that a problem noted on the early return below
  // reaches the caller.
  result.jackknife = errors;
  AllSquares squares{};
  if (!replicate_squares(p, tables, options, result, squares, errors->problem)) return;
  const Estimation& e = result.estimation;
  const double z = normal_z(options.confidence);
  for (int family = 1; family <= kFamilies; ++family) {
    FileFault fault;
    const LifeTable* table = tables.table(p.data.sex, family, fault);
    if (!table) throw FileError(fault.message);
    const StandardColumn* logit = options.logit ? &options.logit->at(p.data.sex, family) : nullptr;
    for (int group = 1; group <= kAgeGroups; ++group) {
      const auto f = static_cast<std::size_t>(family - 1), g = static_cast<std::size_t>(group - 1);
      const Squares& s = squares[f][g];
      EstimateError& error = result.errors[f][g];
      ReplicateError& extra = errors->estimates[f][g];
      const AgeGroupEstimate& a = e.estimates.at(family, group);
      // Holds even when a replicate was outside the table, unlike the three errors below, which
      // become NaN.
      error.se = std::sqrt(s.sum[0]);
      place_interval(family, group, *table, logit, a, z, error);
      extra.replicate_outside = s.outside;
      const double nan = std::nan("");
      error.q5_se = s.outside ? nan : std::sqrt(s.sum[3]);
      extra.q1_se = s.outside ? nan : std::sqrt(s.sum[1]);
      extra.q4_1_se = s.outside ? nan : std::sqrt(s.sum[2]);
      // The error these counts would have as a simple random sample. The design factor is the
      // jackknife's over it: 0.006 against 0.004 gives 1.5.
      const double srs =
          std::sqrt(q_variance(e.averages, p.data.women, e.estimates, family, group));
      // No replicate moved q (a q held at the table's bound), or no sampling error to compare
      // with: no design factor either, rather than one of 0.
      extra.deft = error.se > 0 && srs > 0 ? error.se / srs : nan;
    }
  }
  // Set last, once every family and age group is filled in; the early return above does not reach
  // it.
  result.has_errors = true;
}

}  // namespace zelk::analysis
