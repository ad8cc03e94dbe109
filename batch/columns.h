#pragma once
// The one table of the estimate columns that the CSV and JSON writers share: their names and
// order, and the value of every cell. A writer gives a CellSink that formats each kind.
#include <array>
#include <string_view>

#include "batch/population.h"
#include "batch/population_estimation.h"
#include "batch/table_message.h"
#include "engine/placement.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

enum class ColumnId {
  title,
  enumeration_date,
  sex,
  mean_age,
  mean_age_default,
  data_type,
  life_tables,
  deft,
  family,
  equations,
  age_group,
  x,
  P,
  S,
  D,
  k,
  q,
  q_se,
  q_lower,
  q_upper,
  t,
  reference_date,
  level,
  e0,
  q1,
  q4_1,
  q5,
  q1_lower,
  q1_upper,
  q4_1_lower,
  q4_1_upper,
  q5_lower,
  q5_upper,
  q5_se,
  conversion,
  alpha,
  q1_se,
  q4_1_se,
  se_method,
  status,
  message,
};

// A population column is the same on every row of a population (in JSON: a field of the
// population's object); the other columns are fields of each estimate: an age_group column
// is the same for every family of an age group, an estimate column belongs to one family and
// age group.
enum class Scope { population, age_group, estimate };

// What a column holds on every row, whatever its cells: a caller that keeps values (R's
// vectors) gives each column one type, also when every cell is empty or there is no row.
enum class CellKind { text, number, integer, boolean };

struct Column {
  ColumnId id;
  std::string_view name;
  Scope scope;
  CellKind kind;
};

// In output order, after the identifier columns. Of the columns added later, life_tables
// stands after data_type, deft after life_tables, e0 after level, the sampling error of q
// after q and the interval ends of q(1), 4q1 and q(5), then q5_se, after q5; the conversion
// and alpha before status, then the jackknife's q1_se and q4_1_se and se_method, so that the
// columns before them stay where they were.
inline constexpr std::array<Column, 41> kColumns = {{
    {ColumnId::title, "title", Scope::population, CellKind::text},
    {ColumnId::enumeration_date, "enumeration_date", Scope::population, CellKind::number},
    {ColumnId::sex, "sex", Scope::population, CellKind::text},
    {ColumnId::mean_age, "mean_age", Scope::population, CellKind::number},
    {ColumnId::mean_age_default, "mean_age_default", Scope::population, CellKind::boolean},
    {ColumnId::data_type, "data_type", Scope::population, CellKind::integer},
    {ColumnId::life_tables, "life_tables", Scope::population, CellKind::text},
    {ColumnId::deft, "deft", Scope::population, CellKind::number},
    {ColumnId::family, "family", Scope::estimate, CellKind::text},
    {ColumnId::equations, "equations", Scope::estimate, CellKind::text},
    {ColumnId::age_group, "age_group", Scope::age_group, CellKind::text},
    {ColumnId::x, "x", Scope::age_group, CellKind::integer},
    {ColumnId::P, "P", Scope::age_group, CellKind::number},
    {ColumnId::S, "S", Scope::age_group, CellKind::number},
    {ColumnId::D, "D", Scope::age_group, CellKind::number},
    {ColumnId::k, "k", Scope::estimate, CellKind::number},
    {ColumnId::q, "q", Scope::estimate, CellKind::number},
    {ColumnId::q_se, "q_se", Scope::estimate, CellKind::number},
    {ColumnId::q_lower, "q_lower", Scope::estimate, CellKind::number},
    {ColumnId::q_upper, "q_upper", Scope::estimate, CellKind::number},
    {ColumnId::t, "t", Scope::estimate, CellKind::number},
    {ColumnId::reference_date, "reference_date", Scope::estimate, CellKind::number},
    {ColumnId::level, "level", Scope::estimate, CellKind::number},
    {ColumnId::e0, "e0", Scope::estimate, CellKind::number},
    {ColumnId::q1, "q1", Scope::estimate, CellKind::number},
    {ColumnId::q4_1, "q4_1", Scope::estimate, CellKind::number},
    {ColumnId::q5, "q5", Scope::estimate, CellKind::number},
    {ColumnId::q1_lower, "q1_lower", Scope::estimate, CellKind::number},
    {ColumnId::q1_upper, "q1_upper", Scope::estimate, CellKind::number},
    {ColumnId::q4_1_lower, "q4_1_lower", Scope::estimate, CellKind::number},
    {ColumnId::q4_1_upper, "q4_1_upper", Scope::estimate, CellKind::number},
    {ColumnId::q5_lower, "q5_lower", Scope::estimate, CellKind::number},
    {ColumnId::q5_upper, "q5_upper", Scope::estimate, CellKind::number},
    {ColumnId::q5_se, "q5_se", Scope::estimate, CellKind::number},
    {ColumnId::conversion, "conversion", Scope::population, CellKind::text},
    {ColumnId::alpha, "alpha", Scope::estimate, CellKind::number},
    {ColumnId::q1_se, "q1_se", Scope::estimate, CellKind::number},
    {ColumnId::q4_1_se, "q4_1_se", Scope::estimate, CellKind::number},
    {ColumnId::se_method, "se_method", Scope::population, CellKind::text},
    {ColumnId::status, "status", Scope::estimate, CellKind::text},
    {ColumnId::message, "message", Scope::population, CellKind::text},
}};

