/*
 * Maps each role a survey needs to its column names in DHS and MICS files, with one constant table
 * behind both the list of roles and the lookup.
 */
#include "batch/survey.h"

namespace zelk::analysis {

namespace {

struct RoleDefault {
  std::string_view role, dhs, mics;
};

// Sons and daughters as the survey's birth-history summary counts them: at home, elsewhere,
// dead.
constexpr RoleDefault kRoles[] = {
    {"age_group", "v013", "WAGE"},
    {"ceb", "v201", "CEB"},
    {"dead", "v206+v207", "CDEAD"},
    {"sons", "v202+v204+v206", "CM5A+CM7A+CM9A"},
    {"daughters", "v203+v205+v207", "CM5B+CM7B+CM9B"},
    {"sons_dead", "v206", "CM9A"},
    {"daughters_dead", "v207", "CM9B"},
    {"weight", "v005", "wmweight"},
    {"cluster", "v021", "PSU|HH1"},
    {"stratum", "v022", "stratum"},
    {"date", "v008", "WDOI"},
    {"completed", "", "WM17"},
};
}  // namespace

const std::vector<std::string_view>& survey_roles() {
  // Built once, on the first call; the views point at string literals, so they hold for the
  // program's life.
  static const std::vector<std::string_view> roles = [] {
    std::vector<std::string_view> r;
    for (const RoleDefault& d : kRoles) r.push_back(d.role);
    return r;
  }();
  return roles;
}

std::string_view survey_default(SurveyKind kind, std::string_view role) {
  for (const RoleDefault& d : kRoles)
    if (d.role == role) return kind == SurveyKind::dhs ? d.dhs : d.mics;
  // A role not in the table gives an empty view, not an error.
  return {};
}

}  // namespace zelk::analysis
