#pragma once
// The estimation of one population: the engine's plain results, or why there are none.
#include <array>
#include <memory>
#include <string>

#include "batch/check_message.h"
#include "batch/population.h"
#include "engine/estimation.h"
#include "engine/logit_conversion.h"
#include "engine/sampling_error.h"

namespace zelk::analysis {

// How the sampling errors are worked out.
struct ErrorOptions {
  bool wanted = true;        // false: none are (a report needs none)
  double deft = 1;           // the design factor, unless the population gives its own
  double confidence = 0.95;  // of the intervals, 0 < confidence < 1
  // q(1), 4q1 and q(5), and the ends of their intervals, by the logit shift from this
  // standard (of the population's sex and each family); null: by the level in the table.
  const LogitStandard* logit = nullptr;
};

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
  // How q(1), 4q1 and q(5) were converted: by logit, every estimate (and end of its interval)
  // is in_table with its alpha, and without level or e0.
  Conversion conversion = Conversion::level;
  double standard_e0 = kDefaultStandardE0;  // of a logit conversion
  // The sampling error of every estimate, [family - 1][group - 1]: when the population was
  // estimated and its counts are known (data types 1 to 3, or 4 and 5 with the women given).
  bool has_errors = false;
  double deft = 1;  // the population's own, or the option's
  double confidence = 0.95;
  std::array<std::array<EstimateError, kAgeGroups>, kFamilies> errors{};
  // Of a population with clusters: what the jackknife adds (se_method jackknife).
  std::shared_ptr<const JackknifeErrors> jackknife;
  const EstimateError& error(int family, int group) const {
    return errors[static_cast<std::size_t>(family - 1)][static_cast<std::size_t>(group - 1)];
  }
};

// A table file that cannot be read throws FileError.
PopulationResult estimate_population(const Population& population, TableSource& tables,
                                     const ErrorOptions& errors = {});

// Why a failed population failed, as a message on its own: the result's message, after the
// place of a data set file (whose message is the report's error text).
std::string failure_message(const Population& population, const PopulationResult& result);

// Whether the population's counts are known, so that its estimates have a sampling error.
bool has_counts(const Population& population);

// The lines of a report text on one line: the page mark dropped, blanks trimmed and runs of
// blanks made one.
std::string one_line(std::string_view report_text);

}  // namespace zelk::analysis