// The first column: the population's number in the run, before its identifiers.
inline constexpr std::string_view kPopulationColumn = "population";

// Names that an identifier column may not have (compared ignoring case): the output columns
// and the JSON field `estimates`.
bool is_reserved_name(std::string_view name);

// Family numbers in output order, the report's.
using vocabulary::kFamilyOrder;
inline std::string_view family_name(int family) {
  return vocabulary::family(family).token;
}
inline std::string_view age_group_label(int group) {
  return vocabulary::age_group(group).label;
}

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
// cell_value does the same for any type with CellSink's members, without virtual calls.
template <class Sink>
inline void cell_value(ColumnId column, const Population& population,
                       const PopulationResult& result, int family, int group, Sink& sink);
void estimate_cell(ColumnId column, const Population& population, const PopulationResult& result,
                   int family, int group, CellSink& sink);

// The cell of `column` for a failed population: whose it is (the title, enumeration date and
// sex a CSV gave, where they read), its status and message.
void failure_cell(ColumnId column, const Population& population, const PopulationResult& result,
                  CellSink& sink);

// ---- The values ----

namespace detail {

inline std::string_view trimmed_title(const std::string& title) {
  const auto end = title.find_last_not_of(' ');
  return end == std::string::npos ? std::string_view() : std::string_view(title).substr(0, end + 1);
}

inline std::string_view placement_status(Placement placement) {
  switch (placement) {
    case Placement::above_table:
      return "above_table";
    case Placement::below_table:
      return "below_table";
    default:
      return "ok";
  }
}

}  // namespace detail

