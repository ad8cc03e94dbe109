/*
 * Averages the estimates of a run of age groups into one mean per family, and writes the cells of
 * a summary row from it. Estimates come in by two paths, from an estimation through summarize or
 * from a caller's rows through summarize_rows; both go on to summarize_family and then
 * set_system_ranges, so the arithmetic is the same for both. The ranges have to come second,
 * because they are taken from the n and q5 that summarize_family leaves. summary_cell and
 * row_summary_cell then share own_cell for the columns that belong to the summary itself.
 */
#include "batch/population_summary.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "batch/text.h"
#include "engine/placement.h"

namespace zelk::analysis {

// The text is split at its first ".."; a label that age_group_of answers with 0 makes the whole
// range nothing. The same label on both sides is accepted and gives a range of one group.
std::optional<GroupRange> group_range_named(std::string_view text) {
  const auto dots = text.find("..");
  if (dots == std::string_view::npos) return std::nullopt;
  const int first = age_group_of(text.substr(0, dots));
  const int last = age_group_of(text.substr(dots + 2));
  if (first == 0 || last == 0 || first > last) return std::nullopt;
  return GroupRange{first, last};
}

std::string group_range_text(const GroupRange& g) {
  return std::string(age_group_label(g.first)) + ".." + std::string(age_group_label(g.last));
}

// Takes its own copy of the estimates so that it can sort them. The order fixes both the
// floating-point sums and the list of groups in the message, so rows a caller has reordered give
// the same summary.
FamilySummary summarize_family(int family, std::vector<GroupEstimate> estimates,
                               const GroupRange& groups, bool has_errors, double z) {
  // Summed in the order of the age groups, whatever order they were given in.
  std::stable_sort(
      estimates.begin(), estimates.end(),
      [](const GroupEstimate& a, const GroupEstimate& b) { return a.group < b.group; });
  FamilySummary s;
  // Counted from the range and not from the estimates given: 2..5 names 4 groups even when a
  // caller passes only 3 of them, and the status then comes out as partial.
  s.named = groups.last - groups.first + 1;
  double squares = 0;
  std::string outside;
  for (const GroupEstimate& a : estimates) {
    if (a.group < groups.first || a.group > groups.last) continue;
    // A group without children is tested first, as its placement says nothing about it: callers
    // may well hand it over as in_table. It is listed in the message and kept out of the means.
    if (!a.estimated || a.placement != Placement::in_table) {
      outside += outside.empty() ? "" : ", ";
      outside += std::string(age_group_label(a.group)) + (!a.estimated ? " (no children)"
                                                          : a.placement == Placement::above_table
                                                              ? " (above)"
                                                              : " (below)");
      continue;
    }
    ++s.n;
    s.reference_date += a.reference_date;
    s.q1 += a.q1;
    s.q5 += a.q5;
    // The squares are left alone when errors are not known, since q5_se may then be NaN or a
    // filler 0.
    if (has_errors) squares += a.q5_se * a.q5_se;
  }
  const std::string table = "the " + std::string(family_name(family)) + " table";
  // Leaves before the divisions by n. The means stay 0 here, so a reader of the summary must check
  // n before using them, as own_cell does.
  if (s.n == 0) {
    s.message = "no estimate of the age groups " + group_range_text(groups) + " lies in " + table +
                ": " + outside;
    return s;
  }
  if (!outside.empty()) s.message = "outside " + table + ": " + outside;
  s.reference_date /= s.n;
  s.q1 /= s.n;
  s.q5 /= s.n;
  if (has_errors) {
    s.has_error = true;
    // The groups' errors are combined as independent ones: four errors of 0.01 give sqrt(0.0004) /
    // 4 = 0.005 for the mean.
    s.q5_se = std::sqrt(squares) / s.n;
    s.q5_interval = logit_interval(s.q5, s.q5_se, z);
  }
  return s;
}

// Compares each summary with all the others of its model system, itself included. Only n and q5
// are read from the others and only the range and message are written, so the order of the
// summaries does not matter. The message is appended to, so a second call on the same summaries
// would repeat its text.
void set_system_ranges(std::span<const int> families, std::span<FamilySummary> summaries) {
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    FamilySummary& s = summaries[i];
    const auto system = vocabulary::family(families[i]).system;
    int placed = 0;
    for (std::size_t j = 0; j < summaries.size(); ++j) {
      const FamilySummary& o = summaries[j];
      // A family without a mean holds q5 = 0, which would pull the minimum down to 0 if it were
      // counted. Such a family still receives the range of the others when two of them have a
      // mean.
      if (o.n == 0 || vocabulary::family(families[j]).system != system) continue;
      // The first mean found replaces the initial 0 instead of being compared with it. Means of
      // 0.12, 0.15 and 0.10 move the minimum from 0.12 to 0.10 and the maximum from 0.12 to 0.15.
      s.system_q5_min = placed == 0 ? o.q5 : std::min(s.system_q5_min, o.q5);
      s.system_q5_max = placed == 0 ? o.q5 : std::max(s.system_q5_max, o.q5);
      ++placed;
    }
    if (placed >= 2) continue;
    // One family's mean is no range of the model: it would read as certainty.
    s.system_q5_min = s.system_q5_max = std::nan("");
    if (!s.message.empty()) s.message += "; ";
    s.message += "no range of the " + std::string(vocabulary::system_names(system).name) +
                 " families: " + (placed == 0 ? "none" : "only one") + " of them has a mean q(5)";
  }
}

