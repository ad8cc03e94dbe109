#include "batch/survey.h"

#include <readstat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "batch/text.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

namespace {

// In the order of survey_roles().
enum Role {
  age_group,
  ceb,
  dead,
  sons,
  daughters,
  sons_dead,
  daughters_dead,
  weight,
  cluster,
  stratum,
  date,
  completed,
  kRoleCount
};

}  // namespace

namespace {

std::vector<std::string> split(std::string_view text, char by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(by, start);
    parts.emplace_back(trim_blanks(text.substr(start, end - start)));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string code_text(double value) {
  std::string text;
  append_number(text, value);
  return text;
}

enum class Format { dta, sav };

// By the first bytes: SPSS's "$FL2" (or "$FL3", compressed), Stata's "<stata_dta>" (117 on)
// or a release byte of 104 to 115 before a byte order of 1 or 2.
Format sniff(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw FileError(path + ": cannot be opened");
  unsigned char head[11] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  const std::string_view text(reinterpret_cast<const char*>(head), n);
  if (text.starts_with("$FL2") || text.starts_with("$FL3")) return Format::sav;
  if (text.starts_with("<stata_dta>")) return Format::dta;
  if (n >= 2 && head[0] >= 104 && head[0] <= 115 && (head[1] == 1 || head[1] == 2))
    return Format::dta;
  throw FileError(path + ": neither a Stata .dta nor an SPSS .sav file");
}

struct Variable {
  std::string name;
  std::string label_set;
  bool text = false;
};

// A column of the file taken whole: numbers, or the text of a string variable; NaN where
// missing.
struct Column {
  int variable = -1;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

struct Reading {
  const SurveyOptions* options = nullptr;
  std::vector<Variable> variables;
  std::map<std::string, std::map<double, std::string>> labels;
  // Of each file variable: the column it fills, or -1.
  std::vector<int> column_of;
  std::vector<Column> columns;
  long rows = 0;
  bool resolved = false;
  std::string missing;  // a role's columns that the file lacks
  // Of each role: its columns, summed; and of each --by column its column.
  std::array<std::vector<int>, kRoleCount> role_columns;
  std::vector<int> by_columns;
  std::string error;
};

int find_variable(const Reading& r, std::string_view name) {
  for (std::size_t i = 0; i < r.variables.size(); ++i)
    if (equal_ignoring_case(r.variables[i].name, name)) return static_cast<int>(i);
  return -1;
}

int column_for(Reading& r, int variable) {
  if (r.column_of[static_cast<std::size_t>(variable)] < 0) {
    r.column_of[static_cast<std::size_t>(variable)] = static_cast<int>(r.columns.size());
    r.columns.push_back({variable, {}, {}});
  }
  return r.column_of[static_cast<std::size_t>(variable)];
}

std::string role_spec(const Reading& r, Role role) {
  const std::string_view name = survey_roles()[static_cast<std::size_t>(role)];
  for (const auto& [given, columns] : r.options->variables)
    if (given == name) return columns;
  return std::string(survey_default(r.options->kind, name));
}

bool role_wanted(const SurveyOptions& o, Role role) {
  switch (role) {
    case sons:
    case daughters:
    case sons_dead:
    case daughters_dead:
      return o.sexes;
    case stratum:
      return o.stratified;
    case completed:
      return o.kind == SurveyKind::mics;
    default:
      return true;
  }
}

// The first alternative whose columns the file has all of.
bool resolve_role(Reading& r, Role role) {
  const std::string spec = role_spec(r, role);
  if (spec.empty()) return true;
  for (const std::string& alternative : split(spec, '|')) {
    std::vector<int> found;
    for (const std::string& name : split(alternative, '+'))
      if (const int v = find_variable(r, name); v >= 0) found.push_back(v);
    if (found.size() != split(alternative, '+').size()) continue;
    for (int v : found) r.role_columns[role].push_back(column_for(r, v));
    return true;
  }
  r.missing = "the file has no variable " + spec + " (" +
              std::string(survey_roles()[static_cast<std::size_t>(role)]) + "; --variable " +
              std::string(survey_roles()[static_cast<std::size_t>(role)]) + "=COL names another)";
  return false;
}

bool resolve(Reading& r) {
  r.resolved = true;
  r.column_of.assign(r.variables.size(), -1);
  for (int role = 0; role < kRoleCount; ++role)
    if (role_wanted(*r.options, static_cast<Role>(role)) &&
        !resolve_role(r, static_cast<Role>(role)))
      return false;
  for (const std::string& name : r.options->by) {
    const int v = find_variable(r, name);
    if (v < 0) {
      r.missing = "the file has no variable " + name + " (--by)";
      return false;
    }
    r.by_columns.push_back(column_for(r, v));
  }
  return true;
}

int on_variable(int, readstat_variable_t* variable, const char* labels, void* context) {
  auto& r = *static_cast<Reading*>(context);
  r.variables.push_back({readstat_variable_get_name(variable), labels ? labels : "",
                         readstat_variable_get_type(variable) == READSTAT_TYPE_STRING});
  return READSTAT_HANDLER_OK;
}

int on_value(int row, readstat_variable_t* variable, readstat_value_t value, void* context) {
  auto& r = *static_cast<Reading*>(context);
  if (!r.resolved && !resolve(r)) return READSTAT_HANDLER_ABORT;
  const int c = r.column_of[static_cast<std::size_t>(readstat_variable_get_index(variable))];
  r.rows = std::max(r.rows, static_cast<long>(row) + 1);
  if (c < 0) return READSTAT_HANDLER_OK;
  Column& column = r.columns[static_cast<std::size_t>(c)];
  const auto at = static_cast<std::size_t>(row);
  if (column.numbers.size() <= at) column.numbers.resize(at + 1, std::nan(""));
  if (readstat_value_is_missing(value, variable)) return READSTAT_HANDLER_OK;
  if (readstat_value_type(value) == READSTAT_TYPE_STRING) {
    if (column.texts.size() <= at) column.texts.resize(at + 1);
    const char* text = readstat_string_value(value);
    column.texts[at] = text ? text : "";
    column.numbers[at] = 0;
  } else {
    column.numbers[at] = readstat_double_value(value);
  }
  return READSTAT_HANDLER_OK;
}

int on_label(const char* set, readstat_value_t value, const char* label, void* context) {
  auto& r = *static_cast<Reading*>(context);
  if (readstat_value_type(value) != READSTAT_TYPE_STRING &&
      !readstat_value_is_tagged_missing(value))
    r.labels[set][readstat_double_value(value)] = label ? label : "";
  return READSTAT_HANDLER_OK;
}

void on_error(const char* message, void* context) {
  auto& r = *static_cast<Reading*>(context);
  if (r.error.empty() && message) r.error = message;
  while (!r.error.empty() && (r.error.back() == '\n' || r.error.back() == ' ')) r.error.pop_back();
}

void read_file(const std::string& path, Reading& r) {
  const Format format = sniff(path);
  readstat_parser_t* parser = readstat_parser_init();
  readstat_set_variable_handler(parser, on_variable);
  readstat_set_value_handler(parser, on_value);
  readstat_set_value_label_handler(parser, on_label);
  readstat_set_error_handler(parser, on_error);
  const readstat_error_t status = format == Format::dta
                                      ? readstat_parse_dta(parser, path.c_str(), &r)
                                      : readstat_parse_sav(parser, path.c_str(), &r);
  readstat_parser_free(parser);
  if (!r.missing.empty()) throw ColumnNameError(path + ": " + r.missing);
  if (status != READSTAT_OK)
    throw FileError(path + ": cut off or damaged (" +
                    (r.error.empty() ? std::string(readstat_error_message(status)) : r.error) +
                    ")");
  if (!r.resolved && !resolve(r)) throw ColumnNameError(path + ": " + r.missing);
  for (Column& c : r.columns) c.numbers.resize(static_cast<std::size_t>(r.rows), std::nan(""));
}

// A woman's value of a role: its columns summed; NaN when one is missing, or holds 97 to 99
// where its labels name that code (don't know, inconsistent, missing).
double role_value(const Reading& r, Role role, std::size_t row) {
  double sum = 0;
  for (int c : r.role_columns[role]) {
    const Column& column = r.columns[static_cast<std::size_t>(c)];
    const double v = column.numbers[row];
    const Variable& variable = r.variables[static_cast<std::size_t>(column.variable)];
    if (v >= 97 && v <= 99 && !variable.label_set.empty()) {
      const auto set = r.labels.find(variable.label_set);
      if (set != r.labels.end() && set->second.count(v)) return std::nan("");
    }
    sum += v;
  }
  return sum;
}

using DomainKey = std::vector<std::pair<double, std::string>>;

struct ClusterSums {
  std::array<Row, 7> rows{};  // women, ceb, dead, sons, sons_dead, daughters, daughters_dead
};

struct Domain {
  std::vector<std::string> identifiers;
  std::map<std::pair<double, double>, ClusterSums> clusters;
  double weights = 0, dated = 0;
  long bad_weights = 0;
};

struct Tally {
  std::map<DomainKey, Domain> domains;
  long incomplete = 0, missing = 0, outside = 0;
  double lowest_cluster = INFINITY, highest_cluster = -INFINITY;
};

// The --by values of a woman: the label where the file has one, else the code or text.
DomainKey domain_of(const Reading& r, std::size_t row, std::vector<std::string>& identifiers) {
  DomainKey key;
  identifiers.clear();
  for (int c : r.by_columns) {
    const Column& column = r.columns[static_cast<std::size_t>(c)];
    const Variable& variable = r.variables[static_cast<std::size_t>(column.variable)];
    if (variable.text) {
      const std::string text = row < column.texts.size() ? column.texts[row] : "";
      key.emplace_back(0, text);
      identifiers.push_back(text);
      continue;
    }
    const double code = column.numbers[row];
    key.emplace_back(code, "");
    const auto set = r.labels.find(variable.label_set);
    const bool labelled = set != r.labels.end() && set->second.count(code);
    identifiers.push_back(std::isnan(code) ? ""
                          : labelled       ? set->second.at(code)
                                           : code_text(code));
  }
  return key;
}

void add_woman(const Reading& r, std::size_t row, double scale, Tally& tally) {
  if (r.options->kind == SurveyKind::mics && !(role_value(r, completed, row) == 1)) {
    ++tally.incomplete;
    return;
  }
  std::array<double, kRoleCount> v{};
  for (int role = 0; role < kRoleCount; ++role) {
    if (!role_wanted(*r.options, static_cast<Role>(role)) || role == completed) continue;
    v[role] = role_value(r, static_cast<Role>(role), row);
    if (std::isnan(v[role])) return void(++tally.missing);
  }
  const double g = v[age_group];
  if (g < 1 || g > kAgeGroups || g != std::floor(g)) return void(++tally.outside);
  std::vector<std::string> identifiers;
  Domain& domain = tally.domains[domain_of(r, row, identifiers)];
  domain.identifiers = identifiers;
  const double w = v[weight] * scale;
  if (!(w > 0)) return void(++domain.bad_weights);
  tally.lowest_cluster = std::min(tally.lowest_cluster, v[cluster]);
  tally.highest_cluster = std::max(tally.highest_cluster, v[cluster]);
  domain.weights += w;
  domain.dated += w * v[date];
  ClusterSums& sums = domain.clusters[{r.options->stratified ? v[stratum] : 0, v[cluster]}];
  const auto i = static_cast<std::size_t>(g - 1);
  const double values[7] = {
      1, v[ceb], v[dead], v[sons], v[sons_dead], v[daughters], v[daughters_dead]};
  for (std::size_t k = 0; k < 7; ++k) sums.rows[k][i] += w * values[k];
}

// The clusters of a domain for a sex (3 both, 1 sons, 2 daughters).
std::shared_ptr<ClusterTable> cluster_table(const Domain& domain, int sex, bool stratified) {
  auto table = std::make_shared<ClusterTable>();
  table->stratified = stratified;
  const std::size_t born = sex == 3 ? 1 : sex == 1 ? 3 : 5;
  for (const auto& [key, sums] : domain.clusters)
    table->clusters.push_back({code_text(key.first), code_text(key.second), sums.rows[0],
                               sums.rows[born], sums.rows[born + 1]});
  return table;
}

// The weighted mean of the interview dates, as the engine dates it (a month's middle).
void set_date(const Domain& domain, RunRecord& data) {
  const double cmc = domain.dated / domain.weights;
  const double year = 1900 + (cmc - 0.5) / 12;
  data.year = static_cast<std::int32_t>(std::floor(year));
  data.month = std::min(12, static_cast<int>((year - data.year) * 12) + 1);
}

std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string problem_of(const std::string& path, const Reading& r, const Tally& tally,
                       const Domain& domain) {
  const std::string columns = role_spec(r, cluster);
  if (domain.bad_weights > 0)
    return path + ": weight " + role_spec(r, weight) + " is 0 or below for " +
           std::to_string(domain.bad_weights) + " women";
  if (tally.lowest_cluster == tally.highest_cluster)
    return path + ": cluster variable " + columns + " is the same for every woman: no jackknife";
  if (domain.clusters.size() < 2)
    return path + ": one cluster (" + columns + ") only: no jackknife";
  return {};
}

void add_populations(const std::string& path, const Reading& r, const Tally& tally,
                     std::vector<Population>& out) {
  for (const auto& [key, domain] : tally.domains) {
    const std::vector<int> sexes =
        r.options->sexes ? std::vector<int>{3, 1, 2} : std::vector<int>{3};
    for (int sex : sexes) {
      Population p;
      p.identifiers = domain.identifiers;
      p.where = path;
      p.data.title = file_name(path);
      p.data.sex = sex;
      p.reading.outcome = DataSetReading::Outcome::whole;
      p.problem = problem_of(path, r, tally, domain);
      if (p.problem.empty()) set_date(domain, p.data);
      auto table = cluster_table(domain, sex, r.options->stratified);
      if (table->stratified)
        for (const std::string& note : merge_lonely_strata(*table))
          p.notices.push_back(path + ": " + note);
      add_totals(*table, p.data);
      p.clusters = std::move(table);
      out.push_back(std::move(p));
    }
  }
}

std::vector<std::string> tally_notices(const std::string& path, const Tally& tally) {
  std::vector<std::string> notices;
  auto say = [&](long n, const char* what) {
    if (n > 0)
      notices.push_back(path + ": " + std::to_string(n) + " women left out (" + what + ")");
  };
  say(tally.incomplete, "interview not completed");
  say(tally.missing, "a missing code");
  say(tally.outside, "age group outside 15-49");
  return notices;
}

void read_survey_file(const std::string& path, const SurveyOptions& options,
                      std::vector<Population>& out) {
  Reading r;
  r.options = &options;
  read_file(path, r);
  const bool scaled = options.kind == SurveyKind::dhs && role_spec(r, weight) == "v005";
  Tally tally;
  for (std::size_t row = 0; row < static_cast<std::size_t>(r.rows); ++row)
    add_woman(r, row, scaled ? 1e-6 : 1, tally);
  const std::size_t first = out.size();
  add_populations(path, r, tally, out);
  if (out.size() == first) throw FileError(path + ": no woman to estimate from");
  std::vector<std::string> notices = tally_notices(path, tally);
  auto& held = out[first].notices;
  held.insert(held.begin(), notices.begin(), notices.end());
}

class SurveyPopulations final : public PopulationStream {
 public:
  SurveyPopulations(const std::vector<std::string>& files, const SurveyOptions& options)
      : names_(options.by) {
    for (const std::string& file : files) read_survey_file(file, options, populations_);
    for (std::size_t i = 0; i < populations_.size(); ++i)
      populations_[i].number = static_cast<long>(i) + 1;
  }
  const std::vector<std::string>& identifier_names() const override { return names_; }
  bool next(Population& population) override {
    if (next_ == populations_.size()) return false;
    population = std::move(populations_[next_++]);
    return true;
  }

 private:
  std::vector<std::string> names_;
  std::vector<Population> populations_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<PopulationStream> open_survey(const std::vector<std::string>& files,
                                              const SurveyOptions& options) {
  return std::make_unique<SurveyPopulations>(files, options);
}

}  // namespace zelk::analysis