namespace detail {

// The cells of the estimate's sampling error: empty where the population's counts are unknown,
// and an interval end of q(1), 4q1 or q(5) also where that end lies outside the table.
template <class Sink>
[[gnu::always_inline]] inline void error_cell(ColumnId column, const AgeGroupEstimate& a,
                                              const EstimateError* error, Sink& sink) {
  if (!error) return sink.empty();
  auto end = [&](const AgeGroupEstimate& placed, double AgeGroupEstimate::*measure) {
    return placed.placement == Placement::in_table ? sink.number(placed.*measure) : sink.empty();
  };
  switch (column) {
    case ColumnId::q_se:
      return sink.number(error->se);
    case ColumnId::q_lower:
      return sink.number(error->interval.lower);
    case ColumnId::q_upper:
      return sink.number(error->interval.upper);
    case ColumnId::q1_lower:
      return end(error->lower, &AgeGroupEstimate::q1);
    case ColumnId::q1_upper:
      return end(error->upper, &AgeGroupEstimate::q1);
    case ColumnId::q4_1_lower:
      return end(error->lower, &AgeGroupEstimate::q4_1);
    case ColumnId::q4_1_upper:
      return end(error->upper, &AgeGroupEstimate::q4_1);
    case ColumnId::q5_lower:
      return end(error->lower, &AgeGroupEstimate::q5);
    case ColumnId::q5_upper:
      return end(error->upper, &AgeGroupEstimate::q5);
    case ColumnId::q5_se:
      return a.placement == Placement::in_table ? sink.number(error->q5_se) : sink.empty();
    default:
      return sink.empty();
  }
}

// What the reader noted of the population, then why an estimate, or an end of its interval,
// lies outside its table; empty when there is nothing to say.
template <class Sink>
inline void message_cell(const Population& population, const PopulationResult& result, int family,
                         int group, const AgeGroupEstimate& a, const EstimateError* error,
                         Sink& sink) {
  const bool ends_in_table = !error || (error->lower.placement == Placement::in_table &&
                                        error->upper.placement == Placement::in_table);
  const bool no_deaths = result.estimation.estimates.proportion_dead[group - 1] == 0;
  const JackknifeErrors* jackknife = result.jackknife.get();
  const bool replicates_in_table =
      !jackknife || (jackknife->problem.empty() && !jackknife->at(family, group).replicate_outside);
  if (a.placement == Placement::in_table && ends_in_table && replicates_in_table &&
      population.notes.empty() && !no_deaths)
    return sink.empty();
  std::string text;
  auto add = [&text](const std::string& part) {
    if (!text.empty() && !part.empty()) text += "; ";
    text += part;
  };
  for (const std::string& note : population.notes) add(note);
  if (no_deaths) add("no deaths");
  const TableSet set = result.estimation.table_set;
  add(outside_table_message(family, group, a, set));
  if (error) add(interval_ends_message(family, group, a, *error, result.confidence, set));
  if (jackknife) add(jackknife->problem);
  if (jackknife && a.placement == Placement::in_table &&
      jackknife->at(family, group).replicate_outside)
    add("q1_se, q4_1_se and q5_se unknown: a jackknife replicate's q(x) lies outside the table");
  return text.empty() ? sink.empty() : sink.text(text);
}

// The cells of the family and age group themselves, the same whether or not the group has an
// estimate; false for any other column.
template <class Sink>
inline bool age_group_cell(ColumnId column, int family, int group, const Estimation& e,
                           Sink& sink) {
  const auto i = static_cast<std::size_t>(group - 1);
  switch (column) {
    case ColumnId::family:
      return sink.text(family_name(family)), true;
    case ColumnId::equations:
      return sink.text(vocabulary::system_names(vocabulary::family(family).system).equations), true;
    case ColumnId::age_group:
      return sink.text(age_group_label(group)), true;
    case ColumnId::x:
      return sink.integer(vocabulary::age_group(group).x), true;
    case ColumnId::P:
      return sink.number(e.averages.parity[i]), true;
    case ColumnId::S:
      return sink.number(e.averages.surviving[i]), true;
    default:
      return false;
  }
}

// An age group without children ever born: who and what it is, but no estimate.
template <class Sink>
inline void childless_cell(ColumnId column, const Population& population, int family, int group,
                           const Estimation& e, Sink& sink) {
  if (age_group_cell(column, family, group, e, sink)) return;
  switch (column) {
    case ColumnId::status:
      return sink.text("no_estimate");
    case ColumnId::message: {
      std::string text;
      for (const std::string& note : population.notes) text += note + "; ";
      return sink.text(text + "no children ever born in age group " +
                       std::string(age_group_label(group)) + ": no estimate of its own");
    }
    default:
      return sink.empty();
  }
}

// q(1) and 4q1's standard errors, which only the jackknife gives.
template <class Sink>
inline void jackknife_cell(ColumnId column, const PopulationResult& result, int family, int group,
                           const AgeGroupEstimate& a, Sink& sink) {
  if (!result.jackknife || !result.has_errors || a.placement != Placement::in_table)
    return sink.empty();
  const ReplicateError& r = result.jackknife->at(family, group);
  return sink.number(column == ColumnId::q1_se ? r.q1_se : r.q4_1_se);
}

// The cells of the family and age group's estimate itself; the others go on to error_cell and
// message_cell.
template <class Sink>
[[gnu::always_inline]] inline void estimate_value_cell(ColumnId column,
                                                       const Population& population,
                                                       const PopulationResult& result, int family,
                                                       int group, Sink& sink) {
  const Estimation& e = result.estimation;
  const AgeGroupEstimate& a = e.estimates.at(family, group);
  const auto i = static_cast<std::size_t>(group - 1);
  const bool in_table = a.placement == Placement::in_table;
  const bool logit = result.conversion == Conversion::logit;
  const EstimateError* error = result.has_errors ? &result.error(family, group) : nullptr;
  if (e.childless[i]) return childless_cell(column, population, family, group, e, sink);
  if (age_group_cell(column, family, group, e, sink)) return;
  switch (column) {
    case ColumnId::D:
      return sink.number(e.estimates.proportion_dead[i]);
    case ColumnId::k:
      return sink.number(a.multiplier);
    case ColumnId::q:
      // The engine bounds q away from 0 for its tables; no deaths is q 0 all the same.
      return sink.number(e.estimates.proportion_dead[i] == 0 ? 0.0 : a.q);
    case ColumnId::t:
      return sink.number(a.time_reference);
    case ColumnId::reference_date:
      return sink.number(a.reference_date);
    case ColumnId::level:
      return in_table && !logit ? sink.number(a.level) : sink.empty();
    case ColumnId::e0:
      return in_table && !logit ? sink.number(a.e0) : sink.empty();
    case ColumnId::alpha:
      return logit ? sink.number(a.alpha) : sink.empty();
    case ColumnId::q1:
      return in_table ? sink.number(a.q1) : sink.empty();
    case ColumnId::q4_1:
      return in_table ? sink.number(a.q4_1) : sink.empty();
    case ColumnId::q5:
      return in_table ? sink.number(a.q5) : sink.empty();
    case ColumnId::status:
      return sink.text(placement_status(a.placement));
    case ColumnId::message:
      return message_cell(population, result, family, group, a, error, sink);
    case ColumnId::q1_se:
    case ColumnId::q4_1_se:
      return jackknife_cell(column, result, family, group, a, sink);
    default:
      return error_cell(column, a, error, sink);
  }
}

}  // namespace detail

