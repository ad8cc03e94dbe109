/*
 * Turns survey files with a row per woman into populations to estimate from. For each file
 * plan_roles ties the roles to columns, add_woman adds a woman's weighted values to her domain and
 * cluster, and add_populations makes a population of each domain and sex with its table of
 * clusters. Women who cannot be used are counted in the Tally and end up in notices, while a
 * domain that fails a check still gives a population, which carries the problem. SurveyPopulations
 * does all this for every file in its constructor and then hands the populations out one at a
 * time.
 */
#include "batch/survey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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
  // Has to stay last: it is the size of the arrays indexed by role and the bound of the loops over
  // roles.
  kRoleCount
};

std::string code_text(double value) {
  std::string text;
  append_number(text, value);
  return text;
}

std::string_view role_name(int role) {
  return survey_roles()[static_cast<std::size_t>(role)];
}

// The columns the caller gave for the role, the first entry winning, else the default of the
// survey's kind.
std::string role_spec(const SurveyOptions& o, int role) {
  for (const auto& [given, columns] : o.variables)
    if (given == role_name(role)) return columns;
  return std::string(survey_default(o.kind, role_name(role)));
}

// A role of need `none` is not looked up, one of `if_any` is taken when the file has it, and a
// `required` one that the file lacks is an error in plan_roles.
enum class Need { none, if_any, required };

Need role_need(const SurveyOptions& o, int role) {
  switch (role) {
    case sons:
    case daughters:
    case sons_dead:
    case daughters_dead:
      return o.sexes ? Need::required : Need::none;
    case stratum:
      // Clusters are told apart within their strata, where the file has them.
      return o.stratified ? Need::required : Need::if_any;
    case completed:
      return o.kind == SurveyKind::mics ? Need::required : Need::none;
    default:
      return Need::required;
  }
}

// Of each role the columns summed for it (empty for a role not taken), and of each --by
// column its index.
struct RolePlan {
  std::array<std::vector<std::size_t>, kRoleCount> roles;
  std::vector<std::size_t> by;
};

// Returns names.size() when there is no such name, which the callers test for. Case is ignored,
// and the first match wins.
std::size_t find_name(const std::vector<std::string>& names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (equal_ignoring_case(names[i], name)) return i;
  return names.size();
}

// The first alternative whose columns the file has all of; false when none is whole.
bool resolve_role(const std::vector<std::string>& names, const std::string& spec,
                  std::vector<std::size_t>& into) {
  // `|` parts alternatives and `+` the columns to be summed. For "A+B|C" in a file with A and C
  // alone, the first alternative finds 1 of its 2 columns and is dropped, and C is taken.
  for (const std::string& alternative : split_trimmed(spec, '|')) {
    into.clear();
    for (const std::string& name : split_trimmed(alternative, '+'))
      if (const std::size_t i = find_name(names, name); i < names.size()) into.push_back(i);
    if (into.size() == split_trimmed(alternative, '+').size()) return true;
  }
  into.clear();
  return false;
}

RolePlan plan_roles(const std::vector<std::string>& names, const SurveyOptions& o,
                    const std::string& where) {
  RolePlan plan;
  for (int role = 0; role < kRoleCount; ++role) {
    const Need need = role_need(o, role);
    const std::string spec = role_spec(o, role);
    // An empty text means there is nothing to look up, so the role is passed over whatever its
    // need and keeps an empty list of columns.
    if (need == Need::none || spec.empty()) continue;
    if (resolve_role(names, spec, plan.roles[role]) || need == Need::if_any) continue;
    const std::string name(role_name(role));
    // The advice is worded as the caller would type it, as an R argument or as a command-line
    // option.
    const std::string other =
        o.r_arguments ? "variables = c(" + name + " = \"COL\")" : "--variable " + name + "=COL";
    throw ColumnNameError(where + ": the file has no variable " + spec + " (" + name + "; " +
                          other + " names another)");
  }
  for (const std::string& name : o.by) {
    const std::size_t i = find_name(names, name);
    if (i == names.size())
      throw ColumnNameError(where + ": the file has no variable " + name +
                            (o.r_arguments ? " (by)" : " (--by)"));
    plan.by.push_back(i);
  }
  return plan;
}

}  // namespace

