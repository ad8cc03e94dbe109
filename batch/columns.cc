#include "batch/columns.h"

#include "batch/text.h"
#include "engine/placement.h"

namespace zelk::analysis {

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