// Inlined wherever it is called, so that a column known when compiling costs no dispatch.
template <class Sink>
[[gnu::always_inline]] inline void cell_value(ColumnId column, const Population& population,
                                              const PopulationResult& result, int family, int group,
                                              Sink& sink) {
  const RunRecord& data = population.data;
  const Estimation& e = result.estimation;
  switch (column) {
    case ColumnId::title:
      return sink.text(detail::trimmed_title(data.title));
    case ColumnId::enumeration_date:
      return sink.number(decimal_date(data.month, data.year));
    case ColumnId::sex:
      return sink.text(vocabulary::sex(data.sex).word);
    case ColumnId::mean_age:
      return sink.number(e.mean_age);
    case ColumnId::mean_age_default:
      return sink.boolean(e.mean_age_default);
    case ColumnId::data_type:
      return sink.integer(data.data_type);
    case ColumnId::life_tables:
      return sink.text(table_set_name(e.table_set));
    case ColumnId::deft:
      // A jackknife's own design factor is that of each estimate.
      if (result.jackknife)
        return result.has_errors ? sink.number(result.jackknife->at(family, group).deft)
                                 : sink.empty();
      return sink.number(result.deft);
    case ColumnId::se_method:
      return result.jackknife    ? sink.text("jackknife")
             : result.has_errors ? sink.text("delta")
                                 : sink.empty();
    case ColumnId::conversion:
      return sink.text(conversion_name(result.conversion));
    default:
      return detail::estimate_value_cell(column, population, result, family, group, sink);
  }
}

}  // namespace zelk::analysis
