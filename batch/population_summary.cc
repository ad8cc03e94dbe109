#include "batch/population_summary.h"

#include <algorithm>
#include <cmath>

#include "batch/text.h"
#include "engine/placement.h"

namespace zelk::analysis {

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

FamilySummary summarize_family(int family, std::vector<GroupEstimate> estimates,
                               const GroupRange& groups, bool has_errors, double z) {
  // Summed in the order of the age groups, whatever order they were given in.
  std::stable_sort(estimates.begin(), estimates.end(),
                   [](const GroupEstimate& a, const GroupEstimate& b) { return a.group < b.group; });
  FamilySummary s;
  double squares = 0;
  std::string outside;
  for (const GroupEstimate& a : estimates) {
    if (a.group < groups.first || a.group > groups.last) continue;
    if (a.placement != Placement::in_table) {
      outside += outside.empty() ? "" : ", ";
      outside += std::string(age_group_label(a.group)) +
                 (a.placement == Placement::above_table ? " (above)" : " (below)");
      continue;
    }
    ++s.n;
    s.reference_date += a.reference_date;
    s.q1 += a.q1;
    s.q5 += a.q5;
    if (has_errors) squares += a.q5_se * a.q5_se;
  }
  const std::string table = "the " + std::string(family_name(family)) + " table";
  if (s.n == 0) {
    s.message = "no estimate of the age groups " + group_range_text(groups) + " lies in " +
                table + ": " + outside;
    return s;
  }
  if (!outside.empty()) s.message = "outside " + table + ": " + outside;
  s.reference_date /= s.n;
  s.q1 /= s.n;
  s.q5 /= s.n;
  if (has_errors) {
    s.has_error = true;
    s.q5_se = std::sqrt(squares) / s.n;
    s.q5_interval = logit_interval(s.q5, s.q5_se, z);
  }
  return s;
}

void set_system_ranges(std::span<const int> families, std::span<FamilySummary> summaries) {
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    FamilySummary& s = summaries[i];
    const auto system = vocabulary::family(families[i]).system;
    bool first = true;
    for (std::size_t j = 0; j < summaries.size(); ++j) {
      const FamilySummary& o = summaries[j];
      if (o.n == 0 || vocabulary::family(families[j]).system != system) continue;
      s.system_q5_min = first ? o.q5 : std::min(s.system_q5_min, o.q5);
      s.system_q5_max = first ? o.q5 : std::max(s.system_q5_max, o.q5);
      first = false;
    }
    if (first) s.system_q5_min = s.system_q5_max = std::nan("");
  }
}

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
      estimates.push_back({group, a.placement, a.reference_date, a.q1, a.q5,
                           result.has_errors ? result.error(family, group).q5_se : 0});
    }
    const auto f = static_cast<std::size_t>(family - 1);
    families[f] = family;
    all[f] = summarize_family(family, std::move(estimates), groups, result.has_errors, z);
  }
  set_system_ranges(families, all);
  return all;
}

const std::array<SummaryColumn, 18> kSummaryColumns = {{
    {SummaryColumnId::title, "title"},
    {SummaryColumnId::enumeration_date, "enumeration_date"},
    {SummaryColumnId::sex, "sex"},
    {SummaryColumnId::family, "family"},
    {SummaryColumnId::equations, "equations"},
    {SummaryColumnId::life_tables, "life_tables"},
    {SummaryColumnId::groups, "groups"},
    {SummaryColumnId::n, "n"},
    {SummaryColumnId::reference_date, "reference_date"},
    {SummaryColumnId::q1, "q1"},
    {SummaryColumnId::q5, "q5"},
    {SummaryColumnId::q5_se, "q5_se"},
    {SummaryColumnId::q5_lower, "q5_lower"},
    {SummaryColumnId::q5_upper, "q5_upper"},
    {SummaryColumnId::system_q5_min, "system_q5_min"},
    {SummaryColumnId::system_q5_max, "system_q5_max"},
    {SummaryColumnId::status, "status"},
    {SummaryColumnId::message, "message"},
}};

void summary_cell(SummaryColumnId column, const Population& p, const PopulationResult& r,
                  const GroupRange& groups, int family, const FamilySummary* s, CellSink& sink) {
  // A failed population has its identifiers, status and message alone, as in the estimates.
  if (!s) {
    if (column == SummaryColumnId::status) return sink.text("error");
    if (column == SummaryColumnId::message) return sink.text(r.message);
    return sink.empty();
  }
  // The population's and the family's own columns are those of its estimates.
  auto estimate_column = [&](ColumnId id) { estimate_cell(id, p, r, family, 1, sink); };
  const bool placed = s->n > 0;
  switch (column) {
    case SummaryColumnId::title:
      return estimate_column(ColumnId::title);
    case SummaryColumnId::enumeration_date:
      return estimate_column(ColumnId::enumeration_date);
    case SummaryColumnId::sex:
      return estimate_column(ColumnId::sex);
    case SummaryColumnId::family:
      return estimate_column(ColumnId::family);
    case SummaryColumnId::equations:
      return estimate_column(ColumnId::equations);
    case SummaryColumnId::life_tables:
      return estimate_column(ColumnId::life_tables);
    case SummaryColumnId::groups:
      return sink.text(group_range_text(groups));
    case SummaryColumnId::n:
      return sink.integer(s->n);
    case SummaryColumnId::reference_date:
      return placed ? sink.number(s->reference_date) : sink.empty();
    case SummaryColumnId::q1:
      return placed ? sink.number(s->q1) : sink.empty();
    case SummaryColumnId::q5:
      return placed ? sink.number(s->q5) : sink.empty();
    case SummaryColumnId::q5_se:
      return s->has_error ? sink.number(s->q5_se) : sink.empty();
    case SummaryColumnId::q5_lower:
      return s->has_error ? sink.number(s->q5_interval.lower) : sink.empty();
    case SummaryColumnId::q5_upper:
      return s->has_error ? sink.number(s->q5_interval.upper) : sink.empty();
    case SummaryColumnId::system_q5_min:
      return sink.number(s->system_q5_min);  // not a number (an empty cell) without any
    case SummaryColumnId::system_q5_max:
      return sink.number(s->system_q5_max);
    case SummaryColumnId::status:
      return sink.text(placed ? "ok" : "none_in_table");
    case SummaryColumnId::message:
      return s->message.empty() ? sink.empty() : sink.text(s->message);
  }
}

}  // namespace zelk::analysis
