#include "analysis/columns.h"

#include "analysis/text.h"
#include "engine/summary.h"

namespace zelk::analysis {

const std::array<Column, 23> kColumns = {{
    {ColumnId::title, "title", Scope::population},
    {ColumnId::enumeration_date, "enumeration_date", Scope::population},
    {ColumnId::sex, "sex", Scope::population},
    {ColumnId::mean_age, "mean_age", Scope::population},
    {ColumnId::mean_age_default, "mean_age_default", Scope::population},
    {ColumnId::data_type, "data_type", Scope::population},
    {ColumnId::family, "family", Scope::estimate},
    {ColumnId::equations, "equations", Scope::estimate},
    {ColumnId::age_group, "age_group", Scope::age_group},
    {ColumnId::x, "x", Scope::age_group},
    {ColumnId::P, "P", Scope::age_group},
    {ColumnId::S, "S", Scope::age_group},
    {ColumnId::D, "D", Scope::age_group},
    {ColumnId::k, "k", Scope::estimate},
    {ColumnId::q, "q", Scope::estimate},
    {ColumnId::t, "t", Scope::estimate},
    {ColumnId::reference_date, "reference_date", Scope::estimate},
    {ColumnId::level, "level", Scope::estimate},
    {ColumnId::q1, "q1", Scope::estimate},
    {ColumnId::q4_1, "q4_1", Scope::estimate},
    {ColumnId::q5, "q5", Scope::estimate},
    {ColumnId::status, "status", Scope::estimate},
    {ColumnId::message, "message", Scope::population},
}};

const std::array<int, 9> kFamilyOrder = {6, 7, 8, 9, 1, 2, 3, 4, 5};

bool is_reserved_name(std::string_view name) {
  if (equal_ignoring_case(name, "estimates") || equal_ignoring_case(name, "data_set")) return true;
  for (const Column& c : kColumns)
    if (equal_ignoring_case(name, c.name)) return true;
  return false;
}

std::string_view family_name(int family) {
  static constexpr std::string_view kNames[9] = {
      "LATIN_AM", "CHILEAN", "SO_ASIAN", "FAR_EAST", "GENERAL", "NORTH", "SOUTH", "EAST", "WEST"};
  return kNames[family - 1];
}

std::string_view age_group_label(int group) {
  static constexpr std::string_view kLabels[7] = {"15-19", "20-24", "25-29", "30-34",
                                                  "35-39", "40-44", "45-49"};
  return kLabels[group - 1];
}

namespace {

std::string_view sex_word(int sex) {
  static constexpr std::string_view kWords[3] = {"male", "female", "both"};
  return kWords[sex - 1];
}

std::string_view trimmed_title(const std::string& title) {
  const auto end = title.find_last_not_of(' ');
  return end == std::string::npos ? std::string_view() : std::string_view(title).substr(0, end + 1);
}

std::string_view placement_status(Placement placement) {
  switch (placement) {
    case Placement::above_table:
      return "above_table";
    case Placement::below_table:
      return "below_table";
    default:
      return "ok";
  }
}

}  // namespace

void estimate_cell(ColumnId column, const Population& population, const PopulationResult& result,
                   int family, int group, CellSink& sink) {
  const RunRecord& data = population.data;
  const Estimation& e = result.estimation;
  const AgeGroupEstimate& a = e.estimates.at(family, group);
  const auto i = static_cast<std::size_t>(group - 1);
  const bool in_table = a.placement == Placement::in_table;
  switch (column) {
    case ColumnId::title:
      return sink.text(trimmed_title(data.title));
    case ColumnId::enumeration_date:
      return sink.number(decimal_date(data.month, data.year));
    case ColumnId::sex:
      return sink.text(sex_word(data.sex));
    case ColumnId::mean_age:
      return sink.number(e.mean_age);
    case ColumnId::mean_age_default:
      return sink.boolean(e.mean_age_default);
    case ColumnId::data_type:
      return sink.integer(data.data_type);
    case ColumnId::family:
      return sink.text(family_name(family));
    case ColumnId::equations:
      return sink.text(family >= kFirstCoaleDemeny ? "trussell" : "palloni-heligman");
    case ColumnId::age_group:
      return sink.text(age_group_label(group));
    case ColumnId::x:
      return sink.integer(exact_age(group));
    case ColumnId::P:
      return sink.number(e.averages.parity[i]);
    case ColumnId::S:
      return sink.number(e.averages.surviving[i]);
    case ColumnId::D:
      return sink.number(e.estimates.proportion_dead[i]);
    case ColumnId::k:
      return sink.number(a.multiplier);
    case ColumnId::q:
      return sink.number(a.q);
    case ColumnId::t:
      return sink.number(a.time_reference);
    case ColumnId::reference_date:
      return sink.number(a.reference_date);
    case ColumnId::level:
      return in_table ? sink.number(a.level) : sink.empty();
    case ColumnId::q1:
      return in_table ? sink.number(a.q1) : sink.empty();
    case ColumnId::q4_1:
      return in_table ? sink.number(a.q4_1) : sink.empty();
    case ColumnId::q5:
      return in_table ? sink.number(a.q5) : sink.empty();
    case ColumnId::status:
      return sink.text(placement_status(a.placement));
    case ColumnId::message:
      return sink.empty();
  }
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