// Needs a result that did not fail. All families are summarised, whichever of them are written
// later, so the ranges do not depend on the families chosen for output.
std::array<FamilySummary, kFamilies> summarize(const PopulationResult& result,
                                               const GroupRange& groups) {
  std::array<FamilySummary, kFamilies> all{};
  std::array<int, kFamilies> families{};
  const Estimates& e = result.estimation.estimates;
  const double z = normal_z(result.confidence);
  for (int family = 1; family <= kFamilies; ++family) {
    std::vector<GroupEstimate> estimates;
    for (int group = groups.first; group <= groups.last; ++group) {
      const AgeGroupEstimate& a = e.at(family, group);
      // Childlessness belongs to the age group, so it is looked up by group alone and is the same
      // for all families.
      estimates.push_back({group, a.placement, a.reference_date, a.q1, a.q5,
                           result.has_errors ? result.error(family, group).q5_se : 0,
                           !result.estimation.childless[static_cast<std::size_t>(group - 1)]});
    }
    const auto f = static_cast<std::size_t>(family - 1);
    families[f] = family;
    all[f] = summarize_family(family, std::move(estimates), groups, result.has_errors, z);
  }
  set_system_ranges(families, all);
  return all;
}

// The order here is the order of the cells in a row: names, kinds and values are all produced by
// walking this table, so a column added or moved here changes all three together.
const std::array<SummaryColumn, 19> kSummaryColumns = {{
    {SummaryColumnId::title, "title", CellKind::text},
    {SummaryColumnId::enumeration_date, "enumeration_date", CellKind::number},
    {SummaryColumnId::sex, "sex", CellKind::text},
    {SummaryColumnId::family, "family", CellKind::text},
    {SummaryColumnId::equations, "equations", CellKind::text},
    {SummaryColumnId::life_tables, "life_tables", CellKind::text},
    {SummaryColumnId::groups, "groups", CellKind::text},
    {SummaryColumnId::n, "n", CellKind::integer},
    {SummaryColumnId::reference_date, "reference_date", CellKind::number},
    {SummaryColumnId::q1, "q1", CellKind::number},
    {SummaryColumnId::q5, "q5", CellKind::number},
    {SummaryColumnId::q5_se, "q5_se", CellKind::number},
    {SummaryColumnId::q5_lower, "q5_lower", CellKind::number},
    {SummaryColumnId::q5_upper, "q5_upper", CellKind::number},
    {SummaryColumnId::system_q5_min, "system_q5_min", CellKind::number},
    {SummaryColumnId::system_q5_max, "system_q5_max", CellKind::number},
    {SummaryColumnId::conversion, "conversion", CellKind::text},
    {SummaryColumnId::status, "status", CellKind::text},
    {SummaryColumnId::message, "message", CellKind::text},
}};

// The means, the status and the message are not mapped, because the summary has values of its own
// for them; those columns are left to own_cell.
std::optional<ColumnId> estimate_column_of(SummaryColumnId column) {
  switch (column) {
    case SummaryColumnId::title:
      return ColumnId::title;
    case SummaryColumnId::enumeration_date:
      return ColumnId::enumeration_date;
    case SummaryColumnId::sex:
      return ColumnId::sex;
    case SummaryColumnId::family:
      return ColumnId::family;
    case SummaryColumnId::equations:
      return ColumnId::equations;
    case SummaryColumnId::life_tables:
      return ColumnId::life_tables;
    case SummaryColumnId::conversion:
      return ColumnId::conversion;
    default:
      return std::nullopt;
  }
}

namespace {

// A summary's own cells, of a family whose rows were placed or not.
void own_cell(SummaryColumnId column, const FamilySummary& s, const GroupRange& groups,
              CellSink& sink) {
  // Means are written only when at least one group was placed, so the zeros of an empty summary
  // never appear as results.
  const bool placed = s.n > 0;
  switch (column) {
    case SummaryColumnId::groups:
      return sink.text(group_range_text(groups));
    case SummaryColumnId::n:
      return sink.integer(s.n);
    case SummaryColumnId::reference_date:
      return placed ? sink.number(s.reference_date) : sink.empty();
    case SummaryColumnId::q1:
      return placed ? sink.number(s.q1) : sink.empty();
    case SummaryColumnId::q5:
      return placed ? sink.number(s.q5) : sink.empty();
    case SummaryColumnId::q5_se:
      return s.has_error ? sink.number(s.q5_se) : sink.empty();
    case SummaryColumnId::q5_lower:
      return s.has_error ? sink.number(s.q5_interval.lower) : sink.empty();
    case SummaryColumnId::q5_upper:
      return s.has_error ? sink.number(s.q5_interval.upper) : sink.empty();
    case SummaryColumnId::system_q5_min:
      return sink.number(s.system_q5_min);  // not a number (an empty cell) without any
    case SummaryColumnId::system_q5_max:
      return sink.number(s.system_q5_max);
    case SummaryColumnId::status:
      // With a range of 4 groups, n = 4 gives ok, n = 3 gives partial and n = 0 gives
      // none_in_table.
      return sink.text(!placed ? "none_in_table" : s.n < s.named ? "partial" : "ok");
    case SummaryColumnId::message:
      return s.message.empty() ? sink.empty() : sink.text(s.message);
    default:
      return sink.empty();
  }
}

// Any other status counts as in_table, "no_estimate" too, so the caller has to test for that one
// separately.
Placement placement_named(std::string_view status) {
  if (status == "above_table") return Placement::above_table;
  if (status == "below_table") return Placement::below_table;
  return Placement::in_table;
}

}  // namespace