std::vector<std::size_t> survey_variables(const std::vector<std::string>& names,
                                          const SurveyOptions& options, const std::string& where) {
  const RolePlan plan = plan_roles(names, options, where);
  std::vector<std::size_t> taken;
  // A column can serve two roles, or a role and a domain; it is listed once, where it first comes
  // up.
  auto take = [&](std::size_t i) {
    if (std::find(taken.begin(), taken.end(), i) == taken.end()) taken.push_back(i);
  };
  for (const auto& columns : plan.roles)
    for (std::size_t i : columns) take(i);
  for (std::size_t i : plan.by) take(i);
  return taken;
}

std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// What the tallying functions read. The table and the options are borrowed and must outlive it,
// and the plan's indexes hold for the columns of this very table.
struct Tallying {
  const WomenTable* women = nullptr;
  const SurveyOptions* options = nullptr;
  RolePlan plan;
};

// A woman's value of a role: its columns summed; NaN when one is missing, or holds 97 to 99
// where its labels name that code (don't know, inconsistent, missing).
double role_value(const Tallying& t, int role, std::size_t row) {
  double sum = 0;
  for (std::size_t c : t.plan.roles[static_cast<std::size_t>(role)]) {
    const WomenColumn& column = t.women->columns[c];
    const double v = column.numbers[row];
    // The label decides: 98 in a column that does not label it, such as a cluster number, is an
    // ordinary value. A NaN in the column needs no test, as it makes the sum NaN.
    if (v >= 97 && v <= 99 && column.labels.count(v)) return std::nan("");
    sum += v;
  }
  return sum;
}

using DomainKey = std::vector<std::pair<double, std::string>>;

// Sums of weights times values, not plain counts, with an entry per age group in each Row.
struct ClusterSums {
  std::array<Row, 7> rows{};  // women, ceb, dead, sons, sons_dead, daughters, daughters_dead
};

// `dated` sums weight times interview date, so that dated / weights is the mean date. The clusters
// are keyed by stratum and cluster, so cluster 1 of two strata is two clusters. Bad weights are
// counted here and not in the Tally, as they become the domain's problem and not a notice on the
// file.
struct Domain {
  std::vector<std::string> identifiers;
  std::map<std::pair<double, double>, ClusterSums> clusters;
  double weights = 0, dated = 0;
  long bad_weights = 0;
};

// The lowest and highest cluster run over all domains of the file. They start crossed, so the
// first woman taken sets both.
struct Tally {
  std::map<DomainKey, Domain> domains;
  long incomplete = 0, missing = 0, outside = 0;
  double lowest_cluster = INFINITY, highest_cluster = -INFINITY;
};

// The --by values of a woman: the label where the file has one, else the code or text.
DomainKey domain_of(const Tallying& t, std::size_t row, std::vector<std::string>& identifiers) {
  DomainKey key;
  identifiers.clear();
  for (std::size_t c : t.plan.by) {
    const WomenColumn& column = t.women->columns[c];
    if (column.text) {
      const std::string text = row < column.texts.size() ? column.texts[row] : "";
      key.emplace_back(0, text);
      identifiers.push_back(text);
      continue;
    }
    const double code = column.numbers[row];
    // The key is the code and not its label, so two codes that share a label stay two domains.
    key.emplace_back(code, "");
    const auto label = column.labels.find(code);
    identifiers.push_back(std::isnan(code)               ? ""
                          : label != column.labels.end() ? label->second
                                                         : code_text(code));
  }
  return key;
}

