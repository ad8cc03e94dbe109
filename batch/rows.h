#pragma once
// The rows of a population's output, cell by cell over the column tables, for everything that
// takes them: the CSV and JSON writers, the summary's, the R package's column stores. Walking
// the rows in one place keeps every format to the same rows, columns and cells.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/columns.h"
#include "batch/population.h"
#include "batch/population_estimation.h"

namespace zelk::analysis {

struct GroupRange;

enum class Stream { estimates, summary };

// The output's columns for a stream with these identifier names, in order: the population's
// number, the identifiers, then the stream's table (kColumns or kSummaryColumns). A cell's
// column is its index here.
std::vector<std::string> output_column_names(Stream stream,
                                             const std::vector<std::string>& identifier_names);

// What each of those columns holds: the number an integer, the identifiers text (as read),
// then the table's own kinds.
std::vector<CellKind> output_column_kinds(Stream stream, std::size_t identifiers);

// Where the table's columns start in a row of a stream with `identifiers` identifier names.
inline std::size_t first_table_column(std::size_t identifiers) {
  return 1 + identifiers;
}

// Takes the rows of a population: each row's cells come in column order, every column once.
// A number that is not finite comes as an empty cell.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void begin_row() = 0;
  virtual void empty(std::size_t column) = 0;
  virtual void text(std::size_t column, std::string_view value) = 0;
  virtual void number(std::size_t column, double value) = 0;
  virtual void integer(std::size_t column, long long value) = 0;
  virtual void boolean(std::size_t column, bool value) = 0;
  virtual void end_row() = 0;
};

// Every family, in the report's order.
const std::vector<int>& report_families();

// The estimates' rows: one per family of `families` (in that order) and age group, or one for
// a failed population. The population has one identifier per identifier name of its stream.
void drive_estimate_rows(const Population& population, const PopulationResult& result,
                         const std::vector<int>& families, RowSink& sink);
inline void drive_estimate_rows(const Population& population, const PopulationResult& result,
                                RowSink& sink) {
  drive_estimate_rows(population, result, report_families(), sink);
}

// The summary's rows: one per family of `families`, or one for a failed population.
void drive_summary_rows(const Population& population, const PopulationResult& result,
                        const GroupRange& groups, const std::vector<int>& families, RowSink& sink);
inline void drive_summary_rows(const Population& population, const PopulationResult& result,
                               const GroupRange& groups, RowSink& sink) {
  drive_summary_rows(population, result, groups, report_families(), sink);
}

}  // namespace zelk::analysis
