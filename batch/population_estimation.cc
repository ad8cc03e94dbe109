/*
 * Turns one population into its result. A problem found while reading, or a fault the evaluation
 * finds in the data, comes back as a failed result with a message; a fault of the life tables
 * throws FileError, which ends the run. Otherwise the estimates gain sampling errors and a logit
 * conversion where the options ask for them, in an order that depends on how the errors are made.
 * No state is kept here between calls, but the pipeline's workers share one TableSource.
 */
#include "batch/population_estimation.h"

namespace zelk::analysis {

// Joins the lines with single spaces and collapses runs of spaces: "1\n  A   B\r\n C" gives "A B
// C".
std::string one_line(std::string_view text) {
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    // Tested after the carriage return is dropped, so that "1\r\n" counts too.
    if (piece == "1") continue;  // the page mark
    for (char c : piece) {
      if (c == ' ') {
        if (!line.empty() && line.back() != ' ') line += ' ';
      } else {
        line += c;
      }
    }
    if (!line.empty() && line.back() != ' ') line += ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool has_counts(const Population& p) {
  if (p.data.data_type >= 4 && !p.women_given) return false;
  // Negated so that a NaN count is refused along with zero and negative ones.
  for (double women : p.data.women)
    if (!(women > 0)) return false;
  return true;
}

namespace {

void add_errors(const Population& p, TableSource& tables, const ErrorOptions& options,
                PopulationResult& result) {
  // Set before the early return, so a result without errors still carries both values.
  result.deft = p.deft.value_or(options.deft);
  result.confidence = options.confidence;
  if (!options.wanted || !has_counts(p)) return;
  const Estimation& e = result.estimation;
  const double z = normal_z(options.confidence);
  for (int family = 1; family <= kFamilies; ++family) {
    FileFault fault;
    const LifeTable* table = tables.table(p.data.sex, family, fault);
    if (!table) throw FileError(fault.message);
    for (int group = 1; group <= kAgeGroups; ++group)
      if (!e.childless[static_cast<std::size_t>(group - 1)])
        estimate_error(e.averages, p.data.women, e.estimates, family, group, *table, result.deft, z,
                       result.errors[static_cast<std::size_t>(family - 1)]
                                    [static_cast<std::size_t>(group - 1)]);
  }
  result.has_errors = true;
}

// Every estimate and end of its interval converted again, by the logit shift from `standard`.
void convert_by_logit(const Population& p, const LogitStandard& standard,
                      PopulationResult& result) {
  result.conversion = Conversion::logit;
  result.standard_e0 = standard.e0;
  for (int family = 1; family <= kFamilies; ++family) {
    const StandardColumn& column = standard.at(p.data.sex, family);
    for (int group = 1; group <= kAgeGroups; ++group) {
      AgeGroupEstimate& a = result.estimation.estimates.at(family, group);
      convert_by_logit(column, group, a);
      if (!result.has_errors) continue;
      EstimateError& error =
          result.errors[static_cast<std::size_t>(family - 1)][static_cast<std::size_t>(group - 1)];
      // The interval's ends are converted like estimates of their own, starting from their q.
      error.lower.q = error.interval.lower;
      error.upper.q = error.interval.upper;
      convert_by_logit(column, group, error.lower);
      convert_by_logit(column, group, error.upper);
      // Uses the slope as it stands after a is converted: an se of 0.004 and a slope of 1.5 give
      // 0.006.
      error.q5_se = error.se * a.q5_slope;
    }
  }
}

}  // namespace

PopulationResult estimate_population(const Population& population, TableSource& tables,
                                     const ErrorOptions& errors) {
  PopulationResult result;
  // Needed for the early return below; evaluate replaces the whole estimation later.
  result.estimation.table_set = tables.description().set;
  if (!population.problem.empty()) {
    result.failed = true;
    result.message = population.problem;
    return result;
  }
  // A table's age group without children does not fail its population; a data set's does.
  result.estimation = evaluate(population.data, tables, population.lines.has_value());
  if (result.estimation.fault == DataSetFault::tables)
    throw FileError(result.estimation.file_fault.message);
  if (result.estimation.fault != DataSetFault::none) {
    result.failed = true;
    if (population.lines) {
      CheckFailure failure = describe_check_failure(population, result.estimation);
      result.message = std::move(failure.message);
      result.failed_cells = std::move(failure.cells);
      return result;
    }
    records::StringSink text;
    write_fault(text, population.data, population.reading, result.estimation);
    result.message = one_line(text.text);
    return result;
  }
  if (population.clusters && errors.wanted) {
    // has_errors is not set yet, so only the estimates are converted here, and jackknife_errors
    // starts from the converted result.
    if (errors.logit) convert_by_logit(population, *errors.logit, result);
    jackknife_errors(population, tables, errors, result);
    return result;
  }
  add_errors(population, tables, errors, result);
  // Must follow add_errors, because the interval ends it sets are converted here too.
  if (errors.logit) convert_by_logit(population, *errors.logit, result);
  return result;
}

std::string failure_message(const Population& population, const PopulationResult& result) {
  // A problem already names its file and line, so only a data set file's own fault gets the place
  // in front.
  if (population.problem.empty() && !population.lines)
    return population.where + ": " + result.message;
  return result.message;
}

}  // namespace zelk::analysis