// Adds one woman to the tally or counts why she is left out. She leaves at the first check she
// fails, so she is counted under one reason only.
void add_woman(const Tallying& t, std::size_t row, double scale, Tally& tally) {
  const SurveyOptions& o = *t.options;
  // Written as a negation so that a missing result, which is NaN, also counts as not completed.
  if (o.kind == SurveyKind::mics && !(role_value(t, completed, row) == 1)) {
    ++tally.incomplete;
    return;
  }
  std::array<double, kRoleCount> v{};
  for (int role = 0; role < kRoleCount; ++role) {
    // Roles not taken keep the 0 they start with, so their rows of sums stay 0.
    if (role == completed || t.plan.roles[static_cast<std::size_t>(role)].empty()) continue;
    v[role] = role_value(t, role, row);
    if (std::isnan(v[role])) return void(++tally.missing);
  }
  const double g = v[age_group];
  // The group becomes an array index below, so it has to be a whole number from 1 to 7; the floor
  // test refuses one like 2.5.
  if (g < 1 || g > kAgeGroups || g != std::floor(g)) return void(++tally.outside);
  std::vector<std::string> identifiers;
  // The domain is made before the weight is looked at, so one whose weights are all 0 or below
  // still comes out, with its problem stated.
  Domain& domain = tally.domains[domain_of(t, row, identifiers)];
  domain.identifiers = identifiers;
  const double w = v[weight] * scale;
  if (!(w > 0)) return void(++domain.bad_weights);
  tally.lowest_cluster = std::min(tally.lowest_cluster, v[cluster]);
  tally.highest_cluster = std::max(tally.highest_cluster, v[cluster]);
  domain.weights += w;
  domain.dated += w * v[date];
  ClusterSums& sums = domain.clusters[{v[stratum], v[cluster]}];
  const auto i = static_cast<std::size_t>(g - 1);
  const double values[7] = {
      1, v[ceb], v[dead], v[sons], v[sons_dead], v[daughters], v[daughters_dead]};
  // A woman of weight 0.5 with 3 children adds 0.5 to the women of her age group and 1.5 to the
  // children ever born.
  for (std::size_t k = 0; k < 7; ++k) sums.rows[k][i] += w * values[k];
}

// The clusters of a domain for a sex (3 both, 1 sons, 2 daughters).
std::shared_ptr<ClusterTable> cluster_table(const Domain& domain, int sex, bool strata,
                                            bool stratified) {
  auto table = std::make_shared<ClusterTable>();
  table->stratified = stratified;
  // The row of children born, 1, 3 or 5; the row of the dead follows each, which born + 1 relies
  // on. The women are row 0 for every sex.
  const std::size_t born = sex == 3 ? 1 : sex == 1 ? 3 : 5;
  for (const auto& [key, sums] : domain.clusters)
    table->clusters.push_back({strata ? code_text(key.first) : "", code_text(key.second),
                               sums.rows[0], sums.rows[born], sums.rows[born + 1]});
  return table;
}

// Gives the first problem found, or an empty text. The weights have to be checked first: a domain
// with no usable weight has a sum of 0, by which the date check would divide.
std::string problem_of(const std::string& where, const Tallying& t, const Tally& tally,
                       const Domain& domain) {
  const std::string columns = role_spec(*t.options, cluster);
  if (domain.bad_weights > 0)
    return where + ": weight " + role_spec(*t.options, weight) + " is 0 or below for " +
           std::to_string(domain.bad_weights) + " women";
  // Looks at the whole file, to tell a variable that does not vary at all from a single domain
  // that happens to lie in one cluster.
  if (tally.lowest_cluster == tally.highest_cluster)
    return where + ": cluster variable " + columns + " is the same for every woman: no jackknife";
  if (domain.clusters.size() < 2)
    return where + ": one cluster (" + columns + ") only: no jackknife";
  // As a CSV's dates are taken: from 1900 to next year.
  static const int last = next_year();
  // Month 1 is January 1900, and December of year L is (L - 1899) * 12. If `last` were 2000, that
  // is 1212, so the mean has to be below 1213. The negated test refuses NaN as well.
  if (const double cmc = domain.dated / domain.weights; !(cmc >= 1 && cmc < (last - 1899) * 12 + 1))
    return where + ": interview date " + role_spec(*t.options, date) +
           " is not a century-month code from 1900 to " + std::to_string(last) + " on average (" +
           code_text(cmc) + ")";
  return {};
}

