#pragma once
// The estimation of one population: the engine's plain results, or why there are none.
#include <string>

#include "analysis/check_message.h"
#include "analysis/population.h"
#include "engine/estimation.h"

namespace zelk::analysis {

struct PopulationResult {
  // True when the population failed: its reader's problem, or a check of the estimation
  // (month, sex, women, averages, mean age), whose error text the message is, on one line.
  // For a CSV population the message names the line and column, in plain words, and
  // `failed_cells` the input cells the check points at.
  bool failed = false;
  std::string message;
  std::vector<FailedCell> failed_cells;
  // The engine's results: when not failed, every family placed, t(x) and reference dates
  // unrounded; `estimation.estimates.at(family, group)` gives k, q, t, reference date,
  // level, placement, q(1), 4q1 and q(5).
  Estimation estimation;
};

// A table file that cannot be read throws FileError.
PopulationResult estimate_population(const Population& population, TableSource& tables);

// The lines of a report text on one line: the page mark dropped, blanks trimmed and runs of
// blanks made one.
std::string one_line(std::string_view report_text);

}  // namespace zelk::analysis