void summary_cell(SummaryColumnId column, const Population& p, const PopulationResult& r,
                  const GroupRange& groups, int family, const FamilySummary* s, CellSink& sink) {
  // A failed population's row has the cells of its row of estimates.
  if (!s) {
    // Status and message are answered before the lookup, which has no column of the estimates for
    // them.
    if (column == SummaryColumnId::status) return sink.text("error");
    if (column == SummaryColumnId::message) return sink.text(r.message);
    if (const std::optional<ColumnId> id = estimate_column_of(column))
      return failure_cell(*id, p, r, sink);
    return sink.empty();
  }
  // The population's and the family's own columns are those of its estimates.
  if (const std::optional<ColumnId> id = estimate_column_of(column))
    return estimate_cell(*id, p, r, family, 1, sink);
  own_cell(column, *s, groups, sink);
}

// Works in three passes: rows are gathered by population and family, each gathering is summarised,
// and the ranges are set population by population. found, estimates and has_errors run in
// parallel, with the same index for the same summary.
std::vector<RowSummary> summarize_rows(const std::vector<EstimateRow>& rows,
                                       const GroupRange& groups, double confidence) {
  std::vector<RowSummary> found;
  std::vector<std::vector<GroupEstimate>> estimates;
  std::vector<bool> has_errors;
  std::map<std::pair<long, std::string>, std::size_t> by_key;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const EstimateRow& row = rows[r];
    // found.size() is the index the new entry will get, so for a key seen before the stored index
    // is kept and the rows need not be adjacent.
    const auto [at, fresh] = by_key.try_emplace({row.population, row.family}, found.size());
    if (fresh) {
      const bool failed = row.status == "error";
      found.push_back({r, failed ? 0 : family_named(row.family), failed, row.message, {}});
      estimates.emplace_back();
      // Starts as true and is taken back by a single counted row without a q5_se, since a sum of
      // squares lacking one term would understate the error.
      has_errors.push_back(true);
    }
    const std::size_t i = at->second;
    const int group = age_group_of(row.age_group);
    if (found[i].family == 0 || group == 0) continue;
    const Placement placement = placement_named(row.status);
    // Only rows that will enter the mean are tested. A NaN error on a row above or below the
    // table, or outside the range, does no harm.
    if (placement == Placement::in_table && row.status != "no_estimate" && group >= groups.first &&
        group <= groups.last && std::isnan(row.q5_se))
      has_errors[i] = false;
    estimates[i].push_back({group, placement, row.reference_date, row.q1, row.q5, row.q5_se,
                            row.status != "no_estimate"});
  }
  const double z = normal_z(confidence);
  std::map<long, std::vector<std::size_t>> of_population;
  for (std::size_t i = 0; i < found.size(); ++i) {
    // Family 0 is no family of the vocabulary, so such an entry keeps its default summary and
    // takes no part in any range.
    if (found[i].family == 0) continue;
    found[i].summary =
        summarize_family(found[i].family, std::move(estimates[i]), groups, has_errors[i], z);
    // Grouped by population so that a range never mixes the families of two populations.
    of_population[rows[found[i].first].population].push_back(i);
  }
  for (const auto& [population, members] : of_population) {
    std::vector<int> families;
    std::vector<FamilySummary> each;
    for (std::size_t i : members) {
      families.push_back(found[i].family);
      each.push_back(found[i].summary);
    }
    set_system_ranges(families, each);
    // The summaries were copied out because set_system_ranges needs them side by side. Writing
    // them back by index keeps the order first seen, although the map runs by population number.
    for (std::size_t k = 0; k < members.size(); ++k) found[members[k]].summary = each[k];
  }
  return found;
}

void row_summary_cell(SummaryColumnId column, const RowSummary& s, const GroupRange& groups,
                      CellSink& sink) {
  if (s.family == 0) {  // as a failed population's row
    // Family 0 without the failed flag is a family name that was not recognised; its row says that
    // nothing was placed.
    if (column == SummaryColumnId::status) return sink.text(s.failed ? "error" : "none_in_table");
    if (column == SummaryColumnId::message) return sink.text(s.message);
    return sink.empty();
  }
  if (estimate_column_of(column)) return sink.empty();
  own_cell(column, s.summary, groups, sink);
}

}  // namespace zelk::analysis