void add_populations(const std::string& where, const Tallying& t, const Tally& tally,
                     std::vector<SurveyPopulation>& out) {
  const bool strata = !t.plan.roles[stratum].empty();
  for (const auto& [key, domain] : tally.domains) {
    // Both sexes together come first, then sons, then daughters, all from the same domain and with
    // the same identifiers.
    const std::vector<int> sexes =
        t.options->sexes ? std::vector<int>{3, 1, 2} : std::vector<int>{3};
    for (int sex : sexes) {
      SurveyPopulation p;
      p.identifiers = domain.identifiers;
      p.sex = sex;
      p.problem = problem_of(where, t, tally, domain);
      // The month's middle: CMC c is 1900 + (c - 0.5) / 12.
      if (p.problem.empty()) p.date = 1900 + (domain.dated / domain.weights - 0.5) / 12;
      p.clusters = cluster_table(domain, sex, strata, t.options->stratified);
      // Works on the finished table in place; what it has to say is passed on as notices of this
      // population.
      for (const std::string& note : arrange_clusters(*p.clusters))
        p.notices.push_back(where + ": " + note);
      out.push_back(std::move(p));
    }
  }
}

std::vector<std::string> tally_notices(const std::string& where, const Tally& tally) {
  std::vector<std::string> notices;
  // A reason that applied to nobody gives no notice.
  auto say = [&](long n, const char* what) {
    if (n > 0)
      notices.push_back(where + ": " + std::to_string(n) + " women left out (" + what + ")");
  };
  say(tally.incomplete, "interview not completed");
  say(tally.missing, "a missing code");
  say(tally.outside, "age group outside 15-49");
  return notices;
}

}  // namespace

SurveyTally tally_survey(const std::string& where, const WomenTable& women,
                         const SurveyOptions& options) {
  std::vector<std::string> names;
  for (const WomenColumn& c : women.columns) names.push_back(c.name);
  Tallying t{&women, &options, plan_roles(names, options, where)};
  // DHS weights are written times a million.
  const bool scaled =
      options.kind == SurveyKind::dhs && equal_ignoring_case(role_spec(options, weight), "v005");
  Tally tally;
  // A v005 of 1500000 becomes a weight of 1.5. Another weight column named by the caller is taken
  // as it stands, even in a DHS file.
  for (std::size_t row = 0; row < women.rows; ++row) add_woman(t, row, scaled ? 1e-6 : 1, tally);
  SurveyTally result;
  add_populations(where, t, tally, result.populations);
  // Reached when each woman was left out before she got a domain; a domain with a problem still
  // counts as a population.
  if (result.populations.empty()) throw FileError(where + ": no woman to estimate from");
  result.notices = tally_notices(where, tally);
  return result;
}

Population survey_population(SurveyPopulation&& s, const std::string& where,
                             const std::string& title) {
  Population p;
  p.identifiers = std::move(s.identifiers);
  p.where = where;
  p.data.title = title;
  p.data.sex = s.sex;
  p.reading.outcome = DataSetReading::Outcome::whole;
  p.problem = std::move(s.problem);
  // add_populations works a date out only for a domain without a problem, so there is none to set
  // otherwise.
  if (p.problem.empty()) set_decimal_date(s.date, p.data);
  // Has to come before the clusters are moved into the population, which leaves `s.clusters` null.
  add_totals(*s.clusters, p.data);
  p.clusters = std::move(s.clusters);
  p.notices = std::move(s.notices);
  return p;
}

namespace {

class SurveyPopulations final : public PopulationStream {
 public:
  // All files are tallied here, so a variable that one of them lacks throws before any population
  // is handed out.
  SurveyPopulations(const std::vector<std::string>& files, const SurveyOptions& options,
                    const WomenLoader& load)
      : names_(options.by) {
    for (const std::string& file : files) {
      SurveyTally tally = tally_survey(file, load(file, options), options);
      const std::size_t first = populations_.size();
      for (SurveyPopulation& p : tally.populations)
        populations_.push_back(survey_population(std::move(p), file, file_name(file)));
      // The notices on the whole file go once to its first population, ahead of that population's
      // own. There is a first one, as tally_survey throws when it has none.
      auto& held = populations_[first].notices;
      held.insert(held.begin(), tally.notices.begin(), tally.notices.end());
    }
    // Numbered from 1 across all files, not afresh in each.
    for (std::size_t i = 0; i < populations_.size(); ++i)
      populations_[i].number = static_cast<long>(i) + 1;
  }
  const std::vector<std::string>& identifier_names() const override { return names_; }
  // Moves the population out, so the stream can be read through once. At the end `population` is
  // left as it was.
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
                                              const SurveyOptions& options,
                                              const WomenLoader& load) {
  return std::make_unique<SurveyPopulations>(files, options, load);
}

}  // namespace zelk::analysis
