#pragma once
// The one table of the estimate columns that the CSV and JSON writers share: their names and
// order, and the value of every cell. A writer gives a CellSink that formats each kind.
#include <array>
#include <string_view>

#include "analysis/population.h"
#include "analysis/result.h"

namespace zelk::analysis {

enum class ColumnId {
  title,
  enumeration_date,
  sex,
  mean_age,
  mean_age_default,
  data_type,
  family,
  equations,
  age_group,
  x,
  P,
  S,
  D,
  k,
  q,
  t,
  reference_date,
  level,
  q1,
  q4_1,
  q5,
  status,
  message,
};

// A population column is the same on every row of a population (in JSON: a field of the
// population's object); the other columns are fields of each estimate: an age_group column
// is the same for every family of an age group, an estimate column belongs to one family and
// age group.
enum class Scope { population, age_group, estimate };

struct Column {
  ColumnId id;
  std::string_view name;
  Scope scope;
};

// In output order, after the identifier columns.
extern const std::array<Column, 23> kColumns;

// Names that an identifier column may not have (compared ignoring case): the output columns
// and the JSON field `estimates`.
bool is_reserved_name(std::string_view name);

// Family numbers in output order, the report's: NORTH, SOUTH, EAST, WEST, then LATIN AM,
// CHILEAN, SO ASIAN, FAR EAST, GENERAL.
extern const std::array<int, 9> kFamilyOrder;
std::string_view family_name(int family);     // the report's heading, blanks as underscores
std::string_view age_group_label(int group);  // "15-19" for group 1 .. "45-49" for 7

class CellSink {
 public:
  virtual ~CellSink() = default;
  virtual void empty() = 0;
  virtual void text(std::string_view value) = 0;
  virtual void number(double value) = 0;  // written as the shortest text that reads back
  virtual void integer(long long value) = 0;
  virtual void boolean(bool value) = 0;
};

// The cell of `column` for an estimated population's family and age group (1..7).
void estimate_cell(ColumnId column, const Population& population, const PopulationResult& result,
                   int family, int group, CellSink& sink);

// The cell of `column` for a failed population: only status and message are filled.
void failure_cell(ColumnId column, const PopulationResult& result, CellSink& sink);

}  // namespace zelk::analysis
