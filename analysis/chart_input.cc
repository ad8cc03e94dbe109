/*
 * Names populations for headings and legends, and turns their estimation results into what the
 * chart draws. Both naming functions work from the title stripped of blanks and the joined
 * identifiers, and fall back on the place the record was read. A label is made from one population
 * alone, while legend names depend on comparing the whole list. The conversion to a chart
 * population takes its name from the caller and leaves out age groups that have no estimate.
 */
#include "analysis/chart_input.h"

#include <set>

#include "engine/placement.h"

namespace zelk::analysis {

namespace {

std::string trimmed_title(const Population& p) {
  std::string title = p.data.title;
  while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
  // Leading blanks go too. A title of blanks alone is already empty here, so the search finds
  // nothing and the result is empty, which callers take as no title.
  std::size_t start = title.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : title.substr(start);
}

std::string identifier_text(const Population& p) {
  std::string text;
  for (const std::string& value : p.identifiers) {
    // Skipping empty values keeps separators from doubling: "A", "" and "B" give "A / B".
    if (value.empty()) continue;
    if (!text.empty()) text += " / ";
    text += value;
  }
  return text;
}

}  // namespace

std::string population_label(const Population& p, const std::vector<std::string>&) {
  if (std::string title = trimmed_title(p); !title.empty()) return title;
  // A page is written one population at a time, before the others' sexes are known: an
  // untitled heading names the sex always.
  if (std::string ids = identifier_text(p); !ids.empty())
    return vocabulary::is_sex(p.data.sex)
               ? ids + ", " + std::string(vocabulary::sex(p.data.sex).words)
               : ids;
  return p.where;
}

std::vector<std::string> legend_names(const std::vector<Population>& pops) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  bool titles_distinct = true;
  for (const Population& p : pops) {
    names.push_back(trimmed_title(p));
    // One blank or repeated title makes this false for good. The names gathered so far are then
    // dropped, and titles serve only where a population has no identifiers.
    titles_distinct = titles_distinct && !names.back().empty() && seen.insert(names.back()).second;
  }
  if (titles_distinct) return names;
  names.clear();
  seen.clear();
  // Two series of one region are told apart by their sex, where the sexes shown differ.
  std::set<int> sexes;
  for (const Population& p : pops) sexes.insert(p.data.sex);
  const bool sexes_differ = sexes.size() > 1;
  for (const Population& p : pops) {
    std::string name = identifier_text(p);
    if (!name.empty() && sexes_differ && vocabulary::is_sex(p.data.sex))
      name += ", " + std::string(vocabulary::sex(p.data.sex).words);
    if (name.empty()) name = trimmed_title(p);
    // A name still empty or already taken gets the place of reading added: a second "North"
    // becomes "North (...)", while the first stays plain.
    if (name.empty() || !seen.insert(name).second)
      name += (name.empty() ? "" : " ") + ("(" + p.where + ")");
    seen.insert(name);
    names.push_back(name);
  }
  return names;
}

chart::Population chart_population(const Population& p, const PopulationResult& result,
                                   std::string name) {
  chart::Population c;
  c.name = std::move(name);
  c.enumeration_date = decimal_date(p.data.month, p.data.year);
  // A failed population keeps its name and date but has no estimates.
  if (result.failed) return c;
  // Families and age groups count from 1, as the estimates do, but the childless flags count from
  // 0, hence the g - 1 below.
  for (int f = 1; f <= kFamilies; ++f)
    for (int g = 1; g <= kAgeGroups; ++g) {
      // An age group without children has no estimate to draw.
      if (result.estimation.childless[static_cast<std::size_t>(g - 1)]) continue;
      const AgeGroupEstimate& a = result.estimation.estimates.at(f, g);
      chart::Estimate e;
      e.family = f;
      e.age_group = g;
      e.reference_date = a.reference_date;
      e.q = a.q;
      e.placement = a.placement == Placement::above_table   ? chart::Placement::above_table
                    : a.placement == Placement::below_table ? chart::Placement::below_table
                                                            : chart::Placement::ok;
      e.q1 = a.q1;
      e.q4_1 = a.q4_1;
      e.q5 = a.q5;
      if (result.has_errors) {
        const EstimateError& error = result.error(f, g);
        // Each end is judged by its own placement, so an interval may have one bound set and the
        // other empty.
        auto placed = [](const AgeGroupEstimate& end, double value) -> std::optional<double> {
          if (end.placement != Placement::in_table) return std::nullopt;
          return value;
        };
        using M = chart::Measure;
        auto& bounds = e.interval;
        // The ends for q are copied without the placement test that the other three measures go
        // through.
        bounds[int(M::q)] = {error.interval.lower, error.interval.upper};
        bounds[int(M::q1)] = {placed(error.lower, error.lower.q1),
                              placed(error.upper, error.upper.q1)};
        bounds[int(M::q4_1)] = {placed(error.lower, error.lower.q4_1),
                                placed(error.upper, error.upper.q4_1)};
        bounds[int(M::q5)] = {placed(error.lower, error.lower.q5),
                              placed(error.upper, error.upper.q5)};
      }
      c.estimates.push_back(e);
    }
  return c;
}

}  // namespace zelk::analysis
