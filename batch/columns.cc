/*
 * Compiles the shared cell values once for sinks called through CellSink, and gives the cells of a
 * failed population, which has no estimates to draw on. Names are checked here against the same
 * column table, so a new column is reserved without further change.
 */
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

void failure_cell(ColumnId column, const Population& population, const PopulationResult& result,
                  CellSink& sink) {
  const RunRecord& data = population.data;
  switch (column) {
    case ColumnId::title: {
      const std::string_view title = detail::trimmed_title(data.title);
      // Unlike cell_value, which writes a blank title as an empty text, this makes it a missing
      // cell.
      return title.empty() ? sink.empty() : sink.text(title);
    }
    case ColumnId::enumeration_date:
      // The failure may lie in the date itself, so month and year are both checked before they are
      // combined.
      if (vocabulary::is_month(data.month) && data.year > 0)
        return sink.number(decimal_date(data.month, data.year));
      return sink.empty();
    case ColumnId::sex:
      if (vocabulary::is_sex(data.sex)) return sink.text(vocabulary::sex(data.sex).word);
      return sink.empty();
    case ColumnId::status:
      return sink.text("error");
    case ColumnId::message:
      return sink.text(result.message);
    default:
      return sink.empty();
  }
}

}  // namespace zelk::analysis
