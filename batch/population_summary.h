#pragma once
// `zelk estimate --summary`: one row per population and family, the means of the estimates of
// a run of age groups placed in the family's table, with the sampling error of the mean q(5)
// and the range of the mean q(5) across the families of the same model system.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/columns.h"
#include "batch/population.h"
#include "batch/population_estimation.h"

namespace zelk::analysis {

// The age groups averaged, first..last (1..7); 20-24..35-39 unless told.
struct GroupRange {
  int first = 2, last = 5;
};

// "A..B" of two age group labels, A not after B; nothing for anything else.
std::optional<GroupRange> group_range_named(std::string_view text);
std::string group_range_text(const GroupRange& groups);

struct FamilySummary {
  int n = 0;      // the groups of the range whose estimates lie in the table
  int named = 0;  // the groups of the range: fewer placed is a partial mean
  // Means over those n estimates; the errors only when the population's are known.
  double reference_date = 0, q1 = 0, q5 = 0;
  bool has_error = false;
  double q5_se = 0;  // sqrt(sum of q5_se²) / n
  Interval q5_interval;
  // The least and greatest mean q(5) among the families of its model system that have one;
  // not a number unless two have.
  double system_q5_min = 0, system_q5_max = 0;
  std::string message;  // the groups outside the table, or that none lies in it
};

// Every family's, [family - 1], of an estimated population.
std::array<FamilySummary, kFamilies> summarize(const PopulationResult& result,
                                               const GroupRange& groups);

// One age group's estimate in one family, as a summary takes it: from a population's
// estimation, or from rows of estimates a caller holds (and may have filtered).
struct GroupEstimate {
  int group = 0;  // 1..7
  Placement placement = Placement::in_table;
  double reference_date = 0, q1 = 0, q5 = 0;
  double q5_se = 0;       // when the population's errors are known
  bool estimated = true;  // false: the group had no children ever born
};

// The summary of one family over the estimates given (in any order; groups outside `groups`
// are left out), without its system's range. `z` is that of the intervals' confidence.
FamilySummary summarize_family(int family, std::vector<GroupEstimate> estimates,
                               const GroupRange& groups, bool has_errors, double z);

// The range of the mean q(5) across the families of each model system, into each summary:
// `families[i]` is the family of `summaries[i]`, all of one population.
void set_system_ranges(std::span<const int> families, std::span<FamilySummary> summaries);

enum class SummaryColumnId {
  title,
  enumeration_date,
  sex,
  family,
  equations,
  life_tables,
  groups,
  n,
  reference_date,
  q1,
  q5,
  q5_se,
  q5_lower,
  q5_upper,
  system_q5_min,
  system_q5_max,
  conversion,
  status,
  message,
};

struct SummaryColumn {
  SummaryColumnId id;
  std::string_view name;
  CellKind kind;
};

// In output order, after the identifier columns; the conversion, added later, before status.
extern const std::array<SummaryColumn, 19> kSummaryColumns;

// The column of the estimates a summary column is the same as (title, sex, family, ...);
// nothing for the summary's own.
std::optional<ColumnId> estimate_column_of(SummaryColumnId column);

// ---- A summary of rows of estimates a caller holds ----

// One row of estimates, as a caller keeps it (an R data frame of estimate()'s result), maybe
// filtered or edited: the texts as the CSV writes them, NaN for an empty number.
struct EstimateRow {
  long population = 0;
  std::string family, age_group, status, message;
  double reference_date = 0, q1 = 0, q5 = 0, q5_se = 0;
};

// The summary of one population and family of those rows.
struct RowSummary {
  std::size_t first = 0;  // its first row, whose population and family columns it takes
  int family = 0;         // 0: a failed population, or a family not known
  bool failed = false;    // its row has status "error"
  std::string message;    // a failed population's
  FamilySummary summary;
};

// Every population and family of `rows`, in the order first seen, summarised over `groups`
// as a population's estimation is; the errors where every estimate placed in the range has
// its q5_se. Rows of a family or age group not known are left out.
std::vector<RowSummary> summarize_rows(const std::vector<EstimateRow>& rows,
                                       const GroupRange& groups, double confidence);

// The cell of a summary column of such a summary; the columns of the estimates
// (estimate_column_of) are empty, for the caller to take from the first row.
void row_summary_cell(SummaryColumnId column, const RowSummary& summary, const GroupRange& groups,
                      CellSink& sink);

// The cell of `column` for a family of an estimated population (`summary` its family's), or,
// with `summary` null, of a failed population's one row.
void summary_cell(SummaryColumnId column, const Population& population,
                  const PopulationResult& result, const GroupRange& groups, int family,
                  const FamilySummary* summary, CellSink& sink);

}  // namespace zelk::analysis
