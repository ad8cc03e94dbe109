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
  // Whose row it is, as far as the population was read: the rows of a region's two sexes
  // or two rounds stay apart.
  const RunRecord& data = population.data;
  switch (column) {
    case ColumnId::title:
      return population.lines && !detail::trimmed_title(data.title).empty()
                 ? sink.text(detail::trimmed_title(data.title))
                 : sink.empty();
    case ColumnId::enumeration_date:
      return population.lines && data.month >= 1 && data.month <= 12 && data.year > 0
                 ? sink.number(decimal_date(data.month, data.year))
                 : sink.empty();
    case ColumnId::sex:
      return population.lines && vocabulary::is_sex(data.sex)
                 ? sink.text(vocabulary::sex(data.sex).word)
                 : sink.empty();
    case ColumnId::status:
      return sink.text("error");
    case ColumnId::message:
      return sink.text(result.message);
    default:
      return sink.empty();
  }
}

}  // namespace zelk::analysis
