#pragma once
// The estimates of the population stream as the chart takes them.
#include <string>
#include <vector>

#include "analysis/chart.h"
#include "batch/population.h"
#include "batch/population_estimation.h"

namespace zelk::analysis {

// The title without its trailing blanks, else the identifiers that are not empty joined by
// " / ", else where it was read.
std::string population_label(const Population& population,
                             const std::vector<std::string>& identifier_names);

// The legend's names of a chart's populations: their titles when each has one of its own,
// otherwise their identifiers (which tell them apart), so that no two entries read alike.
std::vector<std::string> legend_names(const std::vector<Population>& populations);

// The enumeration date and every estimate of an estimated population; t(x) and the reference
// dates unrounded.
chart::Population chart_population(const Population& population, const PopulationResult& result,
                                   std::string name);

}  // namespace zelk::analysis
