/*
 * Turns one population into either the engine's results or a one-line reason for their absence. A
 * problem found by the reader ends the work before the engine runs; otherwise the engine's fault
 * decides between results, a message and an exception. Report text written for many lines passes
 * through one_line to become such a message.
 */
#include "analysis/result.h"

namespace zelk::analysis {

// For example "a  b\r\n1\nc" becomes "a b c": each piece that adds text leaves one blank for the
// next, and the last blank is trimmed.
std::string one_line(std::string_view text) {
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    // Compared after the carriage return is dropped, so "1\r" counts as well.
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

PopulationResult estimate_population(const Population& population, TableSource& tables) {
  PopulationResult result;
  result.estimation.table_set = tables.description().set;
  if (!population.problem.empty()) {
    result.failed = true;
    result.message = population.problem;
    return result;
  }
  result.estimation = evaluate(population.data, tables);
  // Unreadable tables are not the population's failure, so they leave as an exception rather than
  // as a failed result.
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
  }
  return result;
}

}  // namespace zelk::analysis
