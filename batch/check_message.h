#pragma once
// Why a CSV population failed a check of the estimation, in words a user can act on: the
// file, the line (or lines) and the column, and what is wrong with the value there. The
// fixed report keeps the system's own error text; this is for the CSV, JSON, the page and
// standard error.
#include <string>
#include <vector>

#include "batch/population.h"
#include "engine/estimation.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

// An input cell that a failed check points at.
struct FailedCell {
  int group;  // 1..7
  vocabulary::Quantity quantity;
};

struct CheckFailure {
  std::string message;
  std::vector<FailedCell> cells;
};

// For a population read from a CSV (`population.lines`) whose estimation failed a check.
CheckFailure describe_check_failure(const Population& population, const Estimation& estimation);

}  // namespace zelk::analysis
