#pragma once
// The overview at the top of a page of several populations: a row each, with the mean q(5)
// of one family, that links to the population's section.
#include <string>
#include <vector>

#include "analysis/chart.h"
#include "batch/population.h"
#include "batch/population_estimation.h"
#include "batch/population_summary.h"

namespace zelk::analysis {

struct OverviewRow {
  long number = 0;  // the population's, which names its section
  std::vector<std::string> identifiers;
  std::string label;  // the section's heading
  std::string sex;
  bool failed = false;
  std::string message;  // why it failed
  FamilySummary summary;
  double confidence = 0.95;
};

// The family the overview summarises: the first asked for, else the first of the system.
int overview_family(const std::vector<int>& families);

OverviewRow overview_row(const Population& population, const PopulationResult& result, int family,
                         std::string label);

// The id of a population's section, and of the overview.
std::string section_id(long number);
inline constexpr const char* kOverviewId = "overview";

// Beyond this many populations the overview draws them too, a small panel each.
inline constexpr std::size_t kOverviewPanelsAbove = 6;

struct Overview {
  std::vector<OverviewRow> rows;
  std::vector<chart::Population> estimated;  // the estimated ones, for the panels
};

// The overview, their identifiers under `identifier_names`, q's figures as
// probability_figure writes them with `per`; `life_tables` for the panels' note.
void write_overview(std::string& out, const std::vector<std::string>& identifier_names,
                    const Overview& overview, int family, double per,
                    const std::string& life_tables);

}  // namespace zelk::analysis
