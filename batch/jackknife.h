#pragma once
// Standard errors by the jackknife over a population's clusters: each cluster dropped in
// turn, the whole chain recomputed (averages, k, D, q(x), and q(1), 4q1, q(5) placed again).
// The cluster totals by age group are all it needs, so a survey file and a shared table of
// those totals give the same numbers.
#include <array>
#include <string>
#include <vector>

#include "engine/dataset.h"

namespace zelk {
class TableSource;
}

namespace zelk::analysis {

// The weighted totals of one cluster by age group.
struct Cluster {
  std::string stratum;
  std::string id;
  Row women{};
  Row ceb{};
  Row dead{};
};

struct ClusterTable {
  // In stratum order, then cluster order.
  std::vector<Cluster> clusters;
  // JKn: the cluster dropped is made up for by the others of its stratum, whose totals are
  // scaled by n_h / (n_h - 1), and each stratum's squares weigh (n_h - 1) / n_h. Otherwise
  // the strata are ignored: SE² = Σ (r_i - r)² / (k (k - 1)) with pseudo-values
  // r_i = k r - (k - 1) r_(i).
  bool stratified = false;
};

// What the jackknife adds to each estimate beyond EstimateError.
struct ReplicateError {
  double q1_se = 0;
  double q4_1_se = 0;
  // The jackknife SE of q over its SRS SE.
  double deft = 0;
  // Some replicate's q(x) left the table: q1_se, q4_1_se and q5_se are unknown.
  bool replicate_outside = false;
};

struct JackknifeErrors {
  std::array<std::array<ReplicateError, kAgeGroups>, kFamilies> estimates{};
  // Not empty when no jackknife could be taken (a replicate failing a check): why.
  std::string problem;
  const ReplicateError& at(int family, int group) const {
    return estimates[static_cast<std::size_t>(family - 1)][static_cast<std::size_t>(group - 1)];
  }
};

// The totals of all clusters as a data set of data type 2 (women, ceb, dead).
void add_totals(const ClusterTable& table, RunRecord& data);

// Puts the clusters in the table's order: by stratum, then cluster, for JKn; by cluster, then
// stratum, otherwise. Codes that are numbers go by their value (9 before 10), before any
// other text. A survey file and a shared table of its clusters so sum in the same order.
// For JKn each stratum of one cluster is then merged into its neighbour in stratum order (the
// next, or the previous for the last), so that every stratum has two clusters: one
// "stratum A has one cluster: merged with stratum B" is given for each.
std::vector<std::string> arrange_clusters(ClusterTable& table);

struct Population;
struct PopulationResult;
struct ErrorOptions;

// The errors of an estimated population whose `clusters` are given, in place of the delta
// method's: se, interval and placed ends, q5_se, and `result.jackknife`. Throws FileError
// for a table that cannot be read.
void jackknife_errors(const Population& population, TableSource& tables,
                      const ErrorOptions& options, PopulationResult& result);

}  // namespace zelk::analysis
