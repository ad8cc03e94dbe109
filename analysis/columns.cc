/*
 * Lists the output columns with their scopes and fills a single cell of them through a CellSink. A
 * caller picks the function by the fate of the population: estimate_cell for one that was
 * estimated, failure_cell for one that was not. The sink decides how a value is written, so no
 * formatting happens here. The same table also feeds the check on identifier names.
 */
#include "analysis/columns.h"

#include "analysis/text.h"
#include "engine/summary.h"

namespace zelk::analysis {

// Columns of one scope are not all adjacent: message has population scope but stands last, and k
// follows the age_group columns. Code that wants one scope must test each entry's scope.
const std::array<Column, 36> kColumns = {{
    {ColumnId::title, "title", Scope::population},
    {ColumnId::enumeration_date, "enumeration_date", Scope::population},
    {ColumnId::sex, "sex", Scope::population},
    {ColumnId::mean_age, "mean_age", Scope::population},
    {ColumnId::mean_age_default, "mean_age_default", Scope::population},
    {ColumnId::data_type, "data_type", Scope::population},
    {ColumnId::life_tables, "life_tables", Scope::population},
    {ColumnId::deft, "deft", Scope::population},
    {ColumnId::family, "family", Scope::estimate},
    {ColumnId::equations, "equations", Scope::estimate},
    {ColumnId::age_group, "age_group", Scope::age_group},
    {ColumnId::x, "x", Scope::age_group},
    {ColumnId::P, "P", Scope::age_group},
    {ColumnId::S, "S", Scope::age_group},
    {ColumnId::D, "D", Scope::age_group},
    {ColumnId::k, "k", Scope::estimate},
    {ColumnId::q, "q", Scope::estimate},
    {ColumnId::q_se, "q_se", Scope::estimate},
    {ColumnId::q_lower, "q_lower", Scope::estimate},
    {ColumnId::q_upper, "q_upper", Scope::estimate},
    {ColumnId::t, "t", Scope::estimate},
    {ColumnId::reference_date, "reference_date", Scope::estimate},
    {ColumnId::level, "level", Scope::estimate},
    {ColumnId::e0, "e0", Scope::estimate},
    {ColumnId::q1, "q1", Scope::estimate},
    {ColumnId::q4_1, "q4_1", Scope::estimate},
    {ColumnId::q5, "q5", Scope::estimate},
    {ColumnId::q1_lower, "q1_lower", Scope::estimate},
    {ColumnId::q1_upper, "q1_upper", Scope::estimate},
    {ColumnId::q4_1_lower, "q4_1_lower", Scope::estimate},
    {ColumnId::q4_1_upper, "q4_1_upper", Scope::estimate},
    {ColumnId::q5_lower, "q5_lower", Scope::estimate},
    {ColumnId::q5_upper, "q5_upper", Scope::estimate},
    {ColumnId::q5_se, "q5_se", Scope::estimate},
    {ColumnId::status, "status", Scope::estimate},
    {ColumnId::message, "message", Scope::population},
}};

// Since case is ignored, "Q5" is refused on account of the column q5. The names compared first are
// not entries of kColumns, so the loop alone would let them through.
bool is_reserved_name(std::string_view name) {
  if (equal_ignoring_case(name, "estimates") || equal_ignoring_case(name, "data_set") ||
      equal_ignoring_case(name, kPopulationColumn))
    return true;
  for (const Column& c : kColumns)
    if (equal_ignoring_case(name, c.name)) return true;
  return false;
}

void estimate_cell(ColumnId column, const Population& population, const PopulationResult& result,
                   int family, int group, CellSink& sink) {
  cell_value(column, population, result, family, group, sink);
}

// Population columns such as title are also left empty here, as they fall to the default case.
void failure_cell(ColumnId column, const PopulationResult& result, CellSink& sink) {
  switch (column) {
    case ColumnId::status:
      return sink.text("error");
    case ColumnId::message:
      return sink.text(result.message);
    default:
      return sink.empty();
  }
}

}  // namespace zelk::analysis
